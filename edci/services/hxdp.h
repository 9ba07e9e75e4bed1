// What the files of the discovery protocol share.
#pragma once

#include "common/logger.h"
#include "edci/services/hxdp_message.h"

namespace eoc::hxdp {

inline constexpr Logger logger{"hxdp_detect_packet"};

inline constexpr char state_path[] = "/syscfg/net-snmp/etc/hxdp.conf";

/// The state file's image. Only the values that a set request can change are written; the rest stays as it was read.
extern Announce gHxdpPayload;

/// The MAC address of eth1; prints a complaint when there is none.
std::optional<Mac> read_own_mac(int socket);

}  // namespace eoc::hxdp
