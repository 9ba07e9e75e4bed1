/* The sixteen functions that the device-control library calls in its agent. */
#include <eoc/agent.h>
#include <eoc/device_table.h>
#include <eoc/upgrade.h>
#include <errno.h>
#include <sched.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "agent.h"

/* Traps and alarms. The probe round waits for these, so a real agent only queues its notification here. */

int est_add_topology_trap(void) {
    report("trap", NULL, "topology changed");
    return EOC_OK;
}

int qz_est_add_clt_line_alarm(const char* clt_mac, uint32_t seq, int value) {
    (void)value;
    di_elem clt; /* the call does not tell which way it is, but a callback may ask the library */
    int result;
    while ((result = get_di_elem(clt_mac, &clt)) == EOC_BUSY) sched_yield();
    report("alarm", clt_mac, "CLT %s (#%u)", result == EOC_OK && clt.status == DI_ONLINE ? "online" : "offline", seq);
    return EOC_OK;
}

int qz_est_add_cnu_line_alarm(const char* clt_mac, const char* cnu_mac, int online, uint32_t seq, int value) {
    (void)value;
    report("alarm", cnu_mac, "CNU %s, behind %s (#%u)", online ? "online" : "offline", clt_mac, seq);
    return EOC_OK;
}

int qz_est_add_cnu_attenuation_alarm(const char* clt_mac, const char* cnu_mac, int direction, int severity,
                                     int attenuation, uint32_t seq, int value) {
    (void)direction, (void)value;
    report("alarm", cnu_mac, "attenuation of %d dB towards %s, severity %d (#%u)", attenuation, clt_mac, severity, seq);
    return EOC_OK;
}

int qz_est_add_cnu_loop_detection_alarm(const char* clt_mac, const char* cnu_mac, int kind, uint32_t seq, int raised) {
    (void)kind;
    report("alarm", cnu_mac, "loop %s, behind %s (#%u)", raised ? "found" : "cleared", clt_mac, seq);
    return EOC_OK;
}

int qz_est_add_cpu_over_load_alarm(const char* clt_mac, int severity, int percent, uint32_t seq, int value) {
    (void)clt_mac, (void)value;
    report("alarm", NULL, "CPU load at %d %%, severity %d (#%u)", percent, severity, seq);
    return EOC_OK;
}

int qz_est_add_free_memory_lack_alarm(const char* clt_mac, int severity, int percent, uint32_t seq, int value) {
    (void)clt_mac, (void)value;
    report("alarm", NULL, "memory use at %d %%, severity %d (#%u)", percent, severity, seq);
    return EOC_OK;
}

/* Refreshers. A real agent rebuilds the named MIB table here; this one keeps none, and asks the library each time. */

static void refresh(const char* table) { report("refresh", NULL, "%s", table); }

void refresh_eoconlinecltentry(unsigned registration, void* argument) {
    (void)registration, (void)argument;
    refresh("online CLTs");
}

void refresh_EoCCNUWhiteList(unsigned registration, void* argument) {
    (void)registration, (void)argument;
    refresh("white list");
}

void reflash_online_cnu_table_init(void) { refresh("online CNUs"); }
void reflesh_port_info_from_file(void) { refresh("ports"); }
void refresh_vlan_from_file(void) { refresh("VLANs"); }
void refresh_port_broadcast_to_entry(void) { refresh("storm filters"); }
void init_statistic_table_tuvo_cnu(void) { refresh("statistics"); }

/* The two ends of the socket that carries upgrade requests. */

static int local_socket(const char* path, bool is_server) {
    struct sockaddr_un local = {.sun_family = AF_UNIX};
    if (strlen(path) >= sizeof local.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    memcpy(local.sun_path, path, strlen(path));

    const int descriptor = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) return -1;
    const struct sockaddr* address = (const struct sockaddr*)&local;
    const int result = is_server ? bind(descriptor, address, sizeof local) : connect(descriptor, address, sizeof local);
    if (result == 0) return descriptor;
    close(descriptor);
    return -1;
}

int my_local_server_socket(const char* path) {
    unlink(path); /* left by an earlier run */
    return local_socket(path, true);
}

int sys_send_loacal_sock(const char* first, const char* second) {
    (void)first, (void)second;
    return local_socket(UPGRADE_SOCKET_PATH, false);
}
