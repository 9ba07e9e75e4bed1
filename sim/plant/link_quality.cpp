// Link statistics and tone maps.
#include "sim/plant/node.h"

namespace sim {
namespace {

using wire::Builder;
using wire::Cursor;

enum Direction : uint8_t { transmit, receive, both };
constexpr uint8_t unicast_link = 0xFC;
constexpr uint8_t group_link = 0xF8;

// Each tone map has a fixed area for its codes, whatever their number. The default 1154 codes pack
// into 577 bytes, which fit in the smaller area of 579.
constexpr size_t int6400_code_area = 579;
constexpr size_t int7400_code_area = 1440;

Bytes block_of(const TxCounters& tx) {
    return Builder().u64(tx.acknowledged).u64(tx.collided).u64(tx.failed).u64(tx.blocks_passed).u64(tx.blocks_failed);
}

// The totals take 48 bytes, the number of intervals one, and each interval 33. Two intervals
// therefore make a block of 48 + 1 + 66 = 115 bytes.
Bytes block_of(const RxCounters& rx) {
    Builder block;
    const auto add_results = [&block](const auto& counters) {
        block.u64(counters.blocks_passed).u64(counters.blocks_failed);
        block.u64(counters.turbo_passed).u64(counters.turbo_failed);
    };
    block.u64(rx.acknowledged).u64(rx.failed);
    add_results(rx);
    block.u8(rx.intervals.size());
    for (const RxInterval& interval : rx.intervals) {
        block.u8(interval.rate);
        add_results(interval);
    }
    return block;
}

/// The map of what `node` receives from `station`.
const ToneMap* map_of(const Node& node, std::string_view station) {
    const std::string mac = wire::mac_text(station);
    if (node.role == Role::cnu) return mac == node.clt ? &node.downstream : nullptr;
    // An upstream map is kept with its CNU, so a CLT must find the station first. An unplugged CNU
    // gives no map, as if it were unknown.
    const auto cnu = std::ranges::find(node.stations, mac, &Node::mac);
    return cnu != node.stations.end() && (*cnu)->plugged ? &(*cnu)->upstream : nullptr;
}

/// Two codes a byte, the first in the low half.
Bytes packed(const std::vector<uint8_t>& codes) {
    Bytes bytes((codes.size() + 1) / 2, '\0');
    // The shift is 0 for even indexes and 4 for odd ones. Codes 1, 2, 3 become the bytes 0x21 and
    // 0x03.
    for (size_t i = 0; i < codes.size(); ++i) bytes[i / 2] |= (codes[i] & 0xF) << i % 2 * 4;
    return bytes;
}

Answer int6400_tone_map(const ToneMap& map) {
    Builder payload;
    payload.u8(success).u8(0).u8(!map.codes.empty()).u16(map.codes.size());
    return payload.field(packed(map.codes), int6400_code_area).u8(map.attenuation);
}

Answer int7400_tone_map(const ToneMap& map) {
    Builder payload;
    payload.u8(success).zeros(13).u8(!map.codes.empty()).u8(0).u16(map.codes.size());
    return payload.zeros(6).u8(map.attenuation).u8(0).field(packed(map.codes), int7400_code_area);
}

}  // namespace

Answer link_statistics(Node& node, Cursor request) {
    enum : uint8_t { read, clear };
    const uint8_t kind = request.u8();
    const uint8_t direction = request.u8();
    const uint8_t link = request.u8();
    const bool to_all = request.take(wire::address_size) == Bytes(wire::address_size, '\xFF');
    if (kind > clear || direction > both || (link != unicast_link && link != group_link)) return {};

    // The address matters only for a group link, where all ones selects the broadcast counters.
    // Unicast has one set of counters for all stations.
    TxCounters& tx = link == unicast_link ? node.tx : to_all ? node.broadcast_tx : node.multicast_tx;
    Builder payload;
    payload.u8(success).u8(direction).u8(link).u8(node.tei);
    if (direction != receive) {
        // Clearing comes before the block is built, so a clear request is answered with zeros.
        if (kind == clear) tx = {};
        payload.bytes(block_of(tx));
    }
    if (direction != transmit) {
        // There is only one set of receive counters, so clearing them through a group link clears
        // them for unicast too.
        if (kind == clear) node.rx = {};
        payload.bytes(block_of(node.rx));
    }
    return payload;
}

Answer tone_map(Node& node, Cursor request) {
    // The INT7400's own form has four zero bytes before the station, with which no station's address begins.
    const bool int7400_form = node.chip == Chip::int7400 && Cursor(request).u32() == 0;
    // The test above read from a copy of the cursor, so the four bytes still have to be skipped
    // here.
    if (int7400_form) request.u32();
    const ToneMap* map = map_of(node, request.take(wire::address_size));
    // Only a missing station is refused. A map without codes is still answered, with its flag and
    // its code count at 0.
    if (!map) return {};
    return int7400_form ? int7400_tone_map(*map) : int6400_tone_map(*map);
}

}  // namespace sim
