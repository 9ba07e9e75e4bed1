/*
 * The white list in RAM. Functions that end in _1 use the working copy, which the device-control thread loads at its
 * start and saves after every probe round; those in _2 use the mirror, which each round overwrites with the working
 * copy. Every call is one step for other threads. A `version` receives tbl_version, also when no row is found.
 * From dev_control_thd_startup until the thread has loaded the working copy, calls on that copy wait.
 */
#pragma once

#include <eoc/white_list.h>

EOC_BEGIN_EXPORTS

/*
 * The agent's busy word. While it is not 0, the functions that name EOC_BUSY change nothing and return that code, and
 * the round's own row updates are lost. The end of every round clears it.
 */
extern int file_flag;

/* Rows in use. */
uint32_t cnu_list_get_table_capacity_1(void);
uint32_t cnu_list_get_table_capacity_2(void);

/* Set rows in use to the low 16 bits of `count`, leaving tbl_version: 0 or EOC_BUSY. */
int cnu_list_set_table_capacity_1(int count);
int cnu_list_set_table_capacity_2(int count);

/* tbl_version. */
uint32_t cnu_list_get_table_version_1(void);
uint32_t cnu_list_get_table_version_2(void);

/* Count the rows before the first empty MAC text whose in-use byte is the low byte of `in_use` (EOC_ANY: all). */
int cnu_list_get_reg_count_1(uint32_t in_use);
int cnu_list_get_reg_count_2(uint32_t in_use);

/* Copy the whole image. */
int cnu_list_get_table_data_1(cnu_wl_table* out);
int cnu_list_get_table_data_2(cnu_wl_table* out);

/* Read the table information; `version` may be NULL. */
int cnu_list_get_table_info_1(cnu_list_tbl_info* out, uint32_t* version);
int cnu_list_get_table_info_2(cnu_list_tbl_info* out, uint32_t* version);

/* Replace it: 0 or EOC_BUSY. */
int cnu_list_set_table_info_1(const cnu_list_tbl_info* info);
int cnu_list_set_table_info_2(const cnu_list_tbl_info* info);

/* Read and set only its limit, leaving tbl_version. */
int cnu_list_get_white_limit_number_1(uint32_t* out);
int cnu_list_get_white_limit_number_2(uint32_t* out);
int cnu_list_set_white_limit_number_1(uint32_t limit);
int cnu_list_set_white_limit_number_2(uint32_t limit);

/* Copy the row with that MAC text: 0 or EOC_NOT_FOUND. Only for the mirror may `out` and `version` be NULL. */
int cnu_list_get_elem_1(const char* mac, cnu_WL_elem* out, uint32_t* version);
int cnu_list_get_elem_2(const char* mac, cnu_WL_elem* out, uint32_t* version);

/* Copy the row with that index: 0 or EOC_NOT_FOUND. `out` and `version` may be NULL. */
int cnu_list_get_elem2_1(uint32_t index, cnu_WL_elem* out, uint32_t* version);
int cnu_list_get_elem2_2(uint32_t index, cnu_WL_elem* out, uint32_t* version);

/* The same from the mirror, without the version. */
int get_cnu_index_list(cnu_WL_elem* out, uint32_t index);

/* As the look-ups by MAC text, for the row's auth_status; `auth` is 0 on any failure. */
int cnu_list_get_dev_auth_1(const char* mac, uint32_t* auth);
int cnu_list_get_dev_auth_2(const char* mac, uint32_t* auth);

/*
 * Update the row with that MAC text or add it: 0, EOC_BUSY or EOC_TABLE_FULL. A new row gets the next index and starts
 * authorised and following its template: in the working copy with no window and an attr_word of 105, in the mirror
 * with a window of 72 hours. `row` receives these values.
 */
int cnu_list_set_elem_1(cnu_WL_elem* row);
int cnu_list_set_elem_2(cnu_WL_elem* row);

/* Two names for the same on the working copy, by the row's index. A new row keeps that index and its attr_word. */
int cnu_list_set_elem_snmp(cnu_WL_elem* row);
int cnu_list_set_elem_snmp1(cnu_WL_elem* row);

/* As these, storing only the MAC text. EOC_BAD_ARGUMENT when a row has that text already. */
int cnu_list_set_elem_snmp_mac(cnu_WL_elem* row);

/* Remove the row with that MAC text: 0 or EOC_NOT_FOUND. */
int cnu_list_del_elem_1(const char* mac);
int cnu_list_del_elem_2(const char* mac);

/* Remove the row with that index: 0, also when there is none. */
int cnu_list_del_elem2_1(uint32_t index);
int cnu_list_del_elem2_2(uint32_t index);

/* Forget every row's applied versions but for the upgrade's, leaving tbl_version: 0 or EOC_BUSY. */
int cnu_list_reset_table_conf_sync_ver_1(int unused);
int cnu_list_reset_table_conf_sync_ver_2(int unused);

/* Removes the rows that are not online from the working copy and refreshes the mirror. The others keep their index. */
int delet_off_white_elem(void);

/* Copies the working copy over the mirror. */
int mem_cpy_white_1(void);

EOC_END_EXPORTS
