/*
 * The white list's file: one row for each CNU that the head-end knows. While the device-control thread runs, its RAM
 * copy is the master and overwrites this file after every probe round. See tbl_header for what all tables share.
 */
#pragma once

#include <eoc/base.h>

EOC_BEGIN_EXPORTS

/* The versions of the configuration that was last applied to a CNU. */
typedef struct cnu_applied_versions {
    uint32_t applied_wl_ver;     /* the row's change_count; the loop check also writes 1 and 0 here */
    uint32_t applied_dtb_ver;    /* device binding */
    uint32_t applied_mtb_ver;    /* model binding */
    uint32_t applied_chip_ver;   /* the template's chip part */
    uint32_t applied_switch_ver; /* the template's switch part */
    uint32_t applied_swup_ver;   /* software-upgrade record */
} cnu_applied_versions;

typedef struct cnu_WL_elem {
    uint32_t index; /* also the CNU's id in the device table */
    uint8_t reserved;
    char mac[18];
    uint8_t unused0;
    uint32_t auth_status; /* 1 authorised; 0 switches the user ports off */
    uint32_t attr_word;
    uint8_t attr_byte1;
    uint8_t online;
    uint8_t attr_byte2;
    uint8_t unused1;
    uint32_t window_start;
    uint32_t window_end;
    uint32_t attr_word2;
    uint8_t attr_byte3;
    uint8_t in_use;
    uint8_t conf_status; /* 1: the CNU follows its model template */
    uint8_t unused2;
    uint32_t set_count;    /* counts sets */
    uint32_t change_count; /* counts sets that changed a setting */
    uint32_t set_time;
    uint32_t change_time;
    uint32_t create_time;
    cnu_applied_versions applied;
} cnu_WL_elem;
EOC_SIZE(cnu_WL_elem, 96);
EOC_OFFSET(cnu_WL_elem, auth_status, 24);
EOC_OFFSET(cnu_WL_elem, online, 33);
EOC_OFFSET(cnu_WL_elem, in_use, 49);
EOC_OFFSET(cnu_WL_elem, applied, 72);

typedef struct cnu_list_tbl_info {
    uint32_t info_word0;
    uint32_t info_word1;
    uint32_t info_word2;
    uint32_t white_limit; /* kept for the agent, not enforced */
} cnu_list_tbl_info;

typedef struct cnu_wl_table {
    tbl_header header;
    cnu_list_tbl_info info;
    cnu_WL_elem rows[EOC_MAX_CNUS];
} cnu_wl_table;
EOC_SIZE(cnu_wl_table, 24600);
EOC_OFFSET(cnu_wl_table, rows, 24);

/* Builds the default table, which holds no CNU, in `table` and saves it. */
int _cnu_list_create_empty_tbl(cnu_wl_table* table);

/* Empties the white list, then reads the file back. */
int _cnu_clean_white_load_tbl(cnu_wl_table* table, uint32_t* file_version);

/* Load and save the whole table. */
int _cnu_list_load_tbl(cnu_wl_table* table, uint32_t* file_version);
int _cnu_list_save_tbl(const cnu_wl_table* table, uint32_t file_version);
int cnu_list_get_table_data(cnu_wl_table* table);

/* Rows in use and tbl_version, from the file's head; they create no file. */
int cnu_list_get_table_capacity(void);
int cnu_list_get_table_version(void);

/* Sets rows in use, to at most 256. */
int cnu_list_set_table_capacity(uint16_t count);

/* Read and replace the table information, or only its limit. */
int cnu_list_get_table_info(cnu_list_tbl_info* out, uint32_t* version);
int cnu_list_set_table_info(const cnu_list_tbl_info* info);
int cnu_list_get_white_limit_number(uint32_t* out, uint32_t* version);
int cnu_list_set_white_limit_number(uint32_t limit);

/* Counts the rows before the first empty MAC text whose in-use byte is `in_use` (EOC_ANY: all of them). */
int cnu_list_get_reg_count(uint8_t in_use);

/* Copy the row with that MAC text or index to `out`, unless it is NULL: 0 or EOC_NOT_FOUND. */
int cnu_list_get_elem(const char* mac, cnu_WL_elem* out, uint32_t* version);
int cnu_list_get_elem2(uint32_t index, cnu_WL_elem* out, uint32_t* version);

/* As cnu_list_get_elem, for the row's auth_status; `auth` is 0 on any failure. */
int cnu_list_get_dev_auth(const char* mac, uint32_t* auth);

/*
 * Updates the row with that MAC text or adds it: 0 or EOC_TABLE_FULL. A new row gets the next index and starts
 * unauthorised, following its template, with a window of 72 hours; `row` receives these values.
 */
int cnu_list_set_elem(cnu_WL_elem* row);

/* Remove a row; 0 also when there is none. Only the removal by index lowers rows in use. */
int cnu_list_del_elem(const char* mac);
int cnu_list_del_elem2(uint32_t index);

/* Forget the applied versions but for the upgrade's, so that the whole configuration is applied again. */
int cnu_list_reset_table_conf_sync_ver(int unused);
int cnu_list_reset_elem_conf_sync_ver(const char* mac, int unused);

EOC_END_EXPORTS
