// The probe round's work on the CNUs' switches: reading each once, and keeping it as the white list wants it.
#include <eoc/cnu_programming.h>
#include <eoc/cnu_state.h>
#include <eoc/white_list_ram.h>

#include "common/mac.h"
#include "common/vlan.h"
#include "edci/command/sequence.h"
#include "edci/manage/device_table.h"
#include "edci/manage/loggers.h"
#include "edci/manage/probe_round.h"
#include "edci/manage/switch_records.h"
#include "edci/switch/probe_steps.h"

using namespace eoc;
using prober::logger;

namespace {

constexpr uint32_t switch_timeout_ms = 300;
constexpr uint32_t compared_model_characters = 6;

void log_about(const Device& cnu, const char* message, int value, int line = __builtin_LINE()) {
    logger.common(message, value, line);
    logger.common(cnu.mac(), value, line);
}

int store_in_switch_list(const Device& cnu, rtk8306_dev_elem& settings) {
    settings.dev_id = cnu.id();
    settings.parent_id = cnu.parent_id();
    return cnu_rtk8306_switch_set_dev2_ram(cnu.id(), cnu.parent_id(), &settings);
}

/// All zeros, and so not authorised, for a CNU without a row.
cnu_WL_elem mirrored_row(const Device& cnu) {
    cnu_WL_elem row{};
    cnu_list_get_elem_2(cnu.mac(), &row, nullptr);
    return row;
}

/// What the agent has stored in the switch list for the CNU, while that is waiting to be applied.
std::optional<rtk8306_dev_elem> waiting_settings(const Device& cnu, const cnu_WL_elem& row) {
    const auto is_marked = [](const di_elem& record) {
        return record.online_config_pending == 1 && is_supported_model(record);
    };
    if (row.auth_status != 1 || row.conf_status != 0 || !cnu.is(is_marked)) return std::nullopt;
    rtk8306_dev_elem settings{};
    // A CNU that has moved is also still listed under its former CLT.
    const bool found = cnu_rtk8306_switch_get_dev_ram(cnu.id(), cnu.parent_id(), &settings) == EOC_OK ||
                       cnu_rtk8306_switch_get_config_dev_ram1(&settings, cnu.id()) == EOC_OK;
    return found ? std::optional(settings) : std::nullopt;
}

// Reading a switch.

/// Fills a zeroed record. The lock keeps a programming from falling between two steps.
int read_switch(const char* mac, di_elem& state) {
    const CommandLock lock(CommandLock::elsewhere);
    if (!lock) return EOC_BUSY;
    set_text(state.mac, mac_text(mac));
    for (const ProbeStep step : g_probe_cnu_switch) {
        if (const int result = step(&int6k, &state)) return result;
    }
    return EOC_OK;
}

void log_switch(const Device& cnu, const di_elem& state) {
    logger.common("switch ports", state.port_count);
    for (int p = 0; p < EOC_CNU_PORTS; ++p) {
        const di_port& port = state.ports[p];
        const auto line =
            Text<64>::format("port enabled %d, link %d, VLAN mode %d", port.enabled, port.link_up, port.vlan_mode);
        logger.common(line.c_str(), p);
    }
    log_about(cnu, " Read the 8306 OK----", EOC_OK);
}

bool read_switch_patiently(const Device& cnu, di_elem& state) {
    const CommandLock lock(CommandLock::elsewhere);
    if (!lock) return false;
    int6k.channel->timeout_ms = switch_timeout_ms;
    return read_switch(cnu.mac(), state) == EOC_OK;
}

void take_in_switch(Device& cnu) {
    di_elem state{};
    if (!read_switch_patiently(cnu, state)) return;
    const bool kept = cnu.change([&](di_elem& record) {
        update_cnu_node(&record, &state);
        ++record.switch_read_count;
    });
    if (!kept) return;

    if (!waiting_settings(cnu, mirrored_row(cnu))) {  // they would be overwritten
        rtk8306_dev_elem settings{};
        cnu_devinfo_to_rek8306(&state, &settings);
        store_in_switch_list(cnu, settings);
    }
    log_switch(cnu, state);
}

// The model road. Values are compared as the switch holds them: a CNU that was programmed from a model must still match
// it when its switch is read again.

enum Difference { none = 0, in_storm_settings = 1, in_port_settings = 2, in_trunk = 3 };

bool same_flag(uint32_t a, uint32_t b) { return (a != 0) == (b != 0); }

bool same_limit(uint32_t a, uint32_t b) {
    const auto megabits = [](uint32_t rate) { return rate < line_rate ? rate / rate_units_per_megabit : 0; };
    return megabits(a) == megabits(b);
}

void write_no_limit_as_zero(auto& port) {
    if (port.rate_dir0 == line_rate) port.rate_dir0 = 0;
    if (port.rate_dir1 == line_rate) port.rate_dir1 = 0;
}

bool same_storm_settings(const cnu_model_port& wanted, const di_elem& record) {
    return same_flag(wanted.storm1.enable, record.storm1_enable) && wanted.storm1.level == record.storm_level &&
           same_flag(wanted.storm2.enable, record.storm2_enable) &&
           same_flag(wanted.storm3.enable, record.storm3_enable);
}

bool same_port_settings(const cnu_model_port& wanted, const di_port& port) {
    return same_flag(wanted.port_enable, port.enabled) && wanted.vlan_mode == port.vlan_mode &&
           wanted.port_priority == port.priority && wanted.dot1p_priority == port.dot1p_priority &&
           same_limit(wanted.rate_dir0, port.rate_dir0) && same_limit(wanted.rate_dir1, port.rate_dir1) &&
           (wanted.vlan_mode == no_vlan || wanted.pvid == port.pvid);
}

Difference compare(cnu_model_elem_new& model, di_elem& record) {
    for (size_t p = 0; p < EOC_CNU_PORTS; ++p) {
        write_no_limit_as_zero(model.ports[p]);
        write_no_limit_as_zero(record.ports[p]);
        if (!same_port_settings(model.ports[p], record.ports[p])) return in_port_settings;
        if (trunk_differs(model.ports[p], record.ports[p])) return in_trunk;
    }
    return same_storm_settings(model.ports[0], record) ? none : in_storm_settings;
}

void follow_model(Device& cnu) {
    Text<compared_model_characters + 1> name;
    cnu.read([&](const di_elem& record) { name.append(text_of(record.model)); });
    cnu_model_elem_new model;
    if (cnu_config_get_model_ram_new(name.c_str(), compared_model_characters, &model) != EOC_OK) return;

    Difference difference = none;
    cnu.change([&](di_elem& record) { difference = compare(model, record); });
    if (difference == none) return;
    set_text(model.mac, mac_text(cnu.mac()));
    if (sync_cnu_switch_config(&int6k, &model) != EOC_OK) return;

    rtk8306_dev_elem settings{};
    cnu_model_to_rek8306_new(&model, &settings);
    cnu.change([&](di_elem& record) { cnu_model_to_dev_info_new(&model, &record); });
    logger.common(" ---Mode  config   CNU   OK ", store_in_switch_list(cnu, settings));
    logger.common(" ---reslut ", difference);
}

// The other two cases.

void apply_stored_settings(Device& cnu, const rtk8306_dev_elem& settings) {
    const int result = set_one_cnu_config(&int6k, cnu.mac(), &settings);
    log_about(cnu, "config the Cnu ----", result);
    if (result != EOC_OK) return;
    cnu.change([&](di_elem& record) {
        cnu_switch_config_dev1(&record, &settings);
        record.online_config_pending = 0;
    });
}

/// The direct roads and the templates can leave a switch with PVIDs that would be refused, and its ports would stay
/// open.
int program_closed_ports(const Device& cnu, rtk8306_dev_elem settings) {
    for (rtk8306_port& port : settings.ports) {
        if (!is_usable_vlan(port.pvid)) port.pvid = default_vlan;
    }
    return set_one_cnu_config(&int6k, cnu.mac(), &settings);
}

bool close_user_ports(Device& cnu) {
    log_about(cnu, "The Cnu is unAuthorization----", 0);
    rtk8306_dev_elem settings{};
    if (!cnu.read([&](const di_elem& record) { cnu_dev_to_one_info(&settings, &record); })) return false;
    if (program_closed_ports(cnu, settings) != EOC_OK) return false;
    cnu.change([](di_elem& record) {
        for (size_t p = 0; p < EOC_CNU_PORTS; ++p) record.ports[p].enabled = 0;
    });
    store_in_switch_list(cnu, settings);
    return true;
}

/// Each open port is worth one attempt a round.
void shut_out(Device& cnu) {
    int attempts = 0;
    cnu.read([&](const di_elem& record) {
        for (size_t p = 0; p < EOC_CNU_PORTS; ++p) attempts += record.ports[p].enabled != 0;
    });
    while (attempts > 0 && !close_user_ports(cnu)) --attempts;
}

void provision(Device& cnu) {
    const cnu_WL_elem row = mirrored_row(cnu);
    logger.common(Text<48>::format("conf_status of %s", cnu.mac()).c_str(), row.conf_status);

    if (row.auth_status == 0) {
        shut_out(cnu);
    } else if (row.auth_status == 1 && row.conf_status == 1) {
        follow_model(cnu);
    } else if (const auto settings = waiting_settings(cnu, row)) {
        apply_stored_settings(cnu, *settings);
    }
}

}  // namespace

namespace eoc {

bool is_supported_model(const di_elem& record) {
    constexpr std::string_view models[] = {"QZ-TRM-61C", "QZ-TRM-61A", "QZ-TRM-61E", "QZ-TRM-61G"};
    return std::ranges::any_of(models, [&](std::string_view name) { return text_of(record.model).starts_with(name); });
}

void read_new_switches() {
    for_each_device([](Device& device) {
        if (device.is_online_cnu() && device.get(&di_elem::switch_read_count) == 0) take_in_switch(device);
    });
}

void provision_switches() {
    const auto is_managed = [](const di_elem& cnu) { return cnu.switch_read_count != 0 && is_supported_model(cnu); };
    for_each_device([=](Device& device) {
        if (device.is_online_cnu() && device.is(is_managed)) provision(device);
    });
}

}  // namespace eoc

int probe_dev_cnu_switch_info(di_elem* cnu) {
    if (!cnu) return EOC_BAD_ARGUMENT;
    di_elem state{};
    if (const int result = read_switch(cnu->mac, state)) return result;
    return update_cnu_node(cnu, &state);
}

int get_cnu_port_link_state(uint8_t /*unused*/, uint8_t index, uint8_t port, uint8_t* up) {
    if (!up) return EOC_BAD_ARGUMENT;
    cnu_WL_elem row{};
    if (const int result = get_cnu_index_list(&row, index)) {
        return logger.fail(EOC_BAD_ARGUMENT, "**not found cnu**ERROR**!", "eoc_cnu_wh_list_tbl2", result);
    }
    return dcc_rtl8306_get_port_link_stat(&int6k, terminated(row.mac).c_str(), port, up);
}
