/*
 * What the program that loads the device-control library must define and export (link it with -rdynamic).
 *
 * Traps, alarms and refreshers are called on the device-control thread, with no lock of the libraries held, so they
 * may call back in. A trap or alarm returns 0 when it has been accepted; any other result is only logged. MAC texts
 * are valid during the call. `seq` numbers the alarms of this process; the argument after it repeats an earlier one.
 */
#pragma once

#include <eoc/base.h>

EOC_BEGIN_EXPORTS

/* A device has appeared or changed its status; also called once by init_dev_control_env. */
int est_add_topology_trap(void);

/* A CLT has come online, or is the first one found offline after the start. `value` is always 1. */
int qz_est_add_clt_line_alarm(const char* clt_mac, uint32_t seq, int value);

/* A CNU has come online (1) or gone offline (0). */
int qz_est_add_cnu_line_alarm(const char* clt_mac, const char* cnu_mac, int online, uint32_t seq, int value);

/* A CNU's up-link attenuation has passed a threshold. `direction` is always 1, `value` the severity. */
int qz_est_add_cnu_attenuation_alarm(const char* clt_mac, const char* cnu_mac, int direction, int severity,
                                     int attenuation, uint32_t seq, int value);

/* A loop behind a CNU has appeared (`raised` 1) or gone (0). `kind` is always 7. */
int qz_est_add_cnu_loop_detection_alarm(const char* clt_mac, const char* cnu_mac, int kind, uint32_t seq, int raised);

/* The head-end's CPU or memory use has passed a threshold. `clt_mac` is the CLT that last came online, or empty. */
int qz_est_add_cpu_over_load_alarm(const char* clt_mac, int severity, int percent, uint32_t seq, int value);
int qz_est_add_free_memory_lack_alarm(const char* clt_mac, int severity, int percent, uint32_t seq, int value);

/* The agent's tables of online CLTs and of the white list are out of date. Both arguments are always 0. */
void refresh_eoconlinecltentry(unsigned registration, void* argument);
void refresh_EoCCNUWhiteList(unsigned registration, void* argument);

/* The agent's table of online CNUs is out of date. */
void reflash_online_cnu_table_init(void);

/* Called in this order during the first probe round: the agent can fill its port, VLAN and storm tables. */
void reflesh_port_info_from_file(void);
void refresh_vlan_from_file(void);
void refresh_port_broadcast_to_entry(void);

/* Called once, at the end of the first probe round: the agent can build its statistics tables. */
void init_statistic_table_tuvo_cnu(void);

/* Returns a local datagram socket bound to `path`, on which the upgrade thread waits for requests; below 0: failed. */
int my_local_server_socket(const char* path);

/*
 * Returns a local datagram socket connected to that one, which the library closes after one request; below 0: failed.
 * The arguments are those that the agent gave to sys_software_info_send; the library does not look at them.
 */
int sys_send_loacal_sock(const char* first, const char* second);

EOC_END_EXPORTS
