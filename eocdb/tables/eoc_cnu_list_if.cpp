// The white list's file.
#include <eoc/white_list.h>

#include "common/white_list_rows.h"
#include "eocdb/table.h"

using namespace eoc;

namespace {

void fill_defaults(cnu_wl_table& table) {
    table.header.rows_in_use = 1;
    table.info = {.info_word0 = 105, .white_limit = 128};
    const uint32_t created = now();
    uint32_t slot = 0;
    for (cnu_WL_elem& row : table.rows) {
        row = {.index = slot++,
               .window_start = 3000,
               .window_end = 6000,
               .conf_status = 1,
               .set_time = created,
               .create_time = created};
    }
}

constexpr Table<cnu_wl_table> file{
    .path = white_list::path,
    .tag = "TORVANE.EOC.CNU.WL.LIST.TBL",
    .when_missing = Load::defaults,
    .defaults = fill_defaults,
    .logger = {"eoc_cnu_list_if"},
    .load_failed = "**EoC-CNU-LIST-FILE** Load CNU list table **ERROR**!",
    .save_failed = "**EoC-CNU-LIST-FILE** Save CNU list table **ERROR**!",
};

void start_unauthorised(cnu_WL_elem& row) {
    row.auth_status = 0;
    white_list::open_72_hour_window(row);
}

}  // namespace

int _cnu_list_create_empty_tbl(cnu_wl_table* table) { return file.create(table); }

int _cnu_clean_white_load_tbl(cnu_wl_table* table, uint32_t* file_version) {
    const StoreLock lock;
    if (const int result = file.create(table)) return result;
    return file.load(table, file_version);
}

int _cnu_list_load_tbl(cnu_wl_table* table, uint32_t* file_version) { return file.load(table, file_version); }

int _cnu_list_save_tbl(const cnu_wl_table* table, uint32_t file_version) { return file.save(table, file_version); }

int cnu_list_get_table_data(cnu_wl_table* table) { return file.load(table); }

int cnu_list_get_table_capacity() { return file.rows_in_use(); }

int cnu_list_get_table_version() { return file.version(); }

int cnu_list_set_table_capacity(uint16_t count) {
    return file.change([=](cnu_wl_table& table) { return set_rows_in_use(table, count); });
}

int cnu_list_get_table_info(cnu_list_tbl_info* out, uint32_t* version) {
    if (!out) return EOC_BAD_ARGUMENT;
    return file.read([=](const cnu_wl_table& table) {
        *out = table.info;
        give(version, table.header.tbl_version);
        return EOC_OK;
    });
}

int cnu_list_set_table_info(const cnu_list_tbl_info* info) {
    if (!info) return EOC_BAD_ARGUMENT;
    return file.change([=](cnu_wl_table& table) {
        table.info = *info;
        return Edit::changed();
    });
}

int cnu_list_get_white_limit_number(uint32_t* out, uint32_t* version) {
    if (!out) return EOC_BAD_ARGUMENT;
    cnu_list_tbl_info info{};
    const int result = cnu_list_get_table_info(&info, version);
    if (result == EOC_OK) *out = info.white_limit;
    return result;
}

int cnu_list_set_white_limit_number(uint32_t limit) {
    const StoreLock lock;
    cnu_list_tbl_info info{};
    if (const int result = cnu_list_get_table_info(&info, nullptr)) return result;
    info.white_limit = limit;
    return cnu_list_set_table_info(&info);
}

int cnu_list_get_reg_count(uint8_t in_use) {
    return file.read([=](const cnu_wl_table& table) { return white_list::count_registered(table, in_use); });
}

int cnu_list_get_elem(const char* mac, cnu_WL_elem* out, uint32_t* version) {
    if (!mac) return EOC_BAD_ARGUMENT;
    return file.read([=](const cnu_wl_table& table) { return get_row(table, has_mac(mac), out, version); });
}

int cnu_list_get_elem2(uint32_t index, cnu_WL_elem* out, uint32_t* version) {
    return file.read(
        [=](const cnu_wl_table& table) { return get_row(table, white_list::has_index(index), out, version); });
}

int cnu_list_get_dev_auth(const char* mac, uint32_t* auth) {
    cnu_WL_elem row{};
    const int result = cnu_list_get_elem(mac, &row, nullptr);
    give(auth, row.auth_status);
    return result;
}

int cnu_list_set_elem(cnu_WL_elem* row) {
    if (!row) return EOC_BAD_ARGUMENT;
    return file.change([=](cnu_wl_table& table) { return white_list::set_by_mac(table, *row, start_unauthorised); });
}

int cnu_list_del_elem(const char* mac) {
    if (!mac) return EOC_BAD_ARGUMENT;
    return file.change([=](cnu_wl_table& table) { return delete_row(table, has_mac(mac)); });
}

int cnu_list_del_elem2(uint32_t index) {
    return file.change(
        [=](cnu_wl_table& table) { return white_list::remove(table, white_list::has_index(index), EOC_OK); });
}

int cnu_list_reset_table_conf_sync_ver(int /*unused*/) {
    return file.change([](cnu_wl_table& table) {
        std::ranges::for_each(rows(table), white_list::forget_applied_configuration);
        return Edit::changed();
    });
}

int cnu_list_reset_elem_conf_sync_ver(const char* mac, int /*unused*/) {
    const StoreLock lock;
    cnu_WL_elem row{};
    if (const int result = cnu_list_get_elem(mac, &row, nullptr)) return result;
    white_list::forget_applied_configuration(row);
    return cnu_list_set_elem(&row);
}
