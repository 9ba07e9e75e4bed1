// The three text logs and the hex traces.
#include <eoc/log.h>

#include <sys/stat.h>

#include "common/clock.h"
#include "common/lock.h"
#include "common/text.h"

using namespace eoc;

namespace {

constexpr off_t text_log_cap = 102'400;
constexpr off_t hex_trace_cap = 204'800;
constexpr size_t bytes_per_line = 16;
constexpr int text_column = 56;
constexpr int cannot_open = -1;

/// Logging a failure leaves its errno for the next line that names it.
struct KeepErrno {
    const int error = errno;
    ~KeepErrno() { errno = error; }
};

Text<32> time_stamp(const char* pattern) {
    const tm t = local_time();
    return Text<32>::format(pattern, t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
}

/// Empties a log that has reached `size`. One that cannot be emptied grows on, which is better than losing the line.
void empty_at(off_t size, int log) {
    struct stat status {};
    if (fstat(log, &status) == 0 && status.st_size >= size) std::ignore = ftruncate(log, 0);
}

[[gnu::format(printf, 2, 3)]] int append_line(const char* path, const char* pattern, ...) {
    const FileLock log(open_file(path, O_WRONLY | O_CREAT | O_APPEND));
    if (!log.file()) return cannot_open;
    empty_at(text_log_cap, log.file().get());

    va_list fields;
    va_start(fields, pattern);
    vdprintf(log.file().get(), pattern, fields);
    va_end(fields);
    return EOC_OK;
}

int _internal_log(const char* path, const char* message, const char* detail, const char* source, int line, int code) {
    const KeepErrno keep;
    return append_line(path, "%s|%s(%d)|%s|%s|%d|\n", time_stamp("%d%02d%02d-%02d%02d%02d").c_str(), or_empty(source),
                       line, or_empty(message), or_empty(detail), code);
}

/// Writes the text column for the bytes from `at` to `end`. A GB2312 character is never split, so the column may take
/// in the next line's first byte. Returns the position of the first byte that it did not show.
size_t write_text_column(FILE* log, Bytes data, size_t at, size_t end) {
    while (at < end) {
        const uint8_t byte = data[at++];
        if (byte >= 0xB0 && byte <= 0xF3 && at < data.size()) {
            const uint8_t second = data[at++];
            const bool is_character = second >= 0xA0;
            fputc(is_character ? byte : '*', log);
            fputc(is_character ? second : '*', log);
        } else {
            fputc(byte >= 0x20 && byte <= 0x7F ? byte : '*', log);
        }
    }
    return at;
}

void write_dump(FILE* log, Bytes data) {
    size_t shown = 0;
    for (size_t start = 0; start < data.size(); start += bytes_per_line) {
        const Bytes line = data.subspan(start, std::min(bytes_per_line, data.size() - start));
        int column = 0;
        for (const uint8_t byte : line) column += fprintf(log, "%02x ", byte);
        fprintf(log, "%*s", text_column - column, "");
        if (shown > start) fputc('*', log);
        shown = write_text_column(log, data, shown, start + line.size());
        fputc('\n', log);
    }
}

}  // namespace

int com_log(const char* message, int value, const char* source, int line) {
    const KeepErrno keep;
    return append_line("/syscfg/net-snmp/com.log", "%s [%d] %s [%s(%d)]\n",
                       time_stamp("%d%02d%02d-%02d:%02d:%02d").c_str(), value, or_empty(message), or_empty(source),
                       line);
}

int err_log(const char* message, const char* detail, const char* source, int line, int code) {
    return _internal_log("/syscfg/net-snmp/err.log", message, detail, source, line, code);
}

int trc_log(const char* message, const char* detail, const char* source, int line, int code) {
    return _internal_log("/syscfg/net-snmp/trc.log", message, detail, source, line, code);
}

int hex_trace_log(const char* file_name, const char* comment, const void* data, int length) {
    const KeepErrno keep;
    const auto path = Text<512>::format("/syscfg/net-snmp/%s", file_name ? file_name : "hex_trace.log");
    const Stream log = open_stream(path.c_str(), "a");
    if (!log) return cannot_open;
    empty_at(hex_trace_cap + 1, fileno(log.get()));

    fputs("------------------------------------------------\n", log.get());
    fprintf(log.get(), "comment     : %s\n", or_empty(comment));
    fprintf(log.get(), "data length : %d Bytes.\n", length);
    fprintf(log.get(), "date & time : %s\n", time_stamp("%d-%02d-%02d %02d:%02d:%02d").c_str());
    fflush(log.get());
    if (data && length > 0) write_dump(log.get(), {static_cast<const uint8_t*>(data), static_cast<size_t>(length)});
    fputc('\n', log.get());
    return EOC_OK;
}
