/*
 * Bringing one CNU up to date with its upgrade record, its configuration template and its port template.
 *
 * Nothing watches those tables: the agent calls sync_cnu_conf after it has changed them. A step runs when its table has
 * a higher version than the one recorded as applied, and records that version only when it succeeds, so that the next
 * call repeats what failed. Everything runs on the caller's thread and can take as long as a firmware transfer.
 */
#pragma once

#include <eoc/cnu_templates.h>
#include <eoc/device_ports.h>
#include <eoc/white_list.h>

EOC_BEGIN_EXPORTS

struct int6k;

enum cnu_sync_flag {
    CNU_SYNC_CHIP_WRITTEN = 1,      /* new firmware, or the PIB */
    CNU_SYNC_SWITCH_PROGRAMMED = 16 /* from the configuration template or the port template */
};

/*
 * Runs the firmware, chip, switch and port steps, in that order, and tells in `flags` what reached the CNU. The
 * template is the one bound to the MAC text, or else to `model_id`; `second_id` is not used. With a `port_amount` of 0
 * its switch part is left out. Failures are only logged. Of the CNU's white-list row, nothing but the applied versions
 * is changed.
 */
void sync_cnu_conf(struct int6k* session, const char* mac, const char* model_id, const char* second_id,
                   uint8_t port_amount, uint32_t* flags);

/* Clears `flags` and does no more: it is the probe round that applies the models. */
void sync_cnu_model_config(struct int6k* session, const char* mac, const char* model_id, const char* second_id,
                           uint8_t port_amount, uint32_t* flags, const void* model);

/*
 * The firmware step. `done` becomes 1 when the CNU has been upgraded; the upgrade record's status tells the same. A
 * file name with a ".." component fails the upgrade. Returns 0, also when the transfer failed, EOC_BAD_ARGUMENT, or the
 * code of a table that could not be read or written.
 */
int _sync_cnu_fw_upgrade(struct int6k* session, const char* mac, uint32_t* done);

/* The white list's share of the chip step. None of the row's settings has a place in the PIB, so it changes nothing. */
void _sync_cnu_chip_WL_conf(const cnu_WL_elem* row, uint8_t* pib);

/* Writes a template's chip part, if it is active, into a PIB image. */
void _sync_cnu_chip_conf_tpl(const cnu_WL_elem* row, const cnu_conf_tpl_chip* part, uint8_t* pib);

/* What is used of the older layout of a chip template. */
typedef struct cnu_intellon_conf_tpl {
    uint32_t reserved0;
    uint32_t active;
    uint32_t reserved1[41];
    uint32_t downlink_rate;
    uint32_t reserved2[7];
    uint32_t uplink_rate;
    uint32_t reserved3[7];
    uint32_t vlan_enable; /* its low byte counts */
    uint32_t vlan_id;
} cnu_intellon_conf_tpl;
EOC_OFFSET(cnu_intellon_conf_tpl, downlink_rate, 172);
EOC_OFFSET(cnu_intellon_conf_tpl, uplink_rate, 204);
EOC_OFFSET(cnu_intellon_conf_tpl, vlan_enable, 236);

/* Writes its VLAN rule and cable rates, if it is active, into a PIB image. */
void sync_cnu_intellon_config_tpl(const cnu_WL_elem* row, const cnu_intellon_conf_tpl* part, uint8_t* pib);

/*
 * Programs the CNU's switch from a template's switch part, if it is active, and then sets `programmed` to 1. A setting
 * that the switch has no port or no range for is left out. Returns 0, EOC_BAD_ARGUMENT, EOC_BUSY, CNU_NO_BASE_FILE,
 * CNU_BAD_MAC, or EOC_REFUSED when the PVIDs were refused or the store failed.
 */
int _sync_cnu_switch_conf_tpl(struct int6k* session, const cnu_WL_elem* row, const cnu_conf_tpl_switch* part,
                              uint32_t* programmed);

/*
 * The port step: the same from the CNU's port template, when that is in force and it or the CNU's item is newer than
 * the item records. Also returns the code of the device-ports store when either cannot be read.
 */
int _sync_cnu_switch_web_tpl_conf(struct int6k* session, const char* mac, uint32_t* programmed);

/* Write a port template with its first five ports, or an item, to err.log. */
void _dump_dpc_tpl(const tpl_def* def);
void _dump_dpc_conf(const dpc_item* item);

EOC_END_EXPORTS
