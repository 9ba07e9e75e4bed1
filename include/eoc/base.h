/* What every header of the two libraries shares: result codes, the head of a table, and layout checks. */
#pragma once

#include <assert.h>
#include <stddef.h>
#include <stdint.h>

/* Functions and objects declared between these two have C linkage and are exported. */
#ifdef __cplusplus
#define EOC_BEGIN_EXPORTS \
    extern "C" {          \
    _Pragma("GCC visibility push(default)")
#define EOC_END_EXPORTS           \
    _Pragma("GCC visibility pop") \
    }
#else
#define EOC_BEGIN_EXPORTS _Pragma("GCC visibility push(default)")
#define EOC_END_EXPORTS _Pragma("GCC visibility pop")
#endif

/* Records are stored and handed over byte for byte, so their layout is the same on every processor. */
#define EOC_SIZE(type, bytes) static_assert(sizeof(type) == (bytes), "size of " #type)
#define EOC_OFFSET(type, field, bytes) static_assert(offsetof(type, field) == (bytes), "offset of " #type "." #field)
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "records are little-endian");

/* Functions return 0, a count or an id on success, and one of these on failure unless they say otherwise. */
enum eoc_result {
    EOC_OK = 0,
    EOC_BAD_ARGUMENT = -1,  /* an argument is missing or out of range */
    EOC_NO_RESOURCE = -2,   /* no memory, thread or socket; a set-up failed */
    EOC_WRONG_TAG = -3,     /* the file belongs to another table */
    EOC_UNKNOWN_ID = -9,    /* reading a configuration id that does not exist */
    EOC_NOT_FOUND = -10,    /* no such record or key */
    EOC_BUSY = -20,         /* a lock is taken; try again */
    EOC_TABLE_FULL = -30,   /* no free row */
    EOC_CANNOT_OPEN = -40,  /* a file cannot be opened */
    EOC_SHORT_IO = -41,     /* a file cannot be read or written whole */
    EOC_SHM_FAILED = -50,   /* a shared-memory call failed */
    EOC_TIMEOUT = -100,     /* no answer in time */
    EOC_SEND_FAILED = -101, /* the request was not sent */
    EOC_RECV_FAILED = -102, /* no answer was received */
    EOC_MISMATCH = -103,    /* the answer does not fit the request */
    EOC_REFUSED = -104      /* the answer's status is not zero */
};

enum {
    EOC_MAX_CLTS = 4,
    EOC_MAX_CNUS = 256,
    EOC_MAX_DEVICES = EOC_MAX_CLTS + EOC_MAX_CNUS,
    EOC_CNU_PORTS = 4,           /* user ports of a CNU's switch */
    EOC_VLAN_BITMAP_BYTES = 512, /* VLAN v is bit (v - 1) % 8 of byte (v - 1) / 8 */
    EOC_ANY = 255                /* as a filter: every value */
};

/*
 * The head of a table image.
 *
 * A table lives in a file under /syscfg and its functions follow one pattern. A missing or empty file is replaced by
 * the table's defaults. A change loads the file, raises tbl_version and saves with the next file version; changes are
 * serialised between threads and processes, and a failed save leaves the old file whole. Besides the codes that a
 * function names it can return EOC_BAD_ARGUMENT, EOC_NO_RESOURCE, EOC_WRONG_TAG, EOC_CANNOT_OPEN and EOC_SHORT_IO.
 * An output called `version` receives tbl_version, also when no row is found; it and `file_version` may be NULL.
 */
typedef struct tbl_header {
    uint32_t tbl_version; /* counts changes */
    uint16_t rows_in_use; /* high-water mark of used slots; the functions call it the capacity */
    uint16_t zero;
} tbl_header;
EOC_SIZE(tbl_header, 8);
