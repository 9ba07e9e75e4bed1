// The one block of register commands for a CNU's switch.
//
// A programming sequence holds the command lock, which also guards the block, from its first step to its last: it
// addresses the CNU, seeds the block, calls the setters and stores the block with rtl8306_WriteConfToFlash.
#pragma once

#include <eoc/cnu_switch.h>

#include <span>

namespace eoc {

inline constexpr char base_command_file[] = "/syscfg/etc/init.con";

enum class Seeding {
    done,
    cannot_open,
    cannot_read,  ///< the file is short, or its command count is not 0 to 1,400
};

/// Starts the block afresh with the commands of the base file. A failure leaves the block as it was and is not logged.
Seeding seed_command_block();

std::span<const SmiCommand> buffered_commands();

/// 0, or EOC_TABLE_FULL once the block has refused a command since it was seeded. It then refuses every further one, so
/// whoever appends several needs to look only after the last.
int command_block_status();

}  // namespace eoc
