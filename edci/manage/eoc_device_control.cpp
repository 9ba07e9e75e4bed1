// Preparing the library, and the probe status.
#include <eoc/agent.h>
#include <eoc/control_queue.h>
#include <eoc/device_table.h>
#include <eoc/headend_tables.h>
#include <eoc/session.h>

#include "common/clock.h"
#include "common/heap.h"
#include "common/lock.h"
#include "common/shell.h"
#include "edci/manage/arp.h"
#include "edci/manage/loggers.h"
#include "edci/manage/probe_round.h"

using namespace eoc;
using device_control::logger;

namespace {

bool initialised;

Mutex status_mutex;
probe_status status;

int raise_topology_trap() {
    return logger.check(est_add_topology_trap(), "**ERR** Add a EoC TRAP message to trap list **FAIL** !",
                        "ETT_TOPO_CHANGE");
}

/// Returns the new round count.
uint32_t advance_status(bool count_round, bool count_change) {
    const Lock lock(status_mutex);
    if (count_round) ++status.round_count;
    if (count_change) ++status.topology_changes;
    status.end_time = now();
    return status.round_count;
}

void clear_status() {
    const Lock lock(status_mutex);
    status = {};
}

/// 0, for none, also when the switch table cannot be loaded.
uint32_t management_vlan() {
    const auto table = allocate<tuvo_switch_table>();
    const bool loaded = table && tuvo_switch_ks8695_load_tbl(table.get(), nullptr) == EOC_OK;
    return loaded ? table->ports[TUVO_MANAGEMENT_PORT].vlan_id : 0;
}

}  // namespace

uint32_t eoc::_set_probe_status(bool count_round, uint32_t changes) {
    const uint32_t count = advance_status(count_round, changes != 0);
    if (changes != 0) raise_topology_trap();
    return count;
}

uint32_t eoc::_get_probe_count() {
    const Lock lock(status_mutex);
    return status.round_count;
}

const char* edci_lib_version() { return "1.0.201012"; }

int init_dev_control_env() {
    if (initialised) return EOC_OK;
    if (const int result = dcc_init_env(&int6k)) return result;
    clear_status();
    _set_probe_status(false, 0);
    _reset_di_tbl();
    _free_dcl();
    initialised = true;

    const int result = raise_topology_trap();
    tm_last_arp = now();
    g_dev_manage_vlan = management_vlan();
    logger.common(" g_dev_manage_vlan== ", g_dev_manage_vlan);
    return result;
}

probe_status* get_dev_probe_status(probe_status* out) {
    const Lock lock(status_mutex);
    give(out, status);
    return &status;
}

int update_ks8695_sys() {
    const int exit_status = run_shell("/bin/tar zxvf /root/update.tar.gz -C /syscfg/");
    return exit_status == shell_not_run ? shell_not_run : W_EXITCODE(exit_status, 0);
}
