// Prints, as its last line, the kilobytes that the libraries add to a process at their peak: it loads them, starts
// their threads and lets them look after a full plant, which another process runs, through every kind of round.
#include <dlfcn.h>
#include <eoc/device_control.h>
#include <eoc/device_table.h>
#include <eoc/hxdp.h>
#include <eoc/system.h>
#include <eoc/upgrade.h>
#include <eoc/vlan_tag.h>

#include <fstream>
#include <string>

#include "sim/box/box.h"
#include "sim/clock/clock.h"

/// A function of the libraries, which this program is not linked with.
#define LOADED(function) reinterpret_cast<decltype(&(function))>(dlsym(RTLD_DEFAULT, #function))

namespace {

constexpr uint32_t rounds = 22;

long kilobytes(const std::string& label) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(label)) return std::stol(line.substr(label.size()));
    }
    exit(EXIT_FAILURE);
}

}  // namespace

int main(int, char** argv) {
    box_require(argv[0]);
    const long before = kilobytes("VmRSS:");
    if (!dlopen(EOCDB_PATH, RTLD_NOW | RTLD_GLOBAL) || !dlopen(EDCI_PATH, RTLD_NOW | RTLD_GLOBAL)) return EXIT_FAILURE;

    sim::clock::set_speed(100);
    if (LOADED(init_dev_control_env)() != 0) return EXIT_FAILURE;
    LOADED(dev_control_thd_startup)(3);
    LOADED(eoc_config_thd_startup)();
    LOADED(hxdp_pthread)();
    LOADED(port_link_thread_create)();
    LOADED(heartbeat_thd_startup)();
    LOADED(sys_software_update)();

    for (probe_status status{}; status.round_count < rounds; sleep(1)) LOADED(get_dev_probe_status)(&status);
    if (LOADED(get_di_elem_count)(EOC_ANY, DI_ONLINE) != EOC_MAX_DEVICES) return EXIT_FAILURE;
    printf("\n%ld\n", kilobytes("VmHWM:") - before);
}
