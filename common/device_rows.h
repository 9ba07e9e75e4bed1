// Scanning device records and listing copies of them, for the device table, the history and discovery.
#pragma once

#include <eoc/device_info.h>

#include "common/heap.h"
#include "common/rows.h"

namespace eoc {

/// The records in an array of slots, which the first id of 0 ends.
template <class Slots>
auto devices_in(Slots& slots) {
    return rows_until(std::span(slots), [](const di_elem& device) { return device.id == 0; });
}

inline auto has_ids(uint32_t parent_id, uint32_t id) {
    return [=](const di_elem& device) { return device.parent_id == parent_id && device.id == id; };
}

/// Either may be EOC_ANY.
inline auto has_role_and_status(uint8_t role, uint8_t status) {
    return [=](const di_elem& device) {
        return (role == EOC_ANY || device.role == role) && (status == EOC_ANY || device.status == status);
    };
}

/// Builds a list behind `head`, which starts as null. The list belongs to whoever owns `head`.
class DeviceListBuilder {
public:
    explicit DeviceListBuilder(di_node*& head) : end_(&head) { head = nullptr; }

    /// The zeroed record of a new last node, or null when there is no memory.
    di_elem* append() {
        di_node* node = allocate<di_node>().release();
        if (!node) return nullptr;
        *end_ = node;
        end_ = &node->next;
        ++size_;
        return &node->elem;
    }

    int size() const { return size_; }

private:
    di_node** end_;
    int size_ = 0;
};

/// Lists copies of the devices that match, as many as memory allows, and returns how many.
inline int list_devices(std::span<const di_elem> devices, auto matches, di_node*& head) {
    DeviceListBuilder list(head);
    for (const di_elem& device : devices) {
        if (!matches(device)) continue;
        di_elem* copy = list.append();
        if (!copy) break;
        *copy = device;
    }
    return list.size();
}

}  // namespace eoc
