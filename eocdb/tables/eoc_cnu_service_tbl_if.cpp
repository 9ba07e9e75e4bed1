// The services that a CNU's ports can be given.
#include <eoc/cnu_services.h>

#include <cstdio>

#include "eocdb/table.h"

using namespace eoc;

namespace {

void fill_defaults(cnu_svc_table& table) {
    table.header.rows_in_use = 6;
    int id = 0;
    for (cnu_svc_elem& row : table.rows) {
        row.svc_id = ++id;
        snprintf(row.svc_name, sizeof row.svc_name, "CNU-Service #%02d", id);
        row.svc_attr = 2;
    }
}

constexpr Table<cnu_svc_table> file{
    .path = "/syscfg/eoc_cnu_svc_def_tbl.dat",
    .tag = "TORVANE.EOC.CNU.SVC.DEF.TABLE",
    .when_missing = Load::defaults,
    .defaults = fill_defaults,
    .logger = {"eoc_cnu_service_tbl_if"},
    .load_failed = "**EoC-CNU-SERVICE-TBL-FILE** Load data **ERROR**!",
    .save_failed = "**EoC-CNU-SERVICE-TBL-FILE** Save data **ERROR**!",
};

/// Matches services and port definitions alike.
auto has_service(uint32_t id) {
    return [id](const auto& row) { return row.svc_id == id; };
}

}  // namespace

int _cnu_svc_create_empty_tbl(cnu_svc_table* table) { return file.create(table); }

int _cnu_svc_load_file(cnu_svc_table* table, uint32_t* file_version) { return file.load(table, file_version); }

int _cnu_svc_save_file(const cnu_svc_table* table, uint32_t file_version) { return file.save(table, file_version); }

int cnu_svc_get_table_data(cnu_svc_table* table) { return file.load(table); }

int cnu_svc_get_table_capacity() { return file.rows_in_use(); }

int cnu_svc_get_table_version() { return file.version(); }

int cnu_svc_set_table_capacity(uint16_t count) {
    return file.change([=](cnu_svc_table& table) { return set_rows_in_use(table, count); });
}

int cnu_svc_get_elem(uint32_t id, cnu_svc_elem* out, uint32_t* version) {
    return file.read([=](const cnu_svc_table& table) { return get_row(table, has_service(id), out, version); });
}

int cnu_svc_set_elem(const cnu_svc_elem* row) {
    if (!row) return EOC_BAD_ARGUMENT;
    return file.change([=](cnu_svc_table& table) { return set_whole_row(table, has_service(row->svc_id), *row); });
}

int cnu_svc_del_elem(uint32_t id) {
    return file.change([=](cnu_svc_table& table) { return delete_row(table, has_service(id)); });
}

int cnu_svc_get_services(const cnu_pdt_elem* ports, uint16_t count, cnu_svc_elem* out, uint32_t* version) {
    if (!ports || !out) return EOC_BAD_ARGUMENT;
    return file.read([=](const cnu_svc_table& table) {
        give(version, table.header.tbl_version);
        int copied = 0;
        for (const cnu_svc_elem& service : rows(table)) {
            const auto same = has_service(service.svc_id);
            if (std::any_of(ports, ports + count, same) && std::none_of(out, out + copied, same)) {
                out[copied++] = service;
            }
        }
        return copied;
    });
}
