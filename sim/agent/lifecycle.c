/* Starting and stopping the libraries. */
#include <eoc/config.h>
#include <eoc/device_control.h>
#include <eoc/hxdp.h>
#include <eoc/system.h>
#include <eoc/upgrade.h>
#include <eoc/vlan_tag.h>
#include <stdlib.h>
#include <unistd.h>

#include "agent.h"

/* Wraps the start-up call, which needs the probe interval, in the argument-less form that the
   table of steps requires. The setting arrives as text and is read as a decimal number. */
static int start_device_control(void) {
    char seconds[16] = "";
    get_eoc_conf(EOC_CONF_PROB_INTVL, seconds, sizeof seconds, "10");
    return dev_control_thd_startup(strtoul(seconds, NULL, 10));
}

/* The first step must come first. The last four may come in any order. */
static const struct {
    const char* name;
    int (*run)(void);
} steps[] = {
    {"powerline session", init_dev_control_env},
    {"device control", start_device_control},
    {"configuration flags", eoc_config_thd_startup},
    {"discovery", hxdp_pthread},
    {"tagging, if there is a management VLAN", port_link_thread_create},
    {"heartbeat", heartbeat_thd_startup},
    {"software upgrades", sys_software_update},
};

/* Runs the steps in table order and gives up at the first failure. Steps that had already
   succeeded are not undone; main then exits. */
int start_libraries(void) {
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
        const int result = steps[i].run();
        if (result != EOC_OK) {
            report("failed", NULL, "%s did not start: code %d", steps[i].name, result);
            return result;
        }
        report("started", NULL, "%s", steps[i].name);
    }
    return EOC_OK;
}

/* All three threads are told to stop before the wait begins, so they wind down side by side. The
   wait has no limit and looks once a second. */
void stop_libraries(void) {
    dev_control_thd_stop();
    eoc_config_thd_stop();
    heartbeat_thd_stop();
    while (dev_control_thd_running() || eoc_config_thd_running() || heartbeat_thd_running()) sleep(1);
}
