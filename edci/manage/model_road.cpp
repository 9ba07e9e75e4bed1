// Programming a CNU's switch from a model, or from a switch record by way of one.
#include "common/vlan.h"
#include "edci/manage/loggers.h"
#include "edci/manage/switch_program.h"
#include "edci/manage/switch_records.h"
#include "edci/switch/command_block.h"

using namespace eoc;
using conf_sync::logger;

namespace {

using Model = cnu_model_elem_new;

void rtl8306_read_switch_model_fille_pt(Setters& program, const Model& /*model*/) {
    if (seed_command_block() != Seeding::done) program.note(CNU_MODEL_NO_BASE_FILE);
}

void rtl8306_init_cnu_switch_pt(Setters& program, const Model& /*model*/) { program.clear_vlans_and_queues(); }

void rtl8306_set_bridgingmac_pt(Setters& program, const Model& /*model*/) { program.set_bridging_mac(); }

void rtl8306_set_loop_en_pt(Setters& program, const Model& /*model*/) { program.set(rtl8306_setAsicLoopen, 1); }

void rtl8306_loop_check_time_pt(Setters& program, const Model& /*model*/) {
    program.set(rtl8306_set_loop_time, loop_time_code);
}

/// All ports agree in this, or the model is refused.
bool uses_vlans(const Model& model) { return model.ports[0].vlan_mode != no_vlan; }

void switch_vlans_on(Setters& program) {
    program.set(rtl8306_setVlanTagAware, 1);
    program.set(rtl8306_setAsicadmintag_fiter, uplink_port, admit_uplink);
    program.set(rtl8306_setAsicVlanTagInsertRemove, uplink_port, tag_insert);
    program.set(rtl8306_setIngressFilter, 1);
    program.set(rtl8306_setAsicVlanEnable, 1);
    program.set(rtl8306_set_untag_table, 1);
}

void switch_vlans_off(Setters& program) {
    program.set(rtl8306_setVlanTagAware, 0);
    program.set(rtl8306_setAsicVlanTagInsertRemove, uplink_port, tag_keep);
    program.set(rtl8306_setIngressFilter, 0);
    program.set(rtl8306_setAsicVlanEnable, 0);
    program.set(rtl8306_setAsicadmintag_fiter, uplink_port, admit_all);
    program.set(rtl8306_set_untag_table, 0);
}

void rtl8306_vlan_model_pt(Setters& program, const Model& model) {
    if (const int result = Func_JudgePortModeAndVlan(&model)) return program.note(result);
    program.set(rtl8306_setVlanTagOnly, 0);
    program.set_each(user_ports, rtl8306_setAsicVlanTagInsertRemove, tag_keep);
    for (uint32_t p = 0; p < user_ports; ++p) {
        const uint8_t mode = model.ports[p].vlan_mode;
        if (mode > trunk_port) return program.note(CNU_BAD_VLANS);
        program.set(rtl8306_setAsicadmintag_fiter, p, mode == access_port ? admit_access : admit_all);
    }
    uses_vlans(model) ? switch_vlans_on(program) : switch_vlans_off(program);
}

void rtl8306_port_vlan_pt(Setters& program, const Model& model) {
    if (uses_vlans(model)) {
        program.set(Func_SetVlanAndPvid, 0, &model);
    } else {
        program.set_uplink_entry(0, first_ports(user_and_uplink_ports));
        program.set(Func_SetPvidOnly, &model);
    }
}

void set_queues(Setters& program, const Model& model) {
    for (uint32_t priority = 0; priority < queue_count; ++priority) {
        program.set(Func_SetInterPrioToQueue, priority, priority);
    }

    uint8_t round_robin[] = {0, 0, 0, 0, 0xFF, 0x07, 0xFF, 0x07};  // the weights, then two limits at their highest
    std::ranges::copy(model.queue_weights, round_robin);
    program.set(Func_SetWRR, 0, round_robin);
}

void rtl8306_priority_conf_pt(Setters& program, const Model& model) {
    constexpr uint32_t source_levels[] = {0, 0, 5, 0, 0};
    constexpr uint32_t priority_of_tag[] = {1, 0, 0, 1, 2, 2, 3, 3};

    program.set(Func_SetPriSrcArbit, source_levels);
    program.set_each(user_ports, rtl8306_setAsicQosPriorityEnable, tag_priority_source, 1);
    program.set_from(model.ports, rtl8306_setAsicQosPortBasedPriority, &cnu_model_port::port_priority);
    program.set_from(priority_of_tag, rtl8306e_qos_1pPriRemap_set, std::identity{});
    program.set_each(user_ports, rtl8306_setAsic1pRemarkingVlan, 1);
    program.set_from(model.ports, rtl8306_setAsic1pRemarkingPriority, &cnu_model_port::dot1p_priority);
    program.give_each_port_its_own_remark();
    set_queues(program, model);
    program.set_each(user_and_uplink_ports, Func_SetPortRateCtrlEnable, 0, 3);
}

void rtl8306_duplex_model_pt(Setters& program, const Model& /*model*/) {
    for (uint32_t port = 0; port < all_ports; ++port) program.negotiate(port);
}

/// The line rate needs no case of its own: its code is the one that means no limit.
void rtl8306_port_rate_limit_pt(Setters& program, const Model& model) {
    for (uint32_t p = 0; p < user_ports; ++p) {
        program.set(SetPortSpeed, p, rate_code(model.ports[p].rate_dir1), 1);
        program.set(SetPortSpeed, p, rate_code(model.ports[p].rate_dir0), 0);
    }
}

void rtl8306_port_en_pt(Setters& program, const Model& model) {
    for (uint32_t p = 0; p < user_ports; ++p) program.open_or_close(p, model.ports[p].port_enable);
}

void rtl8306_port_storm_pt(Setters& program, const Model& model) {
    const cnu_model_port& first = model.ports[0];
    program.filter_storm(multicast_storm, first.storm2.enable);
    program.filter_storm(unknown_unicast_storm, first.storm3.enable);
    program.filter_storm(broadcast_storm, first.storm1.enable);
    program.set(rtl8306_set_stormfilter, first.storm1.level);
}

// Setting a port's mode powers it up, so the ports are closed after that.
constexpr void (*g_cnu_switch_config[])(Setters&, const Model&) = {
    rtl8306_read_switch_model_fille_pt,
    rtl8306_init_cnu_switch_pt,
    rtl8306_set_bridgingmac_pt,
    rtl8306_set_loop_en_pt,
    rtl8306_loop_check_time_pt,
    rtl8306_vlan_model_pt,
    rtl8306_port_vlan_pt,
    rtl8306_priority_conf_pt,
    rtl8306_duplex_model_pt,
    rtl8306_port_rate_limit_pt,
    rtl8306_port_en_pt,
    rtl8306_port_storm_pt,
};

void normalise(Model& model) {
    model.apply_flag = 1;
    std::ranges::fill(model.queue_weights, 1);
    for (cnu_model_port& port : model.ports) {
        port.byte11 = 0;
        if (port.vlan_mode == no_vlan) port.pvid = default_vlan;
    }
}

bool shows(const di_elem& device, const rtk8306_dev_elem& settings) {
    for (size_t p = 0; p < user_ports; ++p) {
        if (port_settings(settings.ports[p]) != port_settings(device.ports[p])) return false;
        if (trunk_differs(settings.ports[p], device.ports[p])) return false;
    }
    return storm_settings(settings) == storm_settings(device);
}

}  // namespace

int sync_cnu_switch_config(Session* session, Model* model) {
    if (!session || !model) return EOC_BAD_ARGUMENT;
    if (const int result = judge_dev_mac_illegal(model->mac)) return result;
    const CommandLock lock(CommandLock::elsewhere);
    if (!lock) return EOC_BUSY;
    if (const int result = address_cnu(session, model->mac)) return result;
    normalise(*model);

    Setters program(session);
    for (const auto step : g_cnu_switch_config) {
        step(program, *model);
        if (!program) return program.result();
    }
    if (const int result = rtl8306_WriteConfToFlash(session)) return result;
    logger.common("Set the 8306 OK---------- ", EOC_OK);
    logger.common(model->mac, EOC_OK);
    return EOC_OK;
}

int set_one_cnu_config(Session* session, const char* mac, const rtk8306_dev_elem* settings) {
    if (!session || !mac || !settings) return EOC_BAD_ARGUMENT;
    Model model{};
    set_text(model.mac, mac_text(mac));
    copy_switch_settings(model, *settings);
    return sync_cnu_switch_config(session, &model);
}

int compare_the_cnu_to_config(const rtk8306_dev_elem* settings, di_elem* device) {
    if (!settings || !device) return EOC_BAD_ARGUMENT;
    if (shows(*device, *settings)) return EOC_OK;
    if (const int result = set_one_cnu_config(&int6k, device->mac, settings)) return result;
    return cnu_switch_config_dev1(device, settings);
}
