// Shell commands for the agent, and the use of CPU and memory.
#include <eoc/system.h>

#include <climits>
#include <cmath>
#include <optional>

#include "common/lines.h"
#include "common/logger.h"
#include "common/shell.h"
#include "common/text.h"

using namespace eoc;

namespace {

constexpr Logger logger{"sys_utils"};

/// A sign counts only when the digits follow it at once.
int64_t first_integer(std::string_view text) {
    text = drop(text, text.find_first_of("+-0123456789"));
    return strtoll(Text<128>(text).c_str(), nullptr, 10);
}

struct MemoryFigure {
    std::string_view label;
    const char* is_missing;
    std::optional<int64_t> kilobytes;
};

}  // namespace

int utl_run_system_cmd(const char* command) {
    if (!command) return UTL_NO_COMMAND;
    // The agent may rely on both settings; run_shell does not.
    signal(SIGCHLD, SIG_DFL);
    const int status = run_shell(command);
    signal(SIGCHLD, SIG_IGN);
    return status == shell_not_run ? shell_not_run : EOC_OK;
}

int utl_get_CPU_total_usage() {
    constexpr const char* invalid = "SYS-UTILS : CPU status info ** INVALID ** !";
    const Stream file = open_stream("/proc/stat", "r");
    if (!file) return logger.fail_in_common(UTL_CANNOT_OPEN, "SYS-UTILS : open CPU status info ** ERROR ** !", errno);
    char line[512]{};
    if (!fgets(line, sizeof line, file.get())) {
        return logger.fail_in_common(UTL_CANNOT_READ, "SYS-UTILS : read CPU status info file ** ERROR ** !", errno);
    }
    if (!text_of(line).starts_with("cpu")) return logger.fail_in_common(UTL_WRONG_LABEL, invalid, 0);

    unsigned long long user = 0, nice = 0, system = 0, idle = 0, uncounted = 0;
    const int counters = sscanf(line + strlen("cpu  "), "%llu %llu %llu %llu %llu %llu %llu", &user, &nice, &system,
                                &idle, &uncounted, &uncounted, &uncounted);
    if (counters < 7) return logger.fail_in_common(UTL_TOO_FEW_COUNTERS, invalid, std::max(counters, 0));

    const auto busy = static_cast<double>(user + nice + system);
    const double total = busy + static_cast<double>(idle);
    return total > 0 ? static_cast<int>(std::round(busy / total * 100.0)) : 0;
}

int utl_get_free_memory() {
    const Stream file = open_stream("/proc/meminfo", "r");
    if (!file) return logger.fail_in_common(UTL_CANNOT_OPEN, "SYS-UTILS : open memory-info ** ERROR ** !", errno);

    MemoryFigure figures[] = {
        {"MemTotal:", "SYS-UTILS : <MemTotal> info ** INVALID ** !"},
        {"MemFree:", "SYS-UTILS : <MemFree> info ** INVALID ** !"},
        {"Buffers:", "SYS-UTILS : <Buffers> info ** INVALID ** !"},
        {"Cached:", "SYS-UTILS : <Cached> info ** INVALID ** !"},
    };
    size_t lines = 0;
    for_each_line(file, [&](std::string_view line) {
        ++lines;
        for (MemoryFigure& figure : figures) {
            if (line.starts_with(figure.label)) figure.kilobytes = first_integer(drop(line, figure.label.size()));
        }
    });
    if (lines < std::size(figures)) {
        return logger.fail_in_common(UTL_CANNOT_READ, "SYS-UTILS : read memory-info file ** ERROR ** !", errno);
    }
    for (const MemoryFigure& figure : figures) {
        if (!figure.kilobytes) return logger.fail_in_common(UTL_WRONG_LABEL, figure.is_missing, 0);
    }

    const auto& [total, unused, buffers, cached] = figures;
    if (*total.kilobytes <= 0) return logger.fail_in_common(UTL_WRONG_LABEL, total.is_missing, 0);
    return static_cast<int>((*total.kilobytes - *unused.kilobytes) * 100 / *total.kilobytes);
}

int _utl_extract_integer_field_val(const char* line, int start) {
    if (!line) return 0;
    return static_cast<int>(std::clamp<int64_t>(first_integer(drop(line, std::max(start, 0))), INT_MIN, INT_MAX));
}
