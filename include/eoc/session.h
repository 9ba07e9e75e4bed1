/* The one session over which every powerline command runs. */
#pragma once

#include <eoc/base.h>

enum {
    MME_FRAME_SIZE = 1514, /* the largest Ethernet frame */
    CHANNEL_DUMP_FRAMES = 1,
    SESSION_EXIT_ON_ERROR = 1
};

/* The raw Ethernet channel to the chips. Its peer and its time-out stay from one command to the next. */
struct __attribute__((packed)) channel {
    int32_t fd; /* -1 between commands */
    int32_t ifindex;
    const char* ifname;
    uint8_t peer[6]; /* where requests go */
    uint8_t host[6]; /* the interface's own address */
    uint8_t ethertype[2];
    uint32_t timeout_ms;
    uint32_t flags; /* CHANNEL_DUMP_FRAMES prints every frame on standard output */
};
EOC_SIZE(struct channel, 30 + sizeof(char*));

enum mme_opcode {
    MME_OP_MANUFACTURER = 2,
    MME_OP_NETWORK_INFO = 3,
    MME_OP_VERSION = 4,
    MME_OP_RESET = 5,
    MME_OP_FACTORY_DEFAULTS = 13
};
enum { MME_COMPLETE = 2, MME_UNDECODED = 0xFFFF };

typedef struct mme_version {
    uint8_t device_id; /* 1 INT6000, 2 INT6300, 3 INT6400, 4 INT7400 */
    uint8_t text_length;
    char text[128];
    uint8_t upgradeable; /* always 0 */
} mme_version;
EOC_SIZE(mme_version, 131);

typedef struct mme_manufacturer {
    uint8_t text_length;
    char text[64];
} mme_manufacturer;
EOC_SIZE(mme_manufacturer, 65);

typedef struct mme_station {
    uint8_t mac[6];
    uint8_t tei;
    uint8_t bridged_mac[6];
    uint8_t phy_rate_to; /* average PHY data rates towards and from the station, in Mbit/s */
    uint8_t phy_rate_from;
} mme_station;
EOC_SIZE(mme_station, 15);

/* The first network that a device belongs to. */
typedef struct mme_network {
    uint8_t network_count; /* 0: none, and the rest says nothing */
    uint8_t nid[7];
    uint8_t snid;
    uint8_t tei;
    uint8_t role;       /* 0 station, 1 or 2 coordinator */
    uint8_t cco_mac[6]; /* the central coordinator */
    uint8_t cco_tei;
    uint8_t station_count; /* may be more than one frame lists; the entries that did not arrive are zero */
    mme_station stations[99];
} mme_network;
EOC_OFFSET(mme_network, stations, 19);

/* A decoded confirmation. */
typedef struct mme_result {
    uint32_t opcode;    /* enum mme_opcode */
    uint32_t op_status; /* MME_COMPLETE */
    uint16_t type;      /* the confirmation's message type, or MME_UNDECODED */
    uint8_t status;     /* 0 for success */
    uint8_t zero;
    uint8_t destination[6];
    uint8_t source[6];
    uint32_t valid; /* 1 when `data` is filled */
    uint32_t data_length;
    union {
        uint8_t bytes[1516];
        mme_version version;
        mme_manufacturer manufacturer;
        mme_network network;
    } data;
} mme_result;
EOC_SIZE(mme_result, 1548);
EOC_OFFSET(mme_result, valid, 24);
EOC_OFFSET(mme_result, data, 32);

struct int6k {
    struct channel* channel;
    uint8_t* frame;        /* MME_FRAME_SIZE bytes */
    int32_t frame_length;  /* to send; after a receive, of the last frame */
    uint8_t member_mac[6]; /* these three: the last request of dcc_set_membership */
    uint8_t membership_value;
    uint8_t membership_kind;
    uint32_t flags; /* SESSION_EXIT_ON_ERROR ends the process at the first error that is printed */
    mme_result* result;
};

/* What _readMME_result is to insist on. */
enum mme_check { MME_CHECK_VALID = 1, MME_CHECK_COMPLETE = 2 };

EOC_BEGIN_EXPORTS

/* The session of this process: the first argument of every command. */
extern struct int6k int6k;

/* Its channel. The commands change it, so it is the caller's only while no other thread runs any. */
extern struct channel channel;

/*
 * Prepares the session on the interface that the environment variable PLC names, or else on eth1. Returns 0,
 * EOC_BAD_ARGUMENT or EOC_NO_RESOURCE. After one success it does nothing more and returns 0.
 */
int dcc_init_env(struct int6k* session);

/* Returns 0 for an interface name that may be used, which every name may. */
int check_eth_name(const char* name);

/*
 * Receives the peer's confirmation of a request that has been sent, and decodes it into the session's result. Returns
 * the frame's length, or EOC_BAD_ARGUMENT, EOC_TIMEOUT, EOC_RECV_FAILED, EOC_MISMATCH (no valid data) or EOC_REFUSED.
 */
int _readMME_result(struct int6k* session, uint32_t checks);

EOC_END_EXPORTS
