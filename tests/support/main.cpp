#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdlib>

#include "sim/box/box.h"
#include "sim/clock/clock.h"

// Every test runs on a stack as small as the agent's threads have, so an image on the stack shows at once.
int main(int argc, char** argv) {
    box_require(argv[0]);
    setenv("TZ", "UTC", 1);
    sim::clock::freeze(1'600'000'000);  // no test depends on the hour, or on a second that ticks
    testing::InitGoogleTest(&argc, argv);

    pthread_attr_t small_stack;
    pthread_attr_init(&small_stack);
    pthread_attr_setstacksize(&small_stack, 256 * 1024);
    static int result = EXIT_FAILURE;
    const auto run = [](void*) -> void* {
        result = RUN_ALL_TESTS();
        return nullptr;
    };
    pthread_t thread{};
    if (pthread_create(&thread, &small_stack, run, nullptr) == 0) pthread_join(thread, nullptr);
    return result;
}
