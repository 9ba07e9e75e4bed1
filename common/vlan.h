// VLAN ids, tags, and the bitmaps in which records list VLANs.
#pragma once

#include <eoc/base.h>

namespace eoc {

inline constexpr uint32_t default_vlan = 1;
inline constexpr uint32_t highest_vlan = 4094;
constexpr bool is_usable_vlan(uint32_t vlan) { return vlan >= 1 && vlan <= highest_vlan; }

/// What an 802.1Q tag adds to a frame.
inline constexpr size_t vlan_tag_size = 4;

/// A bitmap begins with VLAN 1, and so has room for two ids that are not usable.
inline constexpr uint32_t highest_vlan_in_bitmap = EOC_VLAN_BITMAP_BYTES * 8;

/// For both, `vlan` is 1 to highest_vlan_in_bitmap.
inline bool bitmap_has(const uint8_t* bitmap, uint32_t vlan) { return bitmap[(vlan - 1) / 8] >> (vlan - 1) % 8 & 1; }
inline void add_to_bitmap(uint8_t* bitmap, uint32_t vlan) { bitmap[(vlan - 1) / 8] |= 1 << (vlan - 1) % 8; }

}  // namespace eoc
