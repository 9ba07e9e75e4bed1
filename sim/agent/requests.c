/* Three ways to configure a CNU: its authorisation, its model and a template. For one thread at a time. */
#include <eoc/cnu_models.h>
#include <eoc/cnu_sync.h>
#include <eoc/device_table.h>
#include <eoc/session.h>
#include <eoc/white_list_ram.h>
#include <stdio.h>
#include <strings.h>
#include <time.h>

#include "agent.h"

enum { HIGHEST_VLAN = 4094, LINE_MEGABITS = 100, ACCESS_PORT = 1, SYNC_ATTEMPTS = 100 };

static bool is_valid(service offer) {
    return offer.vlan >= 1 && offer.vlan <= HIGHEST_VLAN && offer.megabits >= 1 && offer.megabits <= LINE_MEGABITS;
}

/* The white list. While the device-control thread runs, changes go to the working copy in RAM, never to the file. */

static int get_row(const char* mac, cnu_WL_elem* row) {
    uint32_t version = 0;
    return cnu_list_get_elem_1(mac, row, &version);
}

int set_authorisation(const char* mac, bool authorised) {
    cnu_WL_elem row;
    const int result = get_row(mac, &row);
    if (result != EOC_OK) return result;
    row.auth_status = authorised;
    return cnu_list_set_elem_1(&row);
}

static int stop_following_model(const char* mac) {
    cnu_WL_elem row;
    const int result = get_row(mac, &row);
    if (result != EOC_OK) return result;
    row.conf_status = 0;
    return cnu_list_set_elem_1(&row);
}

/* Models. Tables are static here, as they are too large for a thread's stack on the head-end. */

int set_model(unsigned slot, service offer) {
    static cnu_model_table_new models;
    if (slot < 1 || slot > CNU_MAX_MODELS || !is_valid(offer)) return EOC_BAD_ARGUMENT;

    /* The conversion of the old model table, which happens once, would undo a change made before it. */
    int result = cnu_config_to_ram_new();
    if (result == EOC_OK) result = cnu_config_get_model_tbl_data_new(&models);
    if (result != EOC_OK) return result;

    cnu_model_elem_new* model = &models.rows[slot - 1];
    for (cnu_model_port* port = model->ports; port < model->ports + EOC_CNU_PORTS; ++port) {
        port->vlan_mode = ACCESS_PORT;
        port->pvid = offer.vlan;
        port->rate_dir0 = port->rate_dir1 = offer.megabits * 1024;
    }
    return cnu_config_set_model_index_new(slot, model);
}

/* Templates. The agent creates and writes their tables whole, and counts up the version of what it changes. */

static cnu_conf_tpl_switch switch_part_for(service offer, uint32_t version) {
    const uint32_t limit = offer.megabits * 1000000 / 65536; /* the switch counts in steps of 64 Kibit/s */
    cnu_conf_tpl_switch part = {
        .flag = 1, .version = version, .vlan_mode = CNU_TPL_VLAN_MODE_TAG_AWARE, .port_amount = EOC_CNU_PORTS};
    for (uint8_t port = 0; port < EOC_CNU_PORTS; ++port) {
        part.ports[port] = (cnu_conf_tpl_port){.port_index = port,
                                               .conf_flag = 1,
                                               .enable = 1,
                                               .pvid = offer.vlan,
                                               .trx_in_limit = limit,
                                               .trx_out_limit = limit};
    }
    return part;
}

int set_template(unsigned id, service offer, unsigned addresses) {
    static cnu_conf_tpl_table templates;
    if (id >= sizeof templates.rows / sizeof templates.rows[0]) return EOC_BAD_ARGUMENT;
    if (!is_valid(offer) || addresses > UINT8_MAX) return EOC_BAD_ARGUMENT;

    uint32_t file_version = 0;
    int result = _cnu_conf_tpl_table_load_file(&templates, &file_version);
    if (result == EOC_CANNOT_OPEN) result = _cnu_conf_tpl_create_empty_tbl(&templates);
    if (result != EOC_OK) return result;

    cnu_conf_tpl_elem* row = &templates.rows[id];
    const uint32_t version = ++templates.header.tbl_version;
    row->flag = 1;
    row->version = version;
    row->chip_part = (cnu_conf_tpl_chip){.flag = 1, .version = version, .allowed_macs = addresses};
    row->switch_part = switch_part_for(offer, version);
    return _cnu_conf_tpl_table_save_file(&templates, file_version + 1);
}

static int bind_to_template(const char* mac, uint8_t id) {
    static cnu_DTB_table bindings;
    uint32_t file_version = 0;
    int result = _cnu_DTB_load_file(&bindings, &file_version);
    if (result == EOC_CANNOT_OPEN) result = _cnu_DTB_create_empty_tbl(&bindings);
    if (result != EOC_OK) return result;

    for (uint16_t slot = 0; slot < EOC_MAX_CNUS; ++slot) {
        cnu_DTB_elem* row = &bindings.rows[slot];
        if (row->mac[0] && strncasecmp(row->mac, mac, sizeof row->mac) != 0) continue;
        snprintf(row->mac, sizeof row->mac, "%s", mac);
        row->template_id = id;
        row->version = ++bindings.header.tbl_version;
        if (bindings.header.rows_in_use <= slot) bindings.header.rows_in_use = slot + 1;
        return _cnu_DTB_save_file(&bindings, file_version + 1);
    }
    return EOC_TABLE_FULL;
}

/* A step that meets a probe round on the wire fails. Calling again repeats that step and no other. */
static int synchronise(const di_elem* cnu) {
    uint32_t missing = CNU_SYNC_CHIP_WRITTEN | CNU_SYNC_SWITCH_PROGRAMMED;
    for (int attempt = 0; attempt < SYNC_ATTEMPTS; ++attempt) {
        uint32_t done = 0;
        sync_cnu_conf(&int6k, cnu->mac, cnu->model, cnu->manufacturer, cnu->port_count, &done);
        missing &= ~done;
        if (!missing) return EOC_OK;
        nanosleep(&(struct timespec){.tv_nsec = 100000000}, NULL);
    }
    return EOC_TIMEOUT;
}

int apply_template(const char* mac, unsigned id) {
    di_elem cnu;
    int result = id <= UINT8_MAX ? cnu_conf_tpl_get_elem(id, NULL) : EOC_BAD_ARGUMENT;
    if (result == EOC_OK) result = get_di_elem(mac, &cnu);
    if (result == EOC_OK && cnu.status != DI_ONLINE) result = EOC_TIMEOUT;
    if (result == EOC_OK) result = stop_following_model(mac);
    if (result == EOC_OK) result = bind_to_template(mac, id);
    return result == EOC_OK ? synchronise(&cnu) : result;
}
