// How fast and how small the libraries are. Each ratio has its two sides measured in turns, in this one run.
//
//     bench STRIPPED-ARM-LIBRARY...
#include <arpa/inet.h>
#include <eoc/commands.h>
#include <eoc/device_control.h>
#include <eoc/device_table.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <numeric>
#include <span>
#include <thread>

#include "sim/box/box.h"
#include "sim/plant/plant.h"

using namespace std::chrono_literals;

namespace {

// Runs the libraries against a simulated plant and prints a table of figures beside their limits.
// Memory is taken first, in a separate process. Then the commands and status rounds are timed at
// 64 CNUs and at the full plant, each run followed by a replay of its frames over a plain socket.
// A background thread looks devices up during the rounds, to count how often it finds the lock
// busy. A missed limit shows up in the table alone, whereas a failed step ends the process.
constexpr int rounds_per_cycle = 20;  // the rarest phase of a round comes this often
constexpr int small_plant = 64;

// Leaves by _exit, so no destructor runs and no thread is joined. The message goes to standard
// error, which stays visible while standard output is put aside.
void require(bool holds, const char* what) {
    if (holds) return;
    fprintf(stderr, "The benchmark cannot go on: %s\n", what);
    _exit(EXIT_FAILURE);
}

double milliseconds_of(auto work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct Samples {
    std::vector<double> values;

    double sum() const { return std::accumulate(values.begin(), values.end(), 0.0); }
    double median() const {
        auto sorted = values;
        std::ranges::sort(sorted);
        // With an even count this is the upper of the two middle values: of 40 samples,
        // sorted[20], the 21st smallest. There must be at least one sample.
        return sorted[sorted.size() / 2];
    }
};

struct Comparison {
    Samples library, bare;
};

/// The least that an exchange can cost: send, wait and receive on a socket that is open already.
double bare_milliseconds(const std::vector<sim::Request>& requests) {
    // Protocol 0 keeps the socket deaf until bind names the protocol and the interface. Opening
    // and binding stay outside the timed part.
    const int cable = socket(AF_PACKET, SOCK_RAW, 0);
    const sockaddr_ll address{AF_PACKET, htons(0x88E1), static_cast<int>(if_nametoindex(BOX_NEAR_END))};
    require(bind(cable, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0, "no packet socket");
    const double time = milliseconds_of([&] {
        for (const sim::Request& request : requests) {
            uint8_t answer[1514];
            pollfd watched{cable, POLLIN};
            // The next frame goes out only after something has come in for this one. A silence of
            // 900 ms ends the benchmark instead of distorting the figure.
            require(send(cable, request.frame.data(), request.frame.size(), 0) > 0 && poll(&watched, 1, 900) == 1 &&
                        recv(cable, answer, sizeof answer, 0) > 0,
                    "a bare exchange failed");
        }
    });
    close(cable);
    return time;
}

/// Times `work`, and then the very frames that it sent.
Comparison compare(sim::Plant& plant, int times, auto work) {
    Comparison result;
    while (times-- > 0) {
        // Without this the replay would also send frames recorded before this run of `work`.
        plant.forget_requests();
        result.library.values.push_back(milliseconds_of(work));
        result.bare.values.push_back(bare_milliseconds(plant.requests()));
    }
    return result;
}

/// An agent thread that keeps looking devices up.
class LookUps {
public:
    long made() const { return made_; }
    long busy() const { return busy_; }

private:
    void look_up(const std::stop_token& stop) {
        for (di_elem record; !stop.stop_requested(); std::this_thread::sleep_for(200us)) {
            // Adds 1 for EOC_BUSY and 0 for any other result, so an address that has no CNU yet
            // counts as made but not as busy.
            busy_ += get_di_elem(sim::cnu_mac(made_++ % EOC_MAX_CNUS).c_str(), &record) == EOC_BUSY;
        }
    }

    // The counters stand before the thread, so they exist when it starts. On destruction the
    // thread is stopped and joined first.
    std::atomic<long> made_ = 0, busy_ = 0;
    std::jthread thread_{[this](const std::stop_token& stop) { look_up(stop); }};
};

/// Adds CNUs, and runs rounds until they are found, read and programmed.
void grow(sim::Plant& plant, int from, int to) {
    // `to` is the new total, not the number to add. The remainder deals the CNUs out to the CLTs
    // in turn.
    for (int cnu = from; cnu < to; ++cnu) plant.add_cnu(sim::clt_mac(cnu % EOC_MAX_CLTS));
    for (int round = 0; round < 4; ++round) probe_all_dev_status();
    require(get_di_elem_count(DI_ROLE_CNU, DI_ONLINE) == to, "not every CNU is online");
}

double added_megabytes() {
    const sim::Plant plant(EOC_MAX_CLTS, EOC_MAX_CNUS);
    plant.register_clts();
    // The plant above must live until this program has finished with it. The `tail` drops whatever
    // the libraries print before the figure.
    FILE* output = popen(FOOTPRINT_PATH " | tail -n 1", "r");
    double kilobytes = 0;
    require(output && fscanf(output, "%lf", &kilobytes) == 1, "the memory could not be measured");
    pclose(output);
    return kilobytes / 1024;
}

double kilobytes_of(std::span<char*> files) {
    double bytes = 0;
    for (const char* file : files) bytes += static_cast<double>(std::filesystem::file_size(file));
    return bytes / 1024;
}

void show(const char* figure, double value, double limit, const std::string& from = "") {
    printf("%-58s %7.2f %7g  %-6s  %s\n", figure, value, limit, value <= limit ? "ok" : "MISSED", from.c_str());
}

void show_ratio(const char* figure, double above, double below, double limit, const char* unit = "ms") {
    char from[64];
    snprintf(from, sizeof from, "%.1f / %.1f %s", above, below, unit);
    show(figure, above / below, limit, from);
}

/// The median is an ordinary round; the sum takes in the tone maps, loop checks and statistics of the rarer ones.
void show_rounds(const char* figure, const Samples& above, const Samples& below, double limit) {
    // One count serves both sides, so they must hold equally many samples.
    const auto count = static_cast<double>(above.values.size());
    show_ratio(figure, above.median(), below.median(), limit);
    show_ratio("  mean, with every 10th and 20th round", above.sum() / count, below.sum() / count, limit);
}

}  // namespace

int main(int argc, char** argv) {
    box_require(argv[0]);
    const double memory = added_megabytes();

    const int screen = dup(STDOUT_FILENO);
    require(freopen("/tmp/printed", "w", stdout), "what the libraries print cannot be put aside");

    sim::Plant plant(EOC_MAX_CLTS);
    require(init_dev_control_env() == 0, "the library does not start");
    grow(plant, 0, small_plant);

    const std::string cnu = sim::cnu_mac(0);
    const Comparison commands = compare(plant, 40, [&] {
        mme_result answer;
        for (int i = 0; i < 1000; ++i) {  // so that the milliseconds are one command's microseconds
            require(dcc_get_net_info(&int6k, cnu.c_str(), &answer, sizeof answer) == 0, "a command failed");
        }
    });

    const LookUps look_ups;
    // Five whole cycles, 100 rounds, take in each rarer phase equally often wherever in the cycle
    // they start.
    const Comparison small = compare(plant, 5 * rounds_per_cycle, probe_all_dev_status);
    grow(plant, small_plant, EOC_MAX_CNUS);
    const Comparison fast = compare(plant, 5 * rounds_per_cycle, probe_all_dev_status);
    // The delay stays on from here, so the slow rounds come last. The bare exchanges meet it too.
    plant.delay({.times = sim::always}, 1ms);
    const Comparison slow = compare(plant, rounds_per_cycle, probe_all_dev_status);

    // Text still buffered has to reach the file before descriptor 1 is the screen again.
    fflush(stdout);
    dup2(screen, STDOUT_FILENO);
    printf("\n%-58s %7s %7s\n", "", "here", "at most");
    show_ratio("one command / a bare exchange", commands.library.median(), commands.bare.median(), 1.5, "us");
    show_rounds("round of 260 devices / bare, chips answering after 1 ms", slow.library, slow.bare, 1.15);
    show_rounds("round of 260 devices / bare, chips answering at once", fast.library, fast.bare, 5);
    // Both sides are library times here: four times the CNUs may take up to 4.5 times as long.
    show_rounds("round with 256 CNUs / with 64", fast.library, small.library, 4.5);
    // The thread is still counting, so the percentage and the counts beside it can differ
    // slightly.
    show("look-ups that meet a busy lock, %", 100.0 * look_ups.busy() / look_ups.made(), 1,
         std::to_string(look_ups.busy()) + " of " + std::to_string(look_ups.made()));
    show("memory added to the agent's process, MB", memory, 6);
    show("both ARM libraries, stripped, KB", kilobytes_of({argv + 1, argv + argc}), 600);
}
