/*
 * The alarm settings of the monitored parameters, keyed by OID: analog ones under 1.3.6.1.4.1.17409.2.1.1.1, discrete
 * ones under 1.3.6.1.4.1.17409.2.1.2.1. See tbl_header for what all tables share.
 */
#pragma once

#include <eoc/base.h>

EOC_BEGIN_EXPORTS

enum { EPL_MAX_OID_LEN = 16, EPL_MAX_ROWS = 32, EPL_NO_SUCH_TABLE = -999999 };

enum epl_table_selector { EPL_ANALOG = 1, EPL_DISCRETE = 2 };

/* The last sub-id of each analog parameter's OID. */
enum epl_analog_param {
    PAR_INDEX_CNU_LINK_SNR = 101,
    PAR_INDEX_CNU_LINK_ATTENUATION = 102,
    PAR_INDEX_CNU_LINK_UP_RATE = 103,
    PAR_INDEX_CNU_LINK_DOWN_RATE = 104,
    PAR_INDEX_CLT_LINK_UP_RATE = 105,
    PAR_INDEX_CLT_LINK_DOWN_RATE = 106,
    PAR_INDEX_DEV_FEC = 107,
    PAR_INDEX_CPU_LOAD = 108,
    PAR_INDEX_FREE_MEMORY = 109
};

typedef struct epl_analog_elem {
    uint32_t oid[EPL_MAX_OID_LEN];
    uint16_t oid_len;
    uint8_t alarm_level; /* an ASCII digit; the alarm is checked only when it is '1' */
    uint8_t unused;
    uint32_t row_flag;
    int32_t threshold1;
    int32_t threshold2;
    int32_t threshold3;
    int32_t threshold4;
    uint32_t reserved_word;
    uint32_t set_count;
} epl_analog_elem;
EOC_SIZE(epl_analog_elem, 96);
EOC_OFFSET(epl_analog_elem, alarm_level, 66);
EOC_OFFSET(epl_analog_elem, threshold1, 72);

typedef struct epl_discrete_elem {
    uint32_t oid[EPL_MAX_OID_LEN];
    uint16_t oid_len;
    uint8_t settings[10]; /* kept for the agent */
    uint32_t set_count;
} epl_discrete_elem;
EOC_SIZE(epl_discrete_elem, 80);

typedef struct epl_analog_table {
    tbl_header header;
    epl_analog_elem rows[EPL_MAX_ROWS];
} epl_analog_table;
EOC_SIZE(epl_analog_table, 3080);

/* Unlike the other tables' files, an empty one is not replaced by the defaults: it gives EOC_SHORT_IO. */
typedef struct epl_discrete_table {
    tbl_header header;
    epl_discrete_elem rows[EPL_MAX_ROWS];
} epl_discrete_table;
EOC_SIZE(epl_discrete_table, 2568);

/* Build the default table, of nine or two parameters, in `table` and save it. */
int _epl_create_empty_analog_param_table(epl_analog_table* table);
int _epl_create_empty_discrete_param_table(epl_discrete_table* table);

/* Load and save a whole table. */
int _epl_load_analog_param_tbl(epl_analog_table* table, uint32_t* file_version);
int _epl_load_discrete_param_tbl(epl_discrete_table* table, uint32_t* file_version);
int _epl_save_analog_param_tbl(const epl_analog_table* table, uint32_t file_version);
int _epl_save_discrete_param_tbl(const epl_discrete_table* table, uint32_t file_version);
int epl_get_analog_param_table_data(epl_analog_table* table);
int epl_get_discrete_param_table_data(epl_discrete_table* table);

/* Rows in use and tbl_version, from the head of the selected file, which they do not create; or EPL_NO_SUCH_TABLE. */
int epl_get_table_capacity(int selector);
int epl_get_table_version(int selector);

/* The difference of the first unequal pair among the first 16 sub-ids, or else of the lengths: 0 for equal OIDs. */
int epl_utl_oid_compare(const uint32_t* a, uint16_t a_len, const uint32_t* b, uint16_t b_len);

/* Copy the row with that OID to `out`, unless it is NULL: 0 or EOC_NOT_FOUND. */
int epl_get_analog_elem(const uint32_t* oid, uint16_t oid_len, epl_analog_elem* out, uint32_t* version);
int epl_get_discrete_elem(const uint32_t* oid, uint16_t oid_len, epl_discrete_elem* out, uint32_t* version);

/* The same, for the table's base OID followed by the low byte of `sub_id`. */
int epl_get_analog_elem2(uint32_t sub_id, epl_analog_elem* out, uint32_t* version);
int epl_get_discrete_elem2(uint32_t sub_id, epl_discrete_elem* out, uint32_t* version);

/* Replace the row with that OID or append it, with the given set_count + 1: 0 or EOC_TABLE_FULL. */
int epl_set_analog_elem(const epl_analog_elem* row);
int epl_set_discrete_elem(const epl_discrete_elem* row);

/* Remove a row and leave rows in use; 0 also when there is none. */
int epl_del_analog_elem(const uint32_t* oid, uint16_t oid_len);
int epl_del_discrete_elem(const uint32_t* oid, uint16_t oid_len);

EOC_END_EXPORTS
