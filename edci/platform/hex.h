// Bytes as texts like "00:B0:52:00:00:01".
#pragma once

#include <optional>
#include <span>

#include "common/bytes.h"
#include "common/mac.h"

namespace eoc {

/// Fills `bytes` from pairs of digits, with or without colons between them, and returns their count. Returns 0, with
/// errno EINVAL and some bytes written, for a bad digit or a text that is too short or too long.
size_t hexencode(MutableBytes bytes, const char* text);

/// Writes as many bytes as fit, in upper case and terminated. Returns the text's length.
size_t hexdecode(Bytes bytes, std::span<char> text);

/// Nothing for a missing or malformed text.
inline std::optional<Mac> parse_mac(const char* text) {
    Mac mac{};
    if (!text || hexencode(mac, text) == 0) return std::nullopt;
    return mac;
}

}  // namespace eoc
