// What the round's alarms share. All of it is for the device-control thread.
#pragma once

#include <eoc/device_status.h>

#include <optional>

namespace eoc {

/// The number of the latest alarm. Increase it for each new one: `++alarm_seq`.
extern uint32_t alarm_seq;

/// The CLT in whose name the CPU and memory alarms go out from now on.
void remember_online_clt(const char* mac);

/// Compares the head-end's CPU and memory use with their thresholds, and raises the alarms that are due.
void check_cpu_and_memory();

/// The severity of the attenuation alarm that the caller must now raise for the device with that id, if one is due.
/// It then counts as raised, and is not due again until the attenuation has been back within the thresholds.
std::optional<int> attenuation_alarm_due(uint32_t id, int attenuation);

}  // namespace eoc
