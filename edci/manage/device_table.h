// The device table as the device-control thread uses it.
//
// No pointer into the table ever leaves a lock. Work that waits on the wire or calls the agent holds a Device instead,
// and writes back only what it has learnt:
//
//     for_each_device([](Device& device) {
//         if (!device.is_online_cnu() || device.get(&di_elem::switch_read_count) != 0) return;
//         const uint8_t ports = ask(device.mac());
//         device.change([&](di_elem& record) { record.port_count = ports; });
//     });
//
// Nothing here takes di_tbl_mutex, so nothing here fails with EOC_BUSY or makes the agent's calls do so.
#pragma once

#include <eoc/device_table.h>

#include <optional>
#include <utility>

#include "common/lock.h"
#include "common/text.h"

namespace eoc {

/// Holds one record, and with it the whole table, to the end of a scope.
class HeldRecord {
public:
    explicit HeldRecord(uint32_t serial);

    /// Null when the record has been removed.
    di_elem* get() const { return record_; }

private:
    Lock lock_;
    di_elem* record_;
};

/// Stands for one record, wherever removals move it. Once the record is removed, reads and changes do nothing.
class Device {
public:
    static constexpr uint32_t not_in_table = 0;  ///< a serial number that no record has

    Device(uint32_t serial, const di_elem& record) : serial_(serial) { remember(record); }

    /// These are as the record was when it was found, or last changed through this object. They take no lock.
    uint32_t id() const { return id_; }
    uint32_t parent_id() const { return parent_id_; }
    uint8_t role() const { return role_; }
    bool is_online() const { return status_ == DI_ONLINE; }
    bool is_online_cnu() const { return is_online() && role_ == DI_ROLE_CNU; }
    const char* mac() const { return mac_.c_str(); }
    const char* cco_mac() const { return cco_mac_.c_str(); }

    /// Runs `look(const di_elem&)` under the table's lock: it must not wait, call the agent or use the table.
    /// False when the record is gone.
    bool read(auto look) const {
        const HeldRecord held(serial_);
        if (held.get()) look(std::as_const(*held.get()));
        return held.get() != nullptr;
    }

    /// The same for `edit(di_elem&)`, which leaves the id and the MAC text alone.
    bool change(auto edit) {
        const HeldRecord held(serial_);
        if (!held.get()) return false;
        edit(*held.get());
        remember(*held.get());
        return true;
    }

    /// One field as it is now; zero when the record is gone.
    template <class Value>
    Value get(Value di_elem::*field) const {
        Value value{};
        read([&](const di_elem& record) { value = record.*field; });
        return value;
    }

    /// Whether `test(const di_elem&)` holds now; false when the record is gone.
    bool is(auto test) const {
        bool holds = false;
        read([&](const di_elem& record) { holds = test(record); });
        return holds;
    }

    /// The record that now follows this one, also when this one is gone.
    std::optional<Device> next() const;

private:
    void remember(const di_elem& record);

    uint32_t serial_;
    uint32_t id_ = 0;
    uint32_t parent_id_ = 0;
    uint8_t role_ = DI_ROLE_UNKNOWN;
    uint8_t status_ = DI_OFFLINE;
    Text<sizeof di_elem::mac + 1> mac_;
    Text<sizeof di_elem::cco_mac + 1> cco_mac_;
};

std::optional<Device> first_device();

/// Runs `visit(Device&)`, with no lock held, once for each record in slot order, those added meanwhile included.
void for_each_device(auto visit) {
    for (auto device = first_device(); device; device = device->next()) visit(*device);
}

/// The record with that MAC text among the first `slots`.
std::optional<Device> find_device(const char* mac, size_t slots = EOC_MAX_DEVICES);

/// As _set_di_elem, but waiting.
int store_device(const di_elem& record, bool new_id);

bool device_table_is_full();

/// An id for a device that no list has an index for.
uint32_t next_device_id();

/// Returns what `look` returns for all 260 slots, under the table's lock.
int read_device_table(int (*look)(const di_elem* slots));

}  // namespace eoc
