// Where a frame's priority comes from in a CNU's switch, which source wins, and how frames are remarked.
#include <eoc/cnu_switch_qos.h>

#include <algorithm>
#include <bit>
#include <span>

#include "edci/switch/command_block.h"
#include "edci/switch/rtl8306.h"

using namespace eoc;
using namespace eoc::rtl8306;

namespace {

constexpr uint32_t last_priority = 3;
constexpr uint32_t last_tag_priority = 7;
constexpr uint32_t dscp_classes = 16;
constexpr uint32_t classes_per_register = 8;

constexpr Field port_priority(uint32_t port) {
    return {.phy = phy_of(port), .reg = 17, .page = 2, .bit = 11, .width = 2};
}
constexpr Field port_dot1q_priority(uint32_t port) {
    return {.phy = phy_of(port), .reg = 17, .page = 2, .bit = 13, .width = 2};
}
constexpr Field priority_of_tag(uint32_t tag_priority) {
    return {.phy = 2, .reg = 24, .page = 3, .bit = 2 * tag_priority, .width = 2};
}
constexpr Field priority_of_class(uint32_t dscp_class) {
    const uint32_t place = dscp_class % classes_per_register;
    return {.phy = 1, .reg = 23 + dscp_class / classes_per_register, .page = 3, .bit = 2 * place, .width = 2};
}

/// A port's switches number the sources from 1.
constexpr bool is_port_source(uint32_t port, uint32_t source) {
    return port <= last_port && source >= 1 && source <= 4;
}
constexpr Field source_heeded(uint32_t port, uint32_t source) {
    switch (source) {
        case 1: return {.phy = phy_of(port), .reg = 22, .page = 0, .bit = 9, .off = true};
        case 2: return {.phy = phy_of(port), .reg = 22, .page = 0, .bit = 10, .off = true};
        case 3: return {.phy = phy_of(port), .reg = 22, .page = 0, .bit = 8, .off = true};
        default: return {.phy = phy_of(port), .reg = 17, .page = 2, .bit = 1, .off = true};
    }
}

// The arbitration numbers them from 0, and holds a bit for each level from 1. Sources 0 to 3 have a nibble each, and
// the bit of the top level elsewhere.
constexpr uint32_t nibble_sources = 4;
constexpr uint32_t top_level = 5;
constexpr Field all_nibbles = whole_register(1, 21, 3);
constexpr Field nibble_of(uint32_t source) {
    return {.phy = 1, .reg = 21, .page = 3, .bit = 12 - 4 * source, .width = 4};
}
constexpr Field top_level_of[nibble_sources] = {
    {.phy = 0, .reg = 28, .page = 3, .bit = 7},
    {.phy = 0, .reg = 26, .page = 3, .bit = 15},
    {.phy = 0, .reg = 26, .page = 3, .bit = 14},
    {.phy = 0, .reg = 26, .page = 3, .bit = 13},
};
constexpr Field fifth_source_levels{.phy = 0, .reg = 28, .page = 3, .bit = 8, .width = 5};
constexpr uint32_t level_bit(uint32_t level) { return 1U << level >> 1; }

constexpr Field remarking{.phy = 0, .reg = 28, .page = 3, .bit = 13};
constexpr Field port_remarking(uint32_t port) { return {.phy = phy_of(port), .reg = 17, .page = 2, .bit = 0}; }
constexpr Field remarked_priority(uint32_t index) {
    return {.phy = 0, .reg = 24, .page = 3, .bit = 3 * index, .width = 3};
}

int append_priority(Session* session, const Field& field, uint32_t priority) {
    return priority > last_priority ? EOC_BAD_ARGUMENT : append(session, field, priority);
}

}  // namespace

// What each source offers.

int rtl8306_setAsicQosPortBasedPriority(Session* session, uint32_t port, uint32_t priority) {
    return port > last_port ? EOC_BAD_ARGUMENT : append_priority(session, port_priority(port), priority);
}

int SetPortQoS(Session* session, uint32_t port, uint32_t priority) {
    return rtl8306_setAsicQosPortBasedPriority(session, port, priority);
}

int rtl8306_getAsicQosPortBasedPriority(Session* session, uint32_t port, uint32_t* priority) {
    return port > last_port ? EOC_BAD_ARGUMENT : read(session, port_priority(port), priority);
}

int rtl8306_setAsicQos1QBasedPriority(Session* session, uint32_t port, uint32_t priority) {
    return port > last_port ? EOC_BAD_ARGUMENT : append_priority(session, port_dot1q_priority(port), priority);
}

int rtl8306_getAsicQos1QBasedPriority2(Session* session, uint32_t port, uint32_t* priority) {
    return port > last_port ? EOC_BAD_ARGUMENT : read(session, port_dot1q_priority(port), priority);
}

int rtl8306_setAsicQos1QBasedPriority2(Session* session, uint32_t port, uint32_t priority) {
    if (port + 1 > last_port || priority > last_priority) return EOC_BAD_ARGUMENT;
    const Field field = port_dot1q_priority(port + 1);
    uint32_t data = 0;
    read_data(session, field, &data);  // fills only bits that the command's mask leaves out, so it may fail
    return append_data(session, field, (data & ~field.mask()) | field.encode(priority));
}

int rtl8306_setAsicQos1QtagPriorityto2bitPriority(Session* session, uint32_t tag_priority, uint32_t priority) {
    if (tag_priority > last_tag_priority) return EOC_BAD_ARGUMENT;
    return append_priority(session, priority_of_tag(tag_priority), priority);
}

int rtl8306e_qos_1pPriRemap_set(Session* session, uint32_t tag_priority, uint32_t priority) {
    return rtl8306_setAsicQos1QtagPriorityto2bitPriority(session, tag_priority, priority);
}

int rtl8306_setAsicQosDSCPBasedPriority(Session* session, uint32_t dscp_class, uint32_t priority) {
    if (dscp_class >= dscp_classes) return EOC_BAD_ARGUMENT;
    return append_priority(session, priority_of_class(dscp_class), priority);
}

int rtl8306_getAsicQosDSCPBasedPriority(Session* session, uint32_t dscp_class, uint32_t* priority) {
    if (dscp_class >= dscp_classes || !priority) return EOC_BAD_ARGUMENT;
    uint32_t lower = 0, upper = 0;
    if (const int result = read_data(session, priority_of_class(0), &lower)) return result;
    if (const int result = read_data(session, priority_of_class(classes_per_register), &upper)) return result;
    *priority = priority_of_class(dscp_class).decode(dscp_class < classes_per_register ? lower : upper);
    return EOC_OK;
}

int rtl8306_setPrioritySourcePriority(Session* session, uint32_t source, uint32_t index, uint32_t priority) {
    switch (source) {
        case 0: return rtl8306_setAsicQosPortBasedPriority(session, index, priority);
        case 1: return rtl8306_setAsicQos1QBasedPriority(session, index, priority);
        case 2: return rtl8306_setAsicQos1QtagPriorityto2bitPriority(session, index, priority);
        case 3: return rtl8306_setAsicQosDSCPBasedPriority(session, index, priority);
        default: return EOC_BAD_ARGUMENT;
    }
}

// Which source counts.

int rtl8306_setAsicQosPriorityEnable(Session* session, uint32_t port, uint32_t source, uint32_t on) {
    if (!session || !is_port_source(port, source)) return EOC_BAD_ARGUMENT;
    return append(session, source_heeded(port, source), on);
}

int rtl8306_getAsicQosPriorityEnable(Session* session, uint32_t port, uint32_t source, uint32_t* on) {
    return is_port_source(port, source) ? read(session, source_heeded(port, source), on) : EOC_BAD_ARGUMENT;
}

int rtl8306_setAsicQosPktPriorityAssign(Session* session, uint32_t source, uint32_t level) {
    if (!session || source >= nibble_sources || level >= top_level) return EOC_BAD_ARGUMENT;
    return append(session, nibble_of(source), level_bit(level));
}

int rtl8306_getAsicQosPktPriorityAssign(Session* session, uint32_t source, uint32_t* level) {
    if (source >= nibble_sources || !level) return EOC_BAD_ARGUMENT;
    uint32_t nibble = 0;
    if (const int result = read(session, nibble_of(source), &nibble)) return result;
    if (std::popcount(nibble) > 1) return EOC_BAD_ARGUMENT;
    *level = std::bit_width(nibble);
    return EOC_OK;
}

int rtl8306_setPrioritySourceArbit(Session* session, const uint32_t levels[4]) {
    if (!levels) return EOC_BAD_ARGUMENT;
    for (uint32_t source = 0; source < nibble_sources; ++source) {
        if (const int result = rtl8306_setAsicQosPktPriorityAssign(session, source, levels[source])) return result;
    }
    return EOC_OK;
}

int rtl8306_getPrioritySourceArbit(Session* session, uint32_t levels[4]) {
    if (!levels) return EOC_BAD_ARGUMENT;
    for (uint32_t source = 0; source < nibble_sources; ++source) {
        if (const int result = rtl8306_getAsicQosPktPriorityAssign(session, source, &levels[source])) return result;
    }
    return EOC_OK;
}

int Func_SetPriSrcArbit(Session* session, const uint32_t levels[5]) {
    if (!levels) return EOC_BAD_ARGUMENT;
    if (std::ranges::max(std::span(levels, nibble_sources + 1)) > top_level) return RTL8306_OUT_OF_RANGE;

    append(session, fifth_source_levels, level_bit(levels[nibble_sources]));
    append(session, all_nibbles, 0);
    for (uint32_t source = 0; source < nibble_sources; ++source) {
        append(session, top_level_of[source], 0);
        if (levels[source] == top_level) {
            append(session, top_level_of[source], 1);
        } else if (levels[source] != 0) {
            append(session, nibble_of(source), level_bit(levels[source]));
        }
    }
    return command_block_status();
}

// Remarking.

int rtl8306_setAsic1pRemarkingVlan(Session* session, uint32_t port, uint32_t on) {
    if (!session || port > last_port) return EOC_BAD_ARGUMENT;
    append(session, remarking, 1);
    return append(session, port_remarking(port), on == 1);
}

int rtl8306_getAsic1pRemarkingVlan(Session* session, uint32_t port, uint32_t* on) {
    return port > last_port ? EOC_BAD_ARGUMENT : read(session, port_remarking(port), on);
}

int rtl8306_setAsic1pRemarkingPriority(Session* session, uint32_t index, uint32_t tag_priority) {
    if (!session || index > last_priority || tag_priority > last_tag_priority) return EOC_BAD_ARGUMENT;
    return append(session, remarked_priority(index), tag_priority);
}

int rtl8306_getAsic1pRemarkingPriority(Session* session, uint32_t index, uint32_t* tag_priority) {
    return index > last_priority ? EOC_BAD_ARGUMENT : read(session, remarked_priority(index), tag_priority);
}
