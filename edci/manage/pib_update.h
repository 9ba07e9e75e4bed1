// One PIB file for many CNUs.
#pragma once

#include <eoc/commands.h>

#include "edci/platform/channel.h"

namespace eoc {

enum PibFileResult { pib_file_read_error = -3, pib_file_unusable = -4 };

/// Gives the device the PIB in the file, but with its own MAC address and factory fields.
///
/// Returns 0 or a command's code. Nothing is written after EOC_BAD_ARGUMENT (a malformed MAC text), EOC_NO_RESOURCE,
/// EOC_MISMATCH for a device whose PIB lacks those fields, or a PibFileResult: a file is unusable when it is missing,
/// lacks them too, or is longer than any PIB.
int update_dev_pib(Session& session, const char* path, const char* mac);

}  // namespace eoc
