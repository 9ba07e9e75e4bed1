// The bindings of CNU models to configuration templates.
#include <strings.h>

#include "eocdb/tables/cnu_templates.h"

using namespace eoc;

namespace {

constexpr Logger logger{"eoc_cnu_conf_mtb_if"};

constexpr Table<cnu_MTB_table> file{
    .path = "/syscfg/eoc_cnu_conf_mtb_tbl.dat",
    .tag = "TORVANE.EOC.CNU.MTB.TABLE",
    .when_missing = Load::fail,
    .defaults = [](cnu_MTB_table& table) { table.header.rows_in_use = 6; },
    .opens_permissions = true,
    .logger = logger,
    .load_failed = "**EoC-CNU-MODEL-TBL-FILE** Load data **ERROR**!",
    .save_failed = "**EoC-CNU-MODEL-TBL-FILE** Save data **ERROR**!",
    .is_missing = "**EoC-CNU-MODEL-TBL-FILE** data file not exist or empty **ERROR**!",
};

constexpr DumpFile row_dump{"/syscfg/CNU_MODEL_TPL_BIND.txt", "a", logger,
                            "**EoC-CNU-MODEL-ELEM** open a file to dump data **ERROR**!"};
constexpr DumpFile table_dump{"/syscfg/CNU_MODEL_TPL_BIND_TABLE.txt", "a", logger,
                              "**EoC-CNU-MODEL-TABLE** open a file to dump data **ERROR**!"};

}  // namespace

int _cnu_MTB_create_empty_tbl(cnu_MTB_table* table) { return file.create(table); }

int _cnu_MTB_load_file(cnu_MTB_table* table, uint32_t* file_version) { return file.load(table, file_version); }

int _cnu_MTB_save_file(const cnu_MTB_table* table, uint32_t file_version) { return file.save(table, file_version); }

int cnu_MTB_get_table_data(cnu_MTB_table* table) { return templates::clear_and_load(file, table); }

int cnu_MTB_get_table_capacity() { return file.rows_in_use(); }

int cnu_MTB_get_table_version() { return file.version(); }

int cnu_MTB_get_elem(const char* model_id, const char* /*unused*/, cnu_MTB_elem* out) {
    if (!model_id) return EOC_BAD_ARGUMENT;
    const auto has_model = [=](const cnu_MTB_elem& row) {
        return strncasecmp(row.model_id, model_id, sizeof row.model_id - 1) == 0;
    };
    return file.read([=](const cnu_MTB_table& table) { return get_row(table, has_model, out, nullptr); });
}

void _cnu_MTB_dump_elem_to_file(const cnu_MTB_elem* row, FILE* out) {
    if (!row || !out) return;
    fprintf(out, "MANUF_ID: %s, MODEL_ID:%s, PORTS_DEF: %s, DEF_TPL_ID: %d, CONF)VER: %d\n",
            terminated(row->manufacturer_id).c_str(), terminated(row->model_id).c_str(),
            ones_and_zeros(row->ports_defined).c_str(), row->template_id, row->version);
}

void cnu_MTB_dump_elem(const cnu_MTB_elem* row) { row_dump.write(row, _cnu_MTB_dump_elem_to_file); }

void cnu_MTB_dump_table(const cnu_MTB_table* table) {
    templates::dump_table(table_dump, "\n======== CNU **MODEL** TABLE INFO ========\n", table,
                          _cnu_MTB_dump_elem_to_file);
}
