// The plant's own reading and writing of frames and images. Integers are little-endian.
#pragma once

#include <algorithm>
#include <string_view>

#include "sim/plant/device.h"

namespace sim::wire {

constexpr size_t address_size = 6;
constexpr size_t header_size = 20;
constexpr uint16_t ethertype = 0x88E1;

/// Takes fields from the front of some bytes. What lies beyond their end reads as 0 and is remembered.
class Cursor {
public:
    explicit Cursor(std::string_view bytes) : rest_(bytes) {}

    std::string_view take(size_t size) {
        overrun_ |= size > rest_.size();
        const std::string_view taken = rest_.substr(0, size);
        rest_.remove_prefix(taken.size());
        return taken;
    }
    uint8_t u8() { return number(1); }
    uint16_t u16() { return number(2); }
    uint32_t u32() { return number(4); }
    bool overrun() const { return overrun_; }

private:
    uint32_t number(size_t size) {
        uint32_t value = 0;
        const std::string_view bytes = take(size);
        for (size_t i = 0; i < bytes.size(); ++i) value |= uint32_t{static_cast<uint8_t>(bytes[i])} << 8 * i;
        return value;
    }

    std::string_view rest_;
    bool overrun_ = false;
};

/// Strings fields together.
class Builder {
public:
    Builder& u8(uint8_t value) { return number(value, 1); }
    Builder& u16(uint16_t value) { return number(value, 2); }
    Builder& u32(uint32_t value) { return number(value, 4); }
    Builder& u64(uint64_t value) { return number(value, 8); }
    Builder& zeros(size_t size) { return field({}, size); }
    Builder& bytes(std::string_view content) { return field(content, content.size()); }

    /// `content`, cut or filled up with zeros to `size`.
    Builder& field(std::string_view content, size_t size) {
        bytes_.append(content.substr(0, size)).append(size - std::min(size, content.size()), '\0');
        return *this;
    }
    operator Bytes() const { return bytes_; }

private:
    Builder& number(uint64_t value, size_t size) {
        for (size_t i = 0; i < size; ++i) bytes_ += static_cast<char>(value >> 8 * i);
        return *this;
    }

    Bytes bytes_;
};

/// Up to `size` bytes from `offset`; fewer or none where `bytes` ends.
inline std::string_view slice(std::string_view bytes, size_t offset, size_t size) {
    return bytes.substr(std::min(offset, bytes.size()), size);
}

/// The complement of the exclusive-or of all whole 32-bit words: 0 for an image that holds its own checksum.
uint32_t checksum(std::string_view bytes);

Bytes address(const std::string& mac);
std::string mac_text(std::string_view address);

/// The message type of a vendor management frame; 0 for any other frame.
uint16_t type_of(std::string_view frame);
std::string_view destination_of(std::string_view frame);
std::string_view source_of(std::string_view frame);

/// A whole confirmation, filled up to Ethernet's shortest frame.
Bytes confirmation(std::string_view destination, std::string_view source, uint16_t request_type, const Bytes& payload);

}  // namespace sim::wire
