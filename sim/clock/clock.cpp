/*
 * Defines time(), sleep() and poll() for the whole program and answers them from a clock that can
 * be frozen, moved or sped up. The shown time is computed from a pair of origins and a speed, all
 * guarded by one mutex, while the settings for peers and short waits are atomics. The macro is
 * undefined first because the fortified headers bring their own inline poll(), which would clash
 * with the one below.
 */
#undef _FORTIFY_SOURCE
#include "sim/clock/clock.h"

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "sim/clock/peer.h"

namespace {

using Seconds = std::chrono::duration<double>;

double real_now() { return Seconds(std::chrono::system_clock::now().time_since_epoch()).count(); }

std::mutex mutex;
double real_origin = 0;   // at this real time ...
double shown_origin = 0;  // ... the clock showed this
int speed = 1;
bool frozen = false;
std::atomic<int> answer_speed = 1;

// The caller must hold the mutex. With both origins at 1000 and a speed of 60, real time 1002
// shows as 1120.
double shown_now() { return frozen ? shown_origin : shown_origin + (real_now() - real_origin) * speed; }

void restart_at(double shown) {
    real_origin = real_now();
    shown_origin = shown;
}

// Takes the mutex itself, which is not recursive, so code that already holds it must not call
// this.
int current_speed() {
    const std::lock_guard lock(mutex);
    return speed;
}

std::atomic<pid_t> allowed_peer = 0;

// Runnable tasks count as running, and disk sleep counts as work too. A task that has gone has no
// status file, which gives false.
bool is_at_work(pid_t task) {
    std::ifstream status("/proc/" + std::to_string(task) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("State:")) return line.ends_with("(running)") || line.ends_with("(disk sleep)");
    }
    return false;
}

// Uses ppoll because calling poll would come back to the replacement below. A wait of 1500 ms at
// factor 60 becomes 25 ms; a negative one passes a null pointer and waits without limit.
int real_poll(pollfd* descriptors, nfds_t count, int timeout_ms, int factor = 1) {
    using namespace std::chrono_literals;
    const auto wait = std::chrono::nanoseconds(timeout_ms * 1ms) / factor;
    const timespec timeout{static_cast<time_t>(wait / 1s), static_cast<long>(wait % 1s / 1ns)};
    return ppoll(descriptors, count, timeout_ms < 0 ? nullptr : &timeout, nullptr);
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
    // Has to precede the new speed and the unfreezing: shown_now() still needs the old values, and
    // the clock then goes on from there without a jump.
    restart_at(shown_now());
    speed = factor;
    frozen = false;
}

void sim::clock::make_allowance_for(pid_t peer) { allowed_peer = peer; }

void sim::clock::shorten_waits_for_answers(int factor) { answer_speed = factor; }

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
    int ready = real_poll(descriptors, count, timeout_ms, timeout_ms >= 1000 ? current_speed() : answer_speed.load());

    // The last look comes after the peer was seen at rest, so it finds all that the peer has sent.
    const bool is_pause = count == 0 || descriptors[0].fd < 0;
    // A poll without a usable first descriptor is a plain pause and is not prolonged. Otherwise it
    // looks again every 10 ms while the peer is busy; an event or an error ends the loop.
    for (bool at_work = !is_pause; ready == 0 && at_work;) {
        at_work = sim::clock::Peer::owes_answer() || (allowed_peer != 0 && is_at_work(allowed_peer));
        ready = real_poll(descriptors, count, at_work ? 10 : 0);
    }
    return ready;
}
