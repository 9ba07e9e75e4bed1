// What is to go wrong with which request.
#pragma once

#include <optional>
#include <random>

#include "sim/plant/plant.h"

namespace sim {

/// What happens to one request of one device.
struct Fate {
    std::vector<std::function<void(const Request&)>> hooks;
    std::optional<uint8_t> refusal;
    std::vector<std::function<void(Bytes&)>> edits;
    std::chrono::microseconds delay{};
    bool lost = false;
};

/// Whether `match` names this request to `device`, leaving its counts aside.
bool fits(const Match& match, const Request& request, const std::string& device);

class Faults {
public:
    using Effect = std::function<void(Fate&)>;

    void add(Match match, Effect effect);
    void set_noise(const Noise& noise);

    /// Counts the request against each rule.
    Fate fate_of(const Request& request, const std::string& device);

    uint64_t spoilt_count() const { return spoilt_count_; }

private:
    struct Rule {
        Match match;
        Effect effect;
    };

    bool happens(double share);
    void add_noise(Fate& fate);

    std::vector<Rule> rules_;
    Noise noise_;
    int rest_of_burst_ = 0;
    uint64_t spoilt_count_ = 0;
    std::minstd_rand random_;
};

}  // namespace sim
