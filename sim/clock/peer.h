// How a stand-in tells the clock that its answer is on the way. It needs no linking: without the clock nobody asks.
#pragma once

#include <functional>
#include <mutex>
#include <utility>

namespace sim::clock {

/// While it lives, no poll() runs out as long as `owes_answer` holds. So a test sees a time-out only where the stand-in
/// really keeps silent, however long the machine keeps it from running. There is one at a time.
class Peer {
public:
    explicit Peer(std::function<bool()> owes_answer) : owes_answer_(std::move(owes_answer)) { make_current(this); }
    Peer(const Peer&) = delete;
    ~Peer() { make_current(nullptr); }

    static bool owes_answer() {
        const std::lock_guard lock(mutex_);
        return current_ && current_->owes_answer_();
    }

private:
    static void make_current(const Peer* peer) {
        const std::lock_guard lock(mutex_);
        current_ = peer;
    }

    static inline std::mutex mutex_;
    static inline const Peer* current_ = nullptr;
    std::function<bool()> owes_answer_;
};

}  // namespace sim::clock
