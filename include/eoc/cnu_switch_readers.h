/*
 * Reading the switch of the CNU with a given MAC text, in the units of the device table.
 *
 * A reader holds the command lock from addressing the CNU to its last message. Unless it says otherwise it returns 0,
 * EOC_BUSY, EOC_BAD_ARGUMENT or the code of the message that failed, and its outputs count only after 0.
 */
#pragma once

#include <eoc/cnu_switch.h>
#include <eoc/device_info.h>

EOC_BEGIN_EXPORTS

enum rtl8306_reader_result { RTL8306_READ_FAILED = -2, RTL8306_PORT_MODE_BUSY = -3 };

enum rtl8306_port_mode {
    RTL8306_MODE_AUTO = 0,
    RTL8306_MODE_100_FULL = 1,
    RTL8306_MODE_100_HALF = 2,
    RTL8306_MODE_10_FULL = 3,
    RTL8306_MODE_10_HALF = 4
};

/* Return 1 or 0 for whether VLAN tags are heeded and whether the ingress filter is on, or RTL8306_READ_FAILED. */
int dcc_rtl8306_get_VLAN_tag_flag(struct int6k* session, const char* mac);
int dcc_get_cnu_switch_vlan_ingressfilter(struct int6k* session, const char* mac);

/* `off` is 1 when VLAN tags are not heeded. */
int dcc_rtl8306_get_VLAN_mode_tag(struct int6k* session, const char* mac, uint32_t* off);

/* The number of user ports: 4 or 0. */
int dcc_rtl8306_get_multi_port_stat(struct int6k* session, const char* mac, uint32_t* ports);

/* A port's PVID, whether it has a link, whether it is powered up, its priority (0 to 3). */
int dcc_rtl8306_get_PVID(struct int6k* session, const char* mac, uint8_t port, uint16_t* pvid);
int dcc_rtl8306_get_port_link_stat(struct int6k* session, const char* mac, uint8_t port, uint8_t* up);
int dcc_get_port_status_openoroff(struct int6k* session, const char* mac, uint8_t port, uint8_t* powered);
int dcc_rtl8306_get_port_prio(struct int6k* session, const char* mac, uint8_t port, uint8_t* priority);

/* A port's rate limits in Mbit/s, 0 for none. A failed read gives EOC_BAD_ARGUMENT. */
int dcc_rtl8306_get_port_rate_limit(struct int6k* session, const char* mac, uint8_t port, uint32_t* direction0,
                                    uint32_t* direction1);

/* A PHY's rtl8306_port_mode. A busy lock gives RTL8306_PORT_MODE_BUSY and no log line. */
int dcc_rtl8306_get_auto_full(struct int6k* session, const char* mac, uint32_t phy, uint8_t* mode);

/* Whether user port 0 to 3 has a loop; `loop` is 0 when the read fails. */
int dcc_rtl8306_get_loop_detection(struct int6k* session, const char* mac, uint32_t port, uint32_t* loop);

/* The 802.1p priority that remarking uses for index 0 to 3. The second gives RTL8306_READ_FAILED for a failed read. */
int dcc_rtl8306_get_map_8021p(struct int6k* session, const char* mac, uint32_t index, uint32_t* tag_priority);
int dcc_rtl8306_get_8021p_qos(struct int6k* session, const char* mac, uint32_t index, uint32_t* tag_priority);

/* The storm level, and whether the storm filter of type 1 (broadcast), 2 or 3 is on. */
int dcc_get_cnu_switch_storm_lever(struct int6k* session, const char* mac, uint32_t* level);
int dcc_get_cnu_switch_strom_en(struct int6k* session, const char* mac, uint32_t type, uint32_t* on);

/* rtl8306_ClearFlash for that CNU. */
int dcc_get_cnu_switch_clear_flash(struct int6k* session, const char* mac);

/*
 * The probe steps, in the order in which they run. Each fills a few switch fields of `cnu` from the CNU that its MAC
 * text names, and ends with the code of the first reader that fails; what it has written by then stays.
 */
int probe_get_cnu_port_num(struct int6k* session, di_elem* cnu);   /* port_count */
int probe_get_cnu_port_en(struct int6k* session, di_elem* cnu);    /* each user port's `enabled` */
int probe_get_cnu_vlan(struct int6k* session, di_elem* cnu);       /* pvid and vlan_bitmap */
int probe_get_cnu_vlan_model(struct int6k* session, di_elem* cnu); /* the switch's and the ports' vlan_mode */
int probe_get_cnu_rate_limit(struct int6k* session, di_elem* cnu); /* rate_dir0 and rate_dir1 */
int probe_get_cnu_link_state(struct int6k* session, di_elem* cnu); /* link_up of the ports below port_count */
int probe_get_cnu_port_prio(struct int6k* session, di_elem* cnu);  /* priority */
int probe_get_cnu_vlan_prio(struct int6k* session, di_elem* cnu);  /* dot1p_priority */
int probe_get_cnu_port_storm(struct int6k* session, di_elem* cnu); /* the storm enables and level */

/* Only checks its arguments: the record has no field for a port's mode. */
int probe_get_cnu_auto_full(struct int6k* session, di_elem* cnu);

/*
 * Adds to the user ports' VLAN bitmaps the VLANs that they are members of in the switch of the channel's peer. The
 * table counts up to its first free entry, and entry 15 not at all.
 */
int Func_GetEveryPortVlanID(struct int6k* session, di_elem* cnu);

EOC_END_EXPORTS
