#include "tests/soak/field.h"

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cinttypes>
#include <deque>
#include <random>
#include <thread>

#include "sim/clock/clock.h"
#include "tests/soak/marks.h"

namespace soak {
namespace {

using namespace std::chrono_literals;

/// Faults come in bursts, as on a real cable. Spread evenly they would let no read of a switch, which takes some
/// hundred exchanges, ever finish. A late answer misses the longest wait for it, and lands in a later exchange.
constexpr sim::Noise noise{
    .lost = 0.05 / 3, .late = 0.05 / 3, .garbled = 0.05 / 3, .lateness = 1'000'000us / speed, .burst = 20};

constexpr auto tick = 50ms;
constexpr int ticks_between_departures = 4;
constexpr int cnus_for_each_clt_that_leaves = 200;
constexpr size_t absent_cnus = 24;  // enough for each to stay away until its record has aged out

/// Unplugs devices, and replugs each some time later.
class Churn {
public:
    explicit Churn(sim::Plant& plant) : plant_(plant) {}

    void step() {
        if (random_() % ticks_between_departures != 0) return;
        if (!absent_clt_.empty()) plant_.replug(std::exchange(absent_clt_, ""));
        if (++departures % cnus_for_each_clt_that_leaves == 0)
            plant_.unplug(absent_clt_ = sim::clt_mac(random_() % EOC_MAX_CLTS));
        plant_.unplug(absent_.emplace_back(sim::cnu_mac(random_() % EOC_MAX_CNUS)));
        if (absent_.size() > absent_cnus) replug_oldest();
    }

    void replug_all() {
        if (!absent_clt_.empty()) plant_.replug(std::exchange(absent_clt_, ""));
        while (!absent_.empty()) replug_oldest();
    }

    int departures = 0;

private:
    void replug_oldest() {
        plant_.replug(absent_.front());
        absent_.pop_front();
    }

    sim::Plant& plant_;
    std::minstd_rand random_;
    std::deque<std::string> absent_;
    std::string absent_clt_;
};

void serve(Field::Shared& shared) {
    sim::Plant plant(EOC_MAX_CLTS, EOC_MAX_CNUS);
    plant.keep_requests(0);
    plant.register_clts();
    plant.on_request({}, [&](const sim::Request&) { shared.answering_thread = gettid(); });
    for (int number = 0; number < EOC_MAX_CNUS; ++number)
        plant.change(sim::cnu_mac(number), [=](sim::Device& cnu) { mark(cnu, number); });

    Churn churn(plant);
    uint64_t troubled_requests = 0;
    for (Field::Mood mood{}; (mood = shared.wanted) != Field::over;) {
        if (mood != shared.reached) plant.set_noise(mood == Field::troubled ? noise : sim::Noise{});
        mood == Field::troubled ? churn.step() : churn.replug_all();
        shared.reached = mood;

        const uint64_t before = plant.request_count();
        std::this_thread::sleep_for(tick);
        if (mood == Field::troubled) troubled_requests += plant.request_count() - before;
    }

    for (int number = 0; number < EOC_MAX_CNUS; ++number) require_own_pib(plant.device(sim::cnu_mac(number)), number);
    printf("%" PRIu64 " requests on the troubled line, %.1f %% of them spoilt; %d departures\n", troubled_requests,
           100.0 * plant.spoilt_count() / troubled_requests, churn.departures);
}

}  // namespace

Field::Field() {
    shared_ = new (mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0)) Shared;
    process_ = fork();
    if (process_ == 0) {
        serve(*shared_);
        shared_->reached = over;
        _exit(EXIT_SUCCESS);
    }
    set(quiet);
}

void Field::set(Mood mood) {
    // However busy the machine is, only the noise makes an answer late.
    sim::clock::make_allowance_for(shared_->answering_thread);
    shared_->wanted = mood;
    while (shared_->reached != mood) {
        // Its exit status is lost, since the libraries have SIGCHLD ignored.
        require(waitpid(process_, nullptr, WNOHANG) == 0 || shared_->reached == mood, "the plant", "has given up");
        std::this_thread::sleep_for(tick);
    }
}

}  // namespace soak
