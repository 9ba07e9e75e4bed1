/*
 * The device-ports store: 16 port templates, and for each CNU the template that it uses. Both live in System V shared
 * memory, which a process fills from their files at its first call; every change is saved to its file at once, and
 * calls are serialised between threads and processes.
 *
 * The key files /syscfg/EOC_DPC_TPL_KEY_CTL and /syscfg/EOC_DPC_CONF_KEY_CTL must exist, or every call gives
 * EOC_NO_RESOURCE. A call can also give EOC_BAD_ARGUMENT, EOC_SHM_FAILED and the codes of a table file. A change whose
 * save fails stays in the shared memory.
 */
#pragma once

#include <eoc/base.h>

EOC_BEGIN_EXPORTS

enum { EDP_TEMPLATES = 16, EDP_TEMPLATE_PORTS = 16 };

typedef struct tpl_port_def {
    uint8_t index; /* the port number */
    uint8_t def;   /* 0: not defined, and skipped */
    uint8_t type;
    uint8_t en; /* enabled */
    uint8_t mode;
    uint8_t unused0[3];
    int32_t trx;
    uint8_t qos;
    uint8_t vl_en;
    uint8_t vl_mod;
    uint8_t unused1;
    uint16_t vl_id;
    uint16_t pvid;
    uint8_t flux;
    uint8_t unused2[3];
    int32_t in_lm;   /* receive rate limit */
    int32_t out_lmt; /* transmit rate limit */
} tpl_port_def;
EOC_SIZE(tpl_port_def, 32);
EOC_OFFSET(tpl_port_def, vl_id, 16);

typedef struct tpl_def {
    uint8_t id;
    uint8_t flag; /* 0: the template is not applied */
    char name[122];
    int32_t ver;
    uint8_t mode; /* 1: 802.1Q VLANs */
    uint8_t flux;
    uint8_t storm; /* storm filter enable */
    uint8_t storm2;
    tpl_port_def ports[EDP_TEMPLATE_PORTS];
} tpl_def;
EOC_SIZE(tpl_def, 644);
EOC_OFFSET(tpl_def, ports, 132);

typedef struct tpl_doc {
    tpl_def templates[EDP_TEMPLATES];
} tpl_doc;
EOC_SIZE(tpl_doc, 10304);

typedef struct dpc_item {
    char mac[18];
    uint8_t unused;
    uint8_t tpl;        /* the id of the CNU's template */
    int32_t it_ver;     /* the agent raises it when it changes the item */
    int32_t it_ver_ref; /* the it_ver last applied */
    int32_t tpl_ver;    /* the template's ver last applied */
    int32_t conf_cnt;   /* counts successful applications */
} dpc_item;
EOC_SIZE(dpc_item, 36);
EOC_OFFSET(dpc_item, tpl, 19);

typedef struct dpc_table {
    dpc_item rows[EOC_MAX_CNUS]; /* the first empty MAC text ends them */
} dpc_table;
EOC_SIZE(dpc_table, 9216);

/* Read and replace all templates. */
int edp_get_tpl_doc(tpl_doc* out);
int edp_set_tpl_doc(const tpl_doc* doc);

/* Read and replace the template with an id, of which the low byte counts: 0 or EOC_NOT_FOUND. None is ever added. */
int edp_get_tpl_def(uint32_t id, tpl_def* out);
int edp_set_tpl_def(const tpl_def* def);

/* Reads all items. */
int edp_get_dpc_table(dpc_table* out);

/* Read and replace the item with a MAC text: 0 or EOC_NOT_FOUND. */
int edp_get_dpc_item(const char* mac, dpc_item* out);
int edp_set_dpc_item(const dpc_item* item);

/* Adds an empty item unless there is one: 0 or EOC_TABLE_FULL. */
int edp_add_dev_node(const char* mac);

/* Removes an item; 0 also when there is none. */
int edp_del_dpc_item(const char* mac);

/* Removes both segments and returns the second removal's result. Only a process new to the store makes them again. */
int edp_shm_remove(void);

/* Prints the sizes of the records. */
void edp_size_test(void);

EOC_END_EXPORTS
