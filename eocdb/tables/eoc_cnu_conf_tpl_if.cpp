// The CNUs' configuration templates.
#include "eocdb/tables/cnu_templates.h"

using namespace eoc;

namespace {

constexpr Logger logger{"eoc_cnu_conf_tpl_if"};

void fill_defaults(cnu_conf_tpl_table& table) {
    table.header.rows_in_use = std::size(table.rows);
    uint8_t id = 0;
    for (cnu_conf_tpl_elem& row : table.rows) {
        row.id = id++;
        // "模板": template
        snprintf(row.name, sizeof row.name, "\xC4\xA3\xB0\xE5_%d", row.id);
    }
}

constexpr Table<cnu_conf_tpl_table> file{
    .path = "/syscfg/eoc_cnu_conf_tpl_tbl.dat",
    .tag = "TORVANE.EOC.CNU.CONF.TPL",
    .when_missing = Load::fail,
    .defaults = fill_defaults,
    .opens_permissions = true,
    .logger = logger,
    .load_failed = "**EoC-CNU-CONF-TPL-TBL-FILE** Load data **ERROR**!",
    .save_failed = "**EoC-CNU-CONF-TPL-TBL-FILE** Save data **ERROR**!",
    .is_missing = "**EoC-CNU-CONF-TPL-TBL-FILE** data file not exist or empty **ERROR**!",
};

constexpr DumpFile row_dump{"/syscfg/cnu_conf_TPL_elem.txt", "w", logger,
                            "**EoC-CNU-CONF-TPL-ELEM** open a file to dump data **ERROR**!"};
constexpr DumpFile table_dump{"/syscfg/cnu_conf_TPL_dump.txt", "w", logger,
                              "**EoC-CNU-CONF-TPL-TABLE** open a file to dump data **ERROR**!"};

void print_chip_part(const cnu_conf_tpl_chip& chip, FILE* out) {
    fputs("-------- chip conf tpl info --------\n", out);
    fprintf(out, "flag: %d, version: %d\n", chip.flag, chip.version);
    fprintf(out, "Port VLAN: %d, allow MAC addr: %d\n", chip.port_vlan, chip.allowed_macs);
    fprintf(out, "up link rate: %d, down link rate: %d\n", chip.uplink_rate, chip.downlink_rate);
    fprintf(out,
            "QoS enable: %d, IGMP priority: %d, unicast priority: %d\n"
            "IGMP multi priority: %d, multi broad proirity: %d\n",
            chip.qos_enable, chip.igmp_priority, chip.unicast_priority, chip.igmp_multicast_priority,
            chip.multicast_broadcast_priority);
    fprintf(out, "Power enable: %d, mitigate enable: %d, correl threshold: %d, output power level: %d\n",
            chip.power_enable, chip.mitigate_enable, chip.correlation_threshold, chip.output_power_level);
    fprintf(out,
            "Override defaults: %d, Group_specific_queries: %d, AllSystemQueries: %d\n"
            "Forward_unknown_stream: %d, Group_membership_interval: %d\n"
            "ReportToNonquerierHost: %d, IgnoreTBitInGroupID: %d\n",
            chip.override_defaults, chip.group_specific_queries, chip.all_system_queries, chip.forward_unknown_stream,
            chip.group_membership_interval, chip.report_to_non_querier, chip.ignore_t_bit);
}

void print_port(int index, const cnu_conf_tpl_port& port, FILE* out) {
    fprintf(out, "-->> index: %d, port index: %d, conf flag: %d\n", index, port.port_index, port.conf_flag);
    fprintf(out, "---- type: %d, enable: %d, trunk: %d\n", port.type, port.enable, port.trunk);
    fprintf(out, "---- trx mode: %d, trx rate: %d, Qos: %d\n", port.trx_mode, port.trx_rate, port.qos);
    fprintf(out, "---- PVID: %d, VLAN tag: %d, VLAN belongs: %s\n", port.pvid, port.vlan_tag,
            ones_and_zeros(port.vlan_belongs).c_str());
    fprintf(out, "---- port FC: %d, trx in limit: %d, trx out limit: %d\n", port.flow_control, port.trx_in_limit,
            port.trx_out_limit);
    fputs("\n", out);
}

void print_switch_part(const cnu_conf_tpl_switch& part, FILE* out) {
    fputs("-------- switch conf tpl info --------\n", out);
    fprintf(out, "flag: %d, version: %d\n", part.flag, part.version);
    fprintf(out, "VLAN mode: %d, flow control enable: %d\n", part.vlan_mode, part.flow_control);
    fprintf(out, "bdc storm restrict: %d, ukn storm restrict: %d\n", part.broadcast_storm_restriction,
            part.unknown_unicast_storm_restriction);
    fprintf(out, "port amount: %d\n", part.port_amount);
    for (int k = 0; k < part.port_amount && k < CNU_TPL_PORTS; ++k) print_port(k, part.ports[k], out);
}

}  // namespace

int _cnu_conf_tpl_create_empty_tbl(cnu_conf_tpl_table* table) { return file.create(table); }

int _cnu_conf_tpl_table_load_file(cnu_conf_tpl_table* table, uint32_t* file_version) {
    return file.load(table, file_version);
}

int _cnu_conf_tpl_table_save_file(const cnu_conf_tpl_table* table, uint32_t file_version) {
    return file.save(table, file_version);
}

int cnu_conf_tpl_get_table_data(cnu_conf_tpl_table* table) { return templates::clear_and_load(file, table); }

int cnu_conf_tpl_get_table_capacity() { return templates::from_loaded_header(file, &tbl_header::rows_in_use); }

int cnu_conf_tpl_get_table_version() { return templates::from_loaded_header(file, &tbl_header::tbl_version); }

int cnu_conf_tpl_get_elem(uint8_t id, cnu_conf_tpl_elem* out) {
    const auto has_id = [=](const cnu_conf_tpl_elem& row) { return row.id == id; };
    return file.read([=](const cnu_conf_tpl_table& table) { return get_row(table, has_id, out, nullptr); });
}

void _cnu_conf_TPL_dump_elem_to_file(const cnu_conf_tpl_elem* row, FILE* out) {
    if (!row || !out) return;
    fputs("\n======== CNU CONF <TPL> INFO  ========\n", out);
    fprintf(out, "TPL ID: %d, name: %s, remark: %s\n", row->id, terminated(row->name).c_str(),
            terminated(row->remark).c_str());
    fprintf(out, "flag: %d, version: %d\n", row->flag, row->version);
    print_chip_part(row->chip_part, out);
    print_switch_part(row->switch_part, out);
}

void cnu_conf_TPL_dump_elem(const cnu_conf_tpl_elem* row) { row_dump.write(row, _cnu_conf_TPL_dump_elem_to_file); }

void cnu_conf_TPL_dump_table(const cnu_conf_tpl_table* table) {
    templates::dump_table(table_dump, "\n======== CNU CONF <TPL> TABLE INFO ========\n", table,
                          _cnu_conf_TPL_dump_elem_to_file);
}
