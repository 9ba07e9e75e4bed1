/* The log files under /syscfg/net-snmp. Each function returns 0, or -1 when its file cannot be opened. */
#pragma once

#include <eoc/base.h>

EOC_BEGIN_EXPORTS

/* Appends a line to com.log. A text log that has reached 102,400 bytes is emptied first. */
int com_log(const char* message, int value, const char* source, int line);

/* Appends a line to err.log. */
int err_log(const char* message, const char* detail, const char* source, int line, int code);

/* Appends a line to trc.log. */
int trc_log(const char* message, const char* detail, const char* source, int line, int code);

/* Appends a hex dump to the log `file_name` (NULL: hex_trace.log), emptying one above 204,800 bytes first. */
int hex_trace_log(const char* file_name, const char* comment, const void* data, int length);

EOC_END_EXPORTS
