// Turns the confirmations of the information and reset commands into an mme_result.
#pragma once

#include <eoc/session.h>

#include "common/bytes.h"

namespace eoc {

/// Clears `result` and decodes the frame into it. Returns 0, or -1 with errno EPERM (another protocol), EFAULT (another
/// version or vendor), ENOSYS (another message) or ERANGE (too short).
int ihpapi_RxFrame(Bytes frame, mme_result& result);

/// The name of the chip that a version confirmation's device id stands for.
inline const char* chip_name_of(uint8_t device_id) {
    static constexpr const char* chipsets[] = {"UNKNOWN", "INT6000", "INT6300", "INT6400"};
    return chipsets[device_id < std::size(chipsets) ? device_id : 0];
}

}  // namespace eoc
