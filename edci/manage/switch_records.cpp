#include "edci/manage/switch_records.h"

#include "common/bytes.h"
#include "edci/manage/device_table.h"

using namespace eoc;

namespace {

/// Gives a record that has storm settings for each port those of the model: every enable is followed by the one level.
void repeat_storm_settings(MutableBytes place, const cnu_model_elem_new& model) {
    const cnu_model_port& first = model.ports[0];
    Writer words(place);
    for (const uint32_t enable : {first.storm1.enable, first.storm2.enable, first.storm3.enable}) {
        words.put(enable).put(first.storm1.level);
    }
}

auto old_port_settings(const cnu_model_elem& model, size_t p) {
    return std::tie(model.port_enable[p], model.pvid[p], model.vlan_mode, model.port_priority[p],
                    model.dot1p_priority[p], model.rate_dir0[p], model.rate_dir1[p]);
}

auto old_storm_settings(const cnu_model_elem& model) {
    return std::tie(model.storm1_enable[0], model.storm1_level[0], model.storm2_enable[0], model.storm3_enable[0]);
}

/// Where the agent's pages expect the port settings: the priorities and the rates are crossed, and the VLAN mode is the
/// switch's.
auto crossed_port_settings(di_elem& device, size_t p) {
    di_port& port = device.ports[p];
    return std::tie(port.enabled, port.pvid, std::ignore, port.dot1p_priority, port.priority, port.rate_dir1,
                    port.rate_dir0);
}

void copy_vlan_entry(cnu_switch_vlan_elem& entry, const di_port& port) {
    entry.pvid = port.pvid;
    entry.dot1p_priority = port.priority;
}

int fill_direct_buffer(const di_elem* from, cnu_switch_drect_buf* to, bool enabled) {
    if (!from || !to) return EOC_BAD_ARGUMENT;
    for (size_t p = 0; p < EOC_CNU_PORTS; ++p) {
        copy_vlan_entry(to->settings.vlan[p], from->ports[p]);
        to->settings.vlan[p].tagged = enabled ? from->vlan_mode : 0;
        to->settings.port_info[p].port_enable = enabled;
    }
    return EOC_OK;
}

void fill_direct_settings(cnu_switch_settings& to, const di_elem& from) {
    for (size_t p = 0; p < EOC_CNU_PORTS; ++p) {
        const di_port& port = from.ports[p];
        copy_vlan_entry(to.vlan[p], port);
        cnu_switch_port_info_elem& info = to.port_info[p];
        info.port_enable = port.enabled;
        info.port_priority = port.dot1p_priority;
        info.rate_dir0 = port.rate_dir0;
        info.rate_dir1 = port.rate_dir1;
    }
    cnu_switch_storm_elem& storm = to.storm[0];
    std::tie(storm.storm1_enable, storm.storm_level, storm.storm2_enable, storm.storm3_enable) = storm_settings(from);
}

}  // namespace

int cnu_devinfo_to_rek8306(const di_elem* from, rtk8306_dev_elem* to) {
    if (!from || !to) return EOC_BAD_ARGUMENT;
    to->dev_id = from->id;
    to->parent_id = from->parent_id;
    copy_switch_settings(*to, *from);
    for (size_t p = 0; p < EOC_CNU_PORTS; ++p) to->ports[p].link_status = from->ports[p].link_up;
    return EOC_OK;
}

int cnu_dev_to_one_info(rtk8306_dev_elem* to, const di_elem* from) {
    if (!from || !to) return EOC_BAD_ARGUMENT;
    copy_switch_settings(*to, *from);
    for (rtk8306_port& port : to->ports) port.port_enable = 0;
    return EOC_OK;
}

int cnu_switch_config_dev1(di_elem* to, const rtk8306_dev_elem* from) {
    if (!from || !to) return EOC_BAD_ARGUMENT;
    copy_switch_settings(*to, *from);
    return EOC_OK;
}

int cnu_model_to_rek8306_new(const cnu_model_elem_new* from, rtk8306_dev_elem* to) {
    if (!from || !to) return EOC_BAD_ARGUMENT;
    copy_switch_settings(*to, *from);
    for (rtk8306_port& port : to->ports) {
        repeat_storm_settings(mutable_bytes_of(port).subspan(offsetof(rtk8306_port, storm1_enable)), *from);
    }
    return EOC_OK;
}

int cnu_model_to_dev_info_new(const cnu_model_elem_new* from, di_elem* to) {
    if (!from || !to) return EOC_BAD_ARGUMENT;
    copy_switch_settings(*to, *from);
    // The copies run on into the reserved bytes behind the record's own storm settings.
    const MutableBytes storm_area = mutable_bytes_of(*to).subspan(offsetof(di_elem, storm1_enable));
    for (size_t p = 0; p < EOC_CNU_PORTS; ++p) {
        repeat_storm_settings(storm_area.subspan(p * sizeof(cnu_switch_storm_elem)), *from);
    }
    return EOC_OK;
}

int update_cnu_node(di_elem* to, const di_elem* from) {
    if (!from || !to) return EOC_BAD_ARGUMENT;
    to->vlan_mode = from->vlan_mode;
    to->port_count = from->port_count;
    storm_settings(*to) = storm_settings(*from);
    for (size_t p = 0; p < EOC_CNU_PORTS; ++p) {
        port_settings(to->ports[p]) = port_settings(from->ports[p]);
        to->ports[p].link_up = from->ports[p].link_up;
        std::ranges::copy(from->ports[p].vlan_bitmap, to->ports[p].vlan_bitmap);
    }
    return EOC_OK;
}

int cnu_model_to_rek8306(const cnu_model_elem* from, rtk8306_dev_elem* to) {
    if (!from || !to) return EOC_BAD_ARGUMENT;
    for (size_t p = 0; p < EOC_CNU_PORTS; ++p) port_settings(to->ports[p]) = old_port_settings(*from, p);
    storm_settings(*to) = old_storm_settings(*from);
    return EOC_OK;
}

int cnu_switch_config_dev(const rtk8306_dev_elem* from, di_elem* to) {
    if (!from || !to) return EOC_BAD_ARGUMENT;
    for (size_t p = 0; p < EOC_CNU_PORTS; ++p) crossed_port_settings(*to, p) = port_settings(from->ports[p]);
    to->vlan_mode = from->ports[0].vlan_mode;
    storm_settings(*to) = storm_settings(*from);
    return EOC_OK;
}

int cnu_model_to_dev_info(const cnu_model_elem* from, di_elem* to) {
    if (!from || !to) return EOC_BAD_ARGUMENT;
    for (size_t p = 0; p < EOC_CNU_PORTS; ++p) crossed_port_settings(*to, p) = old_port_settings(*from, p);
    to->vlan_mode = from->vlan_mode;
    storm_settings(*to) = old_storm_settings(*from);
    return EOC_OK;
}

int get_cnu_config_to_dev(const di_elem* from, cnu_switch_drect_buf* to) { return fill_direct_buffer(from, to, false); }

int get_cnu_config_to_dev1(const di_elem* from, cnu_switch_drect_buf* to) { return fill_direct_buffer(from, to, true); }

int _get_cnu_switch_argv(cnu_switch_settings* to, const char* mac) {
    constexpr size_t searched_slots = 4;
    if (!to || !mac) return EOC_BAD_ARGUMENT;
    std::optional<Device> device = find_device(mac, searched_slots);
    const bool found = device && device->change([=](di_elem& record) {
        record.switch_read_count = 0;
        fill_direct_settings(*to, record);
    });
    return found ? EOC_OK : EOC_NOT_FOUND;
}

int _get_cnu_switch_item() { return EOC_OK; }
