/* Starting the device-control library and its threads. The program must define the functions of <eoc/agent.h>. */
#pragma once

#include <eoc/base.h>

EOC_BEGIN_EXPORTS

typedef struct probe_status {
    uint32_t round_count;      /* entering the registered CLTs counts as a round */
    uint32_t topology_changes; /* rounds in which a device appeared or changed its status */
    int32_t end_time;          /* of the last round; at first, of init_dev_control_env */
} probe_status;
EOC_SIZE(probe_status, 12);

/* The library's version text. */
const char* edci_lib_version(void);

/*
 * Prepares the library: the first call into it. Later calls return 0 and do nothing. Returns 0, the code of
 * dcc_init_env, or the result of the agent's est_add_topology_trap, in which case the library is prepared all the same.
 */
int init_dev_control_env(void);

/* Copies the probe status to `out`, unless it is NULL. Returns the library's own record, which rounds keep changing. */
probe_status* get_dev_probe_status(probe_status* out);

/*
 * Starts the device-control thread. It loads the white list, empties /syscfg/update and programs the head-end switch;
 * then, every 2 s, it runs the queued requests, and a probe round when the last one ended more than `interval_seconds`
 * ago (3 to 300; any other value means 10). Returns 0, also when the thread runs already, or EOC_NO_RESOURCE.
 */
int dev_control_thd_startup(uint32_t interval_seconds);

/*
 * Starts the thread that raises SIGUSR2 once a second while flag 1 of the switch flags is set, from the moment that the
 * device-control thread has installed its handler. Returns 0, also when the thread runs already, or EOC_NO_RESOURCE.
 */
int eoc_config_thd_startup(void);

/* 1 while the thread runs. */
int dev_control_thd_running(void);
int eoc_config_thd_running(void);

/* Ask the thread to end after its present cycle, and do not wait. */
void dev_control_thd_stop(void);
void eoc_config_thd_stop(void);

/*
 * Runs one probe round on the caller's thread and returns 0. Not to be called while the device-control thread runs.
 * The round overwrites the white list's file with the working copy, which is empty until that thread has loaded it.
 */
int probe_all_dev_status(void);

/*
 * Unpacks /root/update.tar.gz into /syscfg. Returns the shell's status as system() does, for WEXITSTATUS (0 when all
 * went well, 512 for tar's exit status 2), or -1 when no shell could be run.
 */
int update_ks8695_sys(void);

EOC_END_EXPORTS
