// What a synchronisation gives a CNU's chip: new firmware, and a template's settings in its PIB.
#include <eoc/cnu_sync.h>
#include <eoc/commands.h>
#include <eoc/pib.h>
#include <eoc/upgrade_table.h>

#include "edci/manage/loggers.h"
#include "edci/manage/white_list_ram.h"
#include "edci/platform/channel.h"

using namespace eoc;
using conf_sync::logger;

namespace {

constexpr uint8_t cnu_firmware_kind = 2;

using Path = Text<sizeof "/syscfg/" + sizeof swup_conf_elem::file_names>;

Path in_syscfg(std::string_view name) {
    Path path("/syscfg/");
    path.append(name);
    return path;
}

/// `names` is "FIRMWARE|PIB". What it does not name gets an empty path, which cannot be opened.
int send_firmware(Session* session, const char* mac, std::string_view names) {
    Path firmware;
    Path pib;
    if (names.find('|') != std::string_view::npos) {
        firmware = in_syscfg(split_off(names, '|'));
        if (!names.empty()) pib = in_syscfg(names);
    }
    if (climbs_out(firmware.view()) || climbs_out(pib.view())) return EOC_BAD_ARGUMENT;
    return dcc_upgrade_firmware(session, mac, firmware.c_str(), pib.c_str());
}

/// An upgrade that the agent has set during the transfer keeps its files and its higher version, and so stays due.
int store_outcome(const char* mac, swup_conf_elem& upgrade) {
    swup_conf_elem latest{};
    const bool superseded =
        swup_conf_get_elem(mac, &latest, nullptr) == EOC_OK && latest.change_count > upgrade.change_count;
    latest.status = upgrade.status;
    return logger.check(swup_conf_set_elem(superseded ? &latest : &upgrade),
                        "**ERR** update CNU's firmware upgrade process status **ERROR** !", mac);
}

int record_upgrade(const char* mac, uint32_t version) {
    const int result = white_list::change_row(mac, [=](cnu_WL_elem& row) { row.applied.applied_swup_ver = version; });
    return logger.check(result, "##ERR## update CNU elem's software upgrade config sync version **ERROR** !", mac);
}

int run_upgrade(Session* session, const char* mac, swup_conf_elem& upgrade, uint32_t& done) {
    upgrade.kind = cnu_firmware_kind;
    upgrade.status = SWUP_IN_PROGRESS;
    logger.check(swup_conf_set_elem(&upgrade), "**ERR** update CNU firmware upgrade process status **ERROR** !", mac);
    logger.common("--TRC-- --->>> to CNU firmware upgrade ...", upgrade.change_count);

    const int sent = send_firmware(session, mac, text_of(upgrade.file_names));
    done = sent == EOC_OK;
    logger.error(done ? "--TRC-- CNU firmware upgrade ==SUCCESS==" : "##ERR## CNU firmware upgrade **ERROR** !", mac,
                 sent);

    upgrade.status = done ? SWUP_DONE : SWUP_FAILED;
    int result = store_outcome(mac, upgrade);
    // Storing the kind may itself have counted as a change, so the version is the one that the store handed back.
    if (done) result = record_upgrade(mac, upgrade.change_count);
    logger.common("--TRC-- --->>> SYNC CNU firmware upgrade == DONE == !", upgrade.status);
    return result;
}

void log_inactive(const cnu_WL_elem& row) {
    logger.error("--TRC-- CNU chip-param config template is *INACTIVE* !", terminated(row.mac).c_str(), 0);
}

}  // namespace

int _sync_cnu_fw_upgrade(Session* session, const char* mac, uint32_t* done) {
    if (!session || !mac || !done) return EOC_BAD_ARGUMENT;
    *done = 0;

    swup_conf_elem upgrade{};
    const int found = swup_conf_get_elem(mac, &upgrade, nullptr);
    if (found == EOC_NOT_FOUND) return found;
    if (logger.check(found, "##ERR## read CNU software upgrade config table **ERROR** !", mac)) return found;
    set_text(upgrade.file_names, trimmed(text_of(upgrade.file_names)));
    if (!upgrade.file_names[0]) return EOC_OK;

    cnu_WL_elem row{};
    uint32_t table_version = 0;
    if (const int failure = cnu_list_get_elem_1(mac, &row, &table_version)) {
        return logger.check(failure, "##ERR## get CNU elem **ERROR** !", mac);
    }
    return upgrade.change_count > row.applied.applied_swup_ver ? run_upgrade(session, mac, upgrade, *done) : EOC_OK;
}

void _sync_cnu_chip_WL_conf(const cnu_WL_elem* /*row*/, uint8_t* /*pib*/) {}

void _sync_cnu_chip_conf_tpl(const cnu_WL_elem* row, const cnu_conf_tpl_chip* part, uint8_t* pib) {
    if (!row || !part || !pib) return;
    if (!part->flag) return log_inactive(*row);

    const uint16_t vlan_id = part->port_vlan;
    pib_set_cable_port_vlan(pib, vlan_id != 0, 0, vlan_id);
    pib_set_mac_addr_limit(pib, part->allowed_macs);
    pib_set_cable_rate(pib, part->uplink_rate, part->downlink_rate);
    if (part->qos_enable) {
        pib_set_priority_options(pib, part->igmp_priority, part->unicast_priority, part->igmp_multicast_priority,
                                 part->multicast_broadcast_priority);
    }
    if (part->power_enable) {
        pib_set_power_options(pib, part->mitigate_enable, part->correlation_threshold, part->output_power_level);
    }
    pib_set_override_default_options(pib, part->override_defaults, part->group_specific_queries,
                                     part->all_system_queries, part->forward_unknown_stream,
                                     part->group_membership_interval, part->report_to_non_querier, part->ignore_t_bit);
}

void sync_cnu_intellon_config_tpl(const cnu_WL_elem* row, const cnu_intellon_conf_tpl* part, uint8_t* pib) {
    if (!row || !part || !pib) return;
    if (!part->active) return log_inactive(*row);
    pib_set_cable_port_vlan(pib, static_cast<uint8_t>(part->vlan_enable), 0, part->vlan_id);
    pib_set_cable_rate(pib, part->uplink_rate, part->downlink_rate);
}
