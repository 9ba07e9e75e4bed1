/* All that is known of one CLT or CNU: a row of the device table, and of the device history's file. */
#pragma once

#include <eoc/base.h>

enum di_role { DI_ROLE_UNKNOWN = 0, DI_ROLE_CLT = 1, DI_ROLE_CNU = 2 };
enum di_status { DI_OFFLINE = 0, DI_ONLINE = 1 };
enum { DI_VLAN_MODE_TRUNK = 2 };

/* Records follow each other at a multiple of 4 bytes, so their doubles may lie on such a boundary. */
typedef double di_double __attribute__((aligned(4)));

/* One port of a CNU's switch. */
typedef struct di_port {
    uint8_t reserved0[2];
    uint8_t enabled;
    uint8_t vlan_mode;
    uint16_t pvid;
    uint8_t vlan_bitmap[EOC_VLAN_BITMAP_BYTES];
    uint8_t priority;
    uint8_t link_up;
    uint32_t rate_dir0; /* rate limits of the switch's two directions, in Mbit/s times 1,024 */
    uint32_t rate_dir1;
    uint8_t dot1p_priority;
    uint8_t reserved1[3];
} di_port;
EOC_SIZE(di_port, 532);
EOC_OFFSET(di_port, priority, 518);
EOC_OFFSET(di_port, dot1p_priority, 528);

/* A figure for each direction. */
typedef struct di_tx_rx {
    di_double tx;
    di_double rx;
} di_tx_rx;

typedef struct di_elem {
    /* Identity and place in the powerline network. */
    uint32_t id;        /* white-list index of a CNU, CLT-list index of a CLT; 0 ends the table */
    uint32_t parent_id; /* a CNU's CLT; a CLT's own id */
    char mac[19];
    uint8_t role; /* enum di_role */
    uint16_t tei;
    char nid[24];
    uint8_t snid;
    uint8_t reserved0;
    uint16_t cco_tei;
    char cco_mac[19]; /* the central coordinator: a CNU's CLT */
    char bridged_mac[19];
    uint8_t station_count;

    /* Status. */
    uint8_t status; /* enum di_status */
    uint8_t reserved1[2];
    uint32_t status_update_time;
    uint32_t status_change_time;
    uint32_t online_seconds;
    uint32_t reserved2[2];

    /* From the PIB, the version answer and the CLT's station list. */
    uint8_t pib_major;
    uint8_t pib_minor;
    uint8_t authorised; /* as the white list says */
    uint8_t upgradeable;
    char chip_name[65];
    char model[65];
    char manufacturer[65];
    char user_text1[65];
    char reserved3[65];
    char user_text2[65];
    char firmware_version[256]; /* empty until it has been read */
    uint16_t phy_rate_to;       /* average PHY data rates towards and from the station */
    uint16_t phy_rate_from;
    uint16_t rule_vlan_id; /* the PIB's connection rule */
    uint8_t rule_vlan_priority;
    uint8_t rule_present;
    uint8_t reserved4[2];
    uint32_t cable_rate[2];
    uint8_t mitigation[3];
    uint8_t mac_limit;
    uint8_t reserved5;

    /* A CNU's switch. */
    uint8_t switch_read_count; /* 0 until the switch has been read since the CNU came online */
    uint8_t vlan_mode;
    uint8_t port_count;
    di_port ports[8];       /* the first EOC_CNU_PORTS are used */
    uint32_t storm1_enable; /* broadcast */
    uint32_t storm_level;
    uint32_t storm2_enable;
    uint32_t reserved6;
    uint32_t storm3_enable;
    uint8_t reserved7[172];
    uint32_t loop_detected;

    /* The probe round's bookkeeping. */
    uint8_t pib_read_count;
    uint8_t reserved8[3];
    uint32_t last_answer_round;
    uint32_t visit_time;
    uint8_t online_config_pending; /* a stored switch record waits to be applied */

    /* Tone maps. */
    uint8_t attenuation; /* of the up-link */
    uint8_t reserved9;
    uint8_t attenuation_copy;
    di_double reserved10;
    di_double bits_per_carrier;
    di_double clt_snr;   /* as the CLT receives this CNU */
    di_double cnu_snr;   /* as the CNU receives */
    uint8_t device_type; /* from the version answer */
    uint8_t reserved11[3];
    uint32_t tone_map_time;

    /* Link statistics. */
    di_double reserved12[2];
    di_tx_rx block_sums[3]; /* the largest seen in each of the modes 0 to 2 */
    di_double reserved13[5];
    di_double error_ratio_both;
    di_tx_rx error_ratio;
    di_tx_rx throughput; /* kbit/s */
    uint8_t link_stats_count;
    uint8_t reserved14[3];
    uint32_t link_stats_time;
    uint32_t previous_link_stats_time;
} di_elem;
EOC_SIZE(di_elem, 5460);
EOC_OFFSET(di_elem, role, 27);
EOC_OFFSET(di_elem, cco_mac, 58);
EOC_OFFSET(di_elem, status, 97);
EOC_OFFSET(di_elem, pib_major, 120);
EOC_OFFSET(di_elem, model, 189);
EOC_OFFSET(di_elem, firmware_version, 514);
EOC_OFFSET(di_elem, cable_rate, 780);
EOC_OFFSET(di_elem, switch_read_count, 793);
EOC_OFFSET(di_elem, ports, 796);
EOC_OFFSET(di_elem, storm1_enable, 5052);
EOC_OFFSET(di_elem, loop_detected, 5244);
EOC_OFFSET(di_elem, online_config_pending, 5260);
EOC_OFFSET(di_elem, bits_per_carrier, 5272);
EOC_OFFSET(di_elem, device_type, 5296);
EOC_OFFSET(di_elem, block_sums, 5320);
EOC_OFFSET(di_elem, error_ratio_both, 5408);
EOC_OFFSET(di_elem, throughput, 5432);
EOC_OFFSET(di_elem, link_stats_time, 5452);

/* A list of copies. Each node is a malloc() of its own; the receiver frees the list with free_di_list. */
typedef struct di_node {
    di_elem elem;
    struct di_node* next;
} di_node;
