/* The software-upgrade table: one record for each device. See tbl_header for what all tables share. */
#pragma once

#include <eoc/base.h>

EOC_BEGIN_EXPORTS

enum swup_dev_type { SWUP_DEV_CLT = 1, SWUP_DEV_CNU = 2, SWUP_DEV_OTHER = 3 };

/* The progress of an upgrade. */
enum swup_status {
    SWUP_STARTED = 1,
    SWUP_FETCH_FAILED = 2, /* the download or its check */
    SWUP_FETCHED = 3,
    SWUP_IN_PROGRESS = 4,
    SWUP_FAILED = 5,
    SWUP_DONE = 6
};

/* Where upgrades are fetched from. The table keeps this for the agent; a request carries its own. */
typedef struct swup_conf_info {
    char server[20];
    uint32_t port;
    char user[32];
    char password[32];
} swup_conf_info;
EOC_SIZE(swup_conf_info, 88);

typedef struct swup_conf_elem {
    uint32_t id_a; /* a CLT's index */
    uint32_t id_b; /* a CNU's index; 0 for a CLT */
    char mac[19];
    uint8_t dev_type;     /* enum swup_dev_type */
    char file_names[256]; /* "FIRMWARE|PIB", both in /syscfg; empty when no upgrade is set */
    uint8_t kind;
    uint8_t status; /* enum swup_status */
    uint8_t registered;
    uint8_t reserved;
    uint32_t set_count;    /* counts sets */
    uint32_t change_count; /* the upgrade's version: counts the creation and each change of file names or kind */
    uint32_t set_time;
    uint32_t reserved_word;
    uint32_t create_time;
} swup_conf_elem;
EOC_SIZE(swup_conf_elem, 308);
EOC_OFFSET(swup_conf_elem, file_names, 28);
EOC_OFFSET(swup_conf_elem, set_count, 288);

typedef struct swup_conf_table {
    tbl_header header;
    swup_conf_info info;
    swup_conf_elem rows[EOC_MAX_DEVICES];
} swup_conf_table;
EOC_SIZE(swup_conf_table, 80176);
EOC_OFFSET(swup_conf_table, rows, 96);

/* Builds the default table, which holds no record, in `table` and saves it. */
int _swup_conf_create_empty_tbl(swup_conf_table* table);

/* Load and save the whole table. */
int _swup_conf_load_tbl(swup_conf_table* table, uint32_t* file_version);
int _swup_conf_save_tbl(const swup_conf_table* table, uint32_t file_version);
int swup_conf_get_table_data(swup_conf_table* table);

/* Rows in use and tbl_version, from the file's head; they create no file. */
int swup_conf_get_table_capacity(void);
int swup_conf_get_table_version(void);

/* Sets rows in use, to at most 260. */
int swup_conf_set_table_capacity(uint16_t count);

/* Counts the records before the first empty MAC text whose registered byte is this (EOC_ANY: all of them). */
int swup_conf_get_reg_count(uint8_t registered);

/* Read and replace the FTP settings. */
int swup_conf_get_table_info(swup_conf_info* out, uint32_t* version);
int swup_conf_set_table_info(const swup_conf_info* info);

/* Copy the record with that MAC text or pair of ids to `out`, unless it is NULL: 0 or EOC_NOT_FOUND. */
int swup_conf_get_elem(const char* mac, swup_conf_elem* out, uint32_t* version);
int swup_conf_get_elem2(uint32_t id_a, uint32_t id_b, swup_conf_elem* out, uint32_t* version);

/*
 * Stores file names, kind and status in the record with that MAC text, which is created if need be: 0 or
 * EOC_TABLE_FULL. `record` receives both counts, and the registered byte of a new record.
 */
int swup_conf_set_elem(swup_conf_elem* record);

/* Adds a record without an upgrade, unless the MAC text or the pair of ids is there already: 0 or EOC_TABLE_FULL. */
int swup_conf_add_elem(uint32_t id_a, uint32_t id_b, const char* mac, uint8_t role);

/* Removes a record and leaves rows in use; 0 also when there is none. */
int swup_conf_del_elem(const char* mac);

/* Between a role in the device table and a device type. An unknown role is SWUP_DEV_OTHER, an unknown type role 0. */
int swup_dev_role_2_type(uint8_t role);
uint8_t swup_dev_type_2_role(int type);

EOC_END_EXPORTS
