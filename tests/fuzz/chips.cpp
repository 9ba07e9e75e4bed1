/*
 * Answers the library's requests from two simulated nodes, a CLT with one CNU as its station.
 * Whatever the library sends reaches them through the shared `peer` hook within the same call, and
 * each confirmation leaves through `transmit`, which a fuzzer may replace to harm it. The free
 * functions start the library and then bring its device table to a known state from one input to
 * the next.
 */
#include "tests/fuzz/chips.h"

#include <eoc/device_control.h>
#include <eoc/device_table.h>

#include "sim/plant/plant.h"

namespace fuzz {
namespace {

sim::Node new_node(sim::Role role, const char* mac, const char* model, uint8_t tei) {
    sim::Node node{};
    node.mac = mac;
    node.role = role;
    node.tei = tei;
    node.chip = sim::Chip::int7400;
    node.version = "INT7400-SIM-1.0";
    node.pib = node.factory_pib = sim::make_pib({.role = role, .model = model, .mac = mac});
    node.rx.intervals = {{.rate = 100, .blocks_passed = 1000, .blocks_failed = 1}};
    return node;
}

}  // namespace

Chips::Chips() {
    // Built once and copied for each object, so that a PIB which one input has replaced is whole
    // again for the next.
    static const sim::Node new_clt = new_node(sim::Role::clt, clt_mac, sim::clt_model, 1);
    static const sim::Node new_cnu = new_node(sim::Role::cnu, cnu_mac, model_name, 2);
    clt = new_clt;
    cnu = new_cnu;
    // These pointers lead to members of this very object, as does the bound `this`, so it must not
    // be copied or moved.
    clt.stations = {&cnu};
    clt.coordinator = cnu.coordinator = &clt;
    cnu.clt = clt.mac;
    peer = std::bind_front(&Chips::answer, this);
}

/// The CNU answers to every address but the CLT's, so that a station which the input has made up is questioned too.
void Chips::answer(int socket, std::string_view request) {
    using namespace sim::wire;
    const std::string_view destination = destination_of(request);
    sim::Node& node = mac_text(destination) == clt.mac ? clt : cnu;
    const Bytes payload = sim::answer(node, type_of(request), Cursor(request.substr(header_size)));
    transmit(socket, sim::wire::confirmation(source_of(request), destination, type_of(request), payload));
}

void start_library() {
    write_file("/syscfg/eoc_snmp.conf", std::string("[EOC_CONF]\nREG_CLT=") + clt_mac + "|\n");
    const Chips chips;
    require(init_dev_control_env() == EOC_OK && probe_all_dev_status() == EOC_OK, "the library starts");
    require(get_di_elem_count(EOC_ANY, DI_ONLINE) == 2, "the chips are found");
}

// The CLT goes back in after the reset, so that the next round has a head end to start from and
// must find the CNU anew.
void forget_devices() {
    di_elem clt{.id = 1, .parent_id = 1, .role = DI_ROLE_CLT};
    std::ranges::copy(clt_mac, clt.mac);
    _reset_di_tbl();
    _set_di_elem(&clt, 0);
}

void run_full_round() {
    get_dev_probe_status(nullptr)->round_count = 20;
    probe_all_dev_status();
}

}  // namespace fuzz
