// The VLAN table of a CNU's switch, the ports' VLAN settings, and the plan that derives both from the PVIDs.
#include <eoc/cnu_switch_vlan.h>

#include <algorithm>
#include <span>

#include "common/vlan.h"
#include "edci/switch/command_block.h"
#include "edci/switch/rtl8306.h"

using namespace eoc;
using namespace eoc::rtl8306;

namespace {

constexpr uint32_t entries = RTL8306_VLAN_ENTRIES;
constexpr uint32_t uplink_entry = 8;
constexpr uint32_t free_vid = 0;
constexpr uint32_t every_port = first_ports(all_ports);
constexpr uint32_t last_mode = 3;  // of the tag mode and of the admit filter

constexpr Field tagged_only{.phy = 0, .reg = 16, .page = 0, .bit = 8, .off = true};
constexpr Field ingress_filter{.phy = 0, .reg = 16, .page = 0, .bit = 9, .off = true};
constexpr Field tag_aware{.phy = 0, .reg = 16, .page = 0, .bit = 10, .off = true};
constexpr Field untag_pulse{.phy = 0, .reg = 16, .page = 0, .bit = 11};
constexpr Field vlan_operation{.phy = 0, .reg = 18, .page = 0, .bit = 8, .off = true};
constexpr Field vlan_operation_written{.phy = 0, .reg = 19, .page = 0, .bit = 11};
constexpr Field untag_table{.phy = 0, .reg = 29, .page = 0, .bit = 12};

struct Entry {
    Field vid;
    Field members;
    Field untagged;
};

/// The entries lie in rows of five, one on each of the PHYs 0 to 4.
constexpr Entry table_entry(uint32_t number) {
    const uint32_t row = number / 5;
    const uint32_t phy = number % 5;
    const uint32_t page = row == 0 ? 0 : 1;
    const uint32_t members_reg = 24 + 2 * row;

    Field untagged{.phy = phy, .reg = members_reg, .page = 1, .bit = 6, .width = 6};
    if (row == 0) untagged = {.phy = phy, .reg = 30, .page = 1, .width = 6};
    if (number == 0) untagged = {.phy = 0, .reg = 29, .page = 0, .width = 6};
    return {.vid = {.phy = phy, .reg = members_reg + 1, .page = page, .width = 12},
            .members = {.phy = phy, .reg = members_reg, .page = page, .width = 6},
            .untagged = untagged};
}

constexpr Field vlan_index(uint32_t port) {
    if (port == last_port) return {.phy = 0, .reg = 26, .page = 1, .bit = 12, .width = 4};
    return {.phy = port, .reg = 24, .page = 0, .bit = 12, .width = 4};
}

constexpr Field tag_mode(uint32_t port) { return {.phy = phy_of(port), .reg = 22, .page = 0, .width = 2}; }

constexpr Field admit_filter(uint32_t port) {
    if (port == 0) return {.phy = 0, .reg = 31, .page = 0, .bit = 7, .width = 2};
    return {.phy = port, .reg = 21, .page = 2, .bit = 11, .width = 2};
}

constexpr Field port_untag_bit(uint32_t port) {
    if (port == last_port) return {.phy = last_phy, .reg = 24, .page = 0, .bit = 1};
    return {.phy = port, .reg = 22, .page = 0, .bit = 15};
}

constexpr uint32_t port_bit(uint32_t port) { return 1U << port; }

int append_flag(Session* session, const Field& flag, uint32_t on) {
    return on > 1 ? EOC_BAD_ARGUMENT : append(session, flag, on);
}

/// Reads one field of every entry and keeps the bits in `kept`.
int read_column(Session* session, Field Entry::*column, uint32_t kept, uint32_t* out) {
    if (!session || !out) return EOC_BAD_ARGUMENT;
    uint32_t values[entries];
    for (uint32_t number = 0; number < entries; ++number) {
        if (const int result = read(session, table_entry(number).*column, &values[number])) return result;
    }
    std::ranges::transform(values, out, [kept](uint32_t value) { return value & kept; });
    return EOC_OK;
}

struct Found {
    uint32_t entry;
    uint32_t members;
};

/// Finds the first entry that holds `vid`: 0, RTL8306_VID_ABSENT or the code of a failed read.
int find_entry(Session* session, uint32_t vid, Found& found) {
    for (found.entry = 0; found.entry < entries; ++found.entry) {
        uint32_t held = 0;
        if (const int result = rtl8306_getAsicVlan(session, found.entry, &held, &found.members)) return result;
        if (held == vid) return EOC_OK;
    }
    return RTL8306_VID_ABSENT;
}

using PortVids = std::span<const uint32_t, EOC_CNU_PORTS>;

uint32_t ports_with(PortVids vids, uint32_t vid) {
    uint32_t ports = 0;
    for (uint32_t port = 0; port < vids.size(); ++port) {
        if (vids[port] == vid) ports |= port_bit(port);
    }
    return ports;
}

/// Points each user port to the entry of its VID; the first port with a VID of its own takes the next entry for it.
void plan_user_ports(Session* session, uint32_t uplink_vid, PortVids vids) {
    uint32_t entry_of[EOC_CNU_PORTS]{};
    uint32_t next_entry = 0;
    for (uint32_t port = 0; port < vids.size(); ++port) {
        const uint32_t vid = vids[port];
        if (port == 0 && vid > highest_vlan) continue;  // keeps its index; ports with the same VID get entry 0

        const uint32_t first_port = std::ranges::find(vids, vid) - vids.begin();
        if (vid == uplink_vid) {
            entry_of[port] = uplink_entry;
        } else if (first_port < port) {
            entry_of[port] = entry_of[first_port];
        } else {
            entry_of[port] = next_entry++;
            rtl8306_setAsicVlan(session, entry_of[port], vid, ports_with(vids, vid) | port_bit(uplink_port));
        }
        append(session, vlan_index(port), entry_of[port]);
    }
}

}  // namespace

// The table's entries.

int rtl8306_setAsicVlan(Session* session, uint32_t entry, uint32_t vid, uint32_t members) {
    if (entry >= entries) return EOC_BAD_ARGUMENT;
    append(session, table_entry(entry).vid, vid);
    return append(session, table_entry(entry).members, members);
}

int rtl8306_getAsicVlan(Session* session, uint32_t entry, uint32_t* vid, uint32_t* members) {
    if (entry >= entries || !vid || !members) return EOC_BAD_ARGUMENT;
    if (const int result = read(session, table_entry(entry).vid, vid)) return result;
    return read(session, table_entry(entry).members, members);
}

int RN_rtl8306_setAsicVlan(Session* session, uint32_t entry, uint32_t vid, uint32_t members) {
    if (entry >= entries) return EOC_BAD_ARGUMENT;
    const bool belongs_to_a_port = entry <= uplink_port || entry == uplink_entry;
    append(session, table_entry(entry).vid, vid);
    return append_data(session, table_entry(entry).members, belongs_to_a_port ? members : every_port);
}

int RN_rtl8306_addVlan(Session* session, uint32_t entry, uint32_t vid) {
    return is_usable_vlan(vid) ? rtl8306_setAsicVlan(session, entry, vid, 0) : EOC_BAD_ARGUMENT;
}

int RN_rtl8306_addVlanPortMember(Session* session, uint32_t entry, uint32_t vid, uint32_t members) {
    if (!is_usable_vlan(vid) || members > last_port) return EOC_BAD_ARGUMENT;
    return RN_rtl8306_setAsicVlan(session, entry, vid, members);
}

int rtl8306_TrunkTxUntag(Session* session, uint32_t entry, uint32_t untagged) {
    if (!session) return EOC_BAD_ARGUMENT;
    if (entry >= entries || untagged > every_port) return RTL8306_OUT_OF_RANGE;
    return append(session, table_entry(entry).untagged, untagged);
}

int rtl8306_setAsicVlanUntagSet(Session* session, uint32_t entry, uint32_t vid, uint32_t members, uint32_t untagged) {
    constexpr uint16_t none_untagged = 0x8000;  // shares the register of the VID

    append(session, untag_pulse, 1);
    append(session, untag_pulse, 0);
    if (entry < uplink_entry || entry >= entries) return EOC_BAD_ARGUMENT;

    const Entry fields = table_entry(entry);
    const uint16_t data = fields.vid.encode(vid) | ((untagged & every_port) == 0 ? none_untagged : 0);
    rtl8306_setAsicPhyReg(session, fields.vid.phy, fields.vid.reg, fields.vid.page, data,
                          fields.vid.mask() | none_untagged);
    append(session, fields.members, members);
    for (uint32_t port = 0; port <= last_port; ++port) {
        if (untagged & port_bit(port)) append(session, port_untag_bit(port), 0);
    }
    return command_block_status();
}

int rtl8306_initVlan(Session* session) {
    for (uint32_t entry = 0; entry < entries; ++entry) {
        rtl8306_setAsicVlan(session, entry, free_vid, 0);
        rtl8306_TrunkTxUntag(session, entry, 0);
    }
    return command_block_status();
}

int Func_GetVlanID(Session* session, uint32_t out[RTL8306_VLAN_ENTRIES]) {
    return read_column(session, &Entry::vid, UINT32_MAX, out);
}

int Func_GetVlanMembership(Session* session, uint32_t out[RTL8306_VLAN_ENTRIES]) {
    return read_column(session, &Entry::members, first_ports(user_ports), out);
}

// The ports' PVIDs.

int rtl8306_setAsicPortVlanIndex(Session* session, uint32_t port, uint32_t entry) {
    return port > last_port ? EOC_BAD_ARGUMENT : append(session, vlan_index(port), entry);
}

int rtl8306_getAsicPortVlanIndex(Session* session, uint32_t port, uint32_t* entry) {
    return port > last_port ? EOC_BAD_ARGUMENT : read(session, vlan_index(port), entry);
}

int rtl8306_getPvid(Session* session, uint32_t port, uint32_t* vid) {
    if (!vid) return EOC_BAD_ARGUMENT;
    uint32_t entry = 0;
    if (const int result = rtl8306_getAsicPortVlanIndex(session, port, &entry)) return result;
    return read(session, table_entry(entry).vid, vid);
}

int SetPortPvid(Session* session, int uplink_vid, const uint32_t port_vids[EOC_CNU_PORTS], int all_members) {
    if (!port_vids || uplink_vid < 0 || uplink_vid > int{highest_vlan}) return EOC_BAD_ARGUMENT;

    const PortVids vids(port_vids, EOC_CNU_PORTS);
    const uint32_t members = port_bit(uplink_port) | port_bit(last_port) | ports_with(vids, uplink_vid);
    rtl8306_setAsicVlan(session, uplink_entry, uplink_vid, all_members ? every_port : members);
    append(session, vlan_index(uplink_port), uplink_entry);
    plan_user_ports(session, uplink_vid, vids);

    rtl8306_setAsicVlanTagInsertRemove(session, uplink_port, tag_replace);
    for (uint32_t port = 0; port < EOC_CNU_PORTS; ++port) {
        rtl8306_setAsicVlanTagInsertRemove(session, port, tag_remove);
    }
    return command_block_status();
}

// Searches by VID.

int rtl8306_addVlan(Session* session, uint32_t vid) {
    if (!is_usable_vlan(vid)) return EOC_BAD_ARGUMENT;
    uint32_t free_entry = entries;
    for (uint32_t entry = entries; entry-- > 0;) {
        uint32_t held = 0, members = 0;
        if (const int result = rtl8306_getAsicVlan(session, entry, &held, &members)) return result;
        if (held == vid) return RTL8306_VID_PRESENT;
        if (held == free_vid) free_entry = entry;
    }
    return free_entry == entries ? RTL8306_NO_FREE_ENTRY : rtl8306_setAsicVlan(session, free_entry, vid, 0);
}

int rtl8306_addVlanPortMember(Session* session, uint32_t vid, uint32_t port) {
    if (!is_usable_vlan(vid) || port > last_port) return EOC_BAD_ARGUMENT;
    Found found{};
    if (const int result = find_entry(session, vid, found)) return result;
    return rtl8306_setAsicVlan(session, found.entry, vid, found.members | port_bit(port));
}

int rtl8306_setPvid(Session* session, uint32_t port, uint32_t vid) {
    if (!is_usable_vlan(vid) || port > last_port) return EOC_BAD_ARGUMENT;
    Found found{};
    if (const int result = find_entry(session, vid, found)) return result;
    return append(session, vlan_index(port), found.entry);
}

int rtl8306_getVlanPortMember(Session* session, uint32_t vid, uint32_t* members) {
    if (!is_usable_vlan(vid) || !members) return EOC_BAD_ARGUMENT;
    Found found{};
    const int result = find_entry(session, vid, found);
    if (result == RTL8306_VID_ABSENT) logger.common("--RTL8036-- rtl8306_getVlanPortMember: VID  not exists !", 0);
    return result != EOC_OK ? result : rtl8306_getAsicVlan(session, found.entry, &vid, members);
}

// Settings of the whole switch.

int rtl8306_setAsicVlanEnable(Session* session, uint32_t on) {
    if (!session) return EOC_BAD_ARGUMENT;
    append(session, vlan_operation, on);
    return append(session, vlan_operation_written, 1);
}

int rtl8306_getAsicVlanEnable(Session* session, uint32_t* on) { return read(session, vlan_operation, on); }

int rtl8306_setAsicVlanTagAware(Session* session, uint32_t on) { return append(session, tag_aware, on); }
int rtl8306_setVlanTagAware(Session* session, uint32_t on) { return append_flag(session, tag_aware, on); }
int rtl8306_getAsicVlanTagAware(Session* session, uint32_t* on) { return read(session, tag_aware, on); }

int rtl8306_getVlanTagAware(Session* session, uint32_t* off) {
    return rtl8306_getAsicPhyRegBit(session, tag_aware.phy, tag_aware.reg, tag_aware.bit, tag_aware.page, off);
}

int rtl8306_setAsicVlanTaggedOnly(Session* session, uint32_t on) { return append(session, tagged_only, on); }
int rtl8306_setVlanTagOnly(Session* session, uint32_t on) { return append_flag(session, tagged_only, on); }

int rtl8306_setAsicVlanIngressFilter(Session* session, uint32_t on) { return append(session, ingress_filter, on); }
int rtl8306_setIngressFilter(Session* session, uint32_t on) { return append_flag(session, ingress_filter, on); }
int rtl8306_getAsicVlanIngressFilter(Session* session, uint32_t* on) { return read(session, ingress_filter, on); }

int rtl8306_set_untag_table(Session* session, uint32_t on) {
    return session ? append_flag(session, untag_table, on) : EOC_BAD_ARGUMENT;
}

// Tags at a port.

int rtl8306_setAsicVlanTagInsertRemove(Session* session, uint32_t port, uint32_t mode) {
    if (port > last_port || mode > last_mode) return EOC_BAD_ARGUMENT;
    return append_among_ones(session, tag_mode(port), mode);
}

int rtl8306_getAsicVlanTagInsertRemove(Session* session, uint32_t port, uint32_t* mode) {
    return port > last_port ? EOC_BAD_ARGUMENT : read(session, tag_mode(port), mode);
}

int rtl8306_setAsicadmintag_fiter(Session* session, uint32_t port, uint32_t filter) {
    if (!session || port > uplink_port || filter > last_mode) return EOC_BAD_ARGUMENT;
    return append_among_ones(session, admit_filter(port), filter);
}

int rtl8306_getAsicadmintag_fiter(Session* session, uint32_t port, uint32_t* filter) {
    if (!session || !filter) return EOC_BAD_ARGUMENT;
    return port > uplink_port ? RTL8306_OUT_OF_RANGE : read(session, admit_filter(port), filter);
}
