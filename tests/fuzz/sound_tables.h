// The tables before their damage.
#pragma once

namespace fuzz {

/// Writes every table's file, so that its first rows are about the chips and have work due for them.
void write_sound_tables();

}  // namespace fuzz
