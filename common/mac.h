// MAC addresses: six bytes on the wire, "00:B0:52:00:00:01" everywhere else.
#pragma once

#include <strings.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/text.h"

namespace eoc {

using Mac = std::array<uint8_t, 6>;

inline constexpr Mac broadcast_mac{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

/// Characters of a MAC text that are stored and compared: 17 and the terminator.
inline constexpr size_t mac_text_size = 18;

/// A terminated copy of them.
using MacText = Text<mac_text_size + 1>;

/// The MAC text in a field or an argument, which need not be terminated.
inline std::string_view mac_text(const char* mac) { return {mac, strnlen(mac, mac_text_size)}; }

inline bool same_mac(const char* a, const char* b) { return strncasecmp(a, b, mac_text_size) == 0; }

/// Matches the records whose field `mac` is this text.
inline auto has_mac(const char* mac) {
    // The addresses of one plant differ at their ends, so one character there rules out nearly every record of a scan.
    const size_t last = std::max<size_t>(mac_text(mac).size(), 1) - 1;
    constexpr int case_bit = 'a' ^ 'A';
    return [=](const auto& record) {
        static_assert(sizeof record.mac >= mac_text_size);
        return (record.mac[last] | case_bit) == (mac[last] | case_bit) && same_mac(record.mac, mac);
    };
}

}  // namespace eoc
