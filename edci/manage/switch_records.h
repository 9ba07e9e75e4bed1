// The settings of a user port and of the storm filters, under one order in every record that holds them.
#pragma once

#include <eoc/switch_records.h>

#include <algorithm>
#include <tuple>

#include "edci/switch/cnu_terms.h"

namespace eoc {

template <class Value, class Record>
concept Like = std::same_as<std::remove_const_t<Value>, Record>;

auto port_settings(Like<di_port> auto& p) {
    return std::tie(p.enabled, p.pvid, p.vlan_mode, p.priority, p.dot1p_priority, p.rate_dir0, p.rate_dir1);
}
auto port_settings(Like<rtk8306_port> auto& p) {
    return std::tie(p.port_enable, p.pvid, p.vlan_mode, p.port_priority, p.dot1p_map, p.rate_dir0, p.rate_dir1);
}
auto port_settings(Like<cnu_model_port> auto& p) {
    return std::tie(p.port_enable, p.pvid, p.vlan_mode, p.port_priority, p.dot1p_priority, p.rate_dir0, p.rate_dir1);
}

auto storm_settings(Like<di_elem> auto& device) {
    return std::tie(device.storm1_enable, device.storm_level, device.storm2_enable, device.storm3_enable);
}
auto storm_settings(Like<rtk8306_dev_elem> auto& record) {
    auto& first = record.ports[0];
    return std::tie(first.storm1_enable, first.storm1_level, first.storm2_enable, first.storm3_enable);
}
auto storm_settings(Like<cnu_model_elem_new> auto& model) {
    auto& first = model.ports[0];
    return std::tie(first.storm1.enable, first.storm1.level, first.storm2.enable, first.storm3.enable);
}

/// Copies the port and storm settings between any two of the three records.
void copy_switch_settings(auto& to, const auto& from) {
    for (size_t p = 0; p < EOC_CNU_PORTS; ++p) {
        port_settings(to.ports[p]) = port_settings(from.ports[p]);
        if (from.ports[p].vlan_mode == trunk_port) {
            std::ranges::copy(from.ports[p].vlan_bitmap, to.ports[p].vlan_bitmap);
        }
    }
    storm_settings(to) = storm_settings(from);
}

/// Whether `wanted` is a trunk with other VLANs than the device's port has.
bool trunk_differs(const auto& wanted, const di_port& port) {
    return wanted.vlan_mode == trunk_port && !std::ranges::equal(wanted.vlan_bitmap, port.vlan_bitmap);
}

}  // namespace eoc
