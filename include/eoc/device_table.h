/*
 * The device table: a record for every CLT and CNU that the probe round knows, registered CLTs first.
 *
 * Callers get whole records at any moment of a round. A function that names EOC_BUSY returns it while another thread
 * is in such a function; a running round is not a reason. MAC texts are compared without regard to case.
 */
#pragma once

#include <eoc/device_info.h>

EOC_BEGIN_EXPORTS

/* Copy the record with that MAC text, or with both ids, to `out` unless it is NULL: 0, EOC_NOT_FOUND or EOC_BUSY. */
int get_di_elem(const char* mac, di_elem* out);
int get_di_elem2(uint32_t parent_id, uint32_t id, di_elem* out);

/*
 * Gives `list` copies of the records with that role and status (EOC_ANY: any), in table order, and returns how many;
 * fewer when memory runs out. On EOC_BUSY the list is empty.
 */
int get_di_elem_list(uint8_t role, uint8_t status, di_node** list);

/* Counts those records; or EOC_BUSY. */
int get_di_elem_count(uint8_t role, uint8_t status);

/* The number of slots, 260. */
int get_di_tbl_capacity(void);

/* Removes a record: 0 or EOC_NOT_FOUND. A CNU that its CLT still lists comes back in the next round. */
int del_di_one_elem(const char* mac);

/*
 * Overwrites the record with that MAC text, or adds one. With `new_id`, an added record gets the next free-running
 * number as its id and parent id. Returns 0, EOC_BUSY or EOC_TABLE_FULL.
 */
int _set_di_elem(const di_elem* record, uint8_t new_id);

/* Empties the table, waiting for other callers. Returns 0. */
int _reset_di_tbl(void);

/* Removes the CNUs that have been offline for more than 300 s and returns how many; with `lock`, also EOC_BUSY. */
int _check_di_table(uint32_t lock);

/* Writes a line for each record to trc.log. With `lock`, other callers get EOC_BUSY meanwhile, or it writes nothing. */
void _dump_di_tbl(uint32_t lock);

/* Prints a line for each node on standard output. */
void dump_di_list(const di_node* list);

/* Frees every node of a list. */
void free_di_list(di_node* list);

/* The present time in seconds, stored in `field` unless it is NULL, or returned. */
void _time_stamp(uint32_t* field);
uint32_t get_sec_time(void);

EOC_END_EXPORTS
