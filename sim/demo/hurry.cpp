// Linked into the agent, this hurries its clock before main() begins.
#include "sim/demo/hurry.h"

#include "sim/clock/clock.h"

[[gnu::constructor]] static void hurry() { sim::clock::set_speed(demo::clock_speed); }
