/*
 * Requests that the device-control thread runs at its next cycle, each exactly once, and the table through which CNU
 * upgrades get their files and report their outcome. The queue is busy (EOC_BUSY) while that thread works through it.
 */
#pragma once

#include <eoc/base.h>

EOC_BEGIN_EXPORTS

/* What a request asks for. Any other code does nothing. */
enum dcl_op {
    DCL_OP_RESET = 1,               /* reset the device with the MAC text */
    DCL_OP_RESET_ALL = 2,           /* reset every online device whose role is `type` */
    DCL_OP_SET_ONLINE_CONFIG = 4,   /* have the next round apply the CNU's stored switch record */
    DCL_OP_CLEAN_WHITE_LIST = 5,    /* queued by the clean timer; does nothing */
    DCL_OP_UPGRADE_FIRMWARE = 8,    /* firmware and PIB of the INT7400 CNU whose index is `key` */
    DCL_OP_UPDATE_PIB = 9,          /* PIB of that CNU */
    DCL_OP_CLEAR_ONLINE_CONFIG = 10 /* withdraw op 4 and store the CNU's present switch state */
};

enum { DCL_PENDING = -999999, DCL_MAX_PAYLOAD = 256, CNU_UPDATE_ROWS = 256 };

enum cnu_update_status {
    CNU_UPDATE_STARTED = 1,
    CNU_UPDATE_DOWNLOAD_FAILED = 2,
    CNU_UPDATE_FETCHED = 3,
    CNU_UPDATE_QUEUED = 4,
    CNU_UPDATE_FAILED = 5,
    CNU_UPDATE_DONE = 6
};

/* The upgrade of the CNU whose white-list index is the row's number. */
typedef struct cnu_update_info {
    char mac[19];       /* the agent stores it before it asks for an upgrade */
    char nvm_file[128]; /* names inside /syscfg/update/ */
    char pib_file[128];
    uint8_t unused[129];
    uint32_t status; /* enum cnu_update_status */
} cnu_update_info;
EOC_SIZE(cnu_update_info, 408);
EOC_OFFSET(cnu_update_info, pib_file, 147);
EOC_OFFSET(cnu_update_info, status, 404);

/*
 * Queues a request and returns its id. An op 4 or 10 is not queued when one of these two with the same key is waiting;
 * that one's id is returned. Fails with EOC_BAD_ARGUMENT (no MAC text, a payload above 256 bytes), EOC_NO_RESOURCE or
 * EOC_BUSY. No op reads the payload, which may be NULL.
 */
int add_dcl_node(const char* mac, uint8_t type, int32_t op, const void* payload, int32_t length, uint32_t key);

/* Gives `result`, unless it is NULL, the result of a request that is still queued: 0, EOC_NOT_FOUND or EOC_BUSY. */
int get_dcl_node(uint32_t id, int32_t* result);

/* Withdraws a request: 0, also when there is none, or EOC_BUSY. */
int _rmv_dcl_node(uint32_t id);

/* Prints the queue on standard output. */
void _dump_dcl(void);

/* Withdraws every request, waiting while the queue is busy. */
void _free_dcl(void);

/* Copy all 256 upgrade rows, or replace one: 0 or EOC_BAD_ARGUMENT. */
int dev_get_cnu_update_info(cnu_update_info* rows);
int dev_set_cnu_update_info(uint32_t index, const cnu_update_info* row);

/*
 * One tick of the white-list clean timer, for one thread to call now and then. The first one reads configuration ids
 * 76 (on or off) and 77 (period in hours). Returns 0, the result of queueing op 5 when a period is over, or the code of
 * a setting that could not be read or written.
 */
int dev_auto_clean_white_operation(void);

EOC_END_EXPORTS
