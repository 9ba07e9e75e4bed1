#include "edci/manage/device_table.h"

#include <atomic>

#include "common/clock.h"
#include "common/device_rows.h"
#include "common/mac.h"
#include "edci/manage/loggers.h"

using namespace eoc;
using device_control::logger;

namespace {

constexpr int max_absent_seconds = 300;

// "======== 设备状态表信息 ========": the device status table
constexpr char dump_title[] = "======== \xC9\xE8\xB1\xB8\xD7\xB4\xCC\xAC\xB1\xED\xD0\xC5\xCF\xA2 ========";

// The agent's calls try di_tbl_mutex and then wait for slots_mutex. The round takes only the second, for one update or
// copy at a time, so it delays a look-up by that much and never fails one.
Mutex di_tbl_mutex;
Mutex slots_mutex;

di_elem di_table[EOC_MAX_DEVICES];
size_t used_slots;

// A record gets a serial number when it enters. Records enter at the end and keep their order, so these ascend.
uint32_t serials[EOC_MAX_DEVICES];
uint32_t last_serial;

std::atomic<uint32_t> last_device_id;

// The functions from here to unless_busy() need slots_mutex.

std::span<di_elem> records() { return {di_table, used_slots}; }

/// The slot of the first record that is not older than `serial`.
size_t slot_from(uint32_t serial) { return std::lower_bound(serials, serials + used_slots, serial) - serials; }

std::optional<Device> device_in(size_t slot) {
    if (slot >= used_slots) return std::nullopt;
    return Device(serials[slot], di_table[slot]);
}

/// The first id of 0 ends the table, also when a caller has just stored it in `slot`.
void find_end_after_storing(size_t slot) {
    if (di_table[slot].id == 0) used_slots = slot;
    while (used_slots < EOC_MAX_DEVICES && di_table[used_slots].id != 0) serials[used_slots++] = ++last_serial;
}

/// Removes the records for which `leaves(record, slot)` holds, in one pass. The slot is the one it has moved down to.
int remove_records(auto leaves) {
    size_t kept = 0;
    for (size_t slot = 0; slot < used_slots; ++slot) {
        if (leaves(di_table[slot], kept)) continue;
        if (kept != slot) di_table[kept] = di_table[slot];
        serials[kept++] = serials[slot];
    }
    for (di_elem& freed : records().subspan(kept)) clear(freed);
    return std::exchange(used_slots, kept) - kept;
}

/// Runs `work` under di_tbl_mutex, if that is free.
int unless_busy(const char* operation, auto work) {
    const TryLock lock(di_tbl_mutex);
    if (!lock) return logger.fail(EOC_BUSY, lock_busy_message, operation, lock.error());
    return work();
}

/// One of the agent's scans.
int scan(const char* operation, auto look) {
    return unless_busy(operation, [&] {
        const Lock lock(slots_mutex);
        return look(records());
    });
}

bool has_aged(const di_elem& record) {
    return record.role != DI_ROLE_CLT && record.status != DI_ONLINE &&
           seconds_since(record.status_change_time) > max_absent_seconds;
}

int remove_aged_records() {
    struct Aged {
        MacText mac;
        size_t slot;
    } aged[EOC_MAX_DEVICES];
    int count = 0;
    {
        const Lock lock(slots_mutex);
        remove_records([&](const di_elem& record, size_t slot) {
            if (!has_aged(record)) return false;
            aged[count++] = {MacText(mac_text(record.mac)), slot};
            return true;
        });
    }
    for (const Aged& gone : std::span(aged, count)) {
        logger.error("--NTF-- kick out a AGED absent device node !", gone.mac.c_str(), gone.slot);
    }
    return count;
}

using TraceLine = Text<256>;

TraceLine trace_line(const di_elem& record) {
    return TraceLine::format(
        "PC:%4d, SP:%d, ID:%3d, MAC-%s, RO:%d, ST:%d, NID-%s, SNID:%2d, TEI:%2d, CCo_TEI:%2d, STA:%2d, CCo-%s, "
        "BDA-%s, PORTS:%d",
        record.last_answer_round, record.parent_id, record.id, terminated(record.mac).c_str(), record.role,
        record.status, terminated(record.nid).c_str(), record.snid, record.tei, record.cco_tei, record.station_count,
        terminated(record.cco_mac).c_str(), terminated(record.bridged_mac).c_str(), record.port_count);
}

int trace_records() {
    for_each_device([](const Device& device) {
        TraceLine line;
        if (device.read([&](const di_elem& record) { line = trace_line(record); })) {
            logger.trace(line.c_str(), "DUMP", device.id());
        }
    });
    return EOC_OK;
}

}  // namespace

namespace eoc {

HeldRecord::HeldRecord(uint32_t serial) : lock_(slots_mutex) {
    const size_t slot = slot_from(serial);
    record_ = slot < used_slots && serials[slot] == serial ? &di_table[slot] : nullptr;
}

void Device::remember(const di_elem& record) {
    id_ = record.id;
    parent_id_ = record.parent_id;
    role_ = record.role;
    status_ = record.status;
    mac_ = terminated(record.mac);
    cco_mac_ = terminated(record.cco_mac);
}

std::optional<Device> Device::next() const {
    const Lock lock(slots_mutex);
    return device_in(slot_from(serial_ + 1));
}

std::optional<Device> first_device() {
    const Lock lock(slots_mutex);
    return device_in(0);
}

std::optional<Device> find_device(const char* mac, size_t slots) {
    const Lock lock(slots_mutex);
    const di_elem* found = find_row(records().first(std::min(slots, used_slots)), has_mac(mac));
    return found ? device_in(found - di_table) : std::nullopt;
}

int store_device(const di_elem& record, bool new_id) {
    const Lock lock(slots_mutex);
    const di_elem* known = find_row(records(), has_mac(record.mac));
    const size_t slot = known ? known - di_table : used_slots;
    if (slot == EOC_MAX_DEVICES) return EOC_TABLE_FULL;

    di_table[slot] = record;
    if (!known && new_id) di_table[slot].id = di_table[slot].parent_id = next_device_id();
    find_end_after_storing(slot);
    return EOC_OK;
}

bool device_table_is_full() {
    const Lock lock(slots_mutex);
    return used_slots == EOC_MAX_DEVICES;
}

uint32_t next_device_id() { return ++last_device_id; }

int read_device_table(int (*look)(const di_elem* slots)) {
    const Lock lock(slots_mutex);
    return look(di_table);
}

}  // namespace eoc

int get_di_elem(const char* mac, di_elem* out) {
    if (!mac) return EOC_BAD_ARGUMENT;
    return scan("get_di_elem", [=](auto all) { return give_row(find_row(all, has_mac(mac)), out); });
}

int get_di_elem2(uint32_t parent_id, uint32_t id, di_elem* out) {
    if (parent_id == 0 || id == 0) return EOC_NOT_FOUND;
    return scan("get_di_elem2", [=](auto all) { return give_row(find_row(all, has_ids(parent_id, id)), out); });
}

int get_di_elem_list(uint8_t role, uint8_t status, di_node** list) {
    if (!list) return EOC_BAD_ARGUMENT;
    *list = nullptr;
    return scan("get_di_elem_list",
                [=](auto all) { return list_devices(all, has_role_and_status(role, status), *list); });
}

int get_di_elem_count(uint8_t role, uint8_t status) {
    return scan("get_di_elem_count",
                [=](auto all) -> int { return std::ranges::count_if(all, has_role_and_status(role, status)); });
}

int get_di_tbl_capacity() { return EOC_MAX_DEVICES; }

int del_di_one_elem(const char* mac) {
    if (!mac) return EOC_BAD_ARGUMENT;
    const Lock lock(slots_mutex);
    const int removed = remove_records([=](const di_elem& record, size_t) { return same_mac(record.mac, mac); });
    return removed > 0 ? EOC_OK : EOC_NOT_FOUND;
}

int _set_di_elem(const di_elem* record, uint8_t new_id) {
    if (!record) return EOC_BAD_ARGUMENT;
    return unless_busy("_set_di_elem", [=] { return store_device(*record, new_id != 0); });
}

int _reset_di_tbl() {
    const Lock callers(di_tbl_mutex);
    const Lock lock(slots_mutex);
    clear(di_table);
    used_slots = 0;
    return EOC_OK;
}

int _check_di_table(uint32_t lock) {
    return lock ? unless_busy("clean device nodes table", remove_aged_records) : remove_aged_records();
}

void _dump_di_tbl(uint32_t lock) {
    puts(dump_title);
    if (lock) {
        unless_busy("dump device nodes table data", trace_records);
    } else {
        trace_records();
    }
}

void dump_di_list(const di_node* list) {
    for (; list; list = list->next) {
        const di_elem& record = list->elem;
        printf("%2d : %s, %d, %s.\n", record.id, terminated(record.mac).c_str(), record.role,
               terminated(record.firmware_version).c_str());
    }
}

void free_di_list(di_node* list) {
    while (list) std::free(std::exchange(list, list->next));
}

void _time_stamp(uint32_t* field) { give(field, now()); }

uint32_t get_sec_time() { return now(); }
