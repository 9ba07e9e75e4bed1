// The plant's end of the cable.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "sim/plant/device.h"

namespace sim {

class Cable {
public:
    /// Throws std::system_error outside a box.
    Cable();
    ~Cable();
    Cable(const Cable&) = delete;
    Cable& operator=(const Cable&) = delete;

    // For any thread.

    /// A frame is lost while the cable is down.
    void send(const Bytes& frame) const;
    void stop() const;

    /// Whether a request waits or is being served, or a delayed frame is overdue. Never for the thread that serves.
    bool owes_answer() const;

    // For the plant's thread.

    void send_after(std::chrono::microseconds delay, Bytes frame);

    /// Waits for the next management frame, and sends what falls due meanwhile. Nothing after stop().
    std::optional<Bytes> receive();

private:
    using Clock = std::chrono::steady_clock;

    /// Returns how long it is until the next frame falls due.
    std::chrono::nanoseconds send_due();

    /// Tells owes_answer() from when on the calling thread, the plant's, has work to do.
    void set_at_work_from(Clock::time_point moment);

    int socket_;
    int stopped_;
    std::multimap<Clock::time_point, Bytes> delayed_;

    mutable std::mutex mutex_;  // guards the two below
    Clock::time_point at_work_from_ = Clock::time_point::max();
    std::thread::id server_;
};

}  // namespace sim
