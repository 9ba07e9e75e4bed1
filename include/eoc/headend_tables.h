/* The two stores from which the head-end's own switch is programmed. See tbl_header for what all tables share. */
#pragma once

#include <eoc/base.h>

EOC_BEGIN_EXPORTS

enum {
    TUVO_SWITCH_PORTS = 5,
    TUVO_MANAGEMENT_PORT = 4, /* its vlan_id is the box's management VLAN */
    TUVO_TPL_VLAN_ENTRIES = 16
};

/* The switch table. */

typedef struct ks8695_g_elem {
    uint32_t applied_ver; /* the change_ver that the switch was last programmed with */
    uint32_t change_ver;  /* counts changes */
    uint32_t g_param1;
    uint32_t g_param2;
    uint8_t g_map[514];
    uint8_t padding[2];
    uint32_t g_param3;
} ks8695_g_elem;
EOC_SIZE(ks8695_g_elem, 536);
EOC_OFFSET(ks8695_g_elem, g_param3, 532);

typedef struct ks8695_port_elem {
    uint32_t vlan_id; /* 0: none */
    uint32_t pvid;
    uint32_t tpid;
    uint32_t prio_level;   /* 0 to 7; bit 0 also switches port priority on */
    uint8_t vlan_map[514]; /* membership, in the first EOC_VLAN_BITMAP_BYTES */
    uint8_t vlan_map2[514];
    uint32_t vlan_mode;
    uint32_t broadcastt_en; /* 200 in port 1 marks that the storm defaults were written */
    uint32_t broadcastt_threshold;
    uint32_t multicast_en;
    uint32_t multicast_threshold;
    uint32_t unkonwcast_en;
    uint32_t unkonwcast_threshold;
} ks8695_port_elem;
EOC_SIZE(ks8695_port_elem, 1072);
EOC_OFFSET(ks8695_port_elem, vlan_map2, 530);
EOC_OFFSET(ks8695_port_elem, vlan_mode, 1044);

typedef struct tuvo_switch_table {
    tbl_header header;
    uint32_t port_change_count; /* counts changes of a port */
    ks8695_g_elem global;
    ks8695_port_elem ports[TUVO_SWITCH_PORTS];
} tuvo_switch_table;
EOC_SIZE(tuvo_switch_table, 5908);
EOC_OFFSET(tuvo_switch_table, ports, 548);

/* Builds the default table, with every port in VLAN 1, in `table` and saves it. */
int tuvo_switch_ks8695_create_empty_tbl(tuvo_switch_table* table);

/* Load and save the whole table. */
int tuvo_switch_ks8695_load_tbl(tuvo_switch_table* table, uint32_t* file_version);
int tuvo_switch_ks8695_save_tbl(const tuvo_switch_table* table, uint32_t file_version);

/* tbl_version, from the file's head; it creates no file. */
int tuvo_switch_ks8695_get_head_vervion(int unused);

/* Copy the global part, or the record of port 0 to 4. */
int tuvo_switch_ks8695_get_g_elem(ks8695_g_elem* out);
int tuvo_switch_ks8695_get_port_elem(int port, ks8695_port_elem* out);

/*
 * Replace the global part, with both its versions, or a port's record, if a setting differs; then change_ver and
 * tbl_version rise, and for a port port_change_count. The file is saved either way. g_map and vlan_map2 are compared
 * as texts, ignoring case.
 */
int tuvo_switch_ks8695_set_g_elem(const ks8695_g_elem* global);
int tuvo_switch_ks8695_set_port_elem(int port, const ks8695_port_elem* record);

/* Takes only the six storm fields from `record`, and always counts as a change. */
int tuvo_switch_ks8695_set_port_elem1(int port, const ks8695_port_elem* record);

/*
 * For the device-control library: a change in one step. Loads the table and calls `edit` with every other writer kept
 * out, so `edit` must not wait. When it returns TUVO_SWITCH_SAVE the table is saved as it left it, with the next file
 * version and no counter raised. Otherwise nothing is saved here and its result is returned, so an `edit` that wants
 * its change counted ends with one of the set functions above. When the load fails, `edit` is not called.
 */
enum { TUVO_SWITCH_SAVE = 1 };
int tuvo_switch_ks8695_change(int (*edit)(tuvo_switch_table* table, void* context), void* context);

/* The switch template. */

typedef struct tuvo_vlan_entry {
    uint8_t valid;
    uint8_t members[TUVO_SWITCH_PORTS]; /* not 0: the port is a member */
    uint16_t vid;
} tuvo_vlan_entry;
EOC_SIZE(tuvo_vlan_entry, 8);

typedef struct tuvo_port_def {
    uint8_t index; /* the switch port, 0 to 4 */
    uint8_t active;
    uint8_t priority;
    uint8_t trx_mode;
    uint32_t trx_rate;
    uint16_t pvid;
    uint8_t bdc_sp; /* broadcast storm protection */
    uint8_t ingress_filter;
    uint8_t discard_non_pvid;
    uint8_t port_fc; /* flow control */
    uint8_t tag_removal;
    uint8_t tag_insertion;
} tuvo_port_def;
EOC_SIZE(tuvo_port_def, 16);

typedef struct tuvo_conf_tpl_rec {
    uint8_t tpl_id;
    uint8_t flag; /* 0: the template is not applied */
    char name[40];
    char remark[82];
    int32_t version;
    uint8_t vlan_8021q_mode;
    uint8_t device_fc;
    uint8_t bdc_storm_protect;
    uint8_t bdc_storm_protect2;
    uint8_t fair_mode;
    uint8_t sniffer_mode;
    uint8_t sniffer_port;
    uint8_t tx_mirror_port;
    uint8_t rx_mirror_port;
    uint8_t max_datagram;
    uint8_t auto_quick_aging;
    uint8_t igmp_snoop;
    uint8_t mlc_storm_protect;
    uint8_t prio_base;
    uint8_t priority_scheme;
    uint8_t bdc_storm_ratio;
    tuvo_vlan_entry vlans[TUVO_TPL_VLAN_ENTRIES];
    tuvo_port_def ports[TUVO_SWITCH_PORTS];
} tuvo_conf_tpl_rec;
EOC_SIZE(tuvo_conf_tpl_rec, 352);
EOC_OFFSET(tuvo_conf_tpl_rec, version, 124);
EOC_OFFSET(tuvo_conf_tpl_rec, vlans, 144);
EOC_OFFSET(tuvo_conf_tpl_rec, ports, 272);

/* Builds the default template, which is never applied, saves it, and makes the files in /syscfg writable for all. */
int _tuvo_conf_tpl_create_empty_tpl(tuvo_conf_tpl_rec* record);

/* Load and save the template. */
int _tuvo_conf_tpl_load_file(tuvo_conf_tpl_rec* record, uint32_t* file_version);
int _tuvo_conf_tpl_save_file(const tuvo_conf_tpl_rec* record, uint32_t file_version);
int tuvo_conf_tpl_load(tuvo_conf_tpl_rec* record);

/* Describes a template in /syscfg/tuvo_conf_TPL_dump.txt. */
void tuvo_conf_TPL_dump(const tuvo_conf_tpl_rec* record);

EOC_END_EXPORTS
