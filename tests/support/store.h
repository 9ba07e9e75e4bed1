// What tests of several folders put into the store or read from it.
#pragma once

#include <eoc/config.h>
#include <eoc/headend_tables.h>

#include "tests/support/support.h"

namespace test {

inline constexpr char switch_table_path[] = "/syscfg/eoc_tuvo_switch_tbl.dat";

inline std::string setting(int id) {
    char text[256]{};
    get_eoc_conf(id, text, sizeof text, "unset");
    return text;
}

inline ks8695_port_elem management_port() {
    ks8695_port_elem port{};
    EXPECT_EQ(tuvo_switch_ks8695_get_port_elem(4, &port), 0);
    return port;
}

inline void set_management_vlan(uint32_t vlan) {
    ks8695_port_elem port = management_port();
    port.vlan_id = port.pvid = vlan;
    ASSERT_EQ(tuvo_switch_ks8695_set_port_elem(4, &port), 0);
}

}  // namespace test
