// What the tests of the device table and the probe round share.
#pragma once

#include <eoc/config.h>
#include <eoc/control_queue.h>
#include <eoc/device_control.h>
#include <eoc/device_table.h>
#include <eoc/white_list_ram.h>

#include <thread>

#include "sim/clock/clock.h"
#include "sim/plant/plant.h"
#include "tests/agent/agent.h"
#include "tests/support/rival.h"
#include "tests/support/support.h"

namespace test {

inline constexpr char white_list_file[] = "/syscfg/eoc_cnu_wl_list_tbl.dat";
inline constexpr char white_list_backup[] = "/syscfg/net-snmp/eoc_cnu_wl_list_tbl.dat";

/// Registers the plant's CLTs and prepares the library.
inline void start_library(const sim::Plant& plant) {
    plant.register_clts();
    ASSERT_EQ(init_dev_control_env(), 0);
}

inline void run_rounds(int count = 1) {
    while (count-- > 0) ASSERT_EQ(probe_all_dev_status(), 0);
}

inline probe_status status_of_rounds() {
    probe_status status{};
    get_dev_probe_status(&status);
    return status;
}

/// Runs rounds until the next one has this count.
inline void run_rounds_up_to(uint32_t count) {
    while (status_of_rounds().round_count < count) run_rounds();
}

inline di_elem record_of(const std::string& mac) {
    di_elem record{};
    EXPECT_EQ(get_di_elem(mac.c_str(), &record), 0) << mac;
    return record;
}

/// From the white list's working copy.
inline cnu_WL_elem white_row_of(const std::string& mac) {
    cnu_WL_elem row{};
    uint32_t version = 0;
    EXPECT_EQ(cnu_list_get_elem_1(mac.c_str(), &row, &version), 0) << mac;
    return row;
}

inline void change_white_row(const std::string& mac, const std::function<void(cnu_WL_elem&)>& edit) {
    cnu_WL_elem row = white_row_of(mac);
    edit(row);
    EXPECT_EQ(cnu_list_set_elem_1(&row), 0);
}

/// An agent that changes the CNU's row whenever it can, and expects its last change to stand each time.
inline Rival agent_editing(const std::string& mac) {
    return Rival([mac, last = white_row_of(mac).attr_word]() mutable {
        change_white_row(mac, [&](cnu_WL_elem& row) {
            EXPECT_EQ(row.attr_word, last) << "the agent's change was undone";
            row.attr_word = ++last;
        });
    });
}

inline cnu_update_info upgrade_row(uint32_t index) {
    std::vector<cnu_update_info> rows(256);
    EXPECT_EQ(dev_get_cnu_update_info(rows.data()), 0);
    return rows[index];
}

}  // namespace test
