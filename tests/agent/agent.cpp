#include "tests/agent/agent.h"

#include <eoc/agent.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <utility>

namespace {

struct State {
    std::mutex mutex;
    test::agent::Calls calls;
    std::map<std::string, int> results;
    std::function<void(const std::string&)> hook;
};

// Never destroyed: the libraries' threads may still call while the program ends.
State& state = *new State;

std::string shown(const char* text) { return text ? text : "0"; }
std::string shown(void* pointer) { return pointer ? "pointer" : "0"; }
std::string shown(long long number) { return std::to_string(number); }

int record(const std::string& function, auto... arguments) {
    std::string list;
    (..., (list += ", " + shown(arguments)));
    const std::string call = function + "(" + list.erase(0, 2) + ")";

    std::unique_lock lock(state.mutex);
    state.calls.push_back(call);
    const auto set = state.results.find(function);  // a look-up adds nothing, so the heap tells only the libraries
    const int result = set == state.results.end() ? 0 : set->second;
    const auto hook = state.hook;
    lock.unlock();

    if (hook) hook(call);
    return result;
}

/// A local datagram socket, bound or connected to `path`.
int local_socket(std::string_view path, int (*attach)(int, const sockaddr*, socklen_t)) {
    sockaddr_un address{.sun_family = AF_UNIX};
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    const int descriptor = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (attach(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return descriptor;
    close(descriptor);
    return -1;
}

test::agent::Calls containing(test::agent::Calls calls, std::string_view part) {
    std::erase_if(calls, [=](const std::string& call) { return call.find(part) == std::string::npos; });
    return calls;
}

}  // namespace

namespace test::agent {

Calls calls(std::string_view part) {
    const std::lock_guard lock(state.mutex);
    return containing(state.calls, part);
}

int count(std::string_view part) { return static_cast<int>(calls(part).size()); }

Calls take_calls(std::string_view part) {
    const std::lock_guard lock(state.mutex);
    return containing(std::exchange(state.calls, {}), part);
}

void set_result(const std::string& function, int result) {
    const std::lock_guard lock(state.mutex);
    state.results[function] = result;
}

void on_call(std::function<void(const std::string&)> hook) {
    const std::lock_guard lock(state.mutex);
    state.hook = std::move(hook);
}

}  // namespace test::agent

int est_add_topology_trap() { return record(__func__); }

int qz_est_add_clt_line_alarm(const char* clt_mac, uint32_t seq, int value) {
    return record(__func__, clt_mac, seq, value);
}

int qz_est_add_cnu_line_alarm(const char* clt_mac, const char* cnu_mac, int online, uint32_t seq, int value) {
    return record(__func__, clt_mac, cnu_mac, online, seq, value);
}

int qz_est_add_cnu_attenuation_alarm(const char* clt_mac, const char* cnu_mac, int direction, int severity,
                                     int attenuation, uint32_t seq, int value) {
    return record(__func__, clt_mac, cnu_mac, direction, severity, attenuation, seq, value);
}

int qz_est_add_cnu_loop_detection_alarm(const char* clt_mac, const char* cnu_mac, int kind, uint32_t seq, int raised) {
    return record(__func__, clt_mac, cnu_mac, kind, seq, raised);
}

int qz_est_add_cpu_over_load_alarm(const char* clt_mac, int severity, int percent, uint32_t seq, int value) {
    return record(__func__, clt_mac, severity, percent, seq, value);
}

int qz_est_add_free_memory_lack_alarm(const char* clt_mac, int severity, int percent, uint32_t seq, int value) {
    return record(__func__, clt_mac, severity, percent, seq, value);
}

void refresh_eoconlinecltentry(unsigned registration, void* argument) { record(__func__, registration, argument); }
void refresh_EoCCNUWhiteList(unsigned registration, void* argument) { record(__func__, registration, argument); }
void reflash_online_cnu_table_init() { record(__func__); }
void reflesh_port_info_from_file() { record(__func__); }
void refresh_vlan_from_file() { record(__func__); }
void refresh_port_broadcast_to_entry() { record(__func__); }
void init_statistic_table_tuvo_cnu() { record(__func__); }

int my_local_server_socket(const char* path) {
    if (const int result = record(__func__, path)) return result;
    unlink(path);
    return local_socket(path, bind);
}

int sys_send_loacal_sock(const char* first, const char* second) {
    if (const int result = record(__func__, first, second)) return result;
    return local_socket(test::agent::upgrade_socket, connect);
}
