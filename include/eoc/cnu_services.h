/*
 * The services that a CNU's ports can carry, and which one each port carries. Both tables are kept for the agent alone.
 * See tbl_header for what all tables share.
 */
#pragma once

#include <eoc/base.h>

EOC_BEGIN_EXPORTS

enum { CNU_SVC_MAX_ROWS = 64, CNU_PDT_PORTS = 9, CNU_PDT_MAX_ROWS = EOC_MAX_CNUS * CNU_PDT_PORTS };

#define CNU_SVC_NONE 0xFFFFFFFFU

typedef struct cnu_svc_elem {
    uint32_t svc_id;
    char svc_name[284];
    uint8_t svc_attr;
    uint8_t padding[3];
    uint32_t set_count;
    uint8_t reserved[8];
} cnu_svc_elem;
EOC_SIZE(cnu_svc_elem, 304);
EOC_OFFSET(cnu_svc_elem, set_count, 292);

typedef struct cnu_svc_table {
    tbl_header header;
    cnu_svc_elem rows[CNU_SVC_MAX_ROWS];
} cnu_svc_table;
EOC_SIZE(cnu_svc_table, 19464);

/* A port definition. Its key is dev_index and port. */
typedef struct cnu_pdt_elem {
    uint32_t dev_index; /* from 1 */
    char mac[18];
    uint8_t padding0[2];
    int16_t port;
    uint8_t padding1[2];
    uint32_t svc_id; /* or CNU_SVC_NONE */
    uint32_t reserved_word;
    uint8_t pdt_attr;
    uint8_t padding2[3];
    uint32_t set_count;
    uint8_t reserved[8];
} cnu_pdt_elem;
EOC_SIZE(cnu_pdt_elem, 52);
EOC_OFFSET(cnu_pdt_elem, port, 24);
EOC_OFFSET(cnu_pdt_elem, set_count, 40);

typedef struct cnu_pdt_table {
    tbl_header header;
    cnu_pdt_elem rows[CNU_PDT_MAX_ROWS];
} cnu_pdt_table;
EOC_SIZE(cnu_pdt_table, 119816);

/* Build the default table in `table` and save it. All slots are filled; six services and two devices are in use. */
int _cnu_svc_create_empty_tbl(cnu_svc_table* table);
int _cnu_pdt_create_empty_tbl(cnu_pdt_table* table);

/* Load and save a whole table. */
int _cnu_svc_load_file(cnu_svc_table* table, uint32_t* file_version);
int _cnu_pdt_load_file(cnu_pdt_table* table, uint32_t* file_version);
int _cnu_svc_save_file(const cnu_svc_table* table, uint32_t file_version);
int _cnu_pdt_save_file(const cnu_pdt_table* table, uint32_t file_version);
int cnu_svc_get_table_data(cnu_svc_table* table);
int cnu_pdt_get_table_data(cnu_pdt_table* table);

/* Rows in use and tbl_version, from the file's head; they create no file. */
int cnu_svc_get_table_capacity(void);
int cnu_pdt_get_table_capacity(void);
int cnu_svc_get_table_version(void);
int cnu_pdt_get_table_version(void);

/* Set rows in use, to at most the number of slots. */
int cnu_svc_set_table_capacity(uint16_t count);
int cnu_pdt_set_table_capacity(uint16_t count);

/* Copy the row with that key to `out`, unless it is NULL: 0 or EOC_NOT_FOUND. */
int cnu_svc_get_elem(uint32_t id, cnu_svc_elem* out, uint32_t* version);
int cnu_pdt_get_elem(uint32_t dev_index, int port, cnu_pdt_elem* out, uint32_t* version);

/* Replaces the service with that id or appends it, with the given set_count + 1: 0 or EOC_TABLE_FULL. */
int cnu_svc_set_elem(const cnu_svc_elem* row);

/*
 * The same for a port definition, but all slots end up in key order, and rows in use grows to take in the row's place,
 * with the default rows before it.
 */
int cnu_pdt_set_elem(const cnu_pdt_elem* row);

/* Remove a row and leave rows in use; 0 also when there is none. */
int cnu_svc_del_elem(uint32_t id);
int cnu_pdt_del_elem(uint32_t dev_index, int port);

/* Copies the services that `count` port definitions name to `out`, each once, in table order; returns how many. */
int cnu_svc_get_services(const cnu_pdt_elem* ports, uint16_t count, cnu_svc_elem* out, uint32_t* version);

/* Copies up to `max` slots from the device's first row on, whatever the later ones hold; returns how many. */
int cnu_pdt_get_ports(uint32_t dev_index, cnu_pdt_elem* out, uint16_t max, uint32_t* version);

/* Copies up to `max` rows with that MAC text; returns how many, or EOC_NOT_FOUND when `mac` is NULL. */
int cnu_pdt_get_ports2(const char* mac, cnu_pdt_elem* out, uint16_t max, uint32_t* version);

/* Puts all slots in key order, empty ones first. Returns the number of exchanges: 0 when they were in order. */
int _cnu_pdt_sort_table_data(cnu_pdt_table* table);

EOC_END_EXPORTS
