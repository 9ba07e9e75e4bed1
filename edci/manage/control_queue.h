// The control-request queue as its executor sees it, and single rows of the upgrade-info table.
#pragma once

#include <eoc/control_queue.h>

#include <optional>
#include <span>

#include "common/heap.h"
#include "common/lock.h"
#include "common/mac.h"

namespace eoc {

/// Where the files that an upgrade row names lie.
inline constexpr char staging_folder[] = "/syscfg/update/";

/// One request.
struct dcl_node {
    uint32_t id;
    char mac[mac_text_size + 1];  ///< terminated
    uint8_t type;
    uint32_t key;
    uint32_t op;
    int32_t result;
    uint32_t payload_length;
    uint8_t payload[DCL_MAX_PAYLOAD];
    uint16_t failures;
    uint32_t execution_time;
    uint32_t creation_time;
    dcl_node* next;
};

/// Holds the queue to the end of a scope. When it is busy, that is logged under `operation` and this is false.
///
///     HeldQueue queue("probe_dev_control");
///     if (!queue) return EOC_BUSY;
///     while (const auto request = queue.take_oldest()) execute(*request);
class HeldQueue {
public:
    explicit HeldQueue(const char* operation);

    explicit operator bool() const { return static_cast<bool>(lock_); }

    /// add_dcl_node, for a payload that fits.
    int add(const char* mac, uint8_t type, uint32_t op, uint32_t key, std::span<const uint8_t> payload = {});

    /// Takes the oldest request out of the queue; null when it is empty.
    Heap<dcl_node> take_oldest();

private:
    TryLock lock_;
};

/// Holds one upgrade row, and with it their table, to the end of a scope.
class HeldUpdateInfo {
public:
    explicit HeldUpdateInfo(uint32_t index);

    /// Null when the table has no such row.
    cnu_update_info* get() const { return row_; }

private:
    Lock lock_;
    cnu_update_info* row_;
};

/// Applies `edit(cnu_update_info&)`, which must not wait, as one step. EOC_BAD_ARGUMENT for an index above 255.
int change_update_info(uint32_t index, auto edit) {
    const HeldUpdateInfo held(index);
    if (!held.get()) return EOC_BAD_ARGUMENT;
    edit(*held.get());
    return EOC_OK;
}

inline int set_update_status(uint32_t index, cnu_update_status status) {
    return change_update_info(index, [=](cnu_update_info& row) { row.status = status; });
}

/// A copy of one row; nothing for an index above 255.
inline std::optional<cnu_update_info> update_info_of(uint32_t index) {
    const HeldUpdateInfo held(index);
    return held.get() ? std::optional(*held.get()) : std::nullopt;
}

}  // namespace eoc
