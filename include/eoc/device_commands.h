/*
 * Commands to the devices over the library's own session: the queued ones, and those that run at once. All of them run
 * on the caller's thread, after init_dev_control_env, and give the codes of <eoc/commands.h>.
 */
#pragma once

#include <eoc/device_info.h>

EOC_BEGIN_EXPORTS

/*
 * Executes every queued request once, oldest first, as the device-control thread does in each cycle. The queue is busy
 * meanwhile and empty afterwards. Returns how many executions failed, or EOC_BUSY.
 */
int do_dev_ctrl_list(void);

/* Restart a device, return it to its factory settings, or clear its link statistics in both directions. */
int ddc_reset_device(const char* mac);
int ddc_reset_factory(const char* mac);
int ddc_clear_link_statistis(const char* mac);

/* Asks every chip for its version and returns how many answered. Free `list`, a node for each, with free_di_list. */
int probe_dev_broadcast(di_node** list);

EOC_END_EXPORTS
