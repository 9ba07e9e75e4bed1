// The bindings of single CNUs to configuration templates.
#include "common/mac.h"
#include "eocdb/tables/cnu_templates.h"

using namespace eoc;

namespace {

constexpr Logger logger{"eoc_cnu_conf_dtb_if"};

constexpr Table<cnu_DTB_table> file{
    .path = "/syscfg/eoc_cnu_conf_dtb_tbl.dat",
    .tag = "TORVANE.EOC.CNU.DTB.TABLE",
    .when_missing = Load::fail,
    .defaults = [](cnu_DTB_table& table) { table.header.rows_in_use = 32; },
    .opens_permissions = true,
    .logger = logger,
    .load_failed = "**EoC-CNU-DTB-TBL-FILE** Load data **ERROR**!",
    .save_failed = "**EoC-CNU-DTB-TBL-FILE** Save data **ERROR**!",
    .is_missing = "**EoC-CNU-DTB-TBL-FILE** data file not exist or empty **ERROR**!",
};

constexpr DumpFile row_dump{"/syscfg/cnu_DTB_elem.txt", "a", logger,
                            "**EoC-CNU-DTB-CONF-ELEM** open a file to dump data **ERROR**!"};
constexpr DumpFile table_dump{"/syscfg/cnu_DTB_table.txt", "a", logger,
                              "**EoC-CNU-DTB-CONF-TABLE** open a file to dump data **ERROR**!"};

}  // namespace

int _cnu_DTB_create_empty_tbl(cnu_DTB_table* table) { return file.create(table); }

int _cnu_DTB_load_file(cnu_DTB_table* table, uint32_t* file_version) { return file.load(table, file_version); }

int _cnu_DTB_save_file(const cnu_DTB_table* table, uint32_t file_version) { return file.save(table, file_version); }

int cnu_DTB_get_table_data(cnu_DTB_table* table) { return templates::clear_and_load(file, table); }

int cnu_DTB_get_table_capacity() { return templates::from_loaded_header(file, &tbl_header::rows_in_use); }

int cnu_DTB_get_table_version() { return templates::from_loaded_header(file, &tbl_header::tbl_version); }

int cnu_DTB_get_elem(const char* mac, cnu_DTB_elem* out) {
    if (!mac) return EOC_BAD_ARGUMENT;
    return file.read([=](const cnu_DTB_table& table) { return get_row(table, has_mac(mac), out, nullptr); });
}

void _cnu_DTB_dump_elem_to_file(const cnu_DTB_elem* row, FILE* out) {
    if (!row || !out) return;
    fprintf(out, "MAC addr: %s, TPL ID:%d, bind ver: %d\n", terminated(row->mac).c_str(), row->template_id,
            row->version);
}

void cnu_DTB_dump_elem(const cnu_DTB_elem* row) { row_dump.write(row, _cnu_DTB_dump_elem_to_file); }

void cnu_DTB_dump_table(const cnu_DTB_table* table) {
    templates::dump_table(table_dump, "\n======== CNU CONF **DTB** TABLE INFO ========\n", table,
                          _cnu_DTB_dump_elem_to_file);
}
