// The state of the ARP announcement, which the start-up and the probe round keep.
#pragma once

#include <eoc/arp.h>

#include <atomic>

namespace eoc {

/// When the last announcement went out, as now() tells it.
inline constinit std::atomic<uint32_t> tm_last_arp{0};

/// The management VLAN at start-up; 0 for none.
inline constinit std::atomic<int> g_dev_manage_vlan{0};

}  // namespace eoc
