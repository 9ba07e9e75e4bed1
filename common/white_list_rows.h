// The rules for white-list rows that the file and the device-control library's two RAM images share.
#pragma once

#include <eoc/white_list.h>

#include "common/clock.h"
#include "common/mac.h"
#include "common/rows.h"
#include "common/text.h"

namespace eoc::white_list {

inline constexpr char path[] = "/syscfg/eoc_cnu_wl_list_tbl.dat";

/// Writes what is particular to one kind of new row into the caller's row, from where it is stored.
using NewRowDefaults = void (*)(cnu_WL_elem&);

/// The fields whose change is counted.
using Settings = Fields<&cnu_WL_elem::auth_status, &cnu_WL_elem::attr_word, &cnu_WL_elem::attr_byte1,
                        &cnu_WL_elem::attr_byte2, &cnu_WL_elem::attr_byte3, &cnu_WL_elem::attr_word2,
                        &cnu_WL_elem::window_start, &cnu_WL_elem::window_end, &cnu_WL_elem::conf_status>;
using State = Fields<&cnu_WL_elem::online, &cnu_WL_elem::in_use, &cnu_WL_elem::applied>;

inline auto has_index(uint32_t index) {
    return [index](const cnu_WL_elem& row) { return row.index == index; };
}

inline void open_72_hour_window(cnu_WL_elem& row) {
    row.window_start = now();
    row.window_end = row.window_start + 72 * 60 * 60;
}

inline void count_change(cnu_WL_elem& slot) {
    ++slot.change_count;
    slot.change_time = now();
}

inline void count_set(cnu_WL_elem& slot) {
    ++slot.set_count;
    slot.set_time = now();
}

inline void store(cnu_WL_elem& slot, const cnu_WL_elem& row) {
    fill_field(slot.mac, mac_text(row.mac));
    Settings::copy(slot, row);
    State::copy(slot, row);
    count_set(slot);
}

/// Stores `row` over the row that `slot` holds.
inline Edit update(cnu_WL_elem& slot, const cnu_WL_elem& row) {
    const bool comes_into_use = slot.in_use != 1 && row.in_use == 1;
    if (!same_mac(slot.mac, row.mac) || Settings::differ(slot, row) || comes_into_use) count_change(slot);
    store(slot, row);
    return Edit::changed();
}

/// Stores `row` as a new row with that index; `row` receives the index and the defaults.
inline Edit add(cnu_wl_table& table, size_t position, uint32_t index, cnu_WL_elem& row, NewRowDefaults defaults) {
    cnu_WL_elem* slot = claim_slot(table, position);
    if (!slot) return Edit::none(EOC_TABLE_FULL);
    slot->index = row.index = index;
    row.in_use = 1;
    row.conf_status = 1;
    defaults(row);
    count_change(*slot);
    store(*slot, row);
    return Edit::changed();
}

/// Updates the row with the MAC text of `row`, or adds it in the first free slot.
inline Edit set_by_mac(cnu_wl_table& table, cnu_WL_elem& row, NewRowDefaults defaults) {
    const auto taken = rows_until(rows(table), [](const cnu_WL_elem& slot) { return !slot.mac[0] || !slot.in_use; });
    if (cnu_WL_elem* slot = find_row(taken, has_mac(row.mac))) return update(*slot, row);

    uint32_t highest = 0;
    for (const cnu_WL_elem& slot : taken) highest = std::max(highest, slot.index);
    return add(table, taken.size(), highest + 1, row, defaults);
}

/// Removes the first row that `matches` and lowers rows in use; returns `absent` when there is none.
inline Edit remove(cnu_wl_table& table, auto matches, int absent) {
    if (!erase_row(rows(table), matches)) return Edit::none(absent);
    --table.header.rows_in_use;
    return Edit::changed();
}

inline int count_registered(const cnu_wl_table& table, uint8_t in_use) {
    const auto named = rows_until(std::span(table.rows), [](const cnu_WL_elem& row) { return !row.mac[0]; });
    return std::ranges::count_if(named,
                                 [=](const cnu_WL_elem& row) { return in_use == EOC_ANY || row.in_use == in_use; });
}

/// The firmware's version stays: applying the configuration again must not upgrade again.
inline void forget_applied_configuration(cnu_WL_elem& row) {
    row.applied = {.applied_swup_ver = row.applied.applied_swup_ver};
}

}  // namespace eoc::white_list
