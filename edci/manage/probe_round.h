// The phases of a probe round, and its bookkeeping. Only one thread runs rounds.
#pragma once

#include <eoc/device_control.h>
#include <eoc/device_info.h>

namespace eoc {

struct Round {
    uint32_t count;   ///< the rounds before this one
    int changes = 0;  ///< new CNUs and changes of status

    /// The first round counts for every n.
    bool is_every(uint32_t n) const { return count % n == 0; }
};

/// Enters the registered CLTs into the tables, unless that has been done. Returns their number, or EOC_NO_RESOURCE.
int _load_registered_clts();

/// Asks each device for its identity and its network, sets its status, and enters the CNUs that the CLTs list.
void discover_devices(Round& round);

/// Reads the switch of each online CNU whose switch has not been read since it came online.
void read_new_switches();

/// Programs each CNU that differs from its model, has settings waiting, or is not authorised and has an open port.
void provision_switches();

/// Reads the tone maps, link statistics and loop flags that are due, and raises their alarms.
void gather_statistics(const Round& round);

/// Only the switches of these models are programmed and checked for loops.
bool is_supported_model(const di_elem& record);

/// Stamps the end time, counts a round if asked to, and reports `changes` with a topology trap. Returns the count.
uint32_t _set_probe_status(bool count_round, uint32_t changes);
uint32_t _get_probe_count();

}  // namespace eoc
