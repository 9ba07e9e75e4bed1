/*
 * The head-end's own five-port switch, a KS8695P, reached through the Ethernet driver of "eth1".
 *
 * Functions return 0, or -1 for a bad argument or a request that failed, unless they say otherwise. Any thread may call
 * them: a call waits for other calls and for a running synchronisation, and is not interrupted by them.
 */
#pragma once

#include <eoc/base.h>
#include <stdio.h>

EOC_BEGIN_EXPORTS

enum { KS8695P_PORTS = 5, KS8695P_VLAN_ENTRIES = 16, KS8695P_BIT_TEXT_SIZE = 33 };

/* ---- Registers. The gw_ks8695p_ functions number the ports 0 to 4 and log their failures in err.log. ---- */

/* Read and write a register; `value` may be NULL. */
int gw_ks8695p_ReadReg(uint32_t reg, uint32_t* value);
int gw_ks8695p_WriteReg(uint32_t reg, uint32_t value);

/* Replaces `width` bits from bit `first` on with the low bits of `value`. */
int gw_ks8695p_WriteRegBits(uint32_t reg, uint32_t value, uint32_t first, uint32_t width);

/* Spins for `thousands` x 1,000 iterations; returns 0. */
int delay_sleep(int thousands);

/* Writes VLAN table entry 0 to 15. `members` has a byte for each port; any value but 0 makes it a member. */
int gw_ks8695p_SetVLANTableEntry(uint8_t entry, uint32_t vlan_id, const uint8_t members[KS8695P_PORTS]);

/* Whether a port tags the frames that it sends, and whether it strips their tags. */
int gw_ks8695p_SetPortTagInsertOption(int port, int on);
int gw_ks8695p_SetPortTagRemoveOption(int port, int on);

/* A port's priority level, of which three bits count, and whether priorities are used there. */
int gw_ks8695p_SetPortQosLevel(int port, int level);
int gw_ks8695p_SetPortPriorityEnable(int port, int on);

typedef struct ks8695p_port_vlan {
    uint32_t port;
    uint32_t pvid;
    uint32_t tag_enable;
    uint32_t cross_talk; /* the ports that it may reach; bit 0 is port 0 */
} ks8695p_port_vlan;
EOC_SIZE(ks8695p_port_vlan, 16);

/* Writes these settings straight into the port's registers. */
int gw_ks8695p_SetPortVlan_Reg(const ks8695p_port_vlan* settings);

/* ---- Configuration groups, which the driver maps onto registers. ---- */

typedef struct ks8695p_basic_conf {
    uint32_t no_ieee_an;
    uint32_t tpid_mode;
    uint32_t no_tx_8021x_fc;
    uint32_t no_rx_8021x_fc;
    uint32_t huge_packet;
    uint32_t vlan_8021q_enable;
    uint32_t mii_10bt;
    uint32_t null_vid;
} ks8695p_basic_conf;
EOC_SIZE(ks8695p_basic_conf, 32);

typedef struct ks8695p_adv_ctrl {
    uint32_t fc_fair;
    uint32_t len_check;
    uint32_t fast_aging;
    uint32_t bsp; /* broadcast storm protection */
    uint32_t prio_scheme;
} ks8695p_adv_ctrl;
EOC_SIZE(ks8695p_adv_ctrl, 20);

typedef struct ks8695p_mirroring {
    uint32_t sniffer_port;
    uint32_t tx_mirror_port;
    uint32_t rx_mirror_port;
    uint32_t sniffer_mode;
    uint32_t igmp_snoop;
} ks8695p_mirroring;
EOC_SIZE(ks8695p_mirroring, 20);

typedef struct ks8695p_thresholds {
    uint32_t prio_base; /* 802.1P */
    uint32_t bsp_ratio;
} ks8695p_thresholds;
EOC_SIZE(ks8695p_thresholds, 8);

typedef struct ks8695p_port_priority {
    uint32_t port;
    uint32_t tos;
    uint32_t ieee_8021q;
    uint32_t high_priority;
    uint32_t priority_enable;
    uint32_t tag_removal;
    uint32_t storm_protection;
} ks8695p_port_priority;
EOC_SIZE(ks8695p_port_priority, 28);

typedef struct ks8695p_port_rate {
    uint32_t port;
    uint32_t tx_rx;
    uint32_t low_rc_mask; /* rc: rate control */
    uint32_t high_rc_mask;
    uint32_t dif_rc_enable;
    uint32_t low_rc_enable;
    uint32_t high_rc_enable;
} ks8695p_port_rate;
EOC_SIZE(ks8695p_port_rate, 28);

/* Set a group, read it back and trace what was read in err.log. A failed read-back fails the call. */
int gw_ks8695p_Set_SwitchOnOff(int on);
int gw_ks8695p_Set_SwitchBasConf(const ks8695p_basic_conf* conf);
int gw_ks8695p_Set_SwitchAdvCtrl(const ks8695p_adv_ctrl* conf);
int gw_ks8695p_Set_SwitchSniffMirr(const ks8695p_mirroring* conf);
int gw_ks8695p_Set_SwitchAdvThreshold(const ks8695p_thresholds* conf);
int gw_ks8695p_Set_PortVLAN(const ks8695p_port_vlan* conf);
int gw_ks8695p_Set_PortPriority(const ks8695p_port_priority* conf);
int gw_ks8695p_Set_PortRate(const ks8695p_port_rate* conf);

/* Read a group; a failure leaves the output as it was. The caller fills in `port`. */
int gw_ks8695p_Get_SwitchOnOff(uint8_t* on);
int gw_ks8695p_Get_SwitchBasConf(ks8695p_basic_conf* conf);
int gw_ks8695p_Get_SwitchAdvCtrl(ks8695p_adv_ctrl* conf);
int gw_ks8695p_Get_SwitchSniffMirr(ks8695p_mirroring* conf);
int gw_ks8695p_Get_SwitchAdvThreshold(ks8695p_thresholds* conf);
int gw_ks8695p_Get_PortVLAN(ks8695p_port_vlan* conf);
int gw_ks8695p_Get_PortPriority(ks8695p_port_priority* conf);
int gw_ks8695p_Get_PortRate(ks8695p_port_rate* conf);

/* ---- Text dumps. What cannot be read from the switch is marked in the text and does not fail the call. ---- */

/* Writes the configuration groups to the file `path`. */
int gw_ks8695p_Dump_ConfigParam(const char* path);

/* Writes the registers and the VLAN table to the file `path` (NULL: /syscfg/ks8695p_reg_dump.txt). */
int gw_ks8695p_DumpRegisters(const char* path);

/* Write the line of one register, and the 16 lines of the VLAN table. */
int gw_ks8695p_DumpRegisterVal(uint32_t reg, FILE* file);
int gw_ks8695p_DumpVALNTable(FILE* file);

/* Writes the bits of `value` as a terminated text, bit 0 first. */
int gw_ks8695p_RegVal2String(uint32_t value, char text[KS8695P_BIT_TEXT_SIZE]);

/* Returns the value whose bits are the digits of `text`, bit 0 last. Every digit but "0" is a set bit. */
uint32_t gw_ks8695p_String_2_bits(const char* text);

/* ---- The older helpers. They number the ports 1 to 5 and log nothing. ---- */

/* Return a register's value, or -1 on failure. A value with bit 31 set is negative too. */
int port_read_reg(uint32_t reg);
int port_read(uint32_t reg);

/* Writes a register. */
int port_write_reg(uint32_t reg, uint32_t value);

/* Write `old` with the field `mask << first` cleared and `value << first` added, or with one bit replaced. */
int port_writeBits(uint32_t reg, uint32_t value, uint32_t old, uint32_t first, uint32_t mask);
int port_writeOneBit(uint32_t reg, uint32_t value, uint32_t old, uint32_t bit);

/* Switch 802.1Q on and off. */
int Start8021Q(void);
int Stop8021Q(void);

/* Switch the ingress VLAN filter of port 1 to 4 on and off. */
int IngressFit(int port);
int CloseIngressFit(int port);

/* Sets a port's VLAN id, 0 to 4,095. */
int SetPvid(int port, uint32_t vlan_id);

/* Switch a port's tag insertion and its egress tag removal on and off. */
int setTagInsertion(int port);
int closeTagInsertion(int port);
int setEgressTagRemoval(int port);
int closeEgressTagRemoval(int port);

/* Writes VLAN table entry 0 to 15 with an id of 0 to 4,095. `members` is five characters, "1" or not, port 5 first. */
int setVlan(const char* members, uint32_t entry, uint32_t vlan_id);

/* As setVlan, with port 5 and the listed ones as members. A list that starts with 0 changes nothing. */
int setPortVlan(uint32_t vlan_id, const int* ports, int count, uint32_t entry);

/* Start the timer with that bit, and set the timers' registers. 0, or -1 when the switch refuses a request. */
int ks8695_opentimeren(uint32_t bit);
int ks8595_timer_settimeout_1(uint32_t value);
int ks8595_timer_settimeout_0(uint32_t value);
int ks8595_timer_setpulse_1(uint32_t value);
int ks8595_timer_setpulse_0(uint32_t value);

/* Return the timers' registers as port_read_reg does. */
int ks8595_timer_gettimeout_1(void);
int ks8595_timer_gettimeout_0(void);
int ks8595_timer_getpulse_1(void);
int ks8595_timer_getpulse_0(void);

/* Read and write statistics counter 0 to 31 of port 1 to 4. */
int sys_packets_info_get(int port, uint32_t counter, uint32_t* value);
int sys_packets_info_set(int port, uint32_t counter, uint32_t value);

EOC_END_EXPORTS
