// The steps that read a CNU's switch into a device record.
#include <eoc/cnu_switch_readers.h>
#include <eoc/cnu_switch_vlan.h>

#include <algorithm>

#include "common/bytes.h"
#include "common/vlan.h"
#include "edci/command/sequence.h"
#include "edci/switch/cnu_terms.h"

using namespace eoc;

namespace {

/// Has `read` fill the first `count` ports of the record, until it fails.
int each_port(const Session* session, di_elem* cnu, auto read, size_t count = EOC_CNU_PORTS) {
    if (!session || !cnu) return EOC_BAD_ARGUMENT;
    for (size_t number = 0; number < std::min(count, std::size(cnu->ports)); ++number) {
        if (const int result = read(number, cnu->ports[number])) return result;
    }
    return EOC_OK;
}

/// Fills one field of each port through a reader.
template <class Value>
int fill_ports(Session* session, di_elem* cnu, Value di_port::*field,
               int (*reader)(Session*, const char*, uint8_t, Value*), size_t count = EOC_CNU_PORTS) {
    const auto read = [&](uint8_t number, di_port& port) { return reader(session, cnu->mac, number, &(port.*field)); };
    return each_port(session, cnu, read, count);
}

}  // namespace

int probe_get_cnu_port_num(Session* session, di_elem* cnu) {
    if (!session || !cnu) return EOC_BAD_ARGUMENT;
    uint32_t ports = 0;
    if (const int result = dcc_rtl8306_get_multi_port_stat(session, cnu->mac, &ports)) return result;
    cnu->port_count = ports;
    return EOC_OK;
}

int probe_get_cnu_port_en(Session* session, di_elem* cnu) {
    return fill_ports(session, cnu, &di_port::enabled, dcc_get_port_status_openoroff);
}

int probe_get_cnu_vlan(Session* session, di_elem* cnu) {
    if (!session || !cnu) return EOC_BAD_ARGUMENT;
    const CommandLock lock;  // the table is read from the peer that the readers leave
    if (!lock) return EOC_BUSY;
    if (const int result = fill_ports(session, cnu, &di_port::pvid, dcc_rtl8306_get_PVID)) return result;
    return Func_GetEveryPortVlanID(session, cnu);
}

int probe_get_cnu_vlan_model(Session* session, di_elem* cnu) {
    if (!session || !cnu) return EOC_BAD_ARGUMENT;
    const CommandLock lock;  // the filters are read from the peer that the reader leaves
    if (!lock) return EOC_BUSY;

    uint32_t tags_ignored = 0;
    if (const int result = dcc_rtl8306_get_VLAN_mode_tag(session, cnu->mac, &tags_ignored)) return result;
    cnu->vlan_mode = !tags_ignored;
    return each_port(session, cnu, [&](uint8_t number, di_port& port) -> int {
        if (tags_ignored) {
            port.vlan_mode = no_vlan;
            return EOC_OK;
        }
        uint32_t filter = 0;
        if (const int result = rtl8306_getAsicadmintag_fiter(session, number, &filter)) return result;
        port.vlan_mode = filter == admit_access ? access_port : trunk_port;
        return EOC_OK;
    });
}

int probe_get_cnu_rate_limit(Session* session, di_elem* cnu) {
    return each_port(session, cnu, [&](uint8_t number, di_port& port) -> int {
        uint32_t rate0 = 0, rate1 = 0;
        if (const int result = dcc_rtl8306_get_port_rate_limit(session, cnu->mac, number, &rate0, &rate1)) {
            return result;
        }
        port.rate_dir0 = rate0 * rate_units_per_megabit;
        port.rate_dir1 = rate1 * rate_units_per_megabit;
        return EOC_OK;
    });
}

int probe_get_cnu_link_state(Session* session, di_elem* cnu) {
    if (!cnu) return EOC_BAD_ARGUMENT;
    return fill_ports(session, cnu, &di_port::link_up, dcc_rtl8306_get_port_link_stat, cnu->port_count);
}

int probe_get_cnu_port_prio(Session* session, di_elem* cnu) {
    return fill_ports(session, cnu, &di_port::priority, dcc_rtl8306_get_port_prio);
}

int probe_get_cnu_vlan_prio(Session* session, di_elem* cnu) {
    return each_port(session, cnu, [&](uint8_t number, di_port& port) -> int {
        uint32_t priority = 0;
        if (const int result = dcc_rtl8306_get_map_8021p(session, cnu->mac, number, &priority)) return result;
        port.dot1p_priority = priority;
        clear(port.reserved1);  // the setting may be read as a word
        return EOC_OK;
    });
}

int probe_get_cnu_port_storm(Session* session, di_elem* cnu) {
    if (!session || !cnu) return EOC_BAD_ARGUMENT;
    if (const int result = dcc_get_cnu_switch_strom_en(session, cnu->mac, broadcast_storm, &cnu->storm1_enable)) {
        return result;
    }
    if (const int result = dcc_get_cnu_switch_storm_lever(session, cnu->mac, &cnu->storm_level)) return result;
    if (const int result = dcc_get_cnu_switch_strom_en(session, cnu->mac, multicast_storm, &cnu->storm2_enable)) {
        return result;
    }
    return dcc_get_cnu_switch_strom_en(session, cnu->mac, unknown_unicast_storm, &cnu->storm3_enable);
}

int probe_get_cnu_auto_full(Session* session, di_elem* cnu) { return session && cnu ? EOC_OK : EOC_BAD_ARGUMENT; }

int Func_GetEveryPortVlanID(Session* session, di_elem* cnu) {
    constexpr size_t user_entries = RTL8306_VLAN_ENTRIES - 1;  // a model's plan keeps the last one for the up-link
    if (!session || !cnu) return EOC_BAD_ARGUMENT;
    const CommandLock lock;
    if (!lock) return EOC_BUSY;

    uint32_t vids[RTL8306_VLAN_ENTRIES], members[RTL8306_VLAN_ENTRIES];
    if (const int result = Func_GetVlanID(session, vids)) return result;
    if (const int result = Func_GetVlanMembership(session, members)) return result;

    for (size_t entry = 0; entry < user_entries && vids[entry] != 0; ++entry) {
        for (size_t port = 0; port < EOC_CNU_PORTS; ++port) {
            if (members[entry] >> port & 1) add_to_bitmap(cnu->ports[port].vlan_bitmap, vids[entry]);
        }
    }
    return EOC_OK;
}
