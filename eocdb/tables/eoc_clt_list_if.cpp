// The CLT list, in a file and in RAM.
#include <eoc/clt_list.h>

#include <eoc/config.h>

#include "common/clock.h"
#include "common/mac.h"
#include "common/ram_table.h"
#include "common/text.h"
#include "eocdb/table.h"

using namespace eoc;

namespace {

constexpr uint32_t max_link_of_new_clt = 64;

uint32_t configured_number(int id, const char* fallback) {
    char text[32]{};
    get_eoc_conf(id, text, sizeof text, fallback);
    return atol(text);
}

void fill_defaults(clt_list_table& table) {
    const uint32_t created = now();
    clt_list_elem row{.max_link = configured_number(EOC_CONF_MAX_LINK, "2"),
                      .out_lev = configured_number(EOC_CONF_OUT_LEV, "4"),
                      .down_begn_freq = configured_number(EOC_CONF_DOWN_BEGN_FREQ, "100"),
                      .down_end_freq = configured_number(EOC_CONF_DOWN_END_FREQ, "200"),
                      .up_begn_freq = configured_number(EOC_CONF_UP_BEGN_FREQ, "500"),
                      .up_end_freq = configured_number(EOC_CONF_UP_END_FREQ, "1000"),
                      .set_time = created,
                      .create_time = created};
    table.header.rows_in_use = EOC_MAX_CLTS;
    for (clt_list_elem& slot : table.rows) {
        ++row.index;
        slot = row;
    }
}

constexpr Table<clt_list_table> file{
    .path = "/syscfg/eoc_clt_list_tbl.dat",
    .tag = "TORVANE.EOC.CLT.LIST.TBL",
    .when_missing = Load::defaults,
    .defaults = fill_defaults,
    .logger = {"eoc_clt_list_if"},
    .load_failed = "**EoC-CLT-LIST-FILE** Load CLT list table **ERROR**!",
    .save_failed = "**EoC-CLT-LIST-FILE** Save CLT list table **ERROR**!",
};

clt_list_table eoc_clt_list_tbl_ram;
constinit RamTable ram_as_it_stands{eoc_clt_list_tbl_ram};

// Building reads the configuration, so it has a lock of its own and takes the image's only for the copy.
constinit Mutex building{Mutex::recursive};
bool eoc_clt_list_tbl_ram_flag;

/// The RAM image, which its first use builds.
RamTable<clt_list_table>& ram() {
    const Lock lock(building);
    if (!eoc_clt_list_tbl_ram_flag) _clt_list_create_empty_tbl_ram();
    return ram_as_it_stands;
}

/// What a set compares and copies, besides the MAC text.
using Settings = Fields<&clt_list_elem::out_lev, &clt_list_elem::down_begn_freq, &clt_list_elem::down_end_freq,
                        &clt_list_elem::up_begn_freq, &clt_list_elem::up_end_freq, &clt_list_elem::attr_byte1,
                        &clt_list_elem::attr_half, &clt_list_elem::attr_byte2, &clt_list_elem::attr_word1,
                        &clt_list_elem::attr_byte3, &clt_list_elem::attr_word2, &clt_list_elem::attr_byte4,
                        &clt_list_elem::attr_byte5>;

/// The rows before the first free one. Rows in use says nothing in this table.
auto taken_rows(auto& table) {
    return rows_until(std::span(table.rows), [](const clt_list_elem& row) { return !row.mac[0] || !row.in_use; });
}

void register_clt(clt_list_elem& slot, uint32_t index, clt_list_elem& row) {
    slot.index = row.index = index;
    slot.max_link = row.max_link = max_link_of_new_clt;
    slot.in_use = row.in_use = 1;
}

void store(clt_list_elem& slot, const clt_list_elem& row) {
    const bool comes_into_use = slot.in_use != 1 && row.in_use == 1;
    if (Settings::differ(slot, row) || comes_into_use) ++slot.change_count;
    fill_field(slot.mac, mac_text(row.mac));
    Settings::copy(slot, row);
    ++slot.set_count;
    slot.set_time = now();
}

// Each of these works on the file or on the RAM image.

int get_by_mac(auto& list, const char* mac, clt_list_elem* out, uint32_t* version) {
    if (!mac) return EOC_BAD_ARGUMENT;
    return list.read([=](const clt_list_table& table) {
        give(version, table.header.tbl_version);
        const auto named =
            rows_until(std::span(table.rows), [](const clt_list_elem& row) { return !row.mac[0] || !row.index; });
        return give_row(find_row(named, has_mac(mac)), out);
    });
}

int get_by_index(auto& list, uint32_t index, clt_list_elem* out, uint32_t* version) {
    return list.read([=](const clt_list_table& table) {
        give(version, table.header.tbl_version);
        return give_row(find_row(taken_rows(table), [=](const clt_list_elem& row) { return row.index == index; }), out);
    });
}

int set(auto& list, clt_list_elem* row) {
    if (!row) return EOC_BAD_ARGUMENT;
    return list.change([=](clt_list_table& table) {
        const auto taken = taken_rows(table);
        clt_list_elem* slot = find_row(taken, has_mac(row->mac));
        if (!slot) {
            if (taken.size() == EOC_MAX_CLTS) return Edit::none(EOC_TABLE_FULL);
            uint32_t highest = 0;
            for (const clt_list_elem& other : taken) highest = std::max(highest, other.index);
            slot = &table.rows[taken.size()];
            register_clt(*slot, highest + 1, *row);
        }
        store(*slot, *row);
        return Edit::changed();
    });
}

int remove_by_mac(auto& list, const char* mac) {
    if (!mac) return EOC_BAD_ARGUMENT;
    return list.change([=](clt_list_table& table) {
        if (!find_row(taken_rows(table), has_mac(mac))) return Edit::none();
        erase_row(std::span(table.rows), has_mac(mac));  // the free rows move down too
        return Edit::changed();
    });
}

}  // namespace

int _clt_list_create_empty_tbl(clt_list_table* table) { return file.create(table); }

int _clt_list_create_empty_tbl_ram() {
    const Lock lock(building);
    clt_list_table defaults{};
    fill_defaults(defaults);
    eoc_clt_list_tbl_ram_flag = true;
    return ram_as_it_stands.replace(&defaults);
}

int _clt_list_load_tbl(clt_list_table* table, uint32_t* file_version) { return file.load(table, file_version); }

int _clt_list_load_tbl_ram(clt_list_table* table) { return ram().copy_to(table); }

int _clt_list_save_tbl(const clt_list_table* table, uint32_t file_version) { return file.save(table, file_version); }

int _clt_list_save_tbl_ram(const clt_list_table* table) { return ram_as_it_stands.replace(table); }

int clt_list_get_table_data(clt_list_table* table) { return file.load(table); }

int clt_list_get_table_data_ram(clt_list_table* table) { return ram().copy_to(table); }

int clt_list_get_table_version() { return file.version(); }

int clt_list_get_table_version_ram() { return ram_as_it_stands.version(); }

int clt_list_get_elem(const char* mac, clt_list_elem* out, uint32_t* version) {
    return get_by_mac(file, mac, out, version);
}

int clt_list_get_elem_ram(const char* mac, clt_list_elem* out, uint32_t* version) {
    return get_by_mac(ram(), mac, out, version);
}

int clt_list_get_elem2(uint32_t index, clt_list_elem* out, uint32_t* version) {
    return get_by_index(file, index, out, version);
}

int clt_list_get_elem2_ram(uint32_t index, clt_list_elem* out, uint32_t* version) {
    return get_by_index(ram(), index, out, version);
}

int clt_list_set_elem(clt_list_elem* row) { return set(file, row); }

int clt_list_set_elem_ram(clt_list_elem* row) { return set(ram(), row); }

int clt_list_del_elem(const char* mac) { return remove_by_mac(file, mac); }

int clt_list_del_elem_ram(const char* mac) { return remove_by_mac(ram(), mac); }
