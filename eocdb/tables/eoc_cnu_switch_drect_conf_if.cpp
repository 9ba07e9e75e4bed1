// The buffer in which the agent collects settings to program a CNU's switch with at once.
#include <eoc/direct_switch.h>

#include "eocdb/table.h"

using namespace eoc;

namespace {

using Buffer = cnu_switch_drect_buf;

constexpr Table<Buffer> file{
    .path = "/syscfg/eoc_cnu_switch_drect_buf.dat",
    .tag = "TORVANE.CNU.SWITCH.BUF",
    .when_missing = Load::try_defaults_then_read,
    .defaults = [](Buffer& buffer) { buffer.header.rows_in_use = 1; },
    .logger = {"eoc_cnu_switch_drect_conf_if"},
    .load_failed = "**EOC_CNU_SWITCH_DRECT_FILE** Load TUVO SWITCHtable **ERROR**!",
    .save_failed = "**EOC_CNU_SWITCH_DRECT_FILE** Save CNU switch buf **ERROR**!",
};

/// A part with an entry for each user port.
template <class Entry>
using PortPart = Entry (cnu_switch_settings::*)[EOC_CNU_PORTS];

template <class Entry>
int get_entries(PortPart<Entry> part, Entry* out) {
    if (!out) return EOC_BAD_ARGUMENT;
    return file.read([=](const Buffer& buffer) {
        std::ranges::copy(buffer.settings.*part, out);
        return EOC_OK;
    });
}

int store(const void* given, auto put) {
    if (!given) return EOC_BAD_ARGUMENT;
    return file.change([=](Buffer& buffer) {
        put(buffer);
        return Edit::uncounted();
    });
}

template <class Entry>
int set_entry(PortPart<Entry> part, uint32_t cnu_switch_port_g_elem::*part_flag, const Entry* entry, int index,
              uint32_t flag) {
    if (index < 0 || index >= EOC_CNU_PORTS) return EOC_BAD_ARGUMENT;
    return store(entry, [=](Buffer& buffer) {
        (buffer.settings.*part)[index] = *entry;
        buffer.global.*part_flag = flag;
    });
}

int save_without_target(Buffer& buffer) {
    clear(buffer.global);
    return file.save(&buffer, file.first_file_version);
}

}  // namespace

int eoc_cnu_switch_drect_create_empty_buf(Buffer* buffer) { return file.create(buffer); }

int eoc_cnu_switch_drect_load_buf(Buffer* buffer, uint32_t* file_version) { return file.load(buffer, file_version); }

int eoc_cnu_switch_drect_save_buf(const Buffer* buffer, uint32_t file_version) {
    return file.save(buffer, file_version);
}

int eoc_cnu_switch_get_buf_wersion() { return file.version(); }

int eoc_cnu_switch_get_vlan_elem(cnu_switch_vlan_elem* out) { return get_entries(&cnu_switch_settings::vlan, out); }

int eoc_cnu_switch_get_port_info_elem(cnu_switch_port_info_elem* out) {
    return get_entries(&cnu_switch_settings::port_info, out);
}

int eoc_cnu_switch_get_storm_elem(cnu_switch_storm_elem* out) { return get_entries(&cnu_switch_settings::storm, out); }

int eoc_cnu_switch_get_port_g_elem(cnu_switch_port_g_elem* out) {
    if (!out) return EOC_BAD_ARGUMENT;
    return file.read([=](const Buffer& buffer) { return give_row(&buffer.global, out); });
}

int eoc_cnu_switch_get_snooping_elem(cnu_switch_snooping_elem* out) {
    if (!out) return EOC_BAD_ARGUMENT;
    return file.read([=](const Buffer& buffer) { return give_row(&buffer.settings.snooping, out); });
}

int eoc_cnu_switch_set_vlan_elem(const cnu_switch_vlan_elem* entry, int index, uint32_t flag) {
    return set_entry(&cnu_switch_settings::vlan, &cnu_switch_port_g_elem::vlan_set, entry, index, flag);
}

int eoc_cnu_switch_set_port_info_elem(const cnu_switch_port_info_elem* entry, int index, uint32_t flag) {
    return set_entry(&cnu_switch_settings::port_info, &cnu_switch_port_g_elem::port_info_set, entry, index, flag);
}

int eoc_cnu_switch_set_storm_elem(const cnu_switch_storm_elem* entry, int index, uint32_t flag) {
    return set_entry(&cnu_switch_settings::storm, &cnu_switch_port_g_elem::storm_set, entry, index, flag);
}

int eoc_cnu_switch_set_port_g_elem(const cnu_switch_port_g_elem* part) {
    return store(part, [=](Buffer& buffer) { buffer.global = *part; });
}

int eoc_cnu_switch_snooping_elem(const cnu_switch_snooping_elem* part) {
    return store(part, [=](Buffer& buffer) { buffer.settings.snooping = *part; });
}

int eoc_cnu_switch_buf_clear(Buffer* buffer) {
    if (!buffer) return EOC_BAD_ARGUMENT;
    clear(buffer->settings);
    return save_without_target(*buffer);
}

int eoc_cnu_switch_buf_clear2(Buffer* buffer) {
    if (!buffer) return EOC_BAD_ARGUMENT;
    if (buffer->global.vlan_set) clear(buffer->settings.vlan);
    if (buffer->global.port_info_set) clear(buffer->settings.port_info);
    if (buffer->global.storm_set) clear(buffer->settings.storm);
    return save_without_target(*buffer);
}
