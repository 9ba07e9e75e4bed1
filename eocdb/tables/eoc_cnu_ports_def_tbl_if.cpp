// Which service each port of a CNU has.
#include <eoc/cnu_services.h>

#include "common/mac.h"
#include "eocdb/table.h"

using namespace eoc;

namespace {

void fill_defaults(cnu_pdt_table& table) {
    table.header.rows_in_use = 2 * CNU_PDT_PORTS;
    for (uint32_t slot = 0; slot < CNU_PDT_MAX_ROWS; ++slot) {
        table.rows[slot] = {.dev_index = slot / CNU_PDT_PORTS + 1,
                            .port = static_cast<int16_t>(slot % CNU_PDT_PORTS),
                            .svc_id = CNU_SVC_NONE,
                            .pdt_attr = 1};
    }
}

constexpr Table<cnu_pdt_table> file{
    .path = "/syscfg/eoc_cnu_ports_def_tbl.dat",
    .tag = "TORVANE.EOC.CNU.PORTS.DEF.TABLE",
    .when_missing = Load::defaults,
    .defaults = fill_defaults,
    .logger = {"eoc_cnu_ports_def_tbl_if"},
    .load_failed = "**EoC-CNU-PORTS_DEF-TBL-FILE** Load data **ERROR**!",
    .save_failed = "**EoC-CNU-PORTS-DEF-TBL-FILE** Save data **ERROR**!",
};

/// Device index and port, in the order of the slots. The port counts as a signed 16-bit number, as it is stored.
using Key = std::pair<uint32_t, int16_t>;

Key key_of(const cnu_pdt_elem& row) { return {row.dev_index, row.port}; }

auto has_key(uint32_t dev_index, int port) {
    return [key = Key(dev_index, static_cast<int16_t>(port))](const cnu_pdt_elem& row) { return key_of(row) == key; };
}

/// A removal leaves nothing at all in the slot; a stored row has its set count at least, also one of device 0, port 0.
bool is_cleared(const cnu_pdt_elem& row) { return same_bytes(row, cnu_pdt_elem{}); }

/// Where a row goes: to the slot that holds its key, in use or not. A new key takes a slot that a removal cleared,
/// failing that the last slot, whose default is the least likely to be wanted; none is left once every slot is in use.
cnu_pdt_elem* slot_for(const cnu_pdt_elem& row, cnu_pdt_table& table) {
    const std::span slots(table.rows);
    if (cnu_pdt_elem* slot = find_row(slots, has_key(row.dev_index, row.port))) return slot;
    if (cnu_pdt_elem* cleared = find_row(slots, is_cleared)) return cleared;
    return rows(table).size() < slots.size() ? &slots.back() : nullptr;
}

/// All slots are sorted together, so afterwards the rows in use must reach as far as the last row that is to be found.
Edit set_port(cnu_pdt_table& table, const cnu_pdt_elem& row) {
    cnu_pdt_elem* slot = slot_for(row, table);
    if (!slot) return Edit::none(EOC_TABLE_FULL);
    Key last = key_of(row);
    for (const cnu_pdt_elem& other : rows(table)) last = std::max(last, key_of(other));

    store_whole_row(*slot, row);
    _cnu_pdt_sort_table_data(&table);
    table.header.rows_in_use = std::ranges::upper_bound(table.rows, last, {}, key_of) - table.rows;
    return Edit::changed();
}

}  // namespace

int _cnu_pdt_create_empty_tbl(cnu_pdt_table* table) { return file.create(table); }

int _cnu_pdt_load_file(cnu_pdt_table* table, uint32_t* file_version) { return file.load(table, file_version); }

int _cnu_pdt_save_file(const cnu_pdt_table* table, uint32_t file_version) { return file.save(table, file_version); }

int cnu_pdt_get_table_data(cnu_pdt_table* table) { return file.load(table); }

int cnu_pdt_get_table_capacity() { return file.rows_in_use(); }

int cnu_pdt_get_table_version() { return file.version(); }

int cnu_pdt_set_table_capacity(uint16_t count) {
    return file.change([=](cnu_pdt_table& table) { return set_rows_in_use(table, count); });
}

int cnu_pdt_get_elem(uint32_t dev_index, int port, cnu_pdt_elem* out, uint32_t* version) {
    return file.read(
        [=](const cnu_pdt_table& table) { return get_row(table, has_key(dev_index, port), out, version); });
}

int cnu_pdt_set_elem(const cnu_pdt_elem* row) {
    if (!row) return EOC_BAD_ARGUMENT;
    return file.change([=](cnu_pdt_table& table) { return set_port(table, *row); });
}

int cnu_pdt_del_elem(uint32_t dev_index, int port) {
    return file.change([=](cnu_pdt_table& table) { return delete_row(table, has_key(dev_index, port)); });
}

int cnu_pdt_get_ports(uint32_t dev_index, cnu_pdt_elem* out, uint16_t max, uint32_t* version) {
    if (!out) return EOC_BAD_ARGUMENT;
    return file.read([=](const cnu_pdt_table& table) {
        give(version, table.header.tbl_version);
        const cnu_pdt_elem* first =
            find_row(rows(table), [=](const cnu_pdt_elem& row) { return row.dev_index == dev_index; });
        if (!first) return 0;
        const int count = std::min<int>(max, std::end(table.rows) - first);
        std::copy_n(first, count, out);
        return count;
    });
}

int cnu_pdt_get_ports2(const char* mac, cnu_pdt_elem* out, uint16_t max, uint32_t* version) {
    if (!out) return EOC_BAD_ARGUMENT;
    return file.read([=](const cnu_pdt_table& table) -> int {
        give(version, table.header.tbl_version);
        if (!mac) return EOC_NOT_FOUND;
        int copied = 0;
        for (const cnu_pdt_elem& row : rows(table)) {
            if (copied < max && same_mac(row.mac, mac)) out[copied++] = row;
        }
        return copied;
    });
}

// By insertion: the table is nearly always in order but for one row, and of two equal keys the first stays first.
int _cnu_pdt_sort_table_data(cnu_pdt_table* table) {
    if (!table) return 0;
    int exchanges = 0;
    for (cnu_pdt_elem* next = table->rows; next != std::end(table->rows); ++next) {
        for (cnu_pdt_elem* row = next; row != table->rows && key_of(row[0]) < key_of(row[-1]); --row, ++exchanges) {
            std::swap(row[0], row[-1]);
        }
    }
    return exchanges;
}
