// The list of each CNU's switch settings, in a file and in RAM.
#include <eoc/cnu_switch_list.h>
#include <eoc/device_info.h>

#include <functional>

#include "common/ram_table.h"
#include "common/text.h"
#include "eocdb/table.h"

using namespace eoc;

rtk8306_list rtk_8306_g_cnu_config;

namespace {

using Record = rtk8306_dev_elem;
using Port = rtk8306_port;

constexpr Logger logger{"cnu_rtk8306switch_derect_config"};

void fill_defaults(rtk8306_list& list) { list.header.rows_in_use = 1; }

constexpr Table<rtk8306_list> file{
    .path = "/syscfg/cnu_rtk8306_list_tbl.dat",
    .tag = "TORVANE.EOC.CNU.RTK.LIST.TBL",
    .when_missing = Load::defaults,
    .defaults = fill_defaults,
    .logger = logger,
    .load_failed = "**CNU_RTK8306_LIST_TBL_FILE** Load CNU rtk8306 config  table **ERROR**!",
    .save_failed = "**CNU_RTK8306_LIST_TBL_FILE** save CNU rtk8306 config  table **ERROR**!",
};

constinit RamTable image{rtk_8306_g_cnu_config};

/// Every save of the RAM image leaves the VLAN modes of the first two records in the log.
void log_saved_image() {
    // "全局表配置": settings of the global table
    constexpr char message[] = "\xC8\xAB\xBE\xD6\xB1\xED\xC5\xE4\xD6\xC3";
    std::array<uint32_t, 2 * EOC_CNU_PORTS> modes{};
    image.read([&](const rtk8306_list& list) {
        for (size_t i = 0; i < modes.size(); ++i) {
            modes[i] = list.rows[i / EOC_CNU_PORTS].ports[i % EOC_CNU_PORTS].vlan_mode;
        }
    });
    for (const uint32_t mode : modes) logger.common(message, mode);
}

/// The RAM image as the file's twin: where the file is saved, it logs.
constexpr struct {
    int read(auto look) const { return image.read(look); }

    int change(auto edit) const {
        Edit done = Edit::none();
        const int result = image.change([&](rtk8306_list& list) { return done = edit(list); });
        if (done.action != Edit::discard) log_saved_image();
        return result;
    }
} ram;

// Keys.

auto has_ids(uint32_t dev_id, uint32_t parent_id) {
    return [=](const Record& record) { return record.dev_id == dev_id && record.parent_id == parent_id; };
}

auto has_id_and_a_parent(uint32_t dev_id) {
    return [=](const Record& record) { return record.dev_id == dev_id && record.parent_id != 0; };
}

// What each of the four stores compares and copies. They update `stored` and tell whether that is a change.

using Settings = Fields<&Port::pvid, &Port::dot1p_map, &Port::vlan_mode, &Port::port_enable, &Port::port_priority,
                        &Port::rate_dir1, &Port::rate_dir0>;
using Storm = Fields<&Port::storm1_enable, &Port::storm1_level, &Port::storm2_enable, &Port::storm3_enable>;
using OtherStormLevels = Fields<&Port::storm2_level, &Port::storm3_level>;
using Reserved = Fields<&Port::reserved0, &Port::reserved1, &Port::reserved2, &Port::reserved3>;
using Bitmap = Fields<&Port::vlan_bitmap>;

using Update = bool (*)(Record& stored, const Record& given);

bool is_trunk(const Port& port) { return port.vlan_mode == DI_VLAN_MODE_TRUNK; }

bool any_port(const Record& stored, const Record& given, bool (*differs)(const Port&, const Port&)) {
    return !std::ranges::equal(stored.ports, given.ports, std::not_fn(differs));
}

bool replace_in_file(Record& stored, const Record& given) {
    const bool changed = any_port(stored, given, [](const Port& port, const Port& wanted) {
        return Settings::differ(port, wanted) || Storm::differ(port, wanted) ||
               OtherStormLevels::differ(port, wanted) || Reserved::differ(port, wanted);
    });
    if (changed) stored = given;
    return changed;
}

bool replace_in_ram(Record& stored, const Record& given) {
    const Port& filters = given.ports[0];
    const uint32_t level = stored.ports[0].storm1_level;
    const bool storm_differs =
        Storm::differ(stored.ports[0], filters) || filters.storm2_level != level || filters.storm3_level != level;
    const bool changed =
        storm_differs || any_port(stored, given, [](const Port& port, const Port& wanted) {
            return Settings::differ(port, wanted) || (is_trunk(wanted) && Bitmap::differ(port, wanted));
        });
    if (changed) stored = given;
    return changed;
}

bool merge_in_file(Record& stored, const Record& given) {
    const Record before = stored;
    for (size_t p = 0; p < EOC_CNU_PORTS; ++p) {
        Settings::copy(stored.ports[p], given.ports[p]);
        Storm::copy(stored.ports[p], given.ports[p]);
    }
    return !same_bytes(stored, before);
}

bool merge_in_ram(Record& stored, const Record& given) {
    const Record before = stored;
    for (size_t p = 0; p < EOC_CNU_PORTS; ++p) {
        Port& port = stored.ports[p];
        Settings::copy(port, given.ports[p]);
        if (is_trunk(port)) Bitmap::copy(port, given.ports[p]);
        Storm::copy(port, given.ports[0]);
        port.storm2_level = port.storm3_level = port.storm1_level;
    }
    if (same_bytes(stored, before)) return false;
    for (size_t p = 0; p < EOC_CNU_PORTS; ++p) stored.ports[p].link_status = given.ports[p].link_status;
    return true;
}

/// Updates the record that `matches`, unless a free slot comes first and takes `given`. Saves even without a change.
Edit store(rtk8306_list& list, const Record& given, auto matches, auto is_free, Update update) {
    const auto in_use = rows(list);
    const size_t slot =
        rows_until(in_use, [&](const Record& record) { return matches(record) || is_free(record); }).size();
    if (slot < in_use.size() && matches(in_use[slot])) {
        return update(in_use[slot], given) ? Edit::changed() : Edit::uncounted();
    }
    Record* added = claim_slot(list, slot);
    if (!added) return Edit::none(EOC_TABLE_FULL);
    *added = given;
    return Edit::changed();
}

Edit store_by_ids(rtk8306_list& list, uint32_t dev_id, uint32_t parent_id, const Record& given, Update update) {
    const auto is_free = [=](const Record& record) { return record.dev_id != dev_id && record.parent_id == 0; };
    return store(list, given, has_ids(dev_id, parent_id), is_free, update);
}

// The operations, on `file` or on `ram`.

int set_capacity(const auto& where, uint16_t count) {
    return where.change([=](rtk8306_list& list) { return set_rows_in_use(list, count); });
}

int get_dev(const auto& where, auto matches, Record* out) {
    if (!out) return EOC_BAD_ARGUMENT;
    return where.read([=](const rtk8306_list& list) { return get_row(list, matches, out, nullptr); });
}

int get_config_dev(const auto& where, Record* out, char* text) {
    if (!out || !text) return EOC_BAD_ARGUMENT;
    return where.read([=](const rtk8306_list& list) {
        const rtk8306_g_config& selected = list.g_config;
        const int result = get_row(list, has_ids(selected.cfg_dev_id, selected.cfg_parent_id), out, nullptr);
        if (result == EOC_OK) set_text({text, sizeof selected.cfg_text}, text_of(selected.cfg_text));
        return result;
    });
}

int set_dev(const auto& where, uint32_t dev_id, const Record* record, Update update) {
    if (!record) return EOC_BAD_ARGUMENT;
    return where.change(
        [=](rtk8306_list& list) { return store(list, *record, has_id_and_a_parent(dev_id), has_ids(0, 0), update); });
}

int del_dev(const auto& where, uint32_t dev_id) {
    return where.change([=](rtk8306_list& list) {
        if (!erase_row(rows(list), has_id_and_a_parent(dev_id))) return Edit::none();
        --list.header.rows_in_use;
        return Edit::changed();
    });
}

int get_g_config(const auto& where, rtk8306_g_config* out) {
    if (!out) return EOC_BAD_ARGUMENT;
    return where.read([=](const rtk8306_list& list) {
        *out = list.g_config;
        return EOC_OK;
    });
}

int set_g_config(const auto& where, const rtk8306_g_config* config) {
    if (!config) return EOC_BAD_ARGUMENT;
    return where.change([=](rtk8306_list& list) {
        list.g_config = *config;
        return Edit::uncounted();
    });
}

}  // namespace

int cnu_rtk8306_switch_create_empty_list(rtk8306_list* list) { return file.create(list); }

int cnu_rtk8306_switch_create_empty_list_ram() {
    return image.change([](rtk8306_list& list) {
        clear(list);
        fill_defaults(list);
        return Edit::uncounted();
    });
}

int cnu_rtk8306_switch_clear_the_file() {
    const Heap<rtk8306_list> list = file.new_image();
    if (!list) return EOC_NO_RESOURCE;
    file.load(list.get());  // so that the log tells when a damaged file was replaced
    return file.create(list.get());
}

int cnu_rtk8306_switch_load_list(rtk8306_list* list, uint32_t* file_version) { return file.load(list, file_version); }
int cnu_rtk8306_switch_load_list_ram(rtk8306_list* list) { return image.copy_to(list); }

int cnu_rtk8306_switch_get_all_list(rtk8306_list* list) { return file.load(list); }
int cnu_rtk8306_switch_get_all_list_ram(rtk8306_list* list) { return image.copy_to(list); }

int cnu_rtk8306_switch_save_list(const rtk8306_list* list, uint32_t file_version) {
    return file.save(list, file_version);
}

int cnu_rtk8306_switch_save_list_ram(const rtk8306_list* list) {
    if (const int result = image.replace(list)) return result;
    log_saved_image();
    return EOC_OK;
}

int cnu_rtk8306_switch_get_capacity() { return file.rows_in_use(); }
int cnu_rtk8306_switch_get_capacity_ram() { return image.rows_in_use(); }

int cnu_rtk8306_switch_get_version() { return file.version(); }
int cnu_rtk8306_switch_get_version_ram() { return image.version(); }

int cnu_rtk8306_switch_set_capacity(uint16_t count) { return set_capacity(file, count); }
int cnu_rtk8306_switch_set_capacity_ram(uint16_t count) { return set_capacity(ram, count); }

int cnu_rtk8306_switch_get_dev(uint32_t dev_id, uint32_t parent_id, rtk8306_dev_elem* out) {
    return get_dev(file, has_ids(dev_id, parent_id), out);
}

int cnu_rtk8306_switch_get_dev_ram(uint32_t dev_id, uint32_t parent_id, rtk8306_dev_elem* out) {
    return get_dev(ram, has_ids(dev_id, parent_id), out);
}

int cnu_rtk8306_switch_get_config_dev(rtk8306_dev_elem* out, char* text) { return get_config_dev(file, out, text); }
int cnu_rtk8306_switch_get_config_dev_ram(rtk8306_dev_elem* out, char* text) { return get_config_dev(ram, out, text); }

int cnu_rtk8306_switch_get_config_dev_ram1(rtk8306_dev_elem* out, uint32_t dev_id) {
    const auto has_id = [=](const Record& record) { return record.dev_id == dev_id; };
    return get_dev(ram, has_id, out);
}

int cnu_rtk8306_switch_set_dev(uint32_t dev_id, uint32_t /*unused*/, const rtk8306_dev_elem* record) {
    return set_dev(file, dev_id, record, replace_in_file);
}

int cnu_rtk8306_switch_set_dev_ram(uint32_t dev_id, uint32_t /*unused*/, const rtk8306_dev_elem* record) {
    return set_dev(ram, dev_id, record, replace_in_ram);
}

int cnu_rtk8306_switch_set_dev2(uint32_t dev_id, uint32_t parent_id, const rtk8306_dev_elem* record) {
    if (!record) return EOC_BAD_ARGUMENT;
    bool loaded = false;
    const int result = file.change([&](rtk8306_list& list) {
        loaded = true;
        return store_by_ids(list, dev_id, parent_id, *record, merge_in_file);
    });
    logger.common(" rtk8306  come in>>>> ", loaded ? EOC_OK : result);
    return result;
}

int cnu_rtk8306_switch_set_dev2_ram(uint32_t dev_id, uint32_t parent_id, const rtk8306_dev_elem* record) {
    if (!record) return EOC_BAD_ARGUMENT;
    const int result =
        image.change([=](rtk8306_list& list) { return store_by_ids(list, dev_id, parent_id, *record, merge_in_ram); });
    if (result != EOC_OK) return result;
    logger.common("tbl_data.tbl_header.tbl_version", image.version());
    log_saved_image();
    return EOC_OK;
}

int cnu_rtk8306_switch_del_dev(uint32_t dev_id, uint32_t /*unused*/) { return del_dev(file, dev_id); }
int cnu_rtk8306_switch_del_dev_ram(uint32_t dev_id, uint32_t /*unused*/) { return del_dev(ram, dev_id); }

int cnu_rtk8306_switch_get_g_config(rtk8306_g_config* out) { return get_g_config(file, out); }
int cnu_rtk8306_switch_get_g_config_ram(rtk8306_g_config* out) { return get_g_config(ram, out); }

int cnu_rtk8306_switch_set_g_config(const rtk8306_g_config* config) { return set_g_config(file, config); }
int cnu_rtk8306_switch_set_g_config_ram(const rtk8306_g_config* config) { return set_g_config(ram, config); }
