// The model table in the new format, and the conversion of the old one into it.
#include <eoc/device_info.h>

#include <atomic>

#include "common/ram_table.h"
#include "eocdb/tables/cnu_models.h"

using namespace eoc;
using namespace eoc::models;

namespace {

using Model = cnu_model_elem_new;
using Port = cnu_model_port;

using PortSettings = Fields<&Port::port_enable, &Port::port_priority, &Port::rate_dir1, &Port::rate_dir0,
                            &Port::vlan_mode, &Port::pvid, &Port::dot1p_priority>;

void fill_default_model(Model& model) {
    for (Port& port : model.ports) {
        port = {.port_enable = 1, .pvid = 1, .rate_dir1 = default_rate_dir1, .rate_dir0 = default_rate_dir0};
    }
    // Stored tables have the level in the enable byte, where it reads as "on".
    model.ports[0].storm1.enable = default_storm_level;
}

void fill_defaults(cnu_model_table_new& table) {
    table.header = {.tbl_version = 1, .rows_in_use = CNU_MAX_MODELS};
    fill_default_model(table.slot0);
    std::ranges::for_each(table.rows, fill_default_model);
    set_text(table.rows[0].name, "QZ-TRM-61A-Palmrik");
}

constexpr Table<cnu_model_table_new> file = model_file(
    "/syscfg/eoc_cnu_config_tbl_new.dat", "TORVANE.EOC.CNU.CONFIG.NEW.TBL", Load::defaults_then_read, fill_defaults);

cnu_model_table_new cnu_model_g_list_new;
constinit RamTable ram{cnu_model_g_list_new};

/// The conversion marker, once this process has seen or written it.
constinit std::atomic<int> g_eoc_config_model_flat = 0;

void set_storm(cnu_model_storm& filter, uint8_t enable, uint32_t level) {
    filter.enable = enable;
    filter.level = level;
}

void convert_model(const cnu_model_elem& old, Model& model) {
    take_name(model, old);
    for (size_t p = 0; p < EOC_CNU_PORTS; ++p) {
        Port& port = model.ports[p];
        port.port_enable = old.port_enable[p];
        port.port_priority = old.port_priority[p];
        port.vlan_mode = old.vlan_mode;
        port.pvid = old.pvid[p];
        port.dot1p_priority = old.dot1p_priority[p];
        port.rate_dir1 = old.rate_dir1[p];
        port.rate_dir0 = old.rate_dir0[p];
        set_storm(port.storm1, old.storm1_enable[p], old.storm1_level[p]);
        set_storm(port.storm2, old.storm2_enable[p], old.storm2_level[p]);
        set_storm(port.storm3, old.storm3_enable[p], old.storm3_level[p]);
    }
}

/// Loads the old RAM image, and converts the old file unless it is marked. The marker is saved last, so that an
/// interrupted conversion is done again.
int convert_files_once() {
    const Heap<cnu_model_table> old_table = allocate<cnu_model_table>();
    if (!old_table) return file.logger.fail(EOC_NO_RESOURCE, no_memory_for_image, old_models_path, ENOMEM);
    const StoreLock lock;
    uint32_t old_file_version = 0;
    if (const int result = load_old_models(*old_table, &old_file_version)) return result;
    uint32_t& marker = old_table->rows[0].conversion_marker;
    if (marker == CNU_MODEL_CONVERTED) return EOC_OK;

    const int result = file.change([&](cnu_model_table_new& table) {
        update_old_model_to_new(old_table.get(), &table);
        return Edit::uncounted();
    });
    if (result != EOC_OK) return result;
    marker = CNU_MODEL_CONVERTED;
    return cnu_config_save_tbl(old_table.get(), old_file_version);
}

void copy_settings(Model& slot, const Model& model) {
    const Port& first = model.ports[0];
    for (size_t p = 0; p < EOC_CNU_PORTS; ++p) {
        Port& port = slot.ports[p];
        const Port& given = model.ports[p];
        PortSettings::copy(port, given);
        if (given.vlan_mode == DI_VLAN_MODE_TRUNK) std::ranges::copy(given.vlan_bitmap, port.vlan_bitmap);
        // The switch has one set of storm filters, with one level.
        set_storm(port.storm1, first.storm1.enable, first.storm1.level);
        set_storm(port.storm2, first.storm2.enable, first.storm1.level);
        set_storm(port.storm3, first.storm3.enable, first.storm1.level);
    }
    slot.ports[0].byte572 = first.byte572;
    slot.word200 = model.word200;
}

}  // namespace

int cnu_config_create_empty_new_tbl(cnu_model_table_new* table) { return file.create(table); }

int cnu_config_load_tbl_new(cnu_model_table_new* table, uint32_t* file_version) {
    return file_version ? file.load(table, file_version) : EOC_BAD_ARGUMENT;
}

int cnu_config_get_model_tbl_data_new(cnu_model_table_new* table) { return file.load(table); }

int cnu_config_save_new_tbl(const cnu_model_table_new* table, uint32_t file_version) {
    return file.save(table, file_version);
}

int cnu_config_taber_version_new() { return file.version(); }

int update_old_model_to_new(const cnu_model_table* old_table, cnu_model_table_new* new_table) {
    if (!old_table || !new_table) return EOC_BAD_ARGUMENT;
    new_table->header.tbl_version = 1;
    new_table->header.rows_in_use = old_table->header.rows_in_use;
    Model* model = new_table->rows;
    for (const cnu_model_elem& old : rows(*old_table)) convert_model(old, *model++);
    return EOC_OK;
}

int cnu_config_to_ram_new() {
    if (g_eoc_config_model_flat == 0) {
        if (const int result = convert_files_once()) return result;
    }
    const int result = file.read([](const cnu_model_table_new& table) { return ram.replace(&table); });
    if (result == EOC_OK) g_eoc_config_model_flat = CNU_MODEL_CONVERTED;
    return result;
}

int cnu_config_get_model_ram_new(const char* name, uint32_t length, cnu_model_elem_new* out) {
    if (!name || !out) return EOC_BAD_ARGUMENT;
    const int result = ram.read(
        [=](const cnu_model_table_new& table) { return get_row(table, named_like(name, length), out, nullptr); });
    if (result == EOC_OK) return EOC_OK;
    clear(*out);
    return CNU_MODEL_UNKNOWN;
}

int cnu_config_set_model_index_new(uint32_t slot, const cnu_model_elem_new* model) {
    if (!model) return EOC_OK;
    if (slot > CNU_MAX_MODELS) return EOC_BAD_ARGUMENT;
    return file.change([=](cnu_model_table_new& table) {
        Model& stored = slot == 0 ? table.slot0 : table.rows[slot - 1];
        const Model before = stored;
        take_name(stored, *model);
        copy_settings(stored, *model);
        return same_bytes(stored, before) ? Edit::none() : Edit::changed();
    });
}

int cnu_config_add_model_new() {
    return file.change([](cnu_model_table_new& table) {
        return claim_slot(table, table.header.rows_in_use) ? Edit::uncounted() : Edit::none(EOC_BAD_ARGUMENT);
    });
}

int cnu_config_del_model_new(uint32_t slot) {
    return file.change([=](cnu_model_table_new& table) {
        return slot >= 1 && slot <= rows(table).size() ? remove_row(table, slot - 1) : Edit::none();
    });
}
