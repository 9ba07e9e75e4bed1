// What a chip reads from its PIB and its firmware.
#pragma once

#include "sim/plant/device.h"

namespace sim {

bool is_valid_pib(std::string_view pib);
std::string_view manufacturer_in(std::string_view pib);
uint8_t short_network_id_in(std::string_view pib);

bool is_valid_firmware(std::string_view firmware);
std::string version_in(std::string_view firmware);

}  // namespace sim
