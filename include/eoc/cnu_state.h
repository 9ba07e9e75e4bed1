/* What the probe round reads from a device besides its identity, for callers that want it at once. */
#pragma once

#include <eoc/commands.h>
#include <eoc/device_info.h>

EOC_BEGIN_EXPORTS

/*
 * Reads the switch of the CNU that the record's MAC text names into the record. Returns 0, EOC_BAD_ARGUMENT, EOC_BUSY
 * or the code of the probe step that failed, after which the record is as it was.
 */
int probe_dev_cnu_switch_info(di_elem* cnu);

/*
 * Reads whether a port of the CNU with that index in the white list's mirror has a link. Returns what
 * dcc_rtl8306_get_port_link_stat returns; EOC_BAD_ARGUMENT also when no row has the index.
 */
int get_cnu_port_link_state(uint8_t unused, uint8_t index, uint8_t port, uint8_t* up);

/*
 * Raises the record's block sums of an enum link_stats_mode to those of the counters. LINK_STATS_BOTH also sets the
 * error ratios and the throughput, taking the stored sums to be those of previous_link_stats_time; the throughput is 0
 * when no sum is stored, no time has passed or the counters have been reset.
 */
void utl_link_statistics_calc(const link_stats_info* transmit, const link_stats_info* receive, uint8_t mode,
                              di_elem* record);

EOC_END_EXPORTS
