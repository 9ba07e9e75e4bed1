#include "edci/manage/white_list_ram.h"

#include <atomic>

#include "edci/platform/wait.h"

using namespace eoc;
using namespace eoc::white_list;

int file_flag;

namespace {

using Image = RamTable<cnu_wl_table>;

constexpr uint32_t default_attr_word = 105;
constexpr int load_poll_ms = 2;

cnu_wl_table eoc_cnu_list;
cnu_wl_table eoc_cnu_list_new;
constinit Image working(eoc_cnu_list);  // whoever locks both locks this one first
constinit Image mirror(eoc_cnu_list_new);
constinit std::atomic<bool> awaits_load;

// Only the device-control thread uses these. The file goes through an image of its own, so that nobody waits for flash.
cnu_wl_table file_image;
uint32_t file_ver_1;

// What is particular to each kind of new row.

void start_authorised(cnu_WL_elem& row) {
    row.auth_status = 1;
    row.window_start = row.window_end = 0;
}

void start_in_working_copy(cnu_WL_elem& row) {
    start_authorised(row);
    row.attr_word = default_attr_word;
}

void start_in_mirror(cnu_WL_elem& row) {
    start_authorised(row);
    open_72_hour_window(row);
}

// The operations that both images have.

int change_unless_held(Image& image, auto edit) {
    return image.change([&](cnu_wl_table& table) { return held_by_agent() ? Edit::none(EOC_BUSY) : edit(table); });
}

int set_capacity(Image& image, int count) {
    return change_unless_held(image, [=](cnu_wl_table& table) {
        table.header.rows_in_use = count;
        return Edit::uncounted();
    });
}

int get_reg_count(Image& image, uint8_t in_use) {
    return image.read([=](const cnu_wl_table& table) { return count_registered(table, in_use); });
}

int get_info(Image& image, cnu_list_tbl_info* out, uint32_t* version) {
    if (!out) return EOC_BAD_ARGUMENT;
    return image.read([=](const cnu_wl_table& table) {
        *out = table.info;
        give(version, table.header.tbl_version);
        return EOC_OK;
    });
}

int set_info(Image& image, const cnu_list_tbl_info* info) {
    if (!info) return EOC_BAD_ARGUMENT;
    return change_unless_held(image, [=](cnu_wl_table& table) {
        table.info = *info;
        return Edit::changed();
    });
}

int get_limit(Image& image, uint32_t* out) {
    give(out, image.read([](const cnu_wl_table& table) { return table.info.white_limit; }));
    return EOC_OK;
}

int set_limit(Image& image, uint32_t limit) {
    return image.change([=](cnu_wl_table& table) {
        table.info.white_limit = limit;
        return Edit::uncounted();
    });
}

int get_by_mac(Image& image, const char* mac, cnu_WL_elem* out, uint32_t* version) {
    if (!mac) return EOC_BAD_ARGUMENT;
    return image.read([=](const cnu_wl_table& table) { return get_row(table, has_mac(mac), out, version); });
}

int get_by_index(Image& image, uint32_t index, cnu_WL_elem* out, uint32_t* version) {
    return image.read([=](const cnu_wl_table& table) { return get_row(table, has_index(index), out, version); });
}

int get_auth(Image& image, const char* mac, uint32_t* auth) {
    cnu_WL_elem row{};
    const int result = get_by_mac(image, mac, &row, nullptr);
    give(auth, row.auth_status);
    return result;
}

int set_row(Image& image, cnu_WL_elem* row, NewRowDefaults defaults) {
    if (!row) return EOC_BAD_ARGUMENT;
    return change_unless_held(image, [=](cnu_wl_table& table) { return set_by_mac(table, *row, defaults); });
}

int delete_by_mac(Image& image, const char* mac) {
    if (!mac) return EOC_BAD_ARGUMENT;
    return image.change([=](cnu_wl_table& table) { return remove(table, has_mac(mac), EOC_NOT_FOUND); });
}

int delete_by_index(Image& image, uint32_t index) {
    return image.change([=](cnu_wl_table& table) { return remove(table, has_index(index), EOC_OK); });
}

int reset_applied_versions(Image& image) {
    return change_unless_held(image, [](cnu_wl_table& table) {
        std::ranges::for_each(rows(table), forget_applied_configuration);
        return Edit::uncounted();
    });
}

// The operations of the working copy alone.

Edit append_with_own_index(cnu_wl_table& table, cnu_WL_elem& row) {
    return add(table, rows(table).size(), row.index, row, start_authorised);
}

Edit set_by_index(cnu_wl_table& table, cnu_WL_elem& row) {
    cnu_WL_elem* slot = find_row(rows(table), has_index(row.index));
    return slot ? update(*slot, row) : append_with_own_index(table, row);
}

/// The new row takes nothing from the caller's but the index and the MAC text, and hands it the defaults.
Edit append_mac_only(cnu_wl_table& table, cnu_WL_elem& row) {
    cnu_WL_elem bare{.index = row.index};
    fill_field(bare.mac, mac_text(row.mac));
    const Edit done = append_with_own_index(table, bare);
    using Defaults = Fields<&cnu_WL_elem::in_use, &cnu_WL_elem::conf_status, &cnu_WL_elem::auth_status,
                            &cnu_WL_elem::window_start, &cnu_WL_elem::window_end>;
    if (done.result == EOC_OK) Defaults::copy(row, bare);
    return done;
}

Edit set_mac_by_index(cnu_wl_table& table, cnu_WL_elem& row) {
    if (find_row(rows(table), has_mac(row.mac))) return Edit::none(EOC_BAD_ARGUMENT);
    cnu_WL_elem* slot = find_row(rows(table), has_index(row.index));
    if (!slot) return append_mac_only(table, row);
    fill_field(slot->mac, mac_text(row.mac));
    count_set(*slot);
    return Edit::changed();
}

Edit keep_online_rows(cnu_wl_table& table) {
    size_t kept = 0;
    for (const cnu_WL_elem& row : rows(table)) {
        if (row.online == 1) table.rows[kept++] = row;
    }
    std::ranges::fill(std::span(table.rows).subspan(kept), cnu_WL_elem{});
    table.header.rows_in_use = kept;
    return Edit::changed();
}

}  // namespace

namespace eoc::white_list {

RamTable<cnu_wl_table>& working_copy() {
    while (awaits_load) pause_ms(load_poll_ms);
    return working;
}

void await_load(bool waiting) { awaits_load = waiting; }

bool held_by_agent() { return __atomic_load_n(&file_flag, __ATOMIC_RELAXED) != 0; }

int find_or_register(cnu_WL_elem& row) {
    return working_copy().change([&](cnu_wl_table& table) {
        if (get_row(table, has_mac(row.mac), &row, nullptr) == EOC_OK) return Edit::none();
        row.auth_status = 1;
        row.online = 1;
        return held_by_agent() ? Edit::none(EOC_BUSY) : set_by_mac(table, row, start_in_working_copy);
    });
}

int load_working_copy() {
    clear(file_image);
    const int result = _cnu_list_load_tbl(&file_image, &file_ver_1);
    if (result != EOC_OK) clear(file_image);
    for (cnu_WL_elem& row : rows_until(std::span(file_image.rows), has_index(0))) row.online = 0;
    working.replace(&file_image);
    return result;
}

int save_working_copy() {
    working_copy().copy_to(&file_image);
    const int result = _cnu_list_save_tbl(&file_image, file_ver_1 + 1);
    __atomic_store_n(&file_flag, 0, __ATOMIC_RELAXED);
    return result;
}

}  // namespace eoc::white_list

uint32_t cnu_list_get_table_capacity_1() { return working_copy().rows_in_use(); }
uint32_t cnu_list_get_table_capacity_2() { return mirror.rows_in_use(); }

int cnu_list_set_table_capacity_1(int count) { return set_capacity(working_copy(), count); }
int cnu_list_set_table_capacity_2(int count) { return set_capacity(mirror, count); }

uint32_t cnu_list_get_table_version_1() { return working_copy().version(); }
uint32_t cnu_list_get_table_version_2() { return mirror.version(); }

int cnu_list_get_reg_count_1(uint32_t in_use) { return get_reg_count(working_copy(), in_use); }
int cnu_list_get_reg_count_2(uint32_t in_use) { return get_reg_count(mirror, in_use); }

int cnu_list_get_table_data_1(cnu_wl_table* out) { return working_copy().copy_to(out); }
int cnu_list_get_table_data_2(cnu_wl_table* out) { return mirror.copy_to(out); }

int cnu_list_get_table_info_1(cnu_list_tbl_info* out, uint32_t* version) {
    return get_info(working_copy(), out, version);
}
int cnu_list_get_table_info_2(cnu_list_tbl_info* out, uint32_t* version) { return get_info(mirror, out, version); }

int cnu_list_set_table_info_1(const cnu_list_tbl_info* info) { return set_info(working_copy(), info); }
int cnu_list_set_table_info_2(const cnu_list_tbl_info* info) { return set_info(mirror, info); }

int cnu_list_get_white_limit_number_1(uint32_t* out) { return get_limit(working_copy(), out); }
int cnu_list_get_white_limit_number_2(uint32_t* out) { return get_limit(mirror, out); }

int cnu_list_set_white_limit_number_1(uint32_t limit) { return set_limit(working_copy(), limit); }
int cnu_list_set_white_limit_number_2(uint32_t limit) { return set_limit(mirror, limit); }

int cnu_list_get_elem_1(const char* mac, cnu_WL_elem* out, uint32_t* version) {
    return out && version ? get_by_mac(working_copy(), mac, out, version) : EOC_BAD_ARGUMENT;
}
int cnu_list_get_elem_2(const char* mac, cnu_WL_elem* out, uint32_t* version) {
    return get_by_mac(mirror, mac, out, version);
}

int cnu_list_get_elem2_1(uint32_t index, cnu_WL_elem* out, uint32_t* version) {
    return get_by_index(working_copy(), index, out, version);
}
int cnu_list_get_elem2_2(uint32_t index, cnu_WL_elem* out, uint32_t* version) {
    return get_by_index(mirror, index, out, version);
}
int get_cnu_index_list(cnu_WL_elem* out, uint32_t index) { return get_by_index(mirror, index, out, nullptr); }

int cnu_list_get_dev_auth_1(const char* mac, uint32_t* auth) { return get_auth(working_copy(), mac, auth); }
int cnu_list_get_dev_auth_2(const char* mac, uint32_t* auth) { return get_auth(mirror, mac, auth); }

int cnu_list_set_elem_1(cnu_WL_elem* row) { return set_row(working_copy(), row, start_in_working_copy); }
int cnu_list_set_elem_2(cnu_WL_elem* row) { return set_row(mirror, row, start_in_mirror); }

int cnu_list_set_elem_snmp(cnu_WL_elem* row) {
    if (!row) return EOC_BAD_ARGUMENT;
    return change_unless_held(working_copy(), [=](cnu_wl_table& table) { return set_by_index(table, *row); });
}
int cnu_list_set_elem_snmp1(cnu_WL_elem* row) { return cnu_list_set_elem_snmp(row); }

int cnu_list_set_elem_snmp_mac(cnu_WL_elem* row) {
    if (!row) return EOC_BAD_ARGUMENT;
    return change_unless_held(working_copy(), [=](cnu_wl_table& table) { return set_mac_by_index(table, *row); });
}

int cnu_list_del_elem_1(const char* mac) { return delete_by_mac(working_copy(), mac); }
int cnu_list_del_elem_2(const char* mac) { return delete_by_mac(mirror, mac); }

int cnu_list_del_elem2_1(uint32_t index) { return delete_by_index(working_copy(), index); }
int cnu_list_del_elem2_2(uint32_t index) { return delete_by_index(mirror, index); }

int cnu_list_reset_table_conf_sync_ver_1(int /*unused*/) { return reset_applied_versions(working_copy()); }
int cnu_list_reset_table_conf_sync_ver_2(int /*unused*/) { return reset_applied_versions(mirror); }

int delet_off_white_elem() {
    working_copy().change(keep_online_rows);
    return mem_cpy_white_1();
}

int mem_cpy_white_1() {
    return working_copy().read([](const cnu_wl_table& table) { return mirror.replace(&table); });
}
