/*
 * Configuration templates for CNUs, and the bindings of single CNUs and of whole models to them.
 *
 * The agent writes these three tables whole and counts their versions up; the synchronisation applies what has a
 * higher version than the CNU's white-list row records. Unlike other tables (see tbl_header), a missing or empty file
 * is not replaced by defaults: reading it gives EOC_CANNOT_OPEN until the agent has created it.
 */
#pragma once

#include <eoc/base.h>

#include <stdio.h>

EOC_BEGIN_EXPORTS

enum { CNU_TPL_PORTS = 9, CNU_TPL_PORT_TYPE_UPLINK = 2, CNU_TPL_VLAN_MODE_TAG_AWARE = 1 };

/* The part of a template that goes into the CNU's PIB. */
typedef struct cnu_conf_tpl_chip {
    uint8_t flag; /* 0: this part is skipped */
    uint8_t reserved0[3];
    uint32_t version;
    uint32_t port_vlan;
    uint32_t allowed_macs;
    uint32_t uplink_rate;
    uint32_t downlink_rate;
    uint8_t qos_enable; /* for the four priorities */
    uint8_t igmp_priority;
    uint8_t unicast_priority;
    uint8_t igmp_multicast_priority;
    uint8_t multicast_broadcast_priority;
    uint8_t power_enable; /* for the three power values */
    uint8_t reserved1[2];
    uint32_t mitigate_enable;
    uint32_t correlation_threshold;
    uint32_t output_power_level;
    uint8_t override_defaults; /* the seven IGMP options are always applied */
    uint8_t group_specific_queries;
    uint8_t all_system_queries;
    uint8_t forward_unknown_stream;
    uint8_t group_membership_interval;
    uint8_t report_to_non_querier;
    uint8_t ignore_t_bit;
    uint8_t reserved2[9];
} cnu_conf_tpl_chip;
EOC_OFFSET(cnu_conf_tpl_chip, qos_enable, 24);
EOC_OFFSET(cnu_conf_tpl_chip, override_defaults, 44);

typedef struct cnu_conf_tpl_port {
    uint8_t port_index; /* the switch port that this is for */
    uint8_t conf_flag;  /* 0: this definition is skipped */
    uint8_t type;       /* CNU_TPL_PORT_TYPE_UPLINK, or anything else */
    uint8_t enable;
    uint8_t trunk;
    uint8_t trx_mode; /* 1 half duplex, otherwise full */
    uint8_t reserved0[2];
    uint32_t trx_rate; /* 1 is 10 Mbit/s, otherwise 100 */
    uint8_t qos;       /* priority */
    uint8_t reserved1;
    int16_t vlan_belongs[16];
    uint8_t vlan_tag;
    uint8_t reserved2;
    uint16_t pvid;
    uint8_t flow_control;
    uint8_t reserved3;
    uint32_t trx_in_limit;  /* rate limit of direction 0 */
    uint32_t trx_out_limit; /* rate limit of direction 1 */
    uint8_t reserved4[8];
} cnu_conf_tpl_port;
EOC_SIZE(cnu_conf_tpl_port, 68);
EOC_OFFSET(cnu_conf_tpl_port, vlan_belongs, 14);
EOC_OFFSET(cnu_conf_tpl_port, trx_in_limit, 52);

/* The part of a template that goes into the CNU's switch. */
typedef struct cnu_conf_tpl_switch {
    uint8_t flag; /* 0: this part is skipped */
    uint8_t reserved0[3];
    uint32_t version;
    uint8_t vlan_mode; /* CNU_TPL_VLAN_MODE_TAG_AWARE, or anything else */
    uint8_t flow_control;
    uint8_t broadcast_storm_restriction;
    uint8_t unknown_unicast_storm_restriction;
    uint8_t port_amount; /* of active definitions */
    uint8_t reserved1[3];
    cnu_conf_tpl_port ports[CNU_TPL_PORTS];
} cnu_conf_tpl_switch;
EOC_OFFSET(cnu_conf_tpl_switch, ports, 16);

typedef struct cnu_conf_tpl_elem {
    uint8_t id;
    uint8_t flag;
    char name[40];
    char remark[82];
    uint32_t version; /* only shown; it is the versions of the two parts that count */
    cnu_conf_tpl_chip chip_part;
    cnu_conf_tpl_switch switch_part;
} cnu_conf_tpl_elem;
EOC_SIZE(cnu_conf_tpl_elem, 816);
EOC_OFFSET(cnu_conf_tpl_elem, chip_part, 128);
EOC_OFFSET(cnu_conf_tpl_elem, switch_part, 188);

typedef struct cnu_conf_tpl_table {
    tbl_header header;
    cnu_conf_tpl_elem rows[128];
} cnu_conf_tpl_table;
EOC_SIZE(cnu_conf_tpl_table, 104456);

/* Binds one CNU to a template. */
typedef struct cnu_DTB_elem {
    char mac[19];
    uint8_t template_id;
    uint32_t version;
} cnu_DTB_elem;
EOC_SIZE(cnu_DTB_elem, 24);

typedef struct cnu_DTB_table {
    tbl_header header;
    cnu_DTB_elem rows[EOC_MAX_CNUS];
} cnu_DTB_table;
EOC_SIZE(cnu_DTB_table, 6152);

/* Binds a model to the template for those of its CNUs that have no binding of their own. */
typedef struct cnu_MTB_elem {
    char manufacturer_id[65];
    char model_id[65];
    uint8_t ports_defined[CNU_TPL_PORTS];
    uint8_t template_id;
    uint32_t version;
} cnu_MTB_elem;
EOC_SIZE(cnu_MTB_elem, 144);
EOC_OFFSET(cnu_MTB_elem, template_id, 139);

typedef struct cnu_MTB_table {
    tbl_header header;
    cnu_MTB_elem rows[128];
} cnu_MTB_table;
EOC_SIZE(cnu_MTB_table, 18440);

/*
 * Build the default table in `table`, save it and make the files in /syscfg writable for everybody: 128 inactive
 * templates with the ids 0 to 127, 32 empty device bindings, 6 empty model bindings.
 */
int _cnu_conf_tpl_create_empty_tbl(cnu_conf_tpl_table* table);
int _cnu_DTB_create_empty_tbl(cnu_DTB_table* table);
int _cnu_MTB_create_empty_tbl(cnu_MTB_table* table);

/* Load the whole table. */
int _cnu_conf_tpl_table_load_file(cnu_conf_tpl_table* table, uint32_t* file_version);
int _cnu_DTB_load_file(cnu_DTB_table* table, uint32_t* file_version);
int _cnu_MTB_load_file(cnu_MTB_table* table, uint32_t* file_version);

/* As the loads, but `table` is zeroed even when there is no file. */
int cnu_conf_tpl_get_table_data(cnu_conf_tpl_table* table);
int cnu_DTB_get_table_data(cnu_DTB_table* table);
int cnu_MTB_get_table_data(cnu_MTB_table* table);

/* Save the whole table as it is. */
int _cnu_conf_tpl_table_save_file(const cnu_conf_tpl_table* table, uint32_t file_version);
int _cnu_DTB_save_file(const cnu_DTB_table* table, uint32_t file_version);
int _cnu_MTB_save_file(const cnu_MTB_table* table, uint32_t file_version);

/* Rows in use and tbl_version. The model bindings' come from the file's head, so an empty file gives EOC_SHORT_IO. */
int cnu_conf_tpl_get_table_capacity(void);
int cnu_conf_tpl_get_table_version(void);
int cnu_DTB_get_table_capacity(void);
int cnu_DTB_get_table_version(void);
int cnu_MTB_get_table_capacity(void);
int cnu_MTB_get_table_version(void);

/* Copy the first row with that key, in either case, to `out`, unless it is NULL: 0 or EOC_NOT_FOUND. */
int cnu_conf_tpl_get_elem(uint8_t id, cnu_conf_tpl_elem* out);
int cnu_DTB_get_elem(const char* mac, cnu_DTB_elem* out);
int cnu_MTB_get_elem(const char* model_id, const char* unused, cnu_MTB_elem* out);

/* Rewrite cnu_conf_TPL_elem.txt and cnu_conf_TPL_dump.txt in /syscfg. */
void cnu_conf_TPL_dump_elem(const cnu_conf_tpl_elem* row);
void cnu_conf_TPL_dump_table(const cnu_conf_tpl_table* table);

/* Append to cnu_DTB_elem.txt and cnu_DTB_table.txt in /syscfg. */
void cnu_DTB_dump_elem(const cnu_DTB_elem* row);
void cnu_DTB_dump_table(const cnu_DTB_table* table);

/* Append to CNU_MODEL_TPL_BIND.txt and CNU_MODEL_TPL_BIND_TABLE.txt in /syscfg. */
void cnu_MTB_dump_elem(const cnu_MTB_elem* row);
void cnu_MTB_dump_table(const cnu_MTB_table* table);

/* Write a row's lines to an open file. */
void _cnu_conf_TPL_dump_elem_to_file(const cnu_conf_tpl_elem* row, FILE* out);
void _cnu_DTB_dump_elem_to_file(const cnu_DTB_elem* row, FILE* out);
void _cnu_MTB_dump_elem_to_file(const cnu_MTB_elem* row, FILE* out);

EOC_END_EXPORTS
