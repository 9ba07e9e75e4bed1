// The older register helpers, which number the ports from 1 and log nothing.
#include "common/text.h"
#include "edci/switch/ks8695p.h"

using namespace eoc;
using namespace eoc::ks8695p;

namespace {

constexpr uint32_t timer_enable = 0xE400;
constexpr uint32_t timer_1_timeout = 0xE404;
constexpr uint32_t timer_0_timeout = 0xE408;
constexpr uint32_t timer_1_pulse = 0xE40C;
constexpr uint32_t timer_0_pulse = 0xE410;

constexpr uint32_t counters_per_port = 32;

constexpr bool among_first(uint32_t count, int port) { return port >= 1 && static_cast<uint32_t>(port) <= count; }

/// Not built on port_read_reg, by whose result a port of priority 4 to 7 would pass for a failed read.
int write_field(const Field& field, uint32_t value) {
    const Lock lock(switch_mutex);
    const std::optional<uint32_t> old = read_register(field.reg, Failures::silent);
    return old ? port_write_reg(field.reg, field.replaced(*old, value)) : failed;
}

int switch_ingress_filter(int port, bool on) {
    return among_first(outer_ports, port) ? write_field(ingress_filter(port - 1), on) : EOC_BAD_ARGUMENT;
}

int switch_tagging(PortField field, int port, bool on) {
    if (among_first(KS8695P_PORTS, port)) return write_field(field(port - 1), on);
    puts("port number error!");
    return EOC_BAD_ARGUMENT;
}

int write_vlan(uint32_t entry, uint32_t vlan_id, uint32_t members) {
    if (entry >= KS8695P_VLAN_ENTRIES || vlan_id > entry_vlan_id.highest()) return EOC_BAD_ARGUMENT;
    const Lock lock(switch_mutex);
    if (port_write_reg(seiadl, vlan_entry(entry, vlan_id, members)) != EOC_OK) return failed;
    return port_write_reg(seiac, write_vlan_entry + entry);
}

/// Where a counter lies in the table of all ports' counters.
std::optional<uint32_t> counter_entry(int port, uint32_t counter) {
    if (!among_first(outer_ports, port) || counter >= counters_per_port) return std::nullopt;
    return (port - 1) * counters_per_port + counter;
}

}  // namespace

int port_read_reg(uint32_t reg) { return read_register(reg, Failures::silent).value_or(failed); }
int port_read(uint32_t reg) { return port_read_reg(reg); }
int port_write_reg(uint32_t reg, uint32_t value) { return write_register(reg, value, Failures::silent); }

int port_writeBits(uint32_t reg, uint32_t value, uint32_t old, uint32_t first, uint32_t mask) {
    return port_write_reg(reg, (old & ~shifted(mask, first)) | shifted(value, first));
}

int port_writeOneBit(uint32_t reg, uint32_t value, uint32_t old, uint32_t bit) {
    return port_writeBits(reg, value != 0, old, bit, 1);
}

int Start8021Q() { return write_field(vlan_8021q_enable, 1); }
int Stop8021Q() { return write_field(vlan_8021q_enable, 0); }

int IngressFit(int port) { return switch_ingress_filter(port, true); }
int CloseIngressFit(int port) { return switch_ingress_filter(port, false); }

int SetPvid(int port, uint32_t vlan_id) {
    if (!among_first(KS8695P_PORTS, port)) return EOC_BAD_ARGUMENT;
    const Field field = pvid(port - 1);
    return vlan_id <= field.highest() ? write_field(field, vlan_id) : EOC_BAD_ARGUMENT;
}

int setTagInsertion(int port) { return switch_tagging(tag_insertion, port, true); }
int closeTagInsertion(int port) { return switch_tagging(tag_insertion, port, false); }
int setEgressTagRemoval(int port) { return switch_tagging(tag_removal, port, true); }
int closeEgressTagRemoval(int port) { return switch_tagging(tag_removal, port, false); }

int setVlan(const char* members, uint32_t entry, uint32_t vlan_id) {
    if (!members) return EOC_BAD_ARGUMENT;
    uint32_t member_bits = 0, bit = KS8695P_PORTS;
    for (const char flag : text_of({members, KS8695P_PORTS})) member_bits |= shifted(flag == '1', --bit);
    return write_vlan(entry, vlan_id, member_bits);
}

int setPortVlan(uint32_t vlan_id, const int* ports, int count, uint32_t entry) {
    if (!ports) return EOC_BAD_ARGUMENT;
    if (ports[0] == 0) return EOC_OK;
    uint32_t member_bits = shifted(1, KS8695P_PORTS - 1);
    for (const int port : std::span(ports, std::max(count, 0))) {
        if (port <= 0) puts("velmar error!");
        if (among_first(outer_ports, port)) member_bits |= shifted(1, port - 1);
    }
    return write_vlan(entry, vlan_id, member_bits);
}

int ks8695_opentimeren(uint32_t bit) { return write_field({timer_enable, bit}, 1); }

int ks8595_timer_settimeout_1(uint32_t value) { return port_write_reg(timer_1_timeout, value); }
int ks8595_timer_settimeout_0(uint32_t value) { return port_write_reg(timer_0_timeout, value); }
int ks8595_timer_setpulse_1(uint32_t value) { return port_write_reg(timer_1_pulse, value); }
int ks8595_timer_setpulse_0(uint32_t value) { return port_write_reg(timer_0_pulse, value); }

int ks8595_timer_gettimeout_1() { return port_read_reg(timer_1_timeout); }
int ks8595_timer_gettimeout_0() { return port_read_reg(timer_0_timeout); }
int ks8595_timer_getpulse_1() { return port_read_reg(timer_1_pulse); }
int ks8595_timer_getpulse_0() { return port_read_reg(timer_0_pulse); }

int sys_packets_info_get(int port, uint32_t counter, uint32_t* value) {
    const std::optional<uint32_t> entry = counter_entry(port, counter);
    if (!entry || !value) return EOC_BAD_ARGUMENT;
    const Lock lock(switch_mutex);
    if (port_write_reg(seiac, read_counter + *entry) != EOC_OK) return failed;
    const std::optional<uint32_t> read = read_register(seiadl, Failures::silent);
    if (!read) return failed;
    *value = *read;
    return EOC_OK;
}

int sys_packets_info_set(int port, uint32_t counter, uint32_t value) {
    const std::optional<uint32_t> entry = counter_entry(port, counter);
    const Lock lock(switch_mutex);
    if (port_write_reg(seiadl, value) != EOC_OK) return failed;
    return entry ? port_write_reg(seiac, write_counter + *entry) : EOC_BAD_ARGUMENT;
}
