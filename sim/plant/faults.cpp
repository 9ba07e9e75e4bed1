/*
 * This decides what goes wrong with each request. Rules are tried in the order added, and those
 * that match write their effects into one Fate. Random noise then spoils some requests in bursts.
 * Rule counts, burst state and random generator change with each call, so callers must take turns.
 */
#include "sim/plant/faults.h"

#include "sim/plant/wire.h"

namespace sim {

bool fits(const Match& match, const Request& request, const std::string& device) {
    return (match.type == request::any || match.type == request.type) && (match.mac.empty() || match.mac == device) &&
           (!match.when || match.when(request));
}

void Faults::add(Match match, Effect effect) {
    if (match.times != 0) rules_.push_back({std::move(match), std::move(effect)});
}

void Faults::set_noise(const Noise& noise) {
    noise_ = noise;
    rest_of_burst_ = 0;
    std::seed_seq seed{noise.seed};
    random_.seed(seed);
}

Fate Faults::fate_of(const Request& request, const std::string& device) {
    Fate fate;
    for (auto& [match, effect] : rules_) {
        if (!fits(match, request, device)) continue;
        // With nth 3 and times 1, two matching requests pass, the third is hit, and the rule is
        // then erased.
        if (match.nth > 1) {
            --match.nth;
            continue;
        }
        effect(fate);
        if (match.times != always) --match.times;
    }
    std::erase_if(rules_, [](const Rule& rule) { return rule.match.times == 0; });
    add_noise(fate);
    return fate;
}

bool Faults::happens(double share) { return share > 0 && std::bernoulli_distribution(share)(random_); }

void Faults::add_noise(Fate& fate) {
    const double share = noise_.lost + noise_.late + noise_.garbled;
    // This chance of starting a burst makes the long-run spoilt share equal `share`. With share
    // 0.1 and burst 5 it is 0.1 / 4.6, which gives 45 clean requests on average for each 5 spoilt
    // ones.
    if (rest_of_burst_ == 0 && happens(share / (share + noise_.burst * (1 - share)))) rest_of_burst_ = noise_.burst;
    if (rest_of_burst_ == 0) return;
    --rest_of_burst_;
    ++spoilt_count_;

    if (happens(noise_.lost / share)) {
        fate.lost = true;
    } else if (happens(noise_.late / (noise_.late + noise_.garbled))) {
        fate.delay += noise_.lateness;
    } else {
        // The random values are drawn now, not when the edit runs, so the generator is used only
        // inside this call. `bits` is 1 to 255, never 0, so the XOR does change the byte.
        fate.edits.emplace_back([cut = happens(0.5), place = random_(), bits = 1 + random_() % 0xFF](Bytes& frame) {
            if (frame.size() <= wire::header_size) return;
            const size_t offset = wire::header_size + place % (frame.size() - wire::header_size);
            if (cut) return frame.resize(offset);
            frame[offset] ^= static_cast<char>(bits);
        });
    }
}

}  // namespace sim
