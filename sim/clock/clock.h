// A clock that can be set and hurried. A program that links it answers the libraries' calls of time(), sleep() and
// poll() itself, so that nobody waits a minute for what happens once a minute. Until it is touched it is the real one.
#pragma once

#include <sys/types.h>

#include <ctime>

namespace sim::clock {

/// Makes time() say `now`, and stand still there but for advance(), until the clock is given a speed.
void freeze(time_t now);

/// Moves time() on.
void advance(long seconds);

/// Lets time() run `factor` times as fast, and shortens sleep() and every poll() of a second or more to match.
/// Shorter waits are for answers on the wire and stay as they are, as does the monotonic clock.
void set_speed(int factor);

/// Keeps every poll() from running out while this process or thread is at work or waits for a processor, so that a
/// loaded machine does not make a prompt peer look silent. A peer that sleeps is silent. 0 names nobody.
void make_allowance_for(pid_t peer);

/// Shortens every poll() of less than a second, for a program that loses answers by the thousand.
void shorten_waits_for_answers(int factor);

}  // namespace sim::clock
