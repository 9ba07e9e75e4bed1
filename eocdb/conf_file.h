// What the configuration files' parser shares with the table of configuration ids.
#pragma once

#include "common/text.h"

namespace eoc {

inline constexpr char sysconfig_path[] = "/syscfg/sysconfig";
inline constexpr char snmp_conf_path[] = "/syscfg/eoc_snmp.conf";

/// Fills all of a caller's buffer but its last byte, which is the caller's own terminator.
inline void hand_out_value(const char* value, char* out, int size) {
    if (out && size > 1) fill_field({out, static_cast<size_t>(size - 1)}, or_empty(value));
}

}  // namespace eoc
