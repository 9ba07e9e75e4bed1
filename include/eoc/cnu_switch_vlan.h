/*
 * The VLANs of a CNU's switch. The table has entries 0 to 15, each a VID (0: free) and masks of member and untagged
 * ports (bit p is port p). A port's PVID is the VID of the entry that its VLAN index names. See cnu_switch.h for what
 * all setters and getters share.
 */
#pragma once

#include <eoc/cnu_switch.h>

EOC_BEGIN_EXPORTS

enum { RTL8306_VLAN_ENTRIES = 16 };
enum rtl8306_vlan_result { RTL8306_NO_FREE_ENTRY = -10, RTL8306_VID_PRESENT = -11, RTL8306_VID_ABSENT = -12 };

/* Write and read an entry. The VID is cut to 12 bits and the members to 6. */
int rtl8306_setAsicVlan(struct int6k* session, uint32_t entry, uint32_t vid, uint32_t members);
int rtl8306_getAsicVlan(struct int6k* session, uint32_t entry, uint32_t* vid, uint32_t* members);

/* As rtl8306_setAsicVlan, but entries 5 to 7 and 9 to 15 get all six ports whatever `members` says. */
int RN_rtl8306_setAsicVlan(struct int6k* session, uint32_t entry, uint32_t vid, uint32_t members);

/* Writes an entry for a VID of 1 to 4,094 without members. */
int RN_rtl8306_addVlan(struct int6k* session, uint32_t entry, uint32_t vid);

/* RN_rtl8306_setAsicVlan for a VID of 1 to 4,094 and a member mask of 0 to 5. */
int RN_rtl8306_addVlanPortMember(struct int6k* session, uint32_t entry, uint32_t vid, uint32_t members);

/* Sets the ports that send an entry's frames untagged. Needs a session; RTL8306_OUT_OF_RANGE for a bad value. */
int rtl8306_TrunkTxUntag(struct int6k* session, uint32_t entry, uint32_t untagged);

/*
 * Pulses a control bit, writes one of the entries 8 to 15 and clears the tag bit of each untagged port. The pulse is
 * appended even when the entry is refused.
 */
int rtl8306_setAsicVlanUntagSet(struct int6k* session, uint32_t entry, uint32_t vid, uint32_t members,
                                uint32_t untagged);

/* Empties every entry. */
int rtl8306_initVlan(struct int6k* session);

/* Read the VIDs of all entries, or which of the user ports are their members; `out` is unchanged after a failure. */
int Func_GetVlanID(struct int6k* session, uint32_t out[RTL8306_VLAN_ENTRIES]);
int Func_GetVlanMembership(struct int6k* session, uint32_t out[RTL8306_VLAN_ENTRIES]);

/* Write and read the VLAN index of port 0 to 5; the entry is cut to 4 bits. */
int rtl8306_setAsicPortVlanIndex(struct int6k* session, uint32_t port, uint32_t entry);
int rtl8306_getAsicPortVlanIndex(struct int6k* session, uint32_t port, uint32_t* entry);

/* Reads the PVID of port 0 to 5. */
int rtl8306_getPvid(struct int6k* session, uint32_t port, uint32_t* vid);

/*
 * Plans the VLANs from the PVIDs: entry 8 for the up-link's VID (0 to 4,094), and entries from 0 upward for each other
 * VID of the user ports, with the up-link as a member. `all_members` puts every port into the up-link's VLAN. Sets the
 * VLAN indexes and tag modes of ports 0 to 4, and leaves the other entries as they are.
 */
int SetPortPvid(struct int6k* session, int uplink_vid, const uint32_t port_vids[EOC_CNU_PORTS], int all_members);

/*
 * Takes the lowest free entry for a VID of 1 to 4,094: RTL8306_VID_PRESENT or RTL8306_NO_FREE_ENTRY when it cannot. It
 * searches the switch's present table and does not see the command block; a failed read ends it with its code.
 */
int rtl8306_addVlan(struct int6k* session, uint32_t vid);

/* Search likewise, then add a member, set a port's PVID or read the members; RTL8306_VID_ABSENT for no such VID. */
int rtl8306_addVlanPortMember(struct int6k* session, uint32_t vid, uint32_t port);
int rtl8306_setPvid(struct int6k* session, uint32_t port, uint32_t vid);
int rtl8306_getVlanPortMember(struct int6k* session, uint32_t vid, uint32_t* members);

/* VLAN operation as a whole. The setter needs a session. */
int rtl8306_setAsicVlanEnable(struct int6k* session, uint32_t on);
int rtl8306_getAsicVlanEnable(struct int6k* session, uint32_t* on);

/* Whether the switch heeds VLAN tags. Here and below, a setter without "Asic" in its name takes only 0 and 1. */
int rtl8306_setAsicVlanTagAware(struct int6k* session, uint32_t on);
int rtl8306_setVlanTagAware(struct int6k* session, uint32_t on);
int rtl8306_getAsicVlanTagAware(struct int6k* session, uint32_t* on);

/* The opposite of rtl8306_getAsicVlanTagAware: 1 when tags are not heeded. */
int rtl8306_getVlanTagAware(struct int6k* session, uint32_t* off);

/* Whether only tagged frames are admitted. */
int rtl8306_setAsicVlanTaggedOnly(struct int6k* session, uint32_t on);
int rtl8306_setVlanTagOnly(struct int6k* session, uint32_t on);

/* The ingress filter. */
int rtl8306_setAsicVlanIngressFilter(struct int6k* session, uint32_t on);
int rtl8306_setIngressFilter(struct int6k* session, uint32_t on);
int rtl8306_getAsicVlanIngressFilter(struct int6k* session, uint32_t* on);

/* Whether the entries' untag masks are used. Needs a session. */
int rtl8306_set_untag_table(struct int6k* session, uint32_t on);

/* The tag insertion and removal mode, 0 to 3, of port 0 to 5. */
int rtl8306_setAsicVlanTagInsertRemove(struct int6k* session, uint32_t port, uint32_t mode);
int rtl8306_getAsicVlanTagInsertRemove(struct int6k* session, uint32_t port, uint32_t* mode);

/* The admit filter, 0 to 3, of port 0 to 4. Both need a session. Reading a bad port gives RTL8306_OUT_OF_RANGE. */
int rtl8306_setAsicadmintag_fiter(struct int6k* session, uint32_t port, uint32_t filter);
int rtl8306_getAsicadmintag_fiter(struct int6k* session, uint32_t port, uint32_t* filter);

EOC_END_EXPORTS
