// Time: 32 bits of seconds in records, the monotonic clock for waits.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>

namespace eoc {

/// Seconds since the epoch.
inline uint32_t now() { return static_cast<uint32_t>(time(nullptr)); }

/// Negative when the clock has been set back.
inline int64_t seconds_since(uint32_t then) { return int64_t{now()} - then; }

/// Whether work last done at `then` is to be done again. A clock set back must not hold it up until it has caught up.
inline bool is_due(uint32_t then, int64_t period_seconds) { return std::abs(seconds_since(then)) > period_seconds; }

inline tm local_time() {
    const time_t seconds = time(nullptr);
    tm parts{};
    localtime_r(&seconds, &parts);
    return parts;
}

/// The end of a wait, which setting the clock does not move.
class Deadline {
public:
    explicit Deadline(int64_t milliseconds) : end_(monotonic_ms() + milliseconds) {}

    int64_t remaining_ms() const { return std::max<int64_t>(0, end_ - monotonic_ms()); }
    bool passed() const { return remaining_ms() == 0; }

private:
    static int64_t monotonic_ms() {
        timespec moment{};
        clock_gettime(CLOCK_MONOTONIC, &moment);
        return int64_t{moment.tv_sec} * 1000 + moment.tv_nsec / 1'000'000;
    }

    int64_t end_;
};

}  // namespace eoc
