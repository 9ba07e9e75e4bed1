/*
 * Two small files for configuring one CNU's switch directly: the buffer in which the agent collects the settings, and
 * the switch flags. They follow tbl_header's pattern, except that no change raises tbl_version.
 */
#pragma once

#include <eoc/base.h>

EOC_BEGIN_EXPORTS

/* The target, and which parts have been set. */
typedef struct cnu_switch_port_g_elem {
    char mac[24];
    uint32_t vlan_set;
    uint32_t port_info_set;
    uint32_t storm_set;
} cnu_switch_port_g_elem;
EOC_SIZE(cnu_switch_port_g_elem, 36);

typedef struct cnu_switch_vlan_elem {
    uint32_t pvid;
    uint32_t reserved;
    uint32_t dot1p_priority; /* 802.1p remark priority */
    uint32_t tagged;         /* not 0 on any port: the switch becomes tag-aware */
} cnu_switch_vlan_elem;
EOC_SIZE(cnu_switch_vlan_elem, 16);

typedef struct cnu_switch_port_info_elem {
    uint32_t port_enable;
    uint32_t port_priority;
    uint32_t rate_dir1;
    uint32_t rate_dir0;
    uint8_t reserved[8];
} cnu_switch_port_info_elem;
EOC_SIZE(cnu_switch_port_info_elem, 24);

typedef struct cnu_switch_storm_elem {
    uint32_t storm1_enable;
    uint32_t storm_level; /* of all three filters */
    uint32_t storm2_enable;
    uint32_t reserved0;
    uint32_t storm3_enable;
    uint32_t reserved1;
} cnu_switch_storm_elem;
EOC_SIZE(cnu_switch_storm_elem, 24);

typedef struct cnu_switch_snooping_elem {
    uint8_t bytes[24]; /* kept for the agent */
} cnu_switch_snooping_elem;

typedef struct cnu_switch_settings {
    cnu_switch_vlan_elem vlan[EOC_CNU_PORTS];
    cnu_switch_port_info_elem port_info[EOC_CNU_PORTS];
    cnu_switch_storm_elem storm[EOC_CNU_PORTS]; /* only the first is applied */
    cnu_switch_snooping_elem snooping;
} cnu_switch_settings;

typedef struct cnu_switch_drect_buf {
    tbl_header header;
    cnu_switch_port_g_elem global;
    cnu_switch_settings settings;
} cnu_switch_drect_buf;
EOC_SIZE(cnu_switch_drect_buf, 324);
EOC_OFFSET(cnu_switch_drect_buf, settings.vlan, 44);
EOC_OFFSET(cnu_switch_drect_buf, settings.port_info, 108);
EOC_OFFSET(cnu_switch_drect_buf, settings.storm, 204);

/* Builds the empty buffer in `buffer` and saves it. */
int eoc_cnu_switch_drect_create_empty_buf(cnu_switch_drect_buf* buffer);

/* Load and save the whole buffer. */
int eoc_cnu_switch_drect_load_buf(cnu_switch_drect_buf* buffer, uint32_t* file_version);
int eoc_cnu_switch_drect_save_buf(const cnu_switch_drect_buf* buffer, uint32_t file_version);

/* tbl_version, from the file's head; it creates no file. */
int eoc_cnu_switch_get_buf_wersion(void);

/* Copy one part; the first three with the entries of all four ports. */
int eoc_cnu_switch_get_vlan_elem(cnu_switch_vlan_elem* out);
int eoc_cnu_switch_get_port_info_elem(cnu_switch_port_info_elem* out);
int eoc_cnu_switch_get_storm_elem(cnu_switch_storm_elem* out);
int eoc_cnu_switch_get_port_g_elem(cnu_switch_port_g_elem* out);
int eoc_cnu_switch_get_snooping_elem(cnu_switch_snooping_elem* out);

/* Store the entry of user port 0 to 3, and `flag` as the word that says whether its part has been set. */
int eoc_cnu_switch_set_vlan_elem(const cnu_switch_vlan_elem* entry, int index, uint32_t flag);
int eoc_cnu_switch_set_port_info_elem(const cnu_switch_port_info_elem* entry, int index, uint32_t flag);
int eoc_cnu_switch_set_storm_elem(const cnu_switch_storm_elem* entry, int index, uint32_t flag);

/* Store a whole part. */
int eoc_cnu_switch_set_port_g_elem(const cnu_switch_port_g_elem* part);
int eoc_cnu_switch_snooping_elem(const cnu_switch_snooping_elem* part);

/* Clears all parts of the caller's buffer and saves it with file version 1. */
int eoc_cnu_switch_buf_clear(cnu_switch_drect_buf* buffer);

/* The same, but clears only the global part and the parts that it marks as set. */
int eoc_cnu_switch_buf_clear2(cnu_switch_drect_buf* buffer);

/* The switch flags. */

enum { EOC_SWITCH_ALL_FLAGS = 4 };

typedef struct eoc_switch_flag_tbl {
    tbl_header header;
    uint32_t flag1; /* while it is not 0, the configuration-flag thread raises SIGUSR2 once a second */
    uint32_t flag2;
    uint32_t flag3;
} eoc_switch_flag_tbl;
EOC_SIZE(eoc_switch_flag_tbl, 20);

/* Builds the table with no flag set in `table` and saves it. */
int eoc_swtich_flag_create_empty_tbl(eoc_switch_flag_tbl* table);

/* Load and save the flags. */
int eoc_swtich_flag_load_tbl(eoc_switch_flag_tbl* table, uint32_t* file_version);
int eoc_switch_flag_save_tbl(const eoc_switch_flag_tbl* table, uint32_t file_version);

/* Set to 1, or clear, flag 1, 2 or 3 or EOC_SWITCH_ALL_FLAGS. Any other selector only saves the file again. */
int eoc_switch_flag_set_flag(int selector);
int eoc_switch_flag_clear_tbl(int selector);

EOC_END_EXPORTS
