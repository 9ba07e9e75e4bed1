// The choice of an answer, and the short ones: identity, network, resets and MDIO.
#include "sim/plant/node.h"

#include "sim/plant/images.h"
#include "sim/plant/plant.h"

namespace sim {
namespace {

using wire::Builder;
using wire::Cursor;

constexpr size_t version_size = 128;
constexpr size_t manufacturer_size = 64;
// Each station entry takes 6 + 1 + 6 + 1 + 1 = 15 bytes, so 98 of them take 1470.
constexpr size_t most_stations = 98;  // what one frame holds
constexpr uint8_t failure = 1;

// A network answer starts with 1 when it describes a network. This lone 0 replaces it when there
// is none.
Bytes no_network() { return Builder().u8(0); }

// Membership and open_close requests change nothing in the node; they are only confirmed.
Answer accept(Node&, Cursor) { return Builder().u8(success); }

Answer version(Node& node, Cursor) {
    Builder payload;
    payload.u8(success).u8(static_cast<uint8_t>(node.chip)).u8(std::min(node.version.size(), version_size));
    // The text has a fixed field, so the flag after it stays at byte 131 whatever the length. The
    // payload is 132 bytes, the same as a refusal.
    return payload.field(node.version, version_size).u8(node.upgradeable);
}

Answer manufacturer(Node& node, Cursor) {
    // The text comes from the current PIB, so committing another PIB changes the answer.
    const std::string_view text = manufacturer_in(node.pib);
    return Builder().u8(success).u8(text.size()).field(text, manufacturer_size);
}

/// A CLT sees its CNUs, and a CNU its CLT alone.
std::vector<Bytes> station_list(const Node& node) {
    // The rates are given as seen by the device that answers. A CLT sends at a CNU's downstream
    // rate, while a CNU sends to its CLT at the upstream rate.
    const auto entry = [](const Node& station, uint8_t rate_to, uint8_t rate_from) -> Bytes {
        Builder fields;
        fields.bytes(wire::address(station.mac)).u8(station.tei).bytes(wire::address(station.bridged_mac));
        return fields.u8(rate_to).u8(rate_from);
    };
    // The coordinator is dereferenced here, so callers must first rule out a CNU without a CLT, as
    // network_info does.
    if (node.role == Role::cnu) return {entry(*node.coordinator, node.rate_up, node.rate_down)};

    std::vector<Bytes> list;
    for (const Node* cnu : node.stations) {
        if (cnu->plugged && list.size() < most_stations) list.push_back(entry(*cnu, cnu->rate_down, cnu->rate_up));
    }
    return list;
}

Answer network_info(Node& node, Cursor) {
    enum : uint8_t { as_station = 0, as_coordinator = 2 };
    if (!node.coordinator) return no_network();
    const Node& clt = *node.coordinator;
    const Bytes clt_address = wire::address(clt.mac);
    const Bytes network_id = Builder().bytes(clt_address).u8(0);
    const std::vector<Bytes> stations = station_list(node);

    Builder payload;
    // The short id is the CLT's, even when a CNU answers. A CLT is its own coordinator, so one
    // path serves both roles.
    payload.u8(1).bytes(network_id).u8(short_network_id_in(clt.pib));
    payload.u8(node.tei).u8(node.role == Role::clt ? as_coordinator : as_station);
    payload.bytes(clt_address).u8(clt.tei).u8(stations.size());
    for (const Bytes& station : stations) payload.bytes(station);
    return payload;
}

Answer reset(Node& node, Cursor request) {
    ++node.resets;
    restart(node);
    return accept(node, request);
}

Answer factory_defaults(Node& node, Cursor request) {
    ++node.factory_resets;
    // Only the PIB goes back. Firmware and stored modules stay, so the restart still replays the
    // switch commands unless they are marked as cleared.
    node.pib = node.factory_pib;
    restart(node);
    return accept(node, request);
}

Answer mdio(Node& node, Cursor request) {
    enum : uint8_t { read, write };
    const uint8_t operation = request.u8();
    const uint8_t phy = request.u8();
    const uint8_t reg = request.u8();
    // The limits keep the PHY and register within the switch's array: PHY 0 to 6, register 0 to
    // 31.
    if (node.role != Role::cnu || operation > write || phy >= CnuSwitch::phys || reg >= CnuSwitch::registers) return {};

    // The page is taken once, before the write, so that writing and reading back use the same page
    // even when the write selects another.
    const int page = node.ethernet.page();
    if (operation == write) node.ethernet.set(phy, reg, page, request.u16());
    return Builder().u8(success).u16(node.ethernet.get(phy, reg, page)).u8(phy).u8(reg);
}

constexpr struct {
    uint16_t type;
    Answer (*carry_out)(Node&, Cursor);
} handlers[] = {
    {request::version, version},
    {request::reset, reset},
    {request::write_block, write_block},
    {request::read_block, read_block},
    {request::commit, commit},
    {request::link_statistics, link_statistics},
    {request::network_info, network_info},
    {request::manufacturer, manufacturer},
    {request::membership, accept},
    {request::factory_defaults, factory_defaults},
    {request::open_close, accept},
    {request::tone_map, tone_map},
    {request::mdio, mdio},
    {request::module_operation, module_operation},
};

}  // namespace

Bytes answer(Node& node, uint16_t type, Cursor request) {
    for (const auto& handler : handlers) {
        if (handler.type != type) continue;
        const Answer payload = handler.carry_out(node, request);
        // A known type that fails gets a refusal, whereas a type missing from the table gives an
        // empty payload, for which no confirmation is sent.
        return payload ? *payload : refusal(type, failure);
    }
    return {};
}

Bytes refusal(uint16_t type, uint8_t status) {
    // This answer has no status byte, so a refusal can only be expressed as having no network.
    if (type == request::network_info) return no_network();
    // As long as the longest confirmation of a fixed size, so that it is never taken for a frame cut short.
    return Builder().u8(status).zeros(2 + version_size + 1);
}

}  // namespace sim
