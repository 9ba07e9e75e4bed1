// The chips' check value.
#pragma once

#include "common/bytes.h"

namespace eoc {

/// The complement of the exclusive-or of the seed and every little-endian 32-bit word; odd bytes at the end are left
/// out. With a block's check value as the seed, or among its words, the result is 0.
inline uint32_t checksum_32(Bytes bytes, uint32_t seed = 0) {
    for (Reader words(bytes); words.rest().size() >= sizeof seed;) seed ^= words.get<uint32_t>();
    return ~seed;
}

}  // namespace eoc
