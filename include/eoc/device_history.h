/*
 * The device history: a copy of the whole device table. The probe round keeps the RAM image, on which the functions
 * that end in _ram work; only the agent writes the file. See tbl_header for what all tables share.
 */
#pragma once

#include <eoc/device_info.h>

EOC_BEGIN_EXPORTS

typedef struct dev_history_table {
    tbl_header header;             /* no scan looks at rows in use */
    di_elem rows[EOC_MAX_DEVICES]; /* the first id of 0 ends them */
} dev_history_table;
EOC_SIZE(dev_history_table, 1419608);

/* The RAM image, zero at first. Only the _ram functions are safe while other threads use it. */
extern dev_history_table all_eoc_dev_elem_list;

/* Empty the history; the file's image is also built in `table`. */
int eoc_all_dev_history_create_empty_tbl(dev_history_table* table);
void eoc_all_dev_history_create_empty_tbl_ram(void);

/* Load the whole history. */
int eoc_all_dev_history_load_tbl(dev_history_table* table, uint32_t* file_version);
int eoc_all_dev_history_load_tbl_ram(dev_history_table* table);

/* Raise the tbl_version of `table`, then save it. */
int eoc_all_dev_history_save_tbl(dev_history_table* table, uint32_t file_version);
int eoc_all_dev_history_save_tbl_ram(dev_history_table* table);

/* Save all EOC_MAX_DEVICES `records` under that tbl_version. */
int eoc_all_dev_history_save_tbl2(const di_elem* records, uint32_t file_version, uint32_t version);
int eoc_all_dev_history_save_tbl2_ram(const di_elem* records, uint32_t version);

/* The RAM image's tbl_version. */
int eoc_all_dev_history_version(void);

/* Copy the record with that MAC text to `out`, unless it is NULL: 0 or EOC_NOT_FOUND. */
int get_one_dev_history_info(const char* mac, di_elem* out);
int get_one_dev_history_info_ram(const char* mac, di_elem* out);

/* Copy the record with both ids: 0 or EOC_NOT_FOUND. */
int get_one_dev_history_info2(uint32_t parent_id, uint32_t id, di_elem* out);
int get_one_dev_history_info2_ram(uint32_t parent_id, uint32_t id, di_elem* out);

/*
 * List copies of the records with that role and status (EOC_ANY: whichever) and return how many. The caller frees the
 * list, which ends early when memory runs out.
 */
int get_dev_history_for_list(uint8_t role, uint8_t status, di_node** head);
int get_dev_history_for_list_ram(uint8_t role, uint8_t status, di_node** head);

/*
 * Count the records with that role and status that the white list authorises; 0 on any failure. The RAM count asks the
 * device-control library's mirror of the white list, and is 0 in a process without that library.
 */
int get_dev_history_count(uint8_t role, uint8_t status);
int get_dev_history_count_ram(uint8_t role, uint8_t status);

EOC_END_EXPORTS
