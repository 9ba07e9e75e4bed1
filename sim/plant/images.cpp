/*
 * This builds PIB and firmware images and reads back the few fields that the simulated chips need.
 * Both builders write their fields at fixed offsets and seal the image last, because the checksum
 * covers everything before and after it. The validity checks rely on the same property: a sealed
 * image sums to zero.
 */
#include "sim/plant/images.h"

#include "sim/plant/wire.h"

namespace sim {
namespace {

namespace pib_offset {
constexpr size_t version = 0;
constexpr size_t length = 4;
constexpr size_t checksum = 8;
constexpr size_t mac = 12;
constexpr size_t manufacturer = 36;
constexpr size_t model = 116;
constexpr size_t is_clt = 257;
constexpr size_t short_network_id = 8008;
}  // namespace pib_offset

constexpr size_t pib_header_size = 12;
constexpr size_t text_size = 64;
constexpr size_t checksum_size = 4;
constexpr uint8_t first_short_network_id = 1;

// A firmware image is our own invention: its checksum, its version text with a terminator, and filling.
constexpr size_t firmware_checksum = 0;
constexpr size_t firmware_version = 4;

// What runs past the end of the image is cut off, and a field that starts beyond it is dropped. A
// PIB of 200 bytes thus keeps its model but has no role byte.
void put(Bytes& image, size_t offset, const Bytes& field) {
    if (offset < image.size()) field.copy(&image[offset], image.size() - offset);
}

Bytes sealed(Bytes image, size_t checksum_offset) {
    // The old checksum must be zeroed first, or it would go into the new sum. Sealing an image
    // twice therefore gives the same result.
    put(image, checksum_offset, wire::Builder().u32(0));
    put(image, checksum_offset, wire::Builder().u32(wire::checksum(image)));
    return image;
}

std::string_view text_at(std::string_view image, size_t offset) {
    // A text that fills all 64 bytes has no terminator; find then gives npos, and the whole field
    // is returned.
    const std::string_view field = wire::slice(image, offset, text_size);
    return field.substr(0, field.find('\0'));
}

}  // namespace

Bytes make_pib(const PibContent& content) {
    Bytes pib(content.length, '\0');
    put(pib, pib_offset::version, wire::Builder().u8(content.major).u8(content.minor));
    put(pib, pib_offset::length, wire::Builder().u16(content.length));
    put(pib, pib_offset::mac, wire::address(content.mac));
    put(pib, pib_offset::manufacturer, manufacturer_text);
    // Cutting the model to its field keeps a long name from spilling into the bytes after it.
    put(pib, pib_offset::model, content.model.substr(0, text_size));
    put(pib, pib_offset::is_clt, wire::Builder().u8(content.role == Role::clt));
    put(pib, pib_offset::short_network_id, wire::Builder().u8(first_short_network_id));
    return sealed_pib(std::move(pib));
}

Bytes sealed_pib(Bytes pib) { return sealed(std::move(pib), pib_offset::checksum); }

bool is_valid_pib(std::string_view pib) {
    const size_t length = wire::Cursor(wire::slice(pib, pib_offset::length, 2)).u16();
    // The length stated in the PIB counts, not the size of the buffer. Bytes after the stated
    // length are ignored, but a length beyond the buffer is refused.
    return length >= pib_header_size && length <= pib.size() && wire::checksum(pib.substr(0, length)) == 0;
}

std::string_view manufacturer_in(std::string_view pib) { return text_at(pib, pib_offset::manufacturer); }

uint8_t short_network_id_in(std::string_view pib) {
    // A PIB of 8008 bytes or fewer does not reach this field, so it counts as network 1, the value
    // that make_pib writes.
    return pib.size() > pib_offset::short_network_id ? pib[pib_offset::short_network_id] : first_short_network_id;
}

Bytes make_firmware(std::string_view version, size_t size) {
    constexpr size_t period = 251;  // prime, so that neighbouring blocks differ
    Bytes firmware(size, '\0');
    for (size_t i = 0; i < size; ++i) firmware[i] = static_cast<char>(i % period);
    // The terminator is needed because filling follows the text; without it, version_in would read
    // on into the filling.
    put(firmware, firmware_version, wire::Builder().bytes(version).u8(0));
    return sealed(std::move(firmware), firmware_checksum);
}

bool is_valid_firmware(std::string_view firmware) {
    return firmware.size() >= checksum_size && wire::checksum(firmware) == 0;
}

std::string version_in(std::string_view firmware) { return std::string(text_at(firmware, firmware_version)); }

}  // namespace sim
