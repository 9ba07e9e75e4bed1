/*
 * The switch settings of each single CNU, by its id and its CLT's id in the device table.
 *
 * There are two lists of one layout, and nothing copies one to the other: a file (see tbl_header for what all tables
 * share) and, for the functions that end in _ram, a RAM image, which is the one that the probe round uses.
 */
#pragma once

#include <eoc/base.h>

EOC_BEGIN_EXPORTS

typedef struct rtk8306_port {
    uint32_t pvid;
    uint32_t reserved0;
    uint32_t dot1p_map;
    uint32_t vlan_mode; /* 2 is a trunk, and only then does the bitmap apply */
    uint8_t vlan_bitmap[EOC_VLAN_BITMAP_BYTES];
    uint32_t port_enable;
    uint32_t port_priority;
    uint32_t rate_dir1; /* rate limits, in the unit of di_port */
    uint32_t rate_dir0;
    uint32_t reserved1;
    uint32_t reserved2;
    uint32_t storm1_enable; /* the storm filters belong to the whole switch: port 0's count */
    uint32_t storm1_level;
    uint32_t storm2_enable;
    uint32_t storm2_level;
    uint32_t storm3_enable;
    uint32_t storm3_level;
    uint8_t link_status;
    uint8_t padding[3];
    uint32_t reserved3;
} rtk8306_port;
EOC_SIZE(rtk8306_port, 584);
EOC_OFFSET(rtk8306_port, port_enable, 528);
EOC_OFFSET(rtk8306_port, storm1_enable, 552);
EOC_OFFSET(rtk8306_port, link_status, 576);

typedef struct rtk8306_dev_elem {
    uint32_t dev_id;
    uint32_t parent_id;
    rtk8306_port ports[EOC_CNU_PORTS];
} rtk8306_dev_elem;
EOC_SIZE(rtk8306_dev_elem, 2344);

/* The CNU that the agent has selected for configuring, and a text of the agent's that goes with it. */
typedef struct rtk8306_g_config {
    char cfg_text[20];
    uint32_t cfg_dev_id;
    uint32_t cfg_parent_id;
} rtk8306_g_config;
EOC_SIZE(rtk8306_g_config, 28);

typedef struct rtk8306_list {
    tbl_header header;
    rtk8306_g_config g_config;
    rtk8306_dev_elem rows[EOC_MAX_CNUS];
    rtk8306_dev_elem unused[EOC_MAX_CLTS];
} rtk8306_list;
EOC_SIZE(rtk8306_list, 609476);
EOC_OFFSET(rtk8306_list, rows, 36);

/* The RAM image, zero at first. Only the _ram functions are safe while other threads use it. */
extern rtk8306_list rtk_8306_g_cnu_config;

/* Replace the list by the default one, which has one empty row in use; the file's is also built in `list`. */
int cnu_rtk8306_switch_create_empty_list(rtk8306_list* list);
int cnu_rtk8306_switch_create_empty_list_ram(void);
int cnu_rtk8306_switch_clear_the_file(void);

/* Load and save the whole list. */
int cnu_rtk8306_switch_load_list(rtk8306_list* list, uint32_t* file_version);
int cnu_rtk8306_switch_load_list_ram(rtk8306_list* list);
int cnu_rtk8306_switch_get_all_list(rtk8306_list* list);
int cnu_rtk8306_switch_get_all_list_ram(rtk8306_list* list);
int cnu_rtk8306_switch_save_list(const rtk8306_list* list, uint32_t file_version);
int cnu_rtk8306_switch_save_list_ram(const rtk8306_list* list);

/* Rows in use and tbl_version; they create no file. */
int cnu_rtk8306_switch_get_capacity(void);
int cnu_rtk8306_switch_get_capacity_ram(void);
int cnu_rtk8306_switch_get_version(void);
int cnu_rtk8306_switch_get_version_ram(void);

/* Set rows in use, to at most 256. */
int cnu_rtk8306_switch_set_capacity(uint16_t count);
int cnu_rtk8306_switch_set_capacity_ram(uint16_t count);

/* Copy the record with both ids: 0 or EOC_NOT_FOUND. */
int cnu_rtk8306_switch_get_dev(uint32_t dev_id, uint32_t parent_id, rtk8306_dev_elem* out);
int cnu_rtk8306_switch_get_dev_ram(uint32_t dev_id, uint32_t parent_id, rtk8306_dev_elem* out);

/* The same for the selected CNU, with its terminated cfg_text, for which `text` has 20 bytes. */
int cnu_rtk8306_switch_get_config_dev(rtk8306_dev_elem* out, char* text);
int cnu_rtk8306_switch_get_config_dev_ram(rtk8306_dev_elem* out, char* text);

/* Copies the first record with that dev_id, under whichever CLT: 0 or EOC_NOT_FOUND. */
int cnu_rtk8306_switch_get_config_dev_ram1(rtk8306_dev_elem* out, uint32_t dev_id);

/*
 * Add `record`, or store it whole over the one with that dev_id if a setting differs: 0 or EOC_TABLE_FULL. The link
 * state is no setting; the bitmap of a trunk is one only in RAM. A record keeps its own ids, whatever the key.
 */
int cnu_rtk8306_switch_set_dev(uint32_t dev_id, uint32_t unused, const rtk8306_dev_elem* record);
int cnu_rtk8306_switch_set_dev_ram(uint32_t dev_id, uint32_t unused, const rtk8306_dev_elem* record);

/*
 * Add `record`, or give its settings to the one with both ids: 0 or EOC_TABLE_FULL. In RAM every port gets port 0's
 * storm settings, a trunk its bitmap, and, if any setting differs, its link state.
 */
int cnu_rtk8306_switch_set_dev2(uint32_t dev_id, uint32_t parent_id, const rtk8306_dev_elem* record);
int cnu_rtk8306_switch_set_dev2_ram(uint32_t dev_id, uint32_t parent_id, const rtk8306_dev_elem* record);

/* Remove the first record that has that dev_id and a parent; 0 also when there is none. */
int cnu_rtk8306_switch_del_dev(uint32_t dev_id, uint32_t unused);
int cnu_rtk8306_switch_del_dev_ram(uint32_t dev_id, uint32_t unused);

/* Read and replace the selection, which tbl_version does not count. */
int cnu_rtk8306_switch_get_g_config(rtk8306_g_config* out);
int cnu_rtk8306_switch_get_g_config_ram(rtk8306_g_config* out);
int cnu_rtk8306_switch_set_g_config(const rtk8306_g_config* config);
int cnu_rtk8306_switch_set_g_config_ram(const rtk8306_g_config* config);

EOC_END_EXPORTS
