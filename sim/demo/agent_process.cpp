/*
 * Starts the agent with one end of a socket pair as its standard streams and talks to it through
 * the other. Bytes that arrive go both to the transcript and to a buffer, from which receive()
 * takes one line at a time. finish() must come last, as it closes the socket and collects the
 * child's exit status.
 */
#include "sim/demo/agent_process.h"

#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <stdexcept>

namespace demo {
namespace {

using namespace std::chrono_literals;

void require(bool condition, const char* complaint) {
    if (!condition) throw std::runtime_error(complaint);
}

// Also true when the other side has hung up, so the read that follows can detect the end.
bool readable(int descriptor, std::chrono::milliseconds wait) {
    pollfd wanted{.fd = descriptor, .events = POLLIN};
    return poll(&wanted, 1, static_cast<int>(wait.count())) > 0;
}

// Extraction skips the padding between columns, so "done     head-end           devices" gives
// "done", "head-end" and "devices".
Line parse(const std::string& text) {
    Line line;
    std::istringstream fields(text);
    std::getline(fields >> line.kind >> line.device >> std::ws, line.text);
    return line;
}

}  // namespace

AgentProcess::AgentProcess(const char* program, const char* transcript) : transcript_(transcript) {
    int ends[2];
    require(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0, "there is no socket for the agent");
    socket_ = ends[0];

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        posix_spawn_file_actions_adddup2(&actions, ends[1], stream);
    }
    char* const arguments[] = {const_cast<char*>(program), nullptr};
    const int error = posix_spawn(&pid_, program, &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    // While this process kept a copy of the agent's end, reading would never report that the agent
    // has ended.
    close(ends[1]);
    require(error == 0, "the agent cannot be started");
}

void AgentProcess::send(const std::string& request) {
    const std::string line = request + '\n';
    // Without MSG_NOSIGNAL, writing to an ended agent would raise SIGPIPE and kill this process
    // instead of failing here.
    require(::send(socket_, line.data(), line.size(), MSG_NOSIGNAL) > 0, "the agent has ended");
}

std::optional<Line> AgentProcess::receive(std::chrono::milliseconds wait) {
    size_t end = 0;
    // One read may bring half a line or several. Whatever is left over stays in unread_ for the
    // next call, also after a time-out.
    while ((end = unread_.find('\n')) == std::string::npos) {
        if (!readable(socket_, wait)) return std::nullopt;
        require(read_more(), "the agent has ended");
    }
    const Line line = parse(unread_.substr(0, end));
    unread_.erase(0, end + 1);
    return line;
}

void AgentProcess::finish() {
    // Closes only the sending direction: the agent sees the end of its input, while its last lines
    // can still be read into the transcript until it closes its side.
    shutdown(socket_, SHUT_WR);
    do {
        require(readable(socket_, 20s), "the agent does not end");
    } while (read_more());
    close(socket_);

    int status = 0;
    require(waitpid(pid_, &status, 0) == pid_ && status == 0, "the agent has ended with an error");
}

bool AgentProcess::read_more() {
    char bytes[4096];
    const ssize_t count = read(socket_, bytes, sizeof bytes);
    if (count <= 0) return false;
    unread_.append(bytes, count);
    transcript_.write(bytes, count).flush();
    return true;
}

}  // namespace demo
