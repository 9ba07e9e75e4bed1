/*
 * Commands to the powerline chips of the CLTs and CNUs. Each runs on the caller's thread and needs a session that
 * dcc_init_env has prepared. Unless it says otherwise a command returns 0, or:
 *
 *   EOC_BAD_ARGUMENT  an argument is missing or a MAC text is malformed; nothing was sent
 *   EOC_BUSY          another thread's command is running; nothing was sent
 *   EOC_SEND_FAILED   the interface cannot be opened, or did not take the request
 *   EOC_RECV_FAILED   no confirmation came from the device
 *   EOC_MISMATCH      the confirmation does not fit the request, or is too short for what it claims
 *   EOC_REFUSED       the confirmation's status is not zero
 *
 * A time-out that is named stays in the channel; a command that names none uses the one that it finds there. Frames of
 * other devices prolong a wait to at most ten times the time-out.
 */
#pragma once

#include <eoc/device_info.h>
#include <eoc/session.h>

/* The codes of the commands for one chip, and of dcc_set_membership. */
enum dcc_result {
    DCC_BAD_MEMBERSHIP = -3,
    DCC_CHIP_BUSY = -3,
    DCC_CHIP_CANNOT_OPEN = -4,
    DCC_CHIP_CANNOT_READ = -5,
    DCC_CHIP_SEND_FAILED = -7,
    DCC_CHIP_NO_ANSWER = -8,
    DCC_CHIP_MISMATCH = -9,
    DCC_CHIP_REFUSED = -10
};

enum link_direction { LINK_TRANSMIT = 0, LINK_RECEIVE = 1, LINK_BOTH = 2 };

enum link_stats_mode {
    LINK_STATS_BOTH = 0,               /* both directions of link 0xFC */
    LINK_STATS_TRANSMIT_BROADCAST = 1, /* what link 0xF8 transmits to the station address of all ones */
    LINK_STATS_TRANSMIT = 2            /* the same for the station address of all zeros */
};

typedef uint64_t link_counter __attribute__((aligned(4)));

/* One direction's counters of MPDUs and of physical blocks (PBs). */
typedef struct link_stats_info {
    link_counter mpdu_ackd;
    link_counter mpdu_coll; /* transmit only */
    link_counter mpdu_fail;
    link_counter pb_passed;
    link_counter pb_failed;
    link_counter stbe_passed; /* turbo bit errors; from here on receive only */
    link_counter stbe_failed;
    uint8_t st_samples; /* receive intervals; the rest is taken over the first six of them */
    uint8_t avg_phy_rx_mbps;
    uint8_t zero[2];
    float pb_rx_fail_rate; /* fractions from 0 to 1 */
    float stbe_fail_rate;
} link_stats_info;
EOC_SIZE(link_stats_info, 68);
EOC_OFFSET(link_stats_info, st_samples, 56);

typedef struct rx_tone_map_summary {
    uint8_t attenuation;
    uint8_t padding[3];
    di_double bits_per_carrier; /* both are averages over the carriers */
    di_double snr;
} rx_tone_map_summary;
EOC_SIZE(rx_tone_map_summary, 20);

enum mdio_operation { MDIO_READ = 0, MDIO_WRITE = 1 };

/* A module of a chip's non-volatile memory. */
typedef struct mod_sess_module {
    uint16_t id;
    uint16_t sub_id;
    uint32_t length;   /* in a write: of the chunk */
    uint32_t checksum; /* of the whole module */
} mod_sess_module;
EOC_SIZE(mod_sess_module, 12);

enum { MOD_SESS_MAX_CHUNK = 1466 };

EOC_BEGIN_EXPORTS

/*
 * Asks every chip for its version and returns how many answered. `list` receives a node for each answer, to be freed
 * with free_di_list also when memory ran out (-1). It listens until the channel falls silent, but not beyond 10 s or
 * twice as many answers as there can be devices.
 */
int dcc_bdc_mac_sw_ver(struct int6k* session, di_node** list);

/* The next five give EOC_TIMEOUT when no whole confirmation comes, and EOC_RECV_FAILED only for a socket error. */

/* Copies the first `size` bytes of the mme_result that describes the device's network. 300 ms. */
int dcc_get_net_info(struct int6k* session, const char* mac, void* out, uint32_t size);

/*
 * `version` receives up to 128 characters and no terminator, `chip_name` up to 7 and a terminator, `upgradeable` always
 * 0. Any output may be NULL; `device_id` is written only along with `chip_name`. 900 ms.
 */
int dcc_get_ver_info(struct int6k* session, const char* mac, char* version, char* chip_name, uint32_t* upgradeable,
                     uint32_t* device_id);

/* `text`, unless NULL, receives the manufacturer's text, cut to `size` and terminated. 300 ms. */
int dcc_get_manf_str(struct int6k* session, const char* mac, char* text, uint32_t size);

/* Restart the device, or return it to its factory settings. */
int dcc_reset_device(struct int6k* session, const char* mac);
int dcc_reset_factory(struct int6k* session, const char* mac);

/*
 * Tells a device about a member of its network. `membership` is 0 to 2 and, unless that is 0, `value` at most 15, or
 * the result is DCC_BAD_MEMBERSHIP. No confirmation gives EOC_TIMEOUT and a refusal EOC_MISMATCH.
 */
int dcc_set_membership(struct int6k* session, const char* mac, const char* member_mac, uint32_t membership,
                       uint32_t value);

/* Send fixed requests of type 0xA088, and trace request and confirmation in kzt.log. */
int dcc_Rev_AbdDevice(struct int6k* session, const char* mac);
int dcc_Close_OpenDevice(struct int6k* session, const char* mac, int open);

/* Reads the counters of an enum link_stats_mode. A direction that the device does not report stays zero. 300 ms. */
int dcc_get_link_statistics(struct int6k* session, const char* mac, uint32_t mode, link_stats_info* transmit,
                            link_stats_info* receive);

/* Clears the counters of an enum link_direction; any other value means both. */
int dcc_clear_link_statistics(struct int6k* session, const char* mac, uint32_t direction);

/* Writes the record to the error log. */
void _dump_LSI(const char* mac, const link_stats_info* statistics);

/*
 * Sum up how the device `mac` receives the station; `summary` is written only on success. No map counts as a refusal
 * and an unknown modulation as a mismatch. The first takes 300 ms; the other two take 900 ms, and report what goes
 * wrong on the wire with the DCC_CHIP_ codes.
 */
int dcc_get_rx_tone_map(struct int6k* session, const char* mac, const char* station_mac, rx_tone_map_summary* summary);
int dcc_get_rx_tone_map_6400(struct int6k* session, const char* mac, const char* station_mac,
                             rx_tone_map_summary* summary);
int dcc_get_rx_tone_map_7400(struct int6k* session, const char* mac, const char* station_mac,
                             rx_tone_map_summary* summary);

/* Returns the size of the device's PIB and an image that the caller frees, or a code and NULL. 500 ms a block. */
int dcc_get_pib_data(struct int6k* session, const char* mac, uint8_t** image);

/*
 * Renews the checksum in `image`, sends it and has the device store it. Only the low 16 bits of `length` count, and
 * they must cover the PIB's header.
 */
int dcc_write_pib_data(struct int6k* session, const char* mac, uint8_t* image, uint32_t length);

/*
 * Sends a firmware file and a PIB file and, once every block is confirmed, has the device store both. Also returns
 * EOC_CANNOT_OPEN, and EOC_SHORT_IO for a file that cannot be read or a PIB file without a whole header.
 */
int dcc_upgrade_firmware(struct int6k* session, const char* mac, const char* firmware_path, const char* pib_path);

/* The same for an INT7400, with the DCC_CHIP_ codes and no log lines. Trims both paths in place and leaves 300 ms. */
int dcc_upgrade_7400_firmware(struct int6k* session, const char* mac, char* firmware_path, char* pib_path);

/*
 * The rest go to the peer that the caller has written into the channel. They wait 300 ms, but for the writes that end
 * in _0 and _1, and leave the channel's time-out as they found it.
 */

/* Reads or writes a register on the chip's MDIO bus. An answer about another register gives EOC_REFUSED. */
int dcc_mdio_cmd(struct int6k* session, uint8_t operation, uint8_t phy, uint8_t reg, uint16_t* data);

/* Open a session that will write two modules, or one with sub-id 0. The descriptors' own lengths are not used. */
int dcc_mod_sess_start(struct int6k* session, uint32_t session_id, const mod_sess_module modules[2],
                       const uint32_t lengths[2]);
int dcc_mod_sess_start_0(struct int6k* session, uint32_t session_id, const mod_sess_module* module, uint32_t length);

/*
 * Write a chunk of module->length bytes, of which `data` gives `count`, at `offset`; the second to sub-id 0. Neither
 * length may pass MOD_SESS_MAX_CHUNK.
 */
int dcc_mod_sess_write(struct int6k* session, uint32_t session_id, const mod_sess_module* module, const void* data,
                       uint32_t count, uint32_t offset);
int dcc_mod_sess_write_0(struct int6k* session, uint32_t session_id, const mod_sess_module* module, const void* data,
                         uint32_t count, uint32_t offset);

/* For trying a chip out: writes a fixed chunk to sub-id 1, whatever `data` holds, and traces it in wdlog.log. */
int dcc_mod_sess_write_1(struct int6k* session, uint32_t session_id, const mod_sess_module* module, const void* data);

/* Has the chip store the session's modules. */
int dcc_mod_sess_commit(struct int6k* session, uint32_t session_id);

EOC_END_EXPORTS
