// A full plant in a process of its own, so that all the memory and the descriptors of this one are the agent's.
#pragma once

#include <sys/types.h>

#include <atomic>

namespace soak {

/// How much faster than life the soak runs.
inline constexpr int speed = 200;

class Field {
public:
    enum Mood { quiet, troubled, over };

    /// Returns once the plant answers, quietly. No thread may have been started before.
    Field();

    /// While it is troubled, devices come and go and 5 % of the answers go wrong. When it is over, the plant
    /// checks its devices and reports.
    void set(Mood mood);

    struct Shared {
        std::atomic<Mood> wanted{quiet};
        std::atomic<Mood> reached{over};
        std::atomic<pid_t> answering_thread{0};  ///< known from the first request on
    };

private:
    Shared* shared_;
    pid_t process_;
};

}  // namespace soak
