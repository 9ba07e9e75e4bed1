// The head-end switch from inside: its registers, the driver's request, and the lock that keeps sequences whole.
#pragma once

#include <eoc/ks8695p.h>

#include <optional>

#include "common/lock.h"
#include "common/logger.h"

namespace eoc::ks8695p {

inline constexpr Logger logger{"gateway_ks8695p_conf"};
inline constexpr int failed = -1;

/// Held for every request, and around the requests that belong together, up to a whole programming pass.
inline constinit Mutex switch_mutex{Mutex::recursive};

// Registers.

inline constexpr uint32_t engine_config_0 = 0xE800;
inline constexpr uint32_t engine_config_1 = 0xE804;
inline constexpr uint32_t seiac = 0xE850;   ///< indirect access: the command ...
inline constexpr uint32_t seiadl = 0xE85C;  ///< ... and its data
inline constexpr uint32_t advanced_config = 0xE860;

/// The ports before the last one, which alone have an ingress filter and statistics counters.
inline constexpr uint32_t outer_ports = KS8695P_PORTS - 1;

/// A port's configuration registers follow one another. Ports and registers count from 0 here.
constexpr uint32_t port_register(uint32_t port, uint32_t number) { return 0xE80C + 12 * port + 4 * number; }

/// Bits that are shifted out of the word are lost.
constexpr uint32_t shifted(uint32_t value, uint32_t bits) { return bits < 32 ? value << bits : 0; }

struct Field {
    uint32_t reg;
    uint32_t first;
    uint32_t width = 1;

    constexpr uint32_t highest() const { return shifted(1, width) - 1; }
    constexpr uint32_t holding(uint32_t value) const { return shifted(value & highest(), first); }
    constexpr uint32_t replaced(uint32_t old, uint32_t value) const { return (old & ~holding(~0U)) | holding(value); }
};

inline constexpr Field vlan_8021q_enable{engine_config_1, 4};
constexpr Field priority_enable(uint32_t port) { return {port_register(port, 0), 0, 4}; }
constexpr Field membership(uint32_t port) { return {port_register(port, 0), 8, KS8695P_PORTS}; }
constexpr Field pvid(uint32_t port) { return {port_register(port, 0), 16, 12}; }
constexpr Field qos_level(uint32_t port) { return {port_register(port, 0), 29, 3}; }
constexpr Field ingress_filter(uint32_t port) { return {port_register(port, 1), 28}; }
constexpr Field tag_insertion(uint32_t port) { return {advanced_config, 17 + port}; }
constexpr Field tag_removal(uint32_t port) { return {advanced_config, 22 + port}; }

/// One of the functions above.
using PortField = Field (*)(uint32_t port);

// The tables behind SEIAC. A command is one of these plus the number of the entry.

inline constexpr uint32_t write_vlan_entry = 0x0400;
inline constexpr uint32_t read_vlan_entry = 0x1400;
inline constexpr uint32_t write_counter = 0x0C00;
inline constexpr uint32_t read_counter = 0x1C00;

inline constexpr Field entry_vlan_id{seiadl, 0, 12};
inline constexpr Field entry_number{seiadl, 12, 4};
inline constexpr Field entry_members{seiadl, 16, KS8695P_PORTS};
inline constexpr Field entry_valid{seiadl, 21};

constexpr uint32_t vlan_entry(uint32_t entry, uint32_t vlan_id, uint32_t members) {
    return entry_valid.holding(1) | entry_members.holding(members) | entry_number.holding(entry) |
           entry_vlan_id.holding(vlan_id);
}

// The driver.

struct Ks8695pIoctlRequest {
    enum Type : uint8_t { access_register = 14, get_group = 23, set_group = 24 };

    Type typeId;
    uint8_t zero;
    uint16_t length;
    uint32_t subId;      ///< the group, or the register
    uint32_t words[14];  ///< the group's words, or the register's value
};
EOC_SIZE(Ks8695pIoctlRequest, 64);
EOC_OFFSET(Ks8695pIoctlRequest, words, 8);

enum class Failures { logged, silent };

/// The way to the Ethernet driver, which is this thread's alone while it lives.
class Driver {
public:
    explicit Driver(Failures failures);

    /// False when there is no socket; every request then fails.
    explicit operator bool() const { return static_cast<bool>(socket_); }

    /// Hands the driver a request and receives its answer in the same record. A failure is the caller's to log.
    bool ask(Ks8695pIoctlRequest& request) const;

private:
    Lock lock_{switch_mutex};
    Descriptor socket_;
};

/// Logs that the driver has just refused a request.
void log_refusal();

std::optional<uint32_t> read_register(uint32_t reg, Failures failures);
int write_register(uint32_t reg, uint32_t value, Failures failures);

}  // namespace eoc::ks8695p
