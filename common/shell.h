// Shell commands.
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>

#include "common/descriptor.h"

namespace eoc {

inline constexpr int shell_not_run = -1;

namespace detail {

/// Starts the shell with `report` as its descriptor 3. Returns its process id, or -1.
inline pid_t spawn_shell(const char* const* arguments, const Descriptor& report) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, report.get(), 3);

    // Programs that wait for children of their own, as tar does, must not inherit an ignored SIGCHLD.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGCHLD);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    pid_t shell = -1;
    const int error = posix_spawn(&shell, "/bin/sh", &actions, &attributes, const_cast<char**>(arguments), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? shell : -1;
}

inline int run_reporting_shell(const char* const* arguments) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return shell_not_run;
    const Descriptor report(ends[0]);
    const pid_t shell = spawn_shell(arguments, Descriptor(ends[1]));
    if (shell < 0) return shell_not_run;

    char reported[8]{};
    const ssize_t length = TEMP_FAILURE_RETRY(read(report.get(), reported, sizeof reported - 1));
    int status = 0;
    const bool waited = TEMP_FAILURE_RETRY(waitpid(shell, &status, 0)) == shell;
    if (length > 0) return atoi(reported);

    // Killed before it could tell. While SIGCHLD is ignored, wait() cannot say by what.
    if (!waited) return 128 + SIGKILL;
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

}  // namespace detail

/// Runs `command` and returns its exit status as a shell gives it (128 and the number of a signal that ended it), or
/// shell_not_run when no shell could be started.
///
/// The command has a shell of its own, as under system(): "$$" and "exit" are its own. Texts from outside go in
/// `values`, which the command names as "$1", "$2" and so on: they cannot change what it does. The status comes back
/// through a pipe from the shell that waits for it, because wait() learns nothing while SIGCHLD is ignored, as it
/// mostly is here.
template <std::convertible_to<const char*>... Values>
int run_shell(const char* command, Values... values) {
    constexpr char run_and_report[] = R"(command=$1; shift; /bin/sh -c "$command" sh "$@" 3>&-; echo $? >&3)";
    const char* const arguments[] = {"sh", "-c", run_and_report, "sh", command, values..., nullptr};
    return detail::run_reporting_shell(arguments);
}

}  // namespace eoc
