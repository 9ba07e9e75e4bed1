// VLAN bitmaps as lists of ids.
#include <eoc/cnu_programming.h>
#include <eoc/headend_sync.h>

#include <algorithm>
#include <span>

#include "common/vlan.h"

using namespace eoc;

int vlan_list_resolving_n_vlan(const uint8_t* bitmap, uint32_t* ids, uint32_t highest, uint32_t* count, uint32_t most) {
    if (!bitmap || !count) return EOC_BAD_ARGUMENT;
    const uint32_t whole_bytes = std::min<uint32_t>(highest / 8 + 1, EOC_VLAN_BITMAP_BYTES);
    uint32_t found = 0;
    for (uint32_t vlan = 1; vlan <= whole_bytes * 8 && found < most; ++vlan) {
        if (!bitmap_has(bitmap, vlan)) continue;
        if (ids) ids[found] = vlan;
        ++found;
    }
    *count = found;
    return EOC_OK;
}

int vlan_list_resolving(const uint8_t* bitmap, uint32_t list[EOC_VLAN_LIST_SIZE], uint32_t highest, uint32_t* count) {
    return vlan_list_resolving_n_vlan(bitmap, list, highest, count, EOC_VLAN_LIST_SIZE);
}

int vlan_menber_resolving(uint32_t vlan_id, const uint32_t* list, uint8_t* found, int length) {
    if (!list || !found) return EOC_BAD_ARGUMENT;
    *found = std::ranges::count(std::span(list, std::max(length, 0)), vlan_id) > 0;
    return EOC_OK;
}
