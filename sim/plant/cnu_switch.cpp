#include "sim/plant/cnu_switch.h"

#include <vector>

#include "sim/plant/wire.h"

namespace sim {
namespace {

constexpr int user_ports = 4;

constexpr int global_control = 16;  // of PHY 0
constexpr uint16_t page_odd = 0x8000;
constexpr uint16_t page_low = 0x0002;

/// A bit of each port, on page 0, that follows the cable.
struct Sensor {
    int reg;
    uint16_t bit;
};
constexpr Sensor link_up{1, 0x0004};
constexpr Sensor loop_found{24, 0x0100};

constexpr int every_phy = -1;
constexpr struct {
    int phy, reg, page;
    uint16_t value;
} power_on[] = {
    {every_phy, 0, 0, 0x3100},       // 100 Mbit/s, full duplex, auto-negotiating
    {every_phy, 1, 0, 0x782D},       // negotiation complete, link up
    {every_phy, 4, 0, 0x05E1},       // offers all modes
    {every_phy, 5, 0, 0x45E1},       // and so does the link partner
    {every_phy, 18, 2, 1526},        // no rate limit
    {every_phy, 21, 2, 1526},        // nor in the other direction
    {0, 21, 3, 0x8000},              // whose limiter is off
    {0, global_control, 0, 0x0702},  // tagged-only admission, ingress filter and tag awareness off; page 0
    {0, 18, 0, 0x0104},              // VLANs and the broadcast storm filter off
    {2, 23, 3, 0x0300},              // the other two storm filters off
    {6, 25, 0, 0x0120},              // storm level 0
    {0, 25, 0, 0x0001},              // VLAN entry 0 is VLAN 1
    {0, 24, 0, 0x003F},              // and holds all ports
};

size_t index_of(int phy, int reg, int page) {
    if (phy == 0 && reg == global_control) page = 0;
    return (phy * CnuSwitch::registers + reg) * CnuSwitch::pages + page;
}

/// One stored register write. Its head is that of an MDIO write frame.
struct Command {
    uint16_t head, data, mask;

    bool is_write() const { return (head & 0xC00F) == 0x8005; }
    int phy() const { return head >> 4 & 0x1F; }
    int reg() const { return head >> 9 & 0x1F; }
};

constexpr uint16_t block_in_force = 0x0001;
constexpr int block_count_shift = 6;

}  // namespace

CnuSwitch::CnuSwitch() {
    for (const auto& row : power_on) {
        for (int phy = 0; phy < phys; ++phy) {
            if (row.phy == phy || row.phy == every_phy) set(phy, row.reg, row.page, row.value);
        }
    }
}

uint16_t CnuSwitch::get(int phy, int reg, int page) const { return values_.at(index_of(phy, reg, page)); }

void CnuSwitch::set(int phy, int reg, int page, uint16_t data, uint16_t mask) {
    uint16_t& value = values_.at(index_of(phy, reg, page));
    value = (value & ~mask) | (data & mask);
}

void CnuSwitch::set_link(int port, bool up) { set(port, link_up.reg, 0, up ? link_up.bit : 0, link_up.bit); }

void CnuSwitch::set_loop(int port, bool looped) {
    set(port, loop_found.reg, 0, looped ? loop_found.bit : 0, loop_found.bit);
}

bool CnuSwitch::port_is_open(int port) const {
    constexpr uint16_t powered_down = 0x0800;
    return !(get(port, 0, 0) & powered_down);
}

int CnuSwitch::port_vlan(int port) const {
    constexpr uint16_t tags_ignored = 0x0400;
    constexpr int entries_in_a_row = 5;  // of the VLAN table, one on each PHY
    if (get(0, global_control, 0) & tags_ignored) return 0;
    const int entry = get(port, 24, 0) >> 12;
    const int row = entry / entries_in_a_row;
    return get(entry % entries_in_a_row, 25 + 2 * row, row == 0 ? 0 : 1) & 0x0FFF;
}

int CnuSwitch::port_megabits(int port) const {
    constexpr int bits_in_a_step = 65'536;
    constexpr uint16_t limiter_off = 0x8000;
    if (get(0, 21, 3) & limiter_off) return 100;
    return ((get(port, 21, 2) & 0x07FF) * bits_in_a_step + 500'000) / 1'000'000;
}

int CnuSwitch::page() const {
    const uint16_t control = get(0, global_control, 0);
    return (control & page_low ? 0 : 2) + (control & page_odd ? 1 : 0);
}

bool CnuSwitch::apply(std::string_view block) {
    wire::Cursor fields(block);
    const uint16_t header = fields.u16();
    std::vector<Command> commands(header >> block_count_shift);
    for (Command& command : commands) command = {fields.u16(), fields.u16(), fields.u16()};
    if (!(header & block_in_force) || fields.overrun() || !std::ranges::all_of(commands, &Command::is_write)) {
        return false;
    }

    for (const Command& command : commands) {
        if (command.phy() < phys) set(command.phy(), command.reg(), page(), command.data, command.mask);
    }
    return true;
}

void CnuSwitch::restart() {
    const CnuSwitch before = std::exchange(*this, {});
    for (int port = 0; port < user_ports; ++port) {
        for (const Sensor& sensor : {link_up, loop_found}) {
            set(port, sensor.reg, 0, before.get(port, sensor.reg, 0), sensor.bit);
        }
    }
}

}  // namespace sim
