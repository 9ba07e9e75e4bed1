// The output queues of a CNU's switch: their number, their weights and their flow control.
#include <eoc/cnu_switch_qos.h>

#include <algorithm>

#include "common/bytes.h"
#include "edci/switch/command_block.h"
#include "edci/switch/rtl8306.h"

using namespace eoc;
using namespace eoc::rtl8306;

namespace {

constexpr uint32_t priorities = 4;

constexpr Field last_queue{.phy = 2, .reg = 22, .page = 3, .bit = 2, .width = 2};
constexpr Field soft_reset{.phy = 0, .reg = 16, .page = 0, .bit = 12};
constexpr Field queue_of(uint32_t priority) {
    return {.phy = 1, .reg = 22, .page = 3, .bit = 2 * priority, .width = 2};
}

/// The queue of each priority, for one to four queues.
constexpr uint8_t queue_plans[queue_count][priorities] = {{0, 0, 0, 0}, {0, 0, 1, 1}, {0, 1, 1, 2}, {0, 1, 2, 3}};

// Weighted round-robin.

struct RoundRobin {
    uint8_t weights[queue_count];
    uint16_t values[2];
};

constexpr uint8_t max_weight = 127;
constexpr uint8_t zero_weight_flag = 0x80;
constexpr uint32_t round_robin_base(uint32_t set) { return set == 0 ? 18 : 23; }
constexpr Field round_robin_value(uint32_t set, uint32_t index) {
    return {.phy = 5, .reg = round_robin_base(set) + index, .page = 3, .width = 11};
}

/// Two queues share a register, a byte each. Only queues 2 and 3 of set 0 have the flag for a weight of 0.
void append_weights(Session* session, uint32_t set, uint32_t pair, const RoundRobin& settings) {
    const bool flagged = set == 0 && pair == 1;
    const auto byte_of = [&](uint32_t queue) {
        return flagged && settings.weights[queue] == 0 ? zero_weight_flag : settings.weights[queue];
    };
    const uint8_t mask = flagged ? max_weight | zero_weight_flag : max_weight;
    const Field weights = whole_register(5, round_robin_base(set) + 2 + pair, 3);
    rtl8306_setAsicPhyReg(session, weights.phy, weights.reg, weights.page,
                          byte_of(2 * pair) | byte_of(2 * pair + 1) << 8, mask | mask << 8);
}

// Flow control. A queue's threshold has 7 bits, which lie in two or three places.

constexpr uint32_t max_threshold = 127;

struct Threshold {
    uint32_t queue;
    uint32_t type;
    uint32_t set;

    /// Each pair of queues has three registers in each set: one for the off thresholds, then one a queue for on.
    constexpr uint32_t pair_register() const { return 17 + 6 * set + 3 * (queue / 2); }

    constexpr Field off_low_bits() const {
        return {.phy = 5, .reg = pair_register(), .page = 2, .bit = 8 * (queue % 2) + 4 * type, .width = 4};
    }

    /// The three high bits of all off thresholds follow each other through three registers.
    constexpr uint32_t off_high_position() const { return 3 * (8 * set + 2 * queue + type); }

    constexpr Field on_low_bits() const {
        const uint32_t type1_bit = queue == 3 ? 10 : 8;
        return {.phy = 5, .reg = pair_register() + 1 + queue % 2, .page = 2, .bit = type * type1_bit, .width = 6};
    }

    constexpr Field on_high_bit() const {
        constexpr uint8_t registers[2][2] = {{21, 24}, {25, 27}};
        return {.phy = 5, .reg = registers[set][queue / 2], .page = 2, .bit = 8 * (queue % 2) + 7 - type};
    }
};

/// What fits of `width` bits at `position` in the register that they start in.
constexpr Field off_high_bits(uint32_t position, uint32_t width) {
    const uint32_t bit = position % 16;
    return {.phy = 1, .reg = 26 + position / 16, .page = 3, .bit = bit, .width = std::min(width, 16 - bit)};
}

/// Appends the low bits of `value` that the field takes, and leaves the others in `value`.
void append_low_bits(Session* session, const Field& field, uint32_t& value) {
    append(session, field, value);
    value >>= field.width;
}

void append_on_threshold(Session* session, const Threshold& threshold, uint32_t value) {
    append_low_bits(session, threshold.on_low_bits(), value);
    append(session, threshold.on_high_bit(), value);
}

void append_off_threshold(Session* session, const Threshold& threshold, uint32_t value) {
    append_low_bits(session, threshold.off_low_bits(), value);
    const uint32_t end = threshold.off_high_position() + 3;
    for (uint32_t position = threshold.off_high_position(); position < end;) {
        const Field piece = off_high_bits(position, end - position);
        append_low_bits(session, piece, value);
        position += piece.width;
    }
}

constexpr Field port_thresholds(uint32_t port, uint32_t direction) {
    return direction == 1 ? whole_register(phy_of(port), 20, 2) : whole_register(phy_of(port), 19, 3);
}

constexpr Field queue_flow_control(uint32_t port, uint32_t queue) {
    return {.phy = 6, .reg = 17 + phy_of(port), .page = 0, .bit = 4 + queue, .off = true};
}

void append_default_flow_control(Session* session) {
    for (uint32_t queue = 0; queue < queue_count; ++queue) {
        append_on_threshold(session, {.queue = queue, .type = 1, .set = 0}, 9);
        append_off_threshold(session, {.queue = queue, .type = 1, .set = 0}, 5);
        append_on_threshold(session, {.queue = queue, .type = 0, .set = 0}, 40);
        append_off_threshold(session, {.queue = queue, .type = 0, .set = 0}, 28);
    }
    for (uint32_t port = 0; port <= last_port; ++port) {
        rtl8306e_qos_portFlcThr_set(session, port, /*on_threshold=*/130, /*off_threshold=*/100, /*direction=*/1);
        for (uint32_t queue = 0; queue < queue_count; ++queue) append(session, queue_flow_control(port, queue), 1);
    }
}

}  // namespace

int rtl8306_qos_init(Session* session, uint32_t queues) {
    if (const int result = rtl8306_setAsicQosPortQueueNum(session, queues)) return result;
    for (uint32_t priority = 0; priority < priorities; ++priority) {
        append(session, queue_of(priority), queue_plans[queues - 1][priority]);
    }
    if (queues == queue_count) append_default_flow_control(session);
    return rtl8306e_qos_softReset_set(session);
}

int rtl8306_setAsicQosPortQueueNum(Session* session, uint32_t queues) {
    if (!session || queues < 1 || queues > queue_count) return EOC_BAD_ARGUMENT;
    append(session, last_queue, queues - 1);
    return rtl8306e_qos_softReset_set(session);
}

int rtl8306e_qos_softReset_set(Session* session) { return append(session, soft_reset, 1); }

int rtl8306_setAsicQosPrioritytoQIDMapping(Session* session, uint32_t priority, uint32_t queue) {
    if (priority >= priorities || queue >= queue_count) return EOC_BAD_ARGUMENT;
    return append(session, queue_of(priority), queue);
}

int Func_SetInterPrioToQueue(Session* session, uint32_t priority, uint32_t queue) {
    if (!session) return EOC_BAD_ARGUMENT;
    const int result = rtl8306_setAsicQosPrioritytoQIDMapping(session, priority, queue);
    return result == EOC_BAD_ARGUMENT ? RTL8306_OUT_OF_RANGE : result;
}

int Func_SetWRR(Session* session, uint32_t set, const uint8_t settings[8]) {
    if (!session || !settings) return EOC_BAD_ARGUMENT;
    const auto given = Reader({settings, sizeof(RoundRobin)}).get<RoundRobin>();
    if (set > 1 || given.weights[0] == 0 || given.weights[1] == 0 || std::ranges::max(given.weights) > max_weight) {
        return RTL8306_OUT_OF_RANGE;
    }

    append_weights(session, set, 0, given);
    append_weights(session, set, 1, given);
    append_data(session, round_robin_value(set, 0), given.values[0]);
    return append_data(session, round_robin_value(set, 1), given.values[1]);
}

int rtl8306e_qos_queFlcThr_set(Session* session, uint32_t queue, uint32_t type, uint32_t on, uint32_t set,
                               uint32_t value) {
    if (queue >= queue_count || type > 1 || on > 1 || set > 1 || value > max_threshold) return EOC_BAD_ARGUMENT;
    (on ? append_on_threshold : append_off_threshold)(session, {queue, type, set}, value);
    return command_block_status();
}

int rtl8306e_qos_portFlcThr_set(Session* session, uint32_t port, uint32_t on_threshold, uint32_t off_threshold,
                                uint32_t direction) {
    if (port > last_port || direction > 1) return EOC_BAD_ARGUMENT;
    return append(session, port_thresholds(port, direction), (off_threshold << 8) + on_threshold);
}

int rtl8306e_qos_queFlcEnable_set(Session* session, uint32_t port, uint32_t queue, uint32_t on) {
    if (port > last_port || queue >= queue_count) return EOC_BAD_ARGUMENT;
    return append(session, queue_flow_control(port, queue), on);
}
