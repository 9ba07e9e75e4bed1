/*
 * Gives a simulated CNU marks computed from its number, and tells from what the agent holds
 * whether one CNU's data has ended up with another. mark() plants values in a device, and owner_of
 * turns a value read back into the number it belongs to. The checks for foreign data compare that
 * number's MAC with the record's own. A value that belongs to nobody passes there, but fails in
 * require_recovered, which wants the CNU's own values.
 */
#include "tests/soak/marks.h"

#include <unistd.h>

#include <map>

#include "common/text.h"

namespace soak {
namespace {

using eoc::text_of;

constexpr int carriers = 1154;
constexpr uint8_t best_modulation = 7;
constexpr int bits_of_best_modulation = 10;

// One changed byte spoils one copy only: " #12 #12." may turn into " #13 #12.", which is no CNU's
// text.
std::string twice(int number) { return " #" + std::to_string(number) + " #" + std::to_string(number) + "."; }

std::string model(int number) { return "QZ-TRM-61A" + twice(number); }
std::string version(int number) { return "INT6400-SIM" + twice(number); }
// The factor is 2^24 + 1, so number + 1 stands in the low bytes and again from the fourth byte up:
// number 2 gives 0x3000003.
double blocks(int number) { return (number + 1.0) * 0x1000001; }
// Numbers up to 287 fit, with 4 * 288 = 1152 of the 1154 carriers. Beyond that the resize in
// mark() would cut the maps to the same length.
int good_carriers(int number) { return 4 * (number + 1); }  // a byte holds two
double bits_per_carrier(int number) { return double(good_carriers(number) * bits_of_best_modulation) / carriers; }
std::pair<int, int> vlans(int number) { return {1000 + number, 2000 + number}; }
std::string bridged_mac(int number) { return "02:BB" + sim::cnu_mac(number).substr(5); }

/// The number of the CNU that has `value` as this mark, or -1.
template <auto Mark>
int owner_of(const decltype(Mark(0))& value) {
    // Each mark has a map of its own, built on the first call.
    static const auto owners = [] {
        std::map<decltype(Mark(0)), int> all;
        for (int number = 0; number < EOC_MAX_CNUS; ++number) all[Mark(number)] = number;
        return all;
    }();
    const auto found = owners.find(value);
    return found == owners.end() ? -1 : found->second;
}

void require_own(std::string_view mac, int owner, const char* promise) {
    require(owner < 0 || sim::cnu_mac(owner) == mac, mac, promise);
}

}  // namespace

void require(bool holds, std::string_view mac, const char* promise) {
    if (holds) return;
    printf("FAILED: %s %s\n", std::string(mac).c_str(), promise);
    fflush(stdout);
    // _exit does not flush stdio, hence the fflush. In the plant's process it ends that process
    // alone, and Field::set notices.
    _exit(EXIT_FAILURE);
}

void mark(sim::Device& cnu, int number) {
    cnu.pib = sim::make_pib({.model = model(number), .mac = cnu.mac});
    cnu.version = version(number);
    cnu.tx.blocks_passed = static_cast<uint64_t>(blocks(number));
    cnu.downstream.codes.assign(good_carriers(number), best_modulation);
    // The carriers after the good ones become 0: number 0 has four with code 7 and 1150 with 0.
    cnu.downstream.codes.resize(carriers);
    cnu.bridged_mac = bridged_mac(number);
}

rtk8306_dev_elem marked_settings(int number) {
    rtk8306_dev_elem settings{};
    for (rtk8306_port& port : settings.ports) port = {.pvid = 1, .vlan_mode = 1, .port_enable = 1};
    // This has to follow the loop, which sets every pvid to 1. Number 7 gets 1007 and 2007.
    std::tie(settings.ports[0].pvid, settings.ports[1].pvid) = vlans(number);
    return settings;
}

uint32_t marked_word(int number) { return 1'000'000 + number; }

void require_nothing_foreign(const di_elem& record) {
    const std::string_view mac = text_of(record.mac);
    require_own(mac, owner_of<model>(std::string(text_of(record.model))), "has another's model text");
    require_own(mac, owner_of<version>(std::string(text_of(record.firmware_version))), "has another's version");
    // The unary plus makes a temporary, so that the reference parameter does not bind to the
    // record's field.
    require_own(mac, owner_of<blocks>(+record.block_sums[0].tx), "has another's link statistics");
    require_own(mac, owner_of<bits_per_carrier>(+record.bits_per_carrier), "has another's tone map");
    require_own(mac, owner_of<vlans>({record.ports[0].pvid, record.ports[1].pvid}), "has another's VLANs");
}

void require_nothing_foreign(const cnu_WL_elem& row) {
    require_own(text_of(row.mac), owner_of<marked_word>(row.attr_word), "has another's white-list row");
}

void require_own_pib(const sim::Device& cnu, int number) {
    require(cnu.pib.find(model(number)) != sim::Bytes::npos, cnu.mac, "no longer has its own PIB");
}

void require_recovered(const di_elem& record, int number) {
    const std::string_view mac = text_of(record.mac);
    require(record.status == DI_ONLINE && record.switch_read_count != 0, mac, "is not online with its switch read");
    require(text_of(record.model) == model(number), mac, "lacks its model text");
    // This is an exact comparison of doubles, so bits_per_carrier must round just as the record's
    // value did.
    require(record.bits_per_carrier == bits_per_carrier(number), mac, "lacks its tone map");
    require(text_of(record.cco_mac) == sim::clt_mac(number % EOC_MAX_CLTS), mac, "is not under its CLT");
    require(text_of(record.bridged_mac) == bridged_mac(number), mac, "lacks its entry of the station list");
}

}  // namespace soak
