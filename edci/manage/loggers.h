// The modules of this folder that span several files, each with its name in the logs.
#pragma once

#include "common/logger.h"

/// The tables, the queue and its executor.
namespace eoc::device_control {
inline constexpr Logger logger{"eoc_device_control"};
}

/// The device-control thread and its probe round.
namespace eoc::prober {
inline constexpr Logger logger{"dev_control_thd"};
}

/// Bringing settings to the CNUs and to the head-end's switch.
namespace eoc::conf_sync {
inline constexpr Logger logger{"eoc_conf_sync"};
}
