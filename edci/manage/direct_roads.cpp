// The two sequences by which the agent programs a CNU's switch at once. CNUs in the field run the blocks of both, so
// each keeps its own order of commands.
#include "edci/manage/loggers.h"
#include "edci/manage/switch_program.h"

using namespace eoc;
using conf_sync::logger;

namespace {

using UserPvids = std::array<uint32_t, user_ports>;

UserPvids pvids_of(const auto& ports) {
    UserPvids pvids{};
    std::ranges::transform(ports, pvids.begin(), [](const auto& port) { return port.pvid; });
    return pvids;
}

void set_speeds_and_modes(Setters& program, const auto& ports, uint32_t (*code_of)(uint32_t rate)) {
    for (uint32_t p = 0; p < user_ports; ++p) {
        program.set(SetPortSpeed, p, code_of(ports[p].rate_dir0), 0);
        program.set(SetPortSpeed, p, code_of(ports[p].rate_dir1), 1);
        program.negotiate(p);
    }
}

/// The first `heeding` ports heed the priority sources and remark.
void set_priorities(Setters& program, uint32_t heeding, const auto& ports) {
    constexpr uint32_t source_levels[] = {0, 0, 4, 0};
    program.set(rtl8306_setPrioritySourceArbit, source_levels);
    program.set_each(heeding, rtl8306_setAsicQosPriorityEnable, port_priority_source, 1);
    program.set_from(ports, rtl8306_setAsicQosPortBasedPriority, [](const auto& port) { return port.port_priority; });
    program.set_each(heeding, rtl8306_setAsicQosPriorityEnable, tag_priority_source, 1);
    program.set_each(heeding, rtl8306_setAsic1pRemarkingVlan, 1);
    program.give_each_port_its_own_remark();
}

void open_or_close(Setters& program, const auto& ports) {
    for (uint32_t p = 0; p < user_ports; ++p) program.open_or_close(p, ports[p].port_enable);
}

// From the direct buffer.

uint32_t code_of_kilobits(uint32_t rate) { return rate / 64; }

void set_storm_filters(Setters& program, const cnu_switch_storm_elem& storm) {
    program.filter_storm(broadcast_storm, storm.storm1_enable);
    if (storm.storm1_enable) {
        logger.error("set the cnu strom---->", "-----item---------", storm.storm_level);
        const int result = program.set(rtl8306_set_stormfilter, storm.storm_level);
        logger.error("set the cnu strom---->", "-----storm---------", result);
    }
    program.filter_storm(multicast_storm, storm.storm2_enable);
    program.filter_storm(unknown_unicast_storm, storm.storm3_enable);
}

void fill_block(Setters& program, const cnu_switch_settings& settings) {
    constexpr int uplink_vid = 1;
    const bool tagged = std::ranges::any_of(settings.vlan, std::identity{}, &cnu_switch_vlan_elem::tagged);

    program.set(rtl8306_setAsicLoopen, 1);
    program.set(rtl8306_setVlanTagAware, tagged);
    program.set(rtl8306_setVlanTagOnly, 0);
    program.set(rtl8306_setIngressFilter, 0);
    set_speeds_and_modes(program, settings.port_info, code_of_kilobits);

    program.set_pvids(uplink_vid, pvids_of(settings.vlan).data(), tagged);
    program.set(rtl8306_setAsicVlanEnable, 1);
    program.set_tag_modes(tagged);

    set_priorities(program, user_and_uplink_ports, settings.port_info);
    program.set_from(settings.vlan, rtl8306_setAsic1pRemarkingPriority, &cnu_switch_vlan_elem::dot1p_priority);
    open_or_close(program, settings.port_info);
    set_storm_filters(program, settings.storm[0]);
}

// From a switch record.

void set_vlans(Setters& program, const rtk8306_dev_elem& settings, bool tagged) {
    constexpr int uplink_vid = 0;
    program.set_pvids(uplink_vid, pvids_of(settings.ports).data(), tagged);
    program.set(rtl8306_setAsicVlanEnable, 1);
    if (tagged) {
        program.set_tag_modes(tagged);
    } else {
        program.set_each(user_and_uplink_ports, rtl8306_setAsicVlanTagInsertRemove, tag_keep);
    }
    program.set(rtl8306_setIngressFilter, tagged);
}

void set_storm_filters(Setters& program, const rtk8306_port& first) {
    program.set(rtl8306_set_stormfilter, first.storm1_level);
    program.filter_storm(broadcast_storm, first.storm1_enable);
    program.filter_storm(multicast_storm, first.storm2_enable);
    program.filter_storm(unknown_unicast_storm, first.storm3_enable);
}

void fill_block(Setters& program, const rtk8306_dev_elem& settings) {
    const bool tagged = std::ranges::any_of(settings.ports, std::identity{}, &rtk8306_port::vlan_mode);

    program.clear_vlans_and_queues();
    program.set(rtl8306_setAsicLoopen, 1);
    program.set(rtl8306_loop_detect_time, loop_time_code);
    program.set(rtl8306_setVlanTagAware, tagged);
    program.set(rtl8306_setVlanTagOnly, 0);
    set_speeds_and_modes(program, settings.ports, rate_code);
    for (uint32_t port = user_ports; port < all_ports; ++port) program.negotiate(port);

    set_vlans(program, settings, tagged);

    set_priorities(program, user_ports, settings.ports);
    program.set_from(settings.ports, rtl8306_setAsic1pRemarkingPriority, &rtk8306_port::dot1p_map);
    open_or_close(program, settings.ports);
    set_storm_filters(program, settings.ports[0]);
}

int program_at_once(Session* session, const char* mac, const auto& settings, uint8_t& done) {
    done = 0;
    SwitchProgram program(session, mac);
    if (!program) return program.result();
    program.set_bridging_mac();
    fill_block(program, settings);
    const int result = program.store();
    done = result == EOC_OK;
    return result;
}

}  // namespace

int drect_option_cnu_switch(Session* session, uint8_t* done, const cnu_switch_drect_buf* buffer) {
    if (!session || !done || !buffer) return EOC_BAD_ARGUMENT;
    logger.common("drect_option_cnu_switch>>>>>>>>start", 0);
    logger.common("drect_option_cnu_switch>>>>>>>>end********", 0);
    return program_at_once(session, buffer->global.mac, buffer->settings, *done);
}

int drect_option_cnu_rtk8306_switch(Session* session, uint8_t* done, const rtk8306_dev_elem* settings,
                                    const char* mac) {
    if (!session || !done || !settings || !mac) return EOC_BAD_ARGUMENT;
    logger.common("config rtk8306 start from now>>>>>>>>start", 0);
    return program_at_once(session, mac, *settings, *done);
}
