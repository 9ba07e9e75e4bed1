// What the files of the upgrade service share.
#pragma once

#include <eoc/ftp.h>
#include <eoc/system.h>
#include <unistd.h>

#include "common/logger.h"
#include "edci/services/upgrade_formats.h"

namespace eoc::upgrade {

inline constexpr Logger logger{"sys_software_thd"};

inline int run_command(const char* command, int line = __builtin_LINE()) {
    // "！": a full-width exclamation mark
    return logger.check(utl_run_system_cmd(command), ">>>>>>>>>\xA3\xA1", "", line);
}

/// A file left by an earlier upgrade would make the client wait for an answer on standard input.
inline int fetch(const FtpLoginInfo* login, const char* path) {
    unlink(path);
    return ftp_get_file(login, path);
}

inline void remove_fetched_images() { run_command("rm -rf /tmp/*.bin"); }

}  // namespace eoc::upgrade
