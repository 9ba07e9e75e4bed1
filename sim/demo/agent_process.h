// The stand-in agent as a child process, spoken to through its standard input and output.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <fstream>
#include <optional>

#include "sim/demo/line.h"

namespace demo {

/// Failures throw std::runtime_error. An agent that is not finished ends with the box.
class AgentProcess {
public:
    /// Starts the program. All that it says is also written to `transcript`.
    AgentProcess(const char* program, const char* transcript);

    void send(const std::string& request);

    /// Its next line, if one comes in time.
    std::optional<Line> receive(std::chrono::milliseconds wait);

    /// Ends its input. It must then exit, and with success.
    void finish();

private:
    bool read_more();

    pid_t pid_ = 0;
    int socket_ = -1;
    std::string unread_;
    std::ofstream transcript_;
};

}  // namespace demo
