#include "edci/manage/eoc_cnu_config_thd.h"

#include <eoc/device_control.h>
#include <eoc/direct_switch.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "common/logger.h"
#include "common/thread.h"

using namespace eoc;

namespace {

constexpr Logger logger{"eoc_cnu_config_thd"};

constexpr unsigned cycle_seconds = 1;

pthread_t g_eoc_config_thd_id;
Flag g_eoc_config_thd_stop_flag;
Flag g_eoc_config_thd_running_flag;
constexpr Worker flag_thread{g_eoc_config_thd_id, g_eoc_config_thd_stop_flag, g_eoc_config_thd_running_flag};

Flag handler_installed;

// Logging is safe here because the signal comes from raise() below, on a thread that holds no lock.
void rtk8306_switch_drect_handler(int signal_number) {
    if (signal_number != SIGUSR2) return;
    const int error = errno;
    logger.common("<update  config   fail >", 1);
    logger.common(" <<<<<<the derect config have been done>>>>>>>", -1);
    errno = error;
}

void report_flag() {
    eoc_switch_flag_tbl flags{};
    if (const int result = eoc_swtich_flag_load_tbl(&flags, nullptr)) {
        return logger.error("**get config flag **ERROR**!", "get the flag fail", result);
    }
    if (flags.flag1 != 0 && handler_installed) {
        logger.check(raise(SIGUSR2), "**ERR** sent  the signal  **FAILED** !", "raise(SIGUSR2)");
    }
}

void* _eoc_config_thd_proc(void* /*unused*/) {
    logger.common("==>> Loop-forever : EoC-SNMP-eoc config thread ...", 3);
    return flag_thread.repeat([] {
        sleep(cycle_seconds);
        report_flag();
    });
}

}  // namespace

void eoc::install_flag_signal_handler() {
    if (signal(SIGUSR2, rtk8306_switch_drect_handler) == SIG_ERR) {
        return logger.common(" register rtk8306_switch_drect_handler>>>>>>>>fail", errno);
    }
    handler_installed = 1;
}

int eoc_config_thd_startup() {
    const int error = flag_thread.start(_eoc_config_thd_proc);
    if (error == Worker::already_running) {
        return logger.fail(EOC_OK, "the config flag fail", "eoc_config_thd_running", 1);
    }
    if (error != 0) return logger.fail(EOC_NO_RESOURCE, "the config start fail", "pthread_create", error);
    return EOC_OK;
}

int eoc_config_thd_running() { return g_eoc_config_thd_running_flag; }

void eoc_config_thd_stop() { g_eoc_config_thd_stop_flag = 1; }
