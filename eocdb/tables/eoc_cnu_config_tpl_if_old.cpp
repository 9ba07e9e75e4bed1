// The model table in the old format.
#include "common/ram_table.h"
#include "eocdb/tables/cnu_models.h"

using namespace eoc;
using namespace eoc::models;

namespace {

using Model = cnu_model_elem;

using Settings = Fields<&Model::word4, &Model::port_enable, &Model::port_priority, &Model::rate_dir1, &Model::words188,
                        &Model::rate_dir0, &Model::words220, &Model::vlan_mode, &Model::pvid, &Model::dot1p_priority,
                        &Model::word272, &Model::storm1_enable, &Model::storm1_level, &Model::storm3_enable,
                        &Model::storm3_level, &Model::storm2_enable, &Model::storm2_level, &Model::conversion_marker>;

void fill_defaults(cnu_model_table& table) {
    table.header = {.tbl_version = 1, .rows_in_use = 4};
    uint32_t index = 1;
    for (Model& model : table.rows) {
        model.index = index++;
        std::ranges::fill(model.port_enable, 1);
        std::ranges::fill(model.pvid, 1);
        std::ranges::fill(model.rate_dir0, default_rate_dir0);
        std::ranges::fill(model.rate_dir1, default_rate_dir1);
        model.storm1_level[0] = default_storm_level;
    }
    set_text(table.rows[0].name, "QZ-TRM-61A-PalmRik");
}

constexpr Table<cnu_model_table> file =
    model_file(old_models_path, "TORVANE.EOC.CNU.CONFIG.TBL", Load::defaults, fill_defaults);

cnu_model_table cnu_model_g_list;
constinit RamTable ram{cnu_model_g_list};

int get_by_name(auto& store, const char* name, uint32_t length, Model* out, uint32_t* version) {
    if (!name) return EOC_BAD_ARGUMENT;
    return store.read(
        [=](const cnu_model_table& table) { return get_row(table, named_like(name, length), out, version); });
}

Edit update(Model& slot, const Model& model) {
    ++slot.change_count;
    Settings::copy(slot, model);
    return Edit::changed();
}

Edit set_by_name(cnu_model_table& table, const Model& model) {
    const std::string_view name = text_of(model.name);
    const auto named = rows_until(rows(table), [](const Model& slot) { return !slot.name[0]; });
    if (Model* slot = find_row(named, named_like(name.data(), name.size()))) {
        return Settings::differ(*slot, model) ? update(*slot, model) : Edit::uncounted();
    }

    uint32_t highest = 1;
    for (const Model& slot : named) highest = std::max(highest, slot.index);
    Model* slot = claim_slot(table, named.size());
    if (!slot) return Edit::none(EOC_TABLE_FULL);
    slot->index = highest + 1;
    slot->change_count = 1;
    take_name(*slot, model);
    Settings::copy(*slot, model);
    table.header.tbl_version = 2;  // a new model starts the count again
    return Edit::uncounted();
}

Edit remove_and_renumber(cnu_model_table& table, size_t row) {
    for (Model& later : rows(table).subspan(row + 1)) --later.index;
    return remove_row(table, row);
}

}  // namespace

int models::load_old_models(cnu_model_table& table, uint32_t* file_version) {
    if (const int result = file.load(&table, file_version)) return result;
    return ram.replace(&table);
}

int cnu_config_create_empty_tbl(cnu_model_table* table) { return file.create(table); }

int cnu_config_load_tbl(cnu_model_table* table, uint32_t* file_version) { return file.load(table, file_version); }

int cnu_config_get_model_tbl_data(cnu_model_table* table) { return file.load(table); }

int cnu_config_save_tbl(const cnu_model_table* table, uint32_t file_version) { return file.save(table, file_version); }

int cnu_config_get_tbl_capacity() { return file.rows_in_use(); }

int cnu_config_taber_version() { return file.version(); }

int cnu_config_set_tpl_capacity(uint16_t count) {
    return file.change([=](cnu_model_table& table) { return set_rows_in_use(table, count); });
}

int cnu_config_get_model_number() {
    file.read([](const cnu_model_table&) { return EOC_OK; });
    return 0;
}

int cnu_config_to_ram() {
    return file.read([](const cnu_model_table& table) { return ram.replace(&table); });
}

int cnu_config_get_model(const char* name, uint32_t length, cnu_model_elem* out, uint32_t* version) {
    return get_by_name(file, name, length, out, version);
}

int cnu_config_get_model_ram(const char* name, uint32_t length, cnu_model_elem* out, uint32_t* version) {
    if (!out || !version) return EOC_BAD_ARGUMENT;
    return get_by_name(ram, name, length, out, version);
}

int cnu_config_get_model2(uint32_t index, cnu_model_elem* out, uint32_t* version) {
    const auto has_index = [=](const Model& model) { return model.index == index; };
    return file.read([=](const cnu_model_table& table) { return get_row(table, has_index, out, version); });
}

int cnu_config_set_model(const cnu_model_elem* model) {
    if (!model) return EOC_OK;
    return file.change([=](cnu_model_table& table) { return set_by_name(table, *model); });
}

int cnu_config_set_model_index(uint32_t slot, const cnu_model_elem* model) {
    if (!model) return EOC_OK;
    return file.change([=](cnu_model_table& table) {
        if (slot >= CNU_MAX_MODELS) return Edit::none();
        Model& stored = table.rows[slot];
        const bool renamed = take_name(stored, *model);
        return renamed || Settings::differ(stored, *model) ? update(stored, *model) : Edit::none();
    });
}

int cnu_config_add_model(uint32_t slot, cnu_model_elem* model) {
    if (!model || slot > CNU_MAX_MODELS) return EOC_OK;
    if (slot == CNU_MAX_MODELS) return EOC_BAD_ARGUMENT;
    return file.change([=](cnu_model_table& table) {
        if (slot == table.header.rows_in_use) {  // growing counts as a change of its own
            ++table.header.rows_in_use;
            ++table.header.tbl_version;
        }
        model->index = slot + 1;
        table.rows[slot] = *model;
        return Edit::changed();
    });
}

int cnu_config_del_model(const char* name, uint32_t length) {
    if (!name) return EOC_BAD_ARGUMENT;
    return file.change([=](cnu_model_table& table) {
        const Model* found = find_row(rows(table), named_like(name, length));
        return found ? remove_and_renumber(table, found - table.rows) : Edit::none();
    });
}

int cnu_config_del_model2(uint32_t position) {
    return file.change([=](cnu_model_table& table) {
        const size_t count = rows(table).size();
        if (position < 1 || position > count || count < 2) return Edit::none();
        return remove_and_renumber(table, position - 1);
    });
}
