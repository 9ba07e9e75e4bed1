#include "sim/plant/wire.h"

namespace sim::wire {
namespace {

constexpr std::string_view ethertype_and_version{"\x88\xE1\x00", 3};
constexpr std::string_view vendor{"\x00\xB0\x52", 3};
constexpr size_t shortest_frame = 60;

}  // namespace

uint32_t checksum(std::string_view bytes) {
    Cursor words(bytes);
    uint32_t sum = 0;
    for (size_t i = 0; i < bytes.size() / sizeof sum; ++i) sum ^= words.u32();
    return ~sum;
}

Bytes address(const std::string& mac) {
    Builder bytes;
    for (size_t i = 0; i < address_size; ++i) bytes.u8(std::stoi(mac.substr(3 * i, 2), nullptr, 16));
    return bytes;
}

std::string mac_text(std::string_view address) {
    constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const uint8_t byte : address) {
        if (!text.empty()) text += ':';
        text += {digits[byte >> 4], digits[byte & 0xF]};
    }
    return text;
}

uint16_t type_of(std::string_view frame) {
    Cursor header(frame);
    header.take(2 * address_size);
    if (header.take(ethertype_and_version.size()) != ethertype_and_version) return 0;
    const uint16_t type = header.u16();
    return header.take(vendor.size()) == vendor ? type : 0;
}

std::string_view destination_of(std::string_view frame) { return slice(frame, 0, address_size); }
std::string_view source_of(std::string_view frame) { return slice(frame, address_size, address_size); }

Bytes confirmation(std::string_view destination, std::string_view source, uint16_t request_type, const Bytes& payload) {
    Builder frame;
    frame.bytes(destination).bytes(source).bytes(ethertype_and_version).u16(request_type + 1).bytes(vendor);
    return frame.field(payload, std::max(payload.size(), shortest_frame - header_size));
}

}  // namespace sim::wire
