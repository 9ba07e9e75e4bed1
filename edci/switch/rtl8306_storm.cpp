// The storm filters of a CNU's switch, and the levels by which the rest of the system knows their settings.
#include <eoc/cnu_switch_ports.h>

#include <algorithm>
#include <iterator>

#include "edci/switch/rtl8306.h"

using namespace eoc;
using namespace eoc::rtl8306;

namespace {

constexpr Field filters[] = {
    {.phy = 0, .reg = 18, .page = 0, .bit = 2, .off = true},  // type 1: broadcast
    {.phy = 2, .reg = 23, .page = 3, .bit = 9, .off = true},
    {.phy = 2, .reg = 23, .page = 3, .bit = 8, .off = true},
};

// One command writes the trigger, which is these three fields.
constexpr Field trigger{.phy = 6, .reg = 25, .page = 0, .bit = 5, .width = 5};
constexpr Field trigger_time{.phy = 6, .reg = 25, .page = 0, .bit = 5, .width = 2};
constexpr Field trigger_flag_a{.phy = 6, .reg = 25, .page = 0, .bit = 7, .off = true};
constexpr Field trigger_count_bits{.phy = 6, .reg = 25, .page = 0, .bit = 8, .width = 2};
constexpr uint32_t last_setting = 3;  // of the count and of the time

constexpr Field flag_b_bit{.phy = 4, .reg = 23, .page = 3, .bit = 7};
constexpr Field flag_b_off_bit{.phy = 2, .reg = 22, .page = 3, .bit = 15, .off = true};
constexpr Field flag_c_bit{.phy = 6, .reg = 17, .page = 1, .bit = 0};
constexpr Field cleared_with_level{.phy = 6, .reg = 17, .page = 1, .bit = 1};

struct Level {
    uint16_t level;
    uint8_t trigger_count;
    uint8_t filter_time;
    uint8_t flag_c;
};

/// A level is written as its first row, and each of its rows reads as it.
constexpr Level levels[] = {
    {0, 1, 1, 0},                                                    //
    {10, 3, 0, 0},                                                   //
    {20, 2, 0, 0},  {20, 3, 1, 0},                                   //
    {40, 1, 0, 0},  {40, 2, 1, 0},  {40, 3, 2, 0},                   //
    {80, 2, 2, 0},  {80, 0, 0, 0},  {80, 3, 3, 0},                   //
    {160, 0, 1, 0}, {160, 1, 2, 0}, {160, 2, 3, 0},                  //
    {320, 0, 2, 0}, {320, 0, 1, 1}, {320, 1, 0, 1}, {320, 1, 3, 0},  //
    {640, 1, 1, 1}, {640, 0, 2, 1}, {640, 0, 3, 0},
};

constexpr bool is_type(uint32_t type) { return type >= 1 && type <= std::size(filters); }

constexpr uint16_t trigger_data(uint32_t trigger_count, uint32_t filter_time, uint32_t flag_a) {
    return trigger_count_bits.encode(trigger_count) | trigger_time.encode(filter_time) |
           trigger_flag_a.encode(flag_a == 1);
}

int append_flag_b(Session* session, uint32_t flag_b) {
    append(session, flag_b_bit, flag_b == 1);
    return append(session, flag_b_off_bit, flag_b == 1);
}

}  // namespace

int rtl8306_setAsicStormFilterEnable(Session* session, uint32_t type, uint32_t on) {
    return is_type(type) ? append(session, filters[type - 1], on == 1) : EOC_BAD_ARGUMENT;
}

int rtl8306_getAsicStormFilterEnable(Session* session, uint32_t type, uint32_t* on) {
    return is_type(type) ? read(session, filters[type - 1], on) : EOC_BAD_ARGUMENT;
}

int rtl8306_setAsicStormFilter1(Session* session, uint32_t trigger_count, uint32_t filter_time, uint32_t flag_a,
                                uint32_t flag_b, uint32_t flag_c) {
    if (!session) return EOC_BAD_ARGUMENT;
    if (trigger_count > last_setting || filter_time > last_setting) return RTL8306_OUT_OF_RANGE;
    if (flag_c > 1) return EOC_BAD_ARGUMENT;

    append_data(session, trigger, trigger_data(trigger_count, filter_time, flag_a));
    append(session, flag_c_bit, flag_c);
    return append_flag_b(session, flag_b);
}

int rtl8306_setAsicStormFilter(Session* session, uint32_t trigger_count, uint32_t filter_time, uint32_t flag_a,
                               uint32_t flag_b) {
    if (trigger_count > last_setting || filter_time > last_setting) return EOC_BAD_ARGUMENT;

    const uint16_t data = trigger_data(trigger_count, filter_time, flag_a);
    logger.error("about the trigNum-------->", __func__, trigger_count);
    logger.error("about the filTime-------->", __func__, filter_time);
    logger.error("about the regValue-------->", __func__, data);

    append_data(session, trigger, data);
    append(session, cleared_with_level, 0);
    append(session, flag_c_bit, 0);
    return append_flag_b(session, flag_b);
}

int rtl8306_set_stormfilter(Session* session, uint32_t level) {
    if (!session) return EOC_BAD_ARGUMENT;
    const Level* row = std::ranges::find(levels, level, &Level::level);
    if (row == std::end(levels)) return RTL8306_OUT_OF_RANGE;

    rtl8306_setAsicStormFilter1(session, row->trigger_count, row->filter_time, 0, 0, row->flag_c);
    return append(session, cleared_with_level, 0);
}

int rtl8306_getAsicStormFilter(Session* session, uint32_t* level) {
    if (!session || !level) return EOC_BAD_ARGUMENT;
    uint32_t data = 0, flag_c = 0;
    if (const int result = read_data(session, trigger, &data)) return result;
    if (const int result = read(session, flag_c_bit, &flag_c)) return result;

    const Level* row = std::ranges::find_if(levels, [&](const Level& candidate) {
        return candidate.trigger_count == trigger_count_bits.decode(data) &&
               candidate.filter_time == trigger_time.decode(data) && candidate.flag_c == flag_c;
    });
    *level = row == std::end(levels) ? 0 : row->level;
    return EOC_OK;
}

int rtl8306_get_storm_lever(Session* session, uint32_t* level) { return rtl8306_getAsicStormFilter(session, level); }
