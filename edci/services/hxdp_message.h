// HXDP on the wire. Numbers are big-endian, and the two directions number their fields differently.
#pragma once

#include <eoc/hxdp.h>

#include <optional>

#include "common/text.h"
#include "edci/services/ethernet.h"

namespace eoc::hxdp {

enum OpCode : uint8_t { op_announce = 0, op_set = 1 };

using BigEndian16 = std::array<uint8_t, 2>;
constexpr BigEndian16 big_endian(uint16_t number) {
    return {static_cast<uint8_t>(number >> 8), static_cast<uint8_t>(number)};
}

/// The field has room for an IPv6 address.
struct Address {
    std::array<uint8_t, 12> unused;
    std::array<uint8_t, 4> ipv4;
};

/// Padded with zeros; one that fills the field has no terminator.
using Community = std::array<char, 20>;

template <uint8_t Type, class Value>
struct AnnounceTlv {
    uint8_t type = Type;
    uint8_t length = sizeof(Value);
    Value value{};
};

/// The untagged frame, which is also the layout of the state file.
struct Announce {
    static constexpr uint16_t message_length = 269;  ///< what follows the length field

    Mac destination = broadcast_mac;
    Mac source{};
    BigEndian16 ethertype = big_endian(HXDP_ETHERTYPE);
    BigEndian16 length = big_endian(message_length);
    OpCode op_code = op_announce;
    AnnounceTlv<1, char[15]> manufacturer;
    AnnounceTlv<2, char[16]> technology;
    AnnounceTlv<3, char[20]> model;
    AnnounceTlv<4, char[20]> hardware_version;
    AnnounceTlv<5, char[40]> software_version;
    AnnounceTlv<6, char[20]> serial_number;
    AnnounceTlv<7, char[10]> protocol_version;
    AnnounceTlv<8, Address> address;
    AnnounceTlv<9, Mac> mac;
    AnnounceTlv<10, BigEndian16> vlan;
    AnnounceTlv<11, Address> gateway;
    AnnounceTlv<12, Address> netmask;
    AnnounceTlv<13, Community> read_community;
    AnnounceTlv<14, Community> write_community;
    AnnounceTlv<15, char> closing{.value = '2'};
};
EOC_SIZE(Announce, HXDP_ANNOUNCE_SIZE);
EOC_OFFSET(Announce, address, 172);
EOC_OFFSET(Announce, read_community, 238);

enum SetType : uint8_t {
    set_address = 8,
    set_vlan = 13,
    set_gateway = 14,
    set_netmask = 15,
    set_read_community = 16,
    set_write_community = 17,
};

/// One field of a set request.
struct HxdpTlv {
    uint8_t type;
    Bytes value;

    /// These give nothing for a value shorter than its field.
    std::optional<Address> address() const {
        return value.size() < sizeof(Address) ? std::nullopt : std::optional(Reader(value).get<Address>());
    }
    std::optional<uint16_t> vlan() const {
        return value.size() < sizeof(uint16_t) ? std::nullopt : std::optional(Reader(value).get_big_endian<uint16_t>());
    }

    Community community() const {
        Community text{};
        std::copy_n(value.begin(), std::min(value.size(), text.size()), text.begin());
        return text;
    }
};

/// The message in a frame, tagged or not; nothing unless the frame is HXDP and for this station alone.
inline std::optional<Bytes> message_for(const Mac& station, Bytes frame) {
    Reader reader(frame);
    const auto destination = reader.get<Mac>();
    auto type = reader.skip(sizeof(Mac)).get_big_endian<uint16_t>();
    if (type == ETHERTYPE_VLAN) type = reader.skip(sizeof(uint16_t)).get_big_endian<uint16_t>();

    const bool to_group = destination == broadcast_mac || destination[0] == 0x01;
    if (type != HXDP_ETHERTYPE || to_group || destination != station) return std::nullopt;
    return reader.rest();
}

struct Message {
    uint8_t op_code;
    Bytes tlvs;

    /// Calls `visit(HxdpTlv)` for each field that has a value, up to the first that runs past the end.
    void for_each_tlv(auto visit) const {
        for (Reader reader(tlvs); !reader.rest().empty();) {
            const auto type = reader.get<uint8_t>();
            const Bytes value = reader.take(reader.get<uint8_t>());
            if (!value.empty()) visit(HxdpTlv{type, value});
        }
    }
};

/// It is the frame's length that counts, not the message's length field.
inline std::optional<Message> decode_message(Bytes bytes) {
    Reader reader(bytes);
    const auto op_code = reader.skip(sizeof(BigEndian16)).get<uint8_t>();
    if (!reader.ok()) return std::nullopt;
    return Message{op_code, reader.rest()};
}

}  // namespace eoc::hxdp
