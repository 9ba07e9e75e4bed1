// The configuration's settings, for the library's own threads.
//
// A file that another thread is using gives EOC_BUSY at once. The agent can try again; nobody would do so for a set
// request or an announcement, which would be lost or go out with a default. So these wait for the file, within limits.
#pragma once

#include <eoc/config.h>

#include <span>

#include "edci/platform/wait.h"

namespace eoc {

/// Returns the last result of `attempt()`.
int retry_while_busy(auto attempt) {
    constexpr int patience_ms = 3000;
    constexpr int pause_between_tries_ms = 50;
    const Deadline end(patience_ms);
    int result = attempt();
    for (; result == EOC_BUSY && !end.passed(); result = attempt()) pause_ms(pause_between_tries_ms);
    return result;
}

/// As get_eoc_conf.
inline int read_setting(int id, std::span<char> out, const char* fallback) {
    return retry_while_busy([=] { return get_eoc_conf(id, out.data(), static_cast<int>(out.size()), fallback); });
}

/// As set_eoc_conf.
inline int write_setting(int id, const char* value) {
    return retry_while_busy([=] { return set_eoc_conf(id, value); });
}

}  // namespace eoc
