// The steps that read a CNU's switch into a device record, in the order in which they must run.
#pragma once

#include <eoc/cnu_switch_readers.h>

namespace eoc {

struct ProbeStep {
    uint32_t index;
    int (*run)(struct int6k* session, di_elem* cnu);
};

// Index 8 would be probe_get_cnu_auto_full, which has nothing to fill.
inline constexpr ProbeStep g_probe_cnu_switch[] = {
    {0, probe_get_cnu_port_num},   {1, probe_get_cnu_port_en},    {2, probe_get_cnu_vlan},
    {3, probe_get_cnu_vlan_model}, {4, probe_get_cnu_rate_limit}, {5, probe_get_cnu_link_state},
    {6, probe_get_cnu_port_prio},  {7, probe_get_cnu_vlan_prio},  {9, probe_get_cnu_port_storm},
};

}  // namespace eoc
