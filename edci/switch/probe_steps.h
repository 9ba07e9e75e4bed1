// The steps that read a CNU's switch into a device record, in the order in which they must run.
#pragma once

#include <eoc/cnu_switch_readers.h>

#include "edci/platform/channel.h"

namespace eoc {

using ProbeStep = int (*)(Session* session, di_elem* cnu);

/// Without probe_get_cnu_auto_full, which has nothing to fill.
inline constexpr ProbeStep g_probe_cnu_switch[] = {
    probe_get_cnu_port_num,   probe_get_cnu_port_en,    probe_get_cnu_vlan,
    probe_get_cnu_vlan_model, probe_get_cnu_rate_limit, probe_get_cnu_link_state,
    probe_get_cnu_port_prio,  probe_get_cnu_vlan_prio,  probe_get_cnu_port_storm,
};

}  // namespace eoc
