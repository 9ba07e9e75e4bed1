// Waiting for a descriptor, or for a moment to pass.
#pragma once

#include <poll.h>

#include <cerrno>

#include "common/clock.h"

namespace eoc {

/// 1 when the descriptor is ready for `events` or has an error to report, 0 when the time is up, -1 on failure.
/// A signal neither ends the wait nor makes it longer.
inline int wait_for(int descriptor, short events, int milliseconds) {
    pollfd wanted{.fd = descriptor, .events = events};
    const Deadline deadline(milliseconds);
    int ready = poll(&wanted, 1, milliseconds);
    while (ready < 0 && errno == EINTR) ready = poll(&wanted, 1, static_cast<int>(deadline.remaining_ms()));

    if (ready == 0) errno = ETIMEDOUT;
    if (ready <= 0 || !(wanted.revents & POLLNVAL)) return ready;
    errno = EBADF;
    return -1;
}

/// A pause that a signal does not cut short.
inline void pause_ms(int milliseconds) { wait_for(/*descriptor=*/-1, 0, milliseconds); }

/// Counts to so many thousands: the short pause that a switch needs between two accesses.
inline void spin(int64_t thousands) {
    for (int64_t left = thousands * 1000; left > 0; --left) asm volatile("");  // which no optimiser removes
}

}  // namespace eoc
