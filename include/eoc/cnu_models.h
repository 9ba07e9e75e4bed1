/*
 * The model tables: the switch settings that a CNU of each model should carry. The system works from the new format;
 * the old one is converted into it once. Each has a file and a RAM image. See tbl_header for what all tables share.
 */
#pragma once

#include <eoc/base.h>

EOC_BEGIN_EXPORTS

enum {
    CNU_MAX_MODELS = 16,
    CNU_MODEL_NAME_SIZE = 128,
    CNU_MODEL_CONVERTED = 100, /* the conversion marker */
    CNU_MODEL_UNKNOWN = -12    /* what the look-up in the new RAM image gives in place of EOC_NOT_FOUND */
};

/* A model in the old format. Its arrays have a value for each user port. */
typedef struct cnu_model_elem {
    uint32_t index; /* from 1 */
    uint32_t word4;
    uint32_t change_count;
    char name[CNU_MODEL_NAME_SIZE];
    uint32_t port_enable[EOC_CNU_PORTS];
    uint32_t port_priority[EOC_CNU_PORTS];
    uint32_t rate_dir1[EOC_CNU_PORTS];
    uint32_t words188[EOC_CNU_PORTS];
    uint32_t rate_dir0[EOC_CNU_PORTS];
    uint32_t words220[EOC_CNU_PORTS];
    uint32_t vlan_mode;
    uint32_t pvid[EOC_CNU_PORTS];
    uint32_t dot1p_priority[EOC_CNU_PORTS];
    uint32_t word272;
    uint32_t storm1_enable[EOC_CNU_PORTS];
    uint32_t storm1_level[EOC_CNU_PORTS];
    uint32_t storm3_enable[EOC_CNU_PORTS];
    uint32_t storm3_level[EOC_CNU_PORTS];
    uint32_t storm2_enable[EOC_CNU_PORTS];
    uint32_t storm2_level[EOC_CNU_PORTS];
    uint32_t conversion_marker; /* in slot 0: CNU_MODEL_CONVERTED once the table has been converted */
} cnu_model_elem;
EOC_SIZE(cnu_model_elem, 376);
EOC_OFFSET(cnu_model_elem, port_enable, 140);
EOC_OFFSET(cnu_model_elem, vlan_mode, 236);
EOC_OFFSET(cnu_model_elem, storm3_enable, 308);
EOC_OFFSET(cnu_model_elem, storm2_enable, 340);

typedef struct cnu_model_table {
    tbl_header header;
    cnu_model_elem rows[CNU_MAX_MODELS];
} cnu_model_table;
EOC_SIZE(cnu_model_table, 6024);

typedef struct cnu_model_storm {
    uint8_t enable;
    uint8_t padding[3];
    uint32_t level;
} cnu_model_storm;

typedef struct cnu_model_port {
    uint8_t port_enable;
    uint8_t reserved0[3];
    uint32_t pvid;
    uint8_t port_priority;
    uint8_t vlan_mode; /* 0 no VLAN; 2 is a trunk, and only then does the bitmap apply */
    uint8_t dot1p_priority;
    uint8_t byte11;
    uint8_t reserved1[2];
    uint8_t vlan_bitmap[EOC_VLAN_BITMAP_BYTES];
    uint8_t reserved2[6];
    uint32_t rate_dir1;
    uint32_t reserved3;
    uint32_t rate_dir0;
    uint32_t reserved4;
    cnu_model_storm storm1; /* broadcast; only port 0's filters count, all with the level of this one */
    cnu_model_storm storm2; /* multicast */
    cnu_model_storm storm3; /* unknown unicast */
    uint8_t byte572;
    uint8_t reserved5[23];
} cnu_model_port;
EOC_SIZE(cnu_model_port, 596);
EOC_OFFSET(cnu_model_port, vlan_bitmap, 14);
EOC_OFFSET(cnu_model_port, rate_dir1, 532);
EOC_OFFSET(cnu_model_port, storm1, 548);
EOC_OFFSET(cnu_model_port, byte572, 572);

/* A model in the new format, and also what one CNU's switch is programmed from. */
typedef struct cnu_model_elem_new {
    uint8_t reserved0[8];
    char mac[19]; /* the CNU to program; empty in the table */
    uint8_t reserved1[33];
    char name[CNU_MODEL_NAME_SIZE];
    uint8_t apply_flag; /* 0 in the table */
    uint8_t reserved2[11];
    uint32_t word200;
    uint32_t queue_weights[4]; /* 0 in the table */
    uint8_t reserved3[40];
    cnu_model_port ports[EOC_CNU_PORTS];
} cnu_model_elem_new;
EOC_SIZE(cnu_model_elem_new, 2644);
EOC_OFFSET(cnu_model_elem_new, name, 60);
EOC_OFFSET(cnu_model_elem_new, word200, 200);
EOC_OFFSET(cnu_model_elem_new, ports, 260);

typedef struct cnu_model_table_new {
    tbl_header header;
    cnu_model_elem_new slot0;                /* holds no model */
    cnu_model_elem_new rows[CNU_MAX_MODELS]; /* slots 1 to 16 */
} cnu_model_table_new;
EOC_SIZE(cnu_model_table_new, 44956);

/* Build the default table in `table` and save it. */
int cnu_config_create_empty_tbl(cnu_model_table* table);
int cnu_config_create_empty_new_tbl(cnu_model_table_new* table);

/* Load and save the whole table. cnu_config_load_tbl_new must be given a `file_version`. */
int cnu_config_load_tbl(cnu_model_table* table, uint32_t* file_version);
int cnu_config_load_tbl_new(cnu_model_table_new* table, uint32_t* file_version);
int cnu_config_get_model_tbl_data(cnu_model_table* table);
int cnu_config_get_model_tbl_data_new(cnu_model_table_new* table);
int cnu_config_save_tbl(const cnu_model_table* table, uint32_t file_version);
int cnu_config_save_new_tbl(const cnu_model_table_new* table, uint32_t file_version);

/* The old table's rows in use, and each table's tbl_version, from the file's head; they create no file. */
int cnu_config_get_tbl_capacity(void);
int cnu_config_taber_version(void);
int cnu_config_taber_version_new(void);

/* Sets the old table's rows in use, to at most 16. */
int cnu_config_set_tpl_capacity(uint16_t count);

/* Loads the old table, which creates it if need be, and returns 0 whatever happens. */
int cnu_config_get_model_number(void);

/* Loads the old table into its RAM image. A failure leaves the image as it was. */
int cnu_config_to_ram(void);

/*
 * Loads the new table into its RAM image; a failure leaves the image as it was. Until it has once succeeded in a
 * process it also loads the old RAM image, and converts the old table unless that is marked as converted.
 */
int cnu_config_to_ram_new(void);

/* Writes the old table's models over the first slots of the new one, which takes its rows in use. No file changes. */
int update_old_model_to_new(const cnu_model_table* old_table, cnu_model_table_new* new_table);

/*
 * Copy the first old model whose name has the same first `length` characters, in either case: 0 or EOC_NOT_FOUND.
 * Only the look-up in the file accepts NULL for `out` and `version`.
 */
int cnu_config_get_model(const char* name, uint32_t length, cnu_model_elem* out, uint32_t* version);
int cnu_config_get_model_ram(const char* name, uint32_t length, cnu_model_elem* out, uint32_t* version);

/* The same in the new RAM image: 0, or CNU_MODEL_UNKNOWN and a zeroed `out`. */
int cnu_config_get_model_ram_new(const char* name, uint32_t length, cnu_model_elem_new* out);

/* Copies the old model with that index to `out`, unless it is NULL: 0 or EOC_NOT_FOUND. */
int cnu_config_get_model2(uint32_t index, cnu_model_elem* out, uint32_t* version);

/* Updates the first old model whose name begins with that of `model`, or adds it: 0 or EOC_TABLE_FULL. */
int cnu_config_set_model(const cnu_model_elem* model);

/* Gives an old slot the name and settings of `model`. Rows in use stay; a slot above 15 is ignored. */
int cnu_config_set_model_index(uint32_t slot, const cnu_model_elem* model);

/* The same for a new slot, whose ports all get port 0's storm settings. A slot above 16 is a bad argument. */
int cnu_config_set_model_index_new(uint32_t slot, const cnu_model_elem_new* model);

/*
 * Stores `model` whole in an old slot, after writing slot + 1 into its index; the slot after the rows in use becomes
 * one of them. Slot 16 is a bad argument and a higher one is ignored.
 */
int cnu_config_add_model(uint32_t slot, cnu_model_elem* model);

/* Takes one more slot of the new table into use, with whatever it holds; -1 when all 16 are in use. */
int cnu_config_add_model_new(void);

/*
 * Remove an old model, by name or by position (from 1), and renumber the later ones; 0 also when there is none. The
 * removal by position leaves a table's only model in it.
 */
int cnu_config_del_model(const char* name, uint32_t length);
int cnu_config_del_model2(uint32_t position);

/* Removes the new model in that slot; 0 also when the slot is not in use. */
int cnu_config_del_model_new(uint32_t slot);

EOC_END_EXPORTS
