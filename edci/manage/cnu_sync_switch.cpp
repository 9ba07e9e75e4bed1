// Programming a CNU's switch from a configuration template, and from a port template.
//
// Templates serve several kinds of CNU, so they name more ports and priorities than this switch has. What the driver
// refuses of them is left out: those settings go through Setters of their own, whose result nobody asks for. Only the
// PVIDs must be accepted.
#include <eoc/cnu_sync.h>

#include "edci/manage/loggers.h"
#include "edci/manage/switch_program.h"

using namespace eoc;
using conf_sync::logger;

namespace {

// What both kinds of template share.

enum Direction : uint32_t { inward = 0, outward = 1 };

/// What a template says about one port.
struct PortSettings {
    uint32_t port;
    bool open;
    uint32_t in_limit;
    uint32_t out_limit;
    uint32_t speed;  ///< 1 is 10 Mbit/s
    uint8_t mode;    ///< 1 is half duplex; with the top bit set the port negotiates
};

void set_port(Setters& settings, const PortSettings& port) {
    if (port.open) settings.set(OpenPort, port.port);
    settings.set(SetPortSpeed, port.port, port.in_limit, inward);
    settings.set(SetPortSpeed, port.port, port.out_limit, outward);
    settings.set(SetPortMode, port.port, port.speed == 1, port.mode == 1, static_cast<int8_t>(port.mode) >= 0);
    // Last, because setting the mode also powers the port up.
    if (!port.open) settings.set(ClosePort, port.port);
}

void set_vlan_mode(Setters& settings, bool tagged) {
    settings.set(rtl8306_setVlanTagAware, tagged);
    settings.set(rtl8306_setVlanTagOnly, 0);
    settings.set(rtl8306_setIngressFilter, 0);
}

/// The user ports take the PVIDs in the order of their definitions, whichever ports these name.
class Pvids {
public:
    void add(uint8_t port_type, uint16_t pvid) {
        if (port_type == CNU_TPL_PORT_TYPE_UPLINK) {
            uplink_ = pvid;
        } else if (count_ < user_ports) {
            users_[count_++] = pvid;
        }
    }

    int set(SwitchProgram& program, bool tagged) const { return program.set_pvids(uplink_, users_, tagged); }

private:
    int uplink_ = 1;
    uint32_t users_[user_ports] = {1, 1, 1, 1};
    size_t count_ = 0;
};

// The switch part of a configuration template.

/// The definitions up to the last active one that the port amount covers.
std::span<const cnu_conf_tpl_port> definitions(const cnu_conf_tpl_switch& part) {
    size_t count = 0;
    for (int active = 0; count < CNU_TPL_PORTS && active < part.port_amount; ++count) {
        if (part.ports[count].conf_flag) ++active;
    }
    return {part.ports, count};
}

Pvids set_ports(Setters& settings, const cnu_conf_tpl_switch& part, const char* mac) {
    Pvids pvids;
    for (const cnu_conf_tpl_port& port : definitions(part)) {
        if (!port.conf_flag) {
            logger.error("--TRC-- CNU.SWITCH.CONF.TPL.SYNC - port definition *INACTIVE*, -- SKIP -- !", mac,
                         &port - part.ports);
            continue;
        }
        set_port(settings, {port.port_index, port.enable != 0, port.trx_in_limit, port.trx_out_limit, port.trx_rate,
                            port.trx_mode});
        logger.error("--TRC-- CNU' switch config sync - set port rate : index ", mac, port.port_index);
        logger.error("--TRC-- CNU' switch config sync - set port rate : RX ", mac, port.trx_in_limit);
        logger.error("--TRC-- CNU' switch config sync - set port rate : TX ", mac, port.trx_out_limit);
        pvids.add(port.type, port.pvid);
    }
    return pvids;
}

/// Shares the switch's four queues among the 802.1p priorities of the first four active ports, lowest first.
class Queues {
public:
    explicit Queues(const cnu_conf_tpl_switch& part) {
        priorities_.fill(unused);
        for (const cnu_conf_tpl_port& port : part.ports) {
            if (port.conf_flag && count_ < priorities_.size()) priorities_[count_++] = port.qos;
        }
        std::ranges::sort(priorities_);
        const uint8_t highest = priorities_.back();
        std::fill(std::unique(priorities_.begin(), priorities_.end()), priorities_.end(), highest);
    }

    std::span<const uint8_t> priorities() const { return std::span(priorities_).first(count_); }

    /// The lowest queue for a priority that has none.
    uint32_t queue_of(uint8_t priority) const {
        const auto* found = std::ranges::find(priorities_, priority);
        return priority <= highest_priority && found != priorities_.end() ? found - priorities_.begin() : 0;
    }

private:
    static constexpr uint8_t highest_priority = 7;
    static constexpr uint8_t unused = 14;

    std::array<uint8_t, 4> priorities_;
    size_t count_ = 0;
};

void set_priorities(Setters& settings, const cnu_conf_tpl_switch& part) {
    static constexpr uint32_t source_levels[] = {0, 0, 0, 4};
    settings.set(rtl8306_setPrioritySourceArbit, source_levels);
    settings.set_each(user_and_uplink_ports, rtl8306_setAsicQosPriorityEnable, port_priority_source, 1);
    settings.set_each(user_and_uplink_ports, rtl8306_setAsic1pRemarkingVlan, 1);

    const Queues queues(part);
    uint32_t queue = 0;
    for (const uint8_t priority : queues.priorities()) {
        settings.set(rtl8306_setAsic1pRemarkingPriority, queue++, priority);
    }
    for (const cnu_conf_tpl_port& port : definitions(part)) {
        if (port.conf_flag) {
            settings.set(rtl8306_setAsicQosPortBasedPriority, port.port_index, queues.queue_of(port.qos));
        }
    }
}

int program_from_template(Session* session, const char* mac, const cnu_conf_tpl_switch& part) {
    SwitchProgram program(session, mac);
    if (!program) return program.result();
    Setters settings(session);
    const bool tagged = part.vlan_mode == CNU_TPL_VLAN_MODE_TAG_AWARE;

    if (part.broadcast_storm_restriction) settings.set(rtl8306_setAsicStormFilterEnable, broadcast_storm, 1);
    set_vlan_mode(settings, tagged);
    const Pvids pvids = set_ports(settings, part, mac);
    logger.check(pvids.set(program, tagged), "##ERR## Set ports PVID parameters **ERROR** !", mac);
    settings.set(rtl8306_setAsicVlanEnable, 1);
    settings.set_tag_modes(tagged);
    set_priorities(settings, part);
    return program.store();
}

// A port template of the device-ports store.

using Line = Text<320>;

bool is_due(const dpc_item& item, const tpl_def& def) {
    const auto newer = [](uint32_t version, uint32_t applied) { return version > applied; };
    return def.flag && (newer(item.it_ver, item.it_ver_ref) || newer(def.ver, item.tpl_ver));
}

Pvids set_ports(Setters& settings, const tpl_def& def, const char* mac) {
    Pvids pvids;
    for (uint32_t number = 0; number < user_and_uplink_ports; ++number) {
        const tpl_port_def& port = def.ports[number];
        if (!port.def) {
            logger.error("--TRC-- DEV.CTRL.DPC - port not define, -- SKIP -- !", mac, number);
            continue;
        }
        set_port(settings, {number, port.en != 0, static_cast<uint32_t>(port.in_lm),
                            static_cast<uint32_t>(port.out_lmt), static_cast<uint32_t>(port.trx), port.mode});
        pvids.add(port.type, port.pvid);
        logger.error("--TRC-- DEV.CTRL.DPC - set port rate RX ", mac, port.in_lm);
        logger.error("--TRC-- DEV.CTRL.DPC - set port rate TX ", mac, port.out_lmt);
        logger.error("--TRC-- DEV.CTRL.DPC - out-port data rate restrain, -- SET -- !", mac, number);
        logger.error("--TRC-- DEV.CTRL.DPC - port data rate mode, -- SET -- !", mac, number);
        logger.error("--TRC-- DEV.CTRL.DPC - rtl8306_setPrioritySourcePriority, -- SET -- !", mac, port.qos);
        logger.error("--TRC-- DEV.CTRL.DPC - PVID , -- SET -- !", mac, port.pvid);
    }
    return pvids;
}

/// Returns whether the PVIDs were accepted.
bool set_port_template(SwitchProgram& program, Setters settings, const tpl_def& def) {
    const char* mac = program.mac();
    const bool tagged = def.mode == CNU_TPL_VLAN_MODE_TAG_AWARE;
    if (def.storm) {
        settings.set(rtl8306_setAsicStormFilterEnable, broadcast_storm, 1);
        logger.error("--TRC-- DEV.CTRL.DPC - rtl8306_setAsicStormFilterEnable, -- SET -- !", mac, 0);
    }
    set_vlan_mode(settings, tagged);
    settings.set_tag_modes(tagged);
    logger.error("--TRC-- DEV.CTRL.DPC - VLAN mode 802.1Q / PORT_BASED, -- SET -- !", mac, def.mode);
    const Pvids pvids = set_ports(settings, def, mac);
    return logger.check(pvids.set(program, tagged), "##ERR## Set DPC PVID & VLAN parameters **ERROR** !", mac) ==
           EOC_OK;
}

/// Reads the item anew, so that what the agent has changed since `applied` was read stays, and stays due.
void record_port_template(const char* mac, const dpc_item& applied, const tpl_def& def) {
    dpc_item item{};
    int result = edp_get_dpc_item(mac, &item);
    item.it_ver_ref = applied.it_ver;
    item.tpl_ver = def.ver;
    item.conf_cnt = static_cast<uint32_t>(item.conf_cnt) + 1;
    if (result == EOC_OK) result = edp_set_dpc_item(&item);
    logger.error(result == EOC_OK ? "--TRC-- Sync set device ports config ==SUCCECC== !"
                                  : "**ERR** Save device ports config item **ERROR** !",
                 mac, result);
}

int apply_port_template(Session* session, const char* mac, const dpc_item& item, const tpl_def& def) {
    int result = EOC_REFUSED;
    bool accepted = false;
    {
        SwitchProgram program(session, item.mac);
        if (!program) return program.result();
        logger.error("=====================================================", mac, 0);
        accepted = set_port_template(program, Setters(session), def);
        if (accepted) result = program.store("##ERR## Flush config setting to rtl8306 FLASH **ERROR** !");
    }
    if (result == EOC_OK) record_port_template(mac, item, def);
    if (accepted) {
        logger.common(Line::format("**NTF** the device [%s]'s ports config set [%d] - OK - !", mac, def.id).c_str(),
                      result);
    }
    logger.error("-----------------------------------------------------", mac, result);
    return result;
}

}  // namespace

int _sync_cnu_switch_conf_tpl(Session* session, const cnu_WL_elem* row, const cnu_conf_tpl_switch* part,
                              uint32_t* programmed) {
    if (!session || !row || !part || !programmed) return EOC_BAD_ARGUMENT;
    *programmed = 0;
    const auto mac = terminated(row->mac);
    if (!part->flag) return logger.fail(EOC_OK, "--TRC-- CNU switch config template is *INACTIVE* !", mac.c_str(), 0);

    if (const int failure = program_from_template(session, mac.c_str(), *part)) return failure;
    logger.error("--TRC-- SYNC CNU's switch config == SUCCESS ==", mac.c_str(), 0);
    *programmed = 1;
    return EOC_OK;
}

int _sync_cnu_switch_web_tpl_conf(Session* session, const char* mac, uint32_t* programmed) {
    if (!session || !mac || !programmed) return EOC_BAD_ARGUMENT;
    *programmed = 0;
    dpc_item item{};
    if (const int failure = edp_get_dpc_item(mac, &item)) {
        return logger.check(failure, "**ERR** Get DPC item **ERROR** !", mac);
    }
    tpl_def def{};
    if (const int failure = edp_get_tpl_def(item.tpl, &def)) {
        return logger.check(failure, "**ERR** Get DPC define template **ERROR** !", mac);
    }
    if (!is_due(item, def)) return EOC_OK;

    _dump_dpc_tpl(&def);
    _dump_dpc_conf(&item);
    const int result = apply_port_template(session, mac, item, def);
    *programmed = result == EOC_OK;
    return result;
}

void _dump_dpc_tpl(const tpl_def* def) {
    if (!def) return;
    logger.error("**************** CONF_DEF_TPL ****************", "", 0);
    const auto head =
        Line::format("DEF-DEV ** id:%d, flag:%d, name:%s, ver:%d, mode:%d, flux:%d, storm:%d, storm2:%d", def->id,
                     def->flag, terminated(def->name).c_str(), def->ver, def->mode, def->flux, def->storm, def->storm2);
    logger.error(head.c_str(), "", 0);
    for (uint32_t number = 0; number < user_and_uplink_ports; ++number) {
        const tpl_port_def& p = def->ports[number];
        const auto line = Line::format(
            "DEF-PORT [%d] ** index:%d, def:%d, type:%d, en:%d, mode:%d, qos:%d, trx:%d, vl_en:%d, vl_mod:%d, "
            "vl_id:%d, pvid:%d, flux:%d, in_lm:%d, out_lmt:%d",
            number, p.index, p.def, p.type, p.en, p.mode, p.qos, p.trx, p.vl_en, p.vl_mod, p.vl_id, p.pvid, p.flux,
            p.in_lm, p.out_lmt);
        logger.error(line.c_str(), "", 0);
    }
    logger.error("**********************************************", "", 0);
}

void _dump_dpc_conf(const dpc_item* item) {
    if (!item) return;
    const auto line =
        Line::format("MAC=%s, tpl:%d, it_ver:%d, it_ver_ref:%d, tpl_ver:%d, conf_cnt:%d", terminated(item->mac).c_str(),
                     item->tpl, item->it_ver, item->it_ver_ref, item->tpl_ver, item->conf_cnt);
    logger.error(line.c_str(), "DEV_PORT_CONF", 0);
}
