/* State files under /syscfg/net-snmp/etc, the heartbeat thread, shell commands, and CPU and memory use. */
#pragma once

#include <eoc/base.h>

EOC_BEGIN_EXPORTS

enum { EOC_REBOOT_TOKEN_SIZE = 16 };

/* Codes of the system utilities. */
enum utl_result {
    UTL_CANNOT_OPEN = -1,
    UTL_CANNOT_READ = -10,
    UTL_WRONG_LABEL = -11,
    UTL_TOO_FEW_COUNTERS = -12,
    UTL_NO_COMMAND = -100
};

/* Writes `pid` as four bytes to <name>.pid: 0, EOC_CANNOT_OPEN or EOC_SHORT_IO. */
int write_pid(const char* name, int pid);

/* Records today's date as that of the last automatic reboot: 0, EOC_CANNOT_OPEN or EOC_SHORT_IO. */
int write_reboot_token(void);

/* Reads that date as a terminated text into 16 bytes, unless `out` is NULL: 0, EOC_CANNOT_OPEN or EOC_SHORT_IO. */
int read_reboot_token(char* out);

/* Starts the thread that rewrites snmpd.pid every 6 s: 0 (also when it runs already) or EOC_NO_RESOURCE. */
int heartbeat_thd_startup(void);

/* 1 while that thread runs. */
int heartbeat_thd_running(void);

/* Asks it to end at its next cycle, and does not wait. */
void heartbeat_thd_stop(void);

/*
 * Runs a shell command and leaves SIGCHLD ignored for the whole process. Returns 0 whatever the command's exit
 * status, -1 when no shell could be run, or UTL_NO_COMMAND.
 */
int utl_run_system_cmd(const char* command);

/* The CPU's load since the box started, in percent, or a utl_result. */
int utl_get_CPU_total_usage(void);

/* The memory in use (not the free memory), in percent, or a utl_result. */
int utl_get_free_memory(void);

/* The first signed integer in `line` from the column `start` on; 0 when there is none. */
int _utl_extract_integer_field_val(const char* line, int start);

EOC_END_EXPORTS
