// The three passes over the head-end's switch. Each holds the switch's lock from reading its store to its last write.
#include <eoc/headend_sync.h>
#include <eoc/headend_tables.h>

#include "common/vlan.h"
#include "edci/manage/loggers.h"
#include "edci/switch/ks8695p.h"

using namespace eoc;
using conf_sync::logger;
using ks8695p::failed;
using ks8695p::switch_mutex;

namespace {

constexpr char load_failed[] = "**SYNC-TUVO-CONF** load TUVO config template **ERROR** !";
constexpr char qos_failed[] = "**SYNC-TUVO-CONF** set PORT-QoS-LEVEL config **ERROR** !";
constexpr char nothing_to_do[] = "--TRC-- --->>> SYNC_TUVO_CONF - need not to sync config ...";
constexpr char advanced_next[] = "--TRC-- --->>> SYNC_TUVO_CONF - to sync ADVANCED config ...";
constexpr char vlans_next[] = "--TRC-- --->>> SYNC_TUVO_CONF - to sync VLAN-TABLE-ENTRIES config ...";
constexpr char ports_next[] = "--TRC-- --->>> SYNC_TUVO_CONF - to sync PORTS-DEFINITION config ...";
constexpr char done[] = "--TRC-- --->>> SYNC_TUVO_CONF - == DONE == !";

// What the passes remember, under the switch's lock.
bool programmed_once;
uint8_t applied_template_id;
int32_t applied_template_version;

// The steps.

struct GlobalSettings {
    ks8695p_basic_conf basic;
    ks8695p_adv_ctrl advanced;
    ks8695p_mirroring mirroring;
    ks8695p_thresholds thresholds;
};

struct PortSettings {
    uint32_t port;
    uint8_t priority;  ///< its bit 0 also says whether priorities are used
    uint32_t storm_protection;
    uint32_t pvid;
    uint32_t tag_insertion;
    uint32_t tag_removal;
};

/// The broadcasts that may pass, for a share of 1 to 4 per cent of the line.
uint32_t storm_ratio(uint16_t percent) {
    constexpr uint32_t whole_line = 7440;
    return std::clamp<uint32_t>(percent, 1, 4) * whole_line / 100;
}

/// Passes on whether a step of the driver worked, and logs it if not.
bool worked(int result, const char* message, const char* step, int value, int line = __builtin_LINE()) {
    if (result != EOC_OK) logger.error(message, step, value, line);
    return result == EOC_OK;
}

bool set_basic(const GlobalSettings& settings) {
    return !logger.check(gw_ks8695p_Set_SwitchBasConf(&settings.basic),
                         "**SYNC-TUVO-CONF** set BASIC config **ERROR** !", "");
}

bool set_advanced(const GlobalSettings& settings) {
    return !logger.check(gw_ks8695p_Set_SwitchAdvCtrl(&settings.advanced),
                         "**SYNC-TUVO-CONF** set ADVANCED config **ERROR** !", "") &&
           !logger.check(gw_ks8695p_Set_SwitchSniffMirr(&settings.mirroring),
                         "**SYNC-TUVO-CONF** set ADV-MIRRORING config **ERROR** !", "") &&
           !logger.check(gw_ks8695p_Set_SwitchAdvThreshold(&settings.thresholds),
                         "**SYNC-TUVO-CONF** set ADV-THRSH config **ERROR** !", "");
}

bool clear_vlan_entry(uint8_t entry) {
    constexpr uint8_t no_port[KS8695P_PORTS]{};
    return worked(gw_ks8695p_SetVLANTableEntry(entry, 0, no_port),
                  "**SYNC-TUVO-CONF** reset VLAN-TABLE entry **ERROR** !", "gw_ks8695p_SetVLANTableEntry", entry);
}

bool set_vlan_entry(uint8_t entry, uint32_t vlan_id, const uint8_t* members) {
    return worked(gw_ks8695p_SetVLANTableEntry(entry, vlan_id, members),
                  "**SYNC-TUVO-CONF** set VLAN-TABLE entry **ERROR** !", "gw_ks8695p_SetVLANTableEntry", entry);
}

bool set_priority_group(const PortSettings& settings) {
    const ks8695p_port_priority group{
        .port = settings.port, .tag_removal = settings.tag_removal, .storm_protection = settings.storm_protection};
    return worked(gw_ks8695p_Set_PortPriority(&group), "**SYNC-TUVO-CONF** set PORT-PRIO config **ERROR** !", "",
                  settings.port);
}

bool set_qos_level(const PortSettings& settings) {
    return worked(gw_ks8695p_SetPortQosLevel(settings.port, settings.priority), qos_failed, "", settings.port);
}

int set_port_vlan(const PortSettings& settings) {
    if (settings.port != TUVO_MANAGEMENT_PORT) {
        constexpr uint32_t every_port = (1 << KS8695P_PORTS) - 1;
        const ks8695p_port_vlan group{settings.port, settings.pvid, settings.tag_insertion, every_port};
        return gw_ks8695p_Set_PortVLAN(&group);
    }
    // The driver's group may not cover the fifth port. Its ingress filter, which no helper reaches, stays as it is.
    constexpr int fifth_port = TUVO_MANAGEMENT_PORT + 1;
    (settings.tag_insertion ? setTagInsertion : closeTagInsertion)(fifth_port);
    (settings.tag_removal ? setEgressTagRemoval : closeEgressTagRemoval)(fifth_port);
    return SetPvid(fifth_port, settings.pvid);
}

void log_end(const char* outcome) {
    logger.common(outcome, 0);
    logger.common("--TRC-- ------------------------------------", 0);
}

// The agent's two passes stop only for the settings of the whole switch.

/// Programs those and empties the VLAN table.
bool begin_pass(const GlobalSettings& settings) {
    if (!set_basic(settings)) return false;
    logger.common(advanced_next, 0);
    if (!set_advanced(settings)) return false;
    logger.common(vlans_next, 0);
    for (uint8_t entry = 0; entry < KS8695P_VLAN_ENTRIES; ++entry) clear_vlan_entry(entry);
    return true;
}

void apply_port(const PortSettings& settings) {
    set_priority_group(settings);
    set_qos_level(settings);
    gw_ks8695p_SetPortPriorityEnable(settings.port, settings.priority & 1);
    logger.error("--TRC-- PORT-QoS-ENABLE config !", "", settings.priority & 1);
    worked(set_port_vlan(settings), "**SYNC-TUVO-CONF** set PORT-VLAN config **ERROR** !", "", settings.port);
}

// The table.

/// What a pass takes from the table.
struct TableSettings {
    uint32_t change_ver;
    bool pending;
    uint32_t storm_threshold;
    uint32_t management_vlan;
    std::array<PortSettings, TUVO_SWITCH_PORTS> ports;

    explicit TableSettings(const tuvo_switch_table& table)
        : change_ver(table.global.change_ver),
          pending(table.global.applied_ver != change_ver),
          storm_threshold(table.ports[0].broadcastt_threshold),
          management_vlan(table.ports[TUVO_MANAGEMENT_PORT].vlan_id) {
        for (uint32_t port = 0; port < ports.size(); ++port) {
            ports[port] = {.port = port,
                           .priority = static_cast<uint8_t>(table.ports[port].prio_level),
                           .storm_protection = table.ports[port].broadcastt_en,
                           .pvid = default_vlan};
        }
    }

    GlobalSettings globals(bool vlans) const {
        constexpr uint32_t priority_scheme = 40;
        return {.basic = {.vlan_8021q_enable = vlans},
                .advanced = {.bsp = std::ranges::any_of(ports, &PortSettings::storm_protection),
                             .prio_scheme = priority_scheme},
                .mirroring = {.sniffer_mode = 1},
                .thresholds = {.bsp_ratio = storm_ratio(storm_threshold)}};
    }
};

/// Runs `edit(tuvo_switch_table&)` with other writers kept out, and saves the table if it returns true.
template <class Edit>
int change_table(Edit edit) {
    const auto call = [](tuvo_switch_table* table, void* context) {
        return (*static_cast<Edit*>(context))(*table) ? int{TUVO_SWITCH_SAVE} : int{EOC_OK};
    };
    return tuvo_switch_ks8695_change(call, &edit);
}

/// False when the table has had them before.
bool write_storm_defaults(tuvo_switch_table& table) {
    constexpr uint32_t written = 200, default_threshold = 160;
    uint32_t& marker = table.ports[1].broadcastt_en;
    if (marker == written) return false;
    marker = written;
    ks8695_port_elem& port = table.ports[0];
    port.broadcastt_en = port.multicast_en = port.unkonwcast_en = 1;
    port.broadcastt_threshold = port.multicast_threshold = port.unkonwcast_threshold = default_threshold;
    table.global.applied_ver = table.global.change_ver;
    return true;
}

// The start-up pass stops at any failure.

bool start_port(PortSettings settings) {
    if (settings.port == TUVO_MANAGEMENT_PORT) {
        settings.tag_removal = 1;
    } else if (!set_priority_group(settings) || !set_qos_level(settings) ||
               !worked(gw_ks8695p_SetPortPriorityEnable(settings.port, settings.priority & 1), qos_failed, "",
                       settings.port)) {
        return false;
    }
    if (set_port_vlan(settings) == EOC_OK) return true;
    logger.common(advanced_next, 0);
    return false;
}

bool start_switch(TableSettings settings) {
    // Neither the storm defaults nor their marker are applied at start-up.
    settings.ports[0].storm_protection = settings.ports[1].storm_protection = settings.storm_threshold = 0;

    const GlobalSettings globals = settings.globals(false);
    if (!set_basic(globals) || !set_advanced(globals)) return false;
    for (uint8_t entry = 0; entry < KS8695P_VLAN_ENTRIES; ++entry) {
        if (!clear_vlan_entry(entry)) return false;
    }
    constexpr uint8_t every_port[KS8695P_PORTS]{1, 1, 1, 1, 1};
    return set_vlan_entry(0, default_vlan, every_port) && std::ranges::all_of(settings.ports, start_port);
}

bool apply_table(TableSettings settings) {
    if (!begin_pass(settings.globals(true))) return false;
    logger.common(ports_next, 0);
    settings.ports[TUVO_MANAGEMENT_PORT].pvid = settings.management_vlan;
    for (PortSettings& port : settings.ports) {
        port.tag_removal = 1;
        apply_port(port);
    }
    return true;
}

// The template.

GlobalSettings globals_of(const tuvo_conf_tpl_rec& tpl) {
    return {
        .basic = {.vlan_8021q_enable = tpl.vlan_8021q_mode},
        .advanced = {tpl.fair_mode, tpl.max_datagram, tpl.auto_quick_aging, tpl.bdc_storm_protect, tpl.priority_scheme},
        .mirroring = {tpl.sniffer_port, tpl.tx_mirror_port, tpl.rx_mirror_port, tpl.sniffer_mode, tpl.igmp_snoop},
        .thresholds = {tpl.prio_base, storm_ratio(tpl.bdc_storm_ratio)}};
}

bool apply_template(const tuvo_conf_tpl_rec& tpl) {
    logger.common("--TRC-- --->>> SYNC_TUVO_CONF - to sync BASIC config ...", 0);
    if (!begin_pass(globals_of(tpl))) return false;
    uint8_t entry = 0;
    for (const tuvo_vlan_entry& vlan : tpl.vlans) {
        if (vlan.valid) set_vlan_entry(entry++, vlan.vid, vlan.members);
    }

    logger.common(ports_next, 0);
    for (const tuvo_port_def& port : tpl.ports) {
        if (!port.active) continue;
        if (port.index < TUVO_SWITCH_PORTS) {
            apply_port({port.index, port.priority, port.bdc_sp, port.pvid, port.tag_insertion, port.tag_removal});
        } else {
            logger.error("##ERR## TUVO's port index exceeded MAX value **ERROR** !", "", port.index);
        }
    }
    return true;
}

}  // namespace

int sync_tuvo_switch_port() {
    const Lock lock(switch_mutex);
    std::optional<TableSettings> settings;
    const int result = change_table([&](tuvo_switch_table& table) {
        const bool changed = write_storm_defaults(table);
        settings.emplace(table);
        return changed;
    });
    if (!settings) return logger.fail(failed, load_failed, "", result);
    if (result != EOC_OK) return result;
    if (programmed_once && !settings->pending) return EOC_OK;

    if (!start_switch(*settings)) return failed;
    programmed_once = true;
    log_end("--TRC-- - SYNC_TUVO_CONF - OK----");
    return EOC_OK;
}

int sync_tuvo_switch_port2() {
    const Lock lock(switch_mutex);
    std::optional<TableSettings> settings;
    const int loaded = change_table([&](const tuvo_switch_table& table) {
        settings.emplace(table);
        return false;
    });
    if (!settings) return logger.fail(failed, load_failed, "", loaded);
    const uint32_t version = settings->change_ver;
    if (!settings->pending) {
        logger.common(nothing_to_do, version);
        return EOC_OK;
    }

    if (!apply_table(*settings)) return failed;
    // Into the table as it stands now, so that a change made during the pass is kept and stays pending.
    const int saved = change_table([version](tuvo_switch_table& table) {
        table.global.applied_ver = version;
        return true;
    });
    logger.check(saved, "**SYNC-TUVO-save-port-elem**end **ERROR** !", "");
    log_end(done);
    return saved;
}

void sync_tuvo_conf() {
    const Lock lock(switch_mutex);
    logger.common("--TRC-- --->>> SYNC_TUVO_CONF - read config TPL ...", 0);
    gw_ks8695p_Dump_ConfigParam("/syscfg/ks8695p_config_before_sync.txt");
    gw_ks8695p_DumpRegisters("/syscfg/ks8695p_registers_before_sync.txt");

    tuvo_conf_tpl_rec tpl;
    if (logger.check(tuvo_conf_tpl_load(&tpl), load_failed, "") != EOC_OK) return;
    if (!tpl.flag || (tpl.tpl_id == applied_template_id && tpl.version == applied_template_version)) {
        logger.common(nothing_to_do, applied_template_version);
        return;
    }

    logger.common("--TRC-- --->>> SYNC_TUVO_CONF - to sync config TPL to device ...", 0);
    tuvo_conf_TPL_dump(&tpl);
    if (!apply_template(tpl)) return;

    gw_ks8695p_Dump_ConfigParam("/syscfg/ks8695p_config_after_sync.txt");
    gw_ks8695p_DumpRegisters("/syscfg/ks8695p_registers_after_sync.txt");
    applied_template_id = tpl.tpl_id;
    applied_template_version = tpl.version;
    log_end(done);
}

void sync_clt_conf(int, int) {}
