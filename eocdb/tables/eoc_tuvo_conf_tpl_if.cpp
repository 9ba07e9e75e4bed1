// The head-end switch's template.
#include <eoc/headend_tables.h>

#include "eocdb/table.h"
#include "eocdb/tables/dump.h"

using namespace eoc;

namespace {

constexpr Logger logger{"eoc_tuvo_conf_tpl_if"};

void fill_defaults(tuvo_conf_tpl_rec& record) {
    set_text(record.name, "TUVO_CONF_DEFAULT_TEMPLATE");
    record.bdc_storm_protect = 1;
    record.bdc_storm_protect2 = 1;
    for (uint8_t port = 0; port < TUVO_SWITCH_PORTS; ++port) record.ports[port].index = port;
}

constexpr Table<tuvo_conf_tpl_rec> file{
    .path = "/syscfg/eoc_tuvo_conf_tpl.dat",
    .tag = "TORVANE.EOC.TUVO.CONF.TPL",
    .when_missing = Load::defaults,
    .defaults = fill_defaults,
    .opens_permissions = true,
    .logger = logger,
    .load_failed = "**EoC-TUVO-CONF-TPL-FILE** Load data **ERROR**!",
    .save_failed = "**EoC-TUVO-CONF-TPL-TBL** Save data **ERROR**!",
};

constexpr DumpFile dump{
    .path = "/syscfg/tuvo_conf_TPL_dump.txt",
    .mode = "w",
    .logger = logger,
    .open_failed = "**EoC-TUVO-CONF-TPL** open a file to dump data **ERROR**!",
};

void print_options(const tuvo_conf_tpl_rec& record, FILE* out) {
    fputs("-------- BASIC config paramters --------\n", out);
    fprintf(out, "VLAN(802.1Q mode): %d, Device FC: %d, BDC storm protect: %d, %d\n", record.vlan_8021q_mode,
            record.device_fc, record.bdc_storm_protect, record.bdc_storm_protect2);
    fputs("-------- ADVANCED config paramters --------\n", out);
    fprintf(out, "Fair Mode: %d, Sniffer Mode: %d, Max datagram: %d\n", record.fair_mode, record.sniffer_mode,
            record.max_datagram);
    fprintf(out, "Sniffer Port: %d, TX/RX mirror port: %d/%d\n", record.sniffer_port, record.tx_mirror_port,
            record.rx_mirror_port);
    fprintf(out, "Auto quick aging: %d, IGMP snoop: %d\n", record.auto_quick_aging, record.igmp_snoop);
    fprintf(out, "MLC storm protect: %d, PRIO  BASE(802.1p): %d\n", record.mlc_storm_protect, record.prio_base);
    fprintf(out, "Priority scheme: %d, BDC storm protect ratio: %d\n", record.priority_scheme, record.bdc_storm_ratio);
}

void print_vlans(const tuvo_conf_tpl_rec& record, FILE* out) {
    fputs("-------- VLAN-Table config --------\n", out);
    int printed = 0;
    for (const tuvo_vlan_entry& vlan : record.vlans) {
        if (!vlan.valid) continue;
        fprintf(out, "---- Entry - index: %d, VID: %d, membership: %s\n", printed++, vlan.vid,
                ones_and_zeros(vlan.members).c_str());
    }
}

/// The port itself and those that share a VLAN with it.
auto neighbours_of(uint8_t port, const tuvo_conf_tpl_rec& record) {
    uint8_t neighbours[TUVO_SWITCH_PORTS]{};
    neighbours[port] = 1;
    for (const tuvo_vlan_entry& vlan : record.vlans) {
        if (!vlan.valid || !vlan.members[port]) continue;
        for (size_t other = 0; other < TUVO_SWITCH_PORTS; ++other) neighbours[other] |= vlan.members[other];
    }
    return ones_and_zeros(neighbours);
}

void print_port(const tuvo_conf_tpl_rec& record, int slot, FILE* out) {
    const tuvo_port_def& port = record.ports[slot];
    if (!port.active) {
        fprintf(out, "-->> PORT - index: %d, %d, definition ** INACTIVE ** !!!\n", slot, port.index);
    } else if (port.index >= TUVO_SWITCH_PORTS) {
        fprintf(out, "-->> PORT - index: %d, %d, exceeded MAX value !!!\n", slot, port.index);
    } else {
        fprintf(out, "-->> PORT - index: %d, %d\n", slot, port.index);
        fprintf(out, "---- priority: %d, trx mode: %d, trx rate: %d\n", port.priority, port.trx_mode, port.trx_rate);
        fprintf(out, "---- PVID: %d, ports member: %s\n", port.pvid, neighbours_of(port.index, record).c_str());
        fprintf(out, "---- BDC_SP: %d, Ingress VLAN filter: %d, discard non PVID packets: %d, Port FC: %d\n",
                port.bdc_sp, port.ingress_filter, port.discard_non_pvid, port.port_fc);
        fprintf(out, "---- Tag removal/Insertion: %d/%d\n", port.tag_removal, port.tag_insertion);
    }
}

void print_template(const tuvo_conf_tpl_rec* record, FILE* out) {
    fputs("\n======== TUVO CONFIG <TPL> INFO  ========\n", out);
    fprintf(out, "TPL ID: %d, name: %s, remark: %s\n", record->tpl_id, terminated(record->name).c_str(),
            terminated(record->remark).c_str());
    fprintf(out, "flag: %d, version: %d\n", record->flag, record->version);
    print_options(*record, out);
    print_vlans(*record, out);
    fputs("-------- PORTS-Definition config --------\n", out);
    for (int slot = 0; slot < TUVO_SWITCH_PORTS; ++slot) print_port(*record, slot, out);
    fputs("\n", out);
}

}  // namespace

int _tuvo_conf_tpl_create_empty_tpl(tuvo_conf_tpl_rec* record) { return file.create(record); }

int _tuvo_conf_tpl_load_file(tuvo_conf_tpl_rec* record, uint32_t* file_version) {
    return file.load(record, file_version);
}

int _tuvo_conf_tpl_save_file(const tuvo_conf_tpl_rec* record, uint32_t file_version) {
    return file.save(record, file_version);
}

int tuvo_conf_tpl_load(tuvo_conf_tpl_rec* record) { return file.load(record); }

void tuvo_conf_TPL_dump(const tuvo_conf_tpl_rec* record) { dump.write(record, print_template); }
