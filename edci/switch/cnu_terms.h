// The numbers in which a CNU's switch is set and read, for the driver and for those who call it.
#pragma once

#include <eoc/device_info.h>

namespace eoc {

inline constexpr uint32_t uplink_port = 4;

/// Counts of ports, from port 0 on.
inline constexpr uint32_t user_ports = EOC_CNU_PORTS;
inline constexpr uint32_t user_and_uplink_ports = 5;
inline constexpr uint32_t all_ports = 6;

/// The mask of the first `count` ports.
constexpr uint32_t first_ports(uint32_t count) { return (1U << count) - 1; }

inline constexpr uint32_t queue_count = 4;

enum TagMode : uint32_t { tag_replace = 0, tag_remove = 1, tag_insert = 2, tag_keep = 3 };
enum AdmitFilter : uint32_t { admit_all = 0, admit_uplink = 2, admit_access = 3 };
enum StormFilter : uint32_t { broadcast_storm = 1, multicast_storm = 2, unknown_unicast_storm = 3 };
enum PrioritySource : uint32_t { tag_priority_source = 2, port_priority_source = 3 };

// What the records say of a port.

enum VlanMode : uint8_t { no_vlan = 0, access_port = 1, trunk_port = DI_VLAN_MODE_TRUNK };

inline constexpr uint32_t rate_units_per_megabit = 1024;
/// The ports' own speed, which as a limit is none.
inline constexpr uint32_t line_rate = 100 * rate_units_per_megabit;

}  // namespace eoc
