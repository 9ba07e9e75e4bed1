// The whole system at full size on a bad line, for many rounds: soak [ROUNDS]
//
// It fails when a sanitizer reports, when memory or descriptors grow, when a record holds another device's data, and
// when the records do not come right again once the line is quiet.
#include <eoc/device_control.h>
#include <eoc/device_history.h>
#include <eoc/device_table.h>
#include <eoc/system.h>
#include <malloc.h>

#include <filesystem>
#include <fstream>

#include "sim/box/box.h"
#include "sim/clock/clock.h"
#include "sim/driver/driver.h"
#include "tests/agent/agent.h"
#include "tests/soak/agent_work.h"
#include "tests/soak/field.h"
#include "tests/soak/marks.h"

extern "C" const char* __tsan_default_options() { return "halt_on_error=1"; }
extern "C" [[gnu::weak]] size_t __sanitizer_get_current_allocated_bytes();

using namespace soak;
using namespace std::chrono_literals;

namespace {

constexpr uint32_t probe_interval_seconds = 3;
constexpr uint32_t rounds_between_reports = 100;
constexpr auto longest_round = 120s;

/// Two chances for all that a round does only every twentieth time: dropping old records, then filling their places.
constexpr uint32_t recovery_rounds = 42;

/// With the quiet rounds after them, every phase of a round has come at least three times before the heap is measured.
constexpr uint32_t warm_up_rounds = 20;

/// Clean rounds leave the heap as they found it, to the byte. This is less than what one 16-byte block lost every
/// twentieth round leaves after the shortest soak that is run, of 100 rounds and the 44 around them: seven blocks.
constexpr size_t tolerated_heap_growth = 64;

uint32_t round_count() {
    probe_status status{};
    get_dev_probe_status(&status);
    return status.round_count;
}

void forget_recorded_calls() {
    test::agent::take_calls();
    sim::driver::take_requests();
}

void wait_for_rounds(uint32_t count) {
    for (const uint32_t end = round_count() + count; round_count() < end;) {
        const uint32_t present = round_count();
        for (auto waited = 0ms; round_count() == present; waited += 10ms) {
            require(waited < longest_round, "a round", "does not end");
            std::this_thread::sleep_for(10ms);
        }
        forget_recorded_calls();
    }
}

void start_library_threads() {
    require(dev_control_thd_startup(probe_interval_seconds) == EOC_OK && eoc_config_thd_startup() == EOC_OK &&
                heartbeat_thd_startup() == EOC_OK,
            "a thread", "does not start");
}

void stop_library_threads() {
    dev_control_thd_stop();
    eoc_config_thd_stop();
    heartbeat_thd_stop();
    while (dev_control_thd_running() || eoc_config_thd_running() || heartbeat_thd_running())
        std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(200ms);  // they are not joined, and still have to give their stacks back
}

void run_troubled(Field& field, uint32_t rounds) {
    field.set(Field::troubled);
    const auto threads = start_agent_threads();
    for (uint32_t done = 0; done < rounds;) {
        const uint32_t step = std::min(rounds_between_reports, rounds - done);
        wait_for_rounds(step);
        printf("%4u of %u rounds, %d authorised CNUs online\n", done += step, rounds,
               get_dev_history_count_ram(EOC_ANY, DI_ONLINE));
    }
}

void run_quiet(Field& field) {
    field.set(Field::quiet);
    wait_for_rounds(recovery_rounds);
}

void require_all_recovered() {
    require(get_di_elem_count(DI_ROLE_CLT, DI_ONLINE) == EOC_MAX_CLTS, "a CLT", "is not online");
    for (int number = 0; number < EOC_MAX_CNUS; ++number) {
        const std::string mac = sim::cnu_mac(number);
        di_elem record{};
        require(get_di_elem(mac.c_str(), &record) == EOC_OK, mac, "has no record");
        require_nothing_foreign(record);
        require_recovered(record, number);
    }
}

struct Usage {
    size_t heap;
    size_t resident_kilobytes;  ///< only shown: most of it is the sanitizer's own
    size_t descriptors;
    size_t mappings_of_shared_memory;
};

Usage measure() {
    forget_recorded_calls();
    Usage usage{.heap = __sanitizer_get_current_allocated_bytes ? __sanitizer_get_current_allocated_bytes()
                                                                : mallinfo2().uordblks};
    size_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages >> pages;
    usage.resident_kilobytes = pages * getpagesize() / 1024;
    usage.descriptors = std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {});
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) usage.mappings_of_shared_memory += line.find("SYSV") != line.npos;
    return usage;
}

/// Runs troubled rounds and quiet ones after them, and measures with every thread at rest.
Usage run(Field& field, uint32_t troubled_rounds) {
    const auto start = std::chrono::steady_clock::now();
    start_library_threads();
    wait_for_rounds(2);
    run_troubled(field, troubled_rounds);
    run_quiet(field);
    stop_library_threads();
    require_all_recovered();

    const Usage usage = measure();
    printf("after %d s: heap %zu bytes, resident %zu KB, %zu descriptors\n",
           static_cast<int>((std::chrono::steady_clock::now() - start) / 1s), usage.heap, usage.resident_kilobytes,
           usage.descriptors);
    return usage;
}

}  // namespace

int main(int argc, char** argv) {
    box_require(argv[0]);
    const uint32_t rounds = argc > 1 ? std::stoul(argv[1]) : 1000;
    setlinebuf(stdout);
    stderr = fopen("/dev/null", "w");  // for the libraries' line about each lost answer; sanitizers use the descriptor

    Field field;
    sim::clock::set_speed(speed);
    sim::clock::shorten_waits_for_answers(speed);
    require(init_dev_control_env() == EOC_OK, "the library", "does not start");
    prepare_templates();

    puts("Warming up, so that all that is allocated once has been.");
    const Usage before = run(field, warm_up_rounds);
    puts("Soaking.");
    const Usage after = run(field, rounds);

    field.set(Field::over);
    report_agent_work();
    // Only a sanitizer counts exactly; the C library's figure includes freed blocks that it keeps at hand.
    if (__sanitizer_get_current_allocated_bytes)
        require(after.heap <= before.heap + tolerated_heap_growth, "the heap", "has grown");
    require(after.descriptors <= before.descriptors, "descriptors", "were left open");
    require(after.mappings_of_shared_memory == 0, "shared memory", "was left attached");
    puts("Passed.");
}
