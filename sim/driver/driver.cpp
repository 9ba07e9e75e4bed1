/*
 * Defines ioctl() for the whole program and answers the switch's requests from memory. A request's
 * record is checked and parsed, turned into a line of text, shown to the watcher, noted in the
 * history and then refused or carried out, and the answer is copied back into the caller's record.
 * Registers, tables, groups, history and hooks live in one Switch, which the functions for tests
 * and the ioctl path both reach under its mutex.
 */
#include "sim/driver/driver.h"

#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "sim/box/box.h"

using sim::driver::Requests;
using sim::driver::Words;

namespace {

constexpr unsigned long switch_ioctl = 0x89FF;
constexpr uint32_t port_count = 5;

constexpr uint32_t indirect_command = 0xE850;
constexpr uint32_t indirect_data = 0xE85C;
constexpr uint32_t indirect_read = 0x1000;  // the rest of a command names a table and its entry
constexpr uint32_t vlan_table = 0x400;

// The caller's buffer is copied in and out as a whole, so it must have room for all 64 bytes,
// whatever `length` says. The fields keep the order and sizes of that buffer.
struct Record {
    uint8_t type;
    uint8_t zero;
    uint16_t length;
    uint32_t target;
    uint32_t words[14];
};

// The number of words includes the port that leads a per-port group. Group 1 has four: in "set 1:
// 3 100 0 31" the first is port 3.
struct Shape {
    uint32_t sub_id;
    size_t words;
    bool per_port;
};
constexpr Shape shapes[] = {{0, 1, false}, {1, 4, true},  {2, 7, true},   {4, 5, false},
                            {5, 5, false}, {6, 2, false}, {12, 8, false}, {14, 7, true}};

// Gives null for a group that is not in the list.
const Shape* shape_of(uint32_t sub_id) {
    const Shape* found = std::ranges::find(shapes, sub_id, &Shape::sub_id);
    return found == std::end(shapes) ? nullptr : found;
}

struct Request {
    enum Kind { read, write, get, set } kind;
    uint32_t target;
    Words words;  ///< those that carry something
};

std::optional<Request> parse_group_request(Request::Kind kind, const Record& record) {
    const Shape* shape = shape_of(record.target);
    // The length counts the target and all words of the group, even for a get, whose answer needs
    // the room. For group 1 it is 4 + 4 * 4 = 20.
    if (!shape || record.length != 4 + 4 * shape->words) return std::nullopt;
    if (shape->per_port && record.words[0] >= port_count) return std::nullopt;
    // A get carries the port alone, or nothing if the group is not per port: the flag serves as 1
    // or 0.
    const size_t count = kind == Request::set ? shape->words : shape->per_port;
    return Request{kind, record.target, {record.words, record.words + count}};
}

std::optional<Request> parse(const Record& record) {
    constexpr uint8_t access_register = 14, get_group = 23, set_group = 24;
    constexpr uint16_t read_length = 10, write_length = 12;

    std::optional<Request> request;
    // Reads and writes share a type and differ in their length.
    if (record.type == access_register && record.length == read_length) request = {Request::read, record.target, {}};
    if (record.type == access_register && record.length == write_length) {
        request = {Request::write, record.target, {record.words[0]}};
    }
    if (record.type == get_group) request = parse_group_request(Request::get, record);
    if (record.type == set_group) request = parse_group_request(Request::set, record);

    if (!request || record.zero != 0) return std::nullopt;
    // Words beyond those that the request carries must be zero. A get of group 1 for port 3 with
    // something in its second word is therefore refused with EINVAL.
    const bool stray = std::any_of(record.words + request->words.size(), std::end(record.words), std::identity());
    return stray ? std::nullopt : request;
}

// History, refusals and the watcher know a request by this text alone, so a change of format
// changes what refuse() matches.
std::string line_of(const Request& request) {
    if (request.kind == Request::get || request.kind == Request::set) {
        std::string line = (request.kind == Request::get ? "get " : "set ") + std::to_string(request.target);
        if (!request.words.empty()) line += ':';
        for (const uint32_t word : request.words) line += ' ' + std::to_string(word);
        return line;
    }
    char line[32];
    if (request.kind == Request::read) snprintf(line, sizeof line, "read %04X", request.target);
    if (request.kind == Request::write)
        snprintf(line, sizeof line, "write %04X %08X", request.target, request.words[0]);
    return line;
}

struct Switch {
    std::mutex mutex;
    std::map<uint32_t, uint32_t> registers;
    std::map<uint32_t, uint32_t> tables;
    std::map<std::pair<uint32_t, uint32_t>, Words> groups;
    Requests history;
    Requests refused;
    std::function<void(const std::string&)> watcher;

    // A group comes into being when first asked for, with zeros for its words and its port in
    // front. An unlisted group stays empty.
    Words& group(uint32_t sub_id, uint32_t port) {
        const Shape* shape = shape_of(sub_id);
        Words& words = groups[{sub_id, port}];
        if (words.empty() && shape) {
            words.resize(shape->words);
            words[0] = port;
        }
        return words;
    }

    // Needs a request that parse() has accepted, since the shape is used without a test for null.
    Words& group(const Request& request) {
        return group(request.target, shape_of(request.target)->per_port ? request.words[0] : 0);
    }

    // Writing the command register moves a table entry to or from the data register, so data goes
    // in first. After 00313064 in E85C, a command of 0403 stores it as VLAN entry 3, and 1403
    // later brings it back to E85C.
    void write(uint32_t offset, uint32_t value) {
        registers[offset] = value;
        if (offset != indirect_command) return;
        uint32_t& entry = tables[value & ~indirect_read];
        if (value & indirect_read) {
            registers[indirect_data] = entry;
        } else {
            entry = registers[indirect_data];
        }
    }

    /// Returns the words of the answer.
    Words carry_out(const Request& request) {
        if (request.kind == Request::read) return {registers[request.target]};
        if (request.kind == Request::get) return group(request);
        if (request.kind == Request::write) write(request.target, request.words[0]);
        // Replaces the group as a whole; parse() has made sure that the request brings all its
        // words, the port included.
        if (request.kind == Request::set) group(request) = request.words;
        return {};
    }
};

/// Never destroyed, since the libraries' threads outlive main().
Switch& the_switch() {
    static Switch& chip = *new Switch;
    return chip;
}

// The mutex is not recursive, so `work` must not call this again. Results are returned by value,
// and so stay valid after the lock is released.
auto with_switch(auto work) {
    const std::lock_guard lock(the_switch().mutex);
    return work(the_switch());
}

bool is_raw_socket(int descriptor) {
    int type = 0;
    socklen_t size = sizeof type;
    return getsockopt(descriptor, SOL_SOCKET, SO_TYPE, &type, &size) == 0 && type == SOCK_RAW;
}

/// Returns 0 or an error number.
int answer(int descriptor, const ifreq& interface) {
    if (!is_raw_socket(descriptor)) return ENOTTY;
    if (std::strcmp(interface.ifr_name, BOX_NEAR_END) != 0) return ENODEV;
    Record record{};
    std::memcpy(&record, interface.ifr_data, sizeof record);
    const std::optional<Request> request = parse(record);
    if (!request) return EINVAL;

    const std::string line = line_of(*request);
    // The watcher is copied out and runs without the lock, so it may itself use the functions of
    // this driver. It sees the switch as it was before the request, and runs for refused requests
    // too.
    if (const auto watcher = with_switch([](Switch& chip) { return chip.watcher; })) watcher(line);
    return with_switch([&](Switch& chip) {
        chip.history.push_back(line);
        // Beginnings match as plain text: "set 1" also refuses groups 12 and 14, while "set 1:"
        // does not.
        if (std::ranges::any_of(chip.refused, [&](const std::string& text) { return line.starts_with(text); }))
            return EIO;
        // A write or a set has no answer words, so its record goes back unchanged.
        std::ranges::copy(chip.carry_out(*request), record.words);
        std::memcpy(interface.ifr_data, &record, sizeof record);
        return 0;
    });
}

}  // namespace

uint32_t sim::driver::reg(uint32_t offset) {
    return with_switch([&](Switch& chip) { return chip.registers[offset]; });
}

void sim::driver::set_reg(uint32_t offset, uint32_t value) {
    // Goes the same way as a request, so setting the command register also moves a table entry.
    with_switch([&](Switch& chip) { chip.write(offset, value); });
}

uint32_t sim::driver::vlan_entry(uint32_t entry) {
    return with_switch([&](Switch& chip) { return chip.tables[vlan_table + entry]; });
}

Words sim::driver::group(uint32_t sub_id, uint32_t port) {
    return with_switch([&](Switch& chip) { return chip.group(sub_id, port); });
}

Requests sim::driver::take_requests() {
    // Taking and emptying happen under one lock, so no request is lost or reported twice.
    return with_switch([](Switch& chip) { return std::exchange(chip.history, {}); });
}

void sim::driver::refuse(const Requests& beginnings) {
    with_switch([&](Switch& chip) { chip.refused = beginnings; });
}

void sim::driver::watch(const std::function<void(const std::string&)>& watcher) {
    // An empty function ends the watching.
    with_switch([&](Switch& chip) { chip.watcher = watcher; });
}

// Being noexcept, it ends the program if a watcher throws.
extern "C" int ioctl(int descriptor, unsigned long request, ...) noexcept {
    va_list arguments;
    va_start(arguments, request);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    // The kernel is called directly, because a call of ioctl() would come back here.
    if (request != switch_ioctl) return static_cast<int>(syscall(SYS_ioctl, descriptor, request, argument));

    const int error = answer(descriptor, *static_cast<const ifreq*>(argument));
    if (error != 0) errno = error;
    return error == 0 ? 0 : -1;
}
