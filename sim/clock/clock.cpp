#undef _FORTIFY_SOURCE
#include "sim/clock/clock.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

using Seconds = std::chrono::duration<double>;

double real_now() { return Seconds(std::chrono::system_clock::now().time_since_epoch()).count(); }

std::mutex mutex;
double real_origin = 0;   // at this real time ...
double shown_origin = 0;  // ... the clock showed this
int speed = 1;
bool frozen = false;

double shown_now() { return frozen ? shown_origin : shown_origin + (real_now() - real_origin) * speed; }

void restart_at(double shown) {
    real_origin = real_now();
    shown_origin = shown;
}

int current_speed() {
    const std::lock_guard lock(mutex);
    return speed;
}

}  // namespace

void sim::clock::freeze(time_t now) {
    const std::lock_guard lock(mutex);
    restart_at(static_cast<double>(now));
    frozen = true;
}

void sim::clock::advance(long seconds) {
    const std::lock_guard lock(mutex);
    shown_origin += static_cast<double>(seconds);
}

void sim::clock::set_speed(int factor) {
    const std::lock_guard lock(mutex);
    restart_at(shown_now());
    speed = factor;
    frozen = false;
}

extern "C" time_t time(time_t* out) noexcept {
    const std::lock_guard lock(mutex);
    const auto now = static_cast<time_t>(shown_now());
    if (out) *out = now;
    return now;
}

extern "C" unsigned sleep(unsigned seconds) {
    std::this_thread::sleep_for(Seconds(seconds) / current_speed());
    return 0;
}

extern "C" int poll(pollfd* descriptors, nfds_t count, int timeout_ms) {
    if (timeout_ms >= 1000) timeout_ms = std::max(1, timeout_ms / current_speed());
    const timespec timeout{timeout_ms / 1000, timeout_ms % 1000 * 1'000'000L};
    return ppoll(descriptors, count, timeout_ms < 0 ? nullptr : &timeout, nullptr);
}
