/*
 * Drives the agent process and holds it to a deadline. Waits go through await(), which tests its
 * condition and, until that holds, lets listen() sort the agent's lines: answers are collected for
 * ask(), while events are shown and kept for hear() to search. Lines are taken from the agent
 * during such waits and at no other time. A failure that the agent reports ends the wait with an
 * exception.
 */
#include "sim/demo/stage.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace demo {

using namespace std::chrono_literals;

constexpr auto patience = 30s;

Stage::Stage(Screen& screen) : screen_(screen), agent_(AGENT_PATH, "/syscfg/net-snmp/agent.log") {}

std::vector<Line> Stage::ask(const std::string& request) {
    // Reset before sending, or the end of the previous answer would end this wait at once.
    answered_ = false;
    agent_.send(request);
    await("an answer to \"" + request + "\"", [&] { return answered_; });
    return std::exchange(answer_, {});
}

void Stage::hear(const Line& wanted) {
    // Lines heard earlier count too, so several can be awaited in another order than that of their
    // arrival.
    const auto fits = [&](const Line& line) {
        return line.kind == wanted.kind && line.device == wanted.device && line.says(wanted.text);
    };
    await("the " + wanted.kind + " \"" + wanted.text + "\" of " + wanted.device,
          [&] { return std::ranges::any_of(heard_, fits); });
}

void Stage::await(const std::string& what, const std::function<bool()>& holds) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!holds()) {
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("waited in vain for " + what);
        listen();
    }
}

/// Takes the agent's lines until it pauses. Refreshes, and what the libraries print, stay in its transcript.
void Stage::listen() {
    while (const std::optional<Line> line = agent_.receive(20ms)) {
        if (line->kind == "failed") throw std::runtime_error(line->text);
        if (line->kind == "done") {
            answered_ = true;
        } else if (line->kind == "columns" || line->kind == "device") {
            answer_.push_back(*line);
        } else if (line->kind == "started" || line->kind == "trap" || line->kind == "alarm") {
            heard_.push_back(*line);
            screen_.event(*line);
        }
    }
}

}  // namespace demo
