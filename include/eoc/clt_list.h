/*
 * The list of the head-end's CLTs. It is kept twice, and nothing copies one to the other: in a file for the agent, and
 * in a RAM image of this process (the functions ending in _ram), which starts from the same defaults at its first use.
 * See tbl_header for what all tables share.
 */
#pragma once

#include <eoc/base.h>

EOC_BEGIN_EXPORTS

typedef struct clt_list_elem {
    uint32_t index; /* 1 to 4; also the CLT's id in the device table */
    char mac[18];
    uint8_t unused0[2];
    uint32_t max_link;
    uint32_t out_lev;
    uint32_t down_begn_freq;
    uint32_t down_end_freq;
    uint32_t up_begn_freq;
    uint32_t up_end_freq;
    uint8_t attr_byte1;
    uint8_t unused1;
    uint16_t attr_half;
    uint8_t attr_byte2;
    uint8_t unused2[3];
    uint32_t attr_word1;
    uint8_t attr_byte3;
    uint8_t unused3[3];
    uint32_t attr_word2;
    uint8_t attr_byte4;
    uint8_t attr_byte5;
    uint8_t in_use;
    uint8_t unused4;
    uint32_t set_count;    /* counts sets */
    uint32_t change_count; /* counts sets that changed a setting */
    uint32_t set_time;
    uint32_t create_time; /* of the default table */
} clt_list_elem;
EOC_SIZE(clt_list_elem, 88);
EOC_OFFSET(clt_list_elem, max_link, 24);
EOC_OFFSET(clt_list_elem, attr_word1, 56);
EOC_OFFSET(clt_list_elem, in_use, 70);

typedef struct clt_list_table {
    tbl_header header; /* rows in use is always 4 */
    clt_list_elem rows[EOC_MAX_CLTS];
} clt_list_table;
EOC_SIZE(clt_list_table, 360);

/* Build and store the default table: four free rows with the RF values of the configuration. */
int _clt_list_create_empty_tbl(clt_list_table* table);
int _clt_list_create_empty_tbl_ram(void);

/* Load and save the whole table. A RAM image saved before its first use is replaced by the defaults then. */
int _clt_list_load_tbl(clt_list_table* table, uint32_t* file_version);
int _clt_list_load_tbl_ram(clt_list_table* table);
int _clt_list_save_tbl(const clt_list_table* table, uint32_t file_version);
int _clt_list_save_tbl_ram(const clt_list_table* table);
int clt_list_get_table_data(clt_list_table* table);
int clt_list_get_table_data_ram(clt_list_table* table);

/* tbl_version; neither creates the defaults. */
int clt_list_get_table_version(void);
int clt_list_get_table_version_ram(void);

/* Copy the row with that MAC text or index to `out`, unless it is NULL: 0 or EOC_NOT_FOUND. */
int clt_list_get_elem(const char* mac, clt_list_elem* out, uint32_t* version);
int clt_list_get_elem_ram(const char* mac, clt_list_elem* out, uint32_t* version);
int clt_list_get_elem2(uint32_t index, clt_list_elem* out, uint32_t* version);
int clt_list_get_elem2_ram(uint32_t index, clt_list_elem* out, uint32_t* version);

/*
 * Update the row with that MAC text or add it: 0 or EOC_TABLE_FULL. A new row gets the next index, a max_link of 64
 * and in_use 1, which no set changes; `row` receives these values.
 */
int clt_list_set_elem(clt_list_elem* row);
int clt_list_set_elem_ram(clt_list_elem* row);

/* Remove a row; 0 also when there is none. */
int clt_list_del_elem(const char* mac);
int clt_list_del_elem_ram(const char* mac);

EOC_END_EXPORTS
