// What the agent's threads do while the rounds run.
#pragma once

#include <thread>
#include <vector>

namespace soak {

/// Writes the tables that the synchronisation works from.
void prepare_templates();

/// Starts a thread for each kind of work. They end with the vector.
std::vector<std::jthread> start_agent_threads();

/// Prints how often each kind was tried and done, and ends the soak if one was never done.
void report_agent_work();

}  // namespace soak
