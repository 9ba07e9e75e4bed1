// The running agent as the story sees it: asked, listened to, and held to what it should do.
#pragma once

#include <functional>

#include "sim/demo/agent_process.h"
#include "sim/demo/screen.h"

namespace demo {

/// Shows the agent's traps and alarms whenever it waits. What does not happen in time throws std::runtime_error.
class Stage {
public:
    explicit Stage(Screen& screen);

    /// Has the agent carry out a request, and returns the lines of its answer.
    std::vector<Line> ask(const std::string& request);

    /// Waits for a trap or alarm whose text holds that of `wanted`. It must come after the last forget().
    void hear(const Line& wanted);
    void forget() { heard_.clear(); }

    /// Waits until `holds`; `what` names it in the complaint.
    void await(const std::string& what, const std::function<bool()>& holds);

    void finish() { agent_.finish(); }

private:
    void listen();

    Screen& screen_;
    AgentProcess agent_;
    std::vector<Line> heard_;
    std::vector<Line> answer_;
    bool answered_ = false;
};

}  // namespace demo
