// A module's way into the logs: it knows the module's name and fills in the caller's line.
#pragma once

#include <eoc/log.h>

#include <cstdio>

namespace eoc {

struct Logger {
    const char* module;

    void common(const char* message, int value, int line = __builtin_LINE()) const {
        com_log(message, value, module, line);
    }

    void error(const char* message, const char* detail, int value, int line = __builtin_LINE()) const {
        err_log(message, detail, module, line, value);
    }

    void trace(const char* message, const char* detail, int value, int line = __builtin_LINE()) const {
        trc_log(message, detail, module, line, value);
    }

    /// Logs an error and returns `code`, for `return logger.fail(...)`.
    int fail(int code, const char* message, const char* detail, int value, int line = __builtin_LINE()) const {
        error(message, detail, value, line);
        return code;
    }

    /// The same for a failure that goes to the common log.
    int fail_in_common(int code, const char* message, int value, int line = __builtin_LINE()) const {
        common(message, value, line);
        return code;
    }

    /// Logs a result that is not 0 as an error with that value, and returns it either way.
    int check(int result, const char* message, const char* detail, int line = __builtin_LINE()) const {
        if (result != 0) error(message, detail, result, line);
        return result;
    }
};

/// Prints `step` and the reason in errno on standard error, and returns `code`.
inline int fail_with_system_error(int code, const char* step) {
    perror(step);
    return code;
}

}  // namespace eoc
