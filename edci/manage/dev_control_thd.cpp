// The device-control thread: its start-up work and its cycle.
#include <eoc/device_commands.h>
#include <eoc/device_control.h>
#include <eoc/headend_sync.h>

#include "common/shell.h"
#include "common/thread.h"
#include "edci/manage/eoc_cnu_config_thd.h"
#include "edci/manage/loggers.h"
#include "edci/manage/white_list_ram.h"

using namespace eoc;
using prober::logger;

namespace {

constexpr unsigned cycle_seconds = 2;
constexpr uint32_t shortest_interval = 3;
constexpr uint32_t longest_interval = 300;
constexpr uint32_t default_interval = 10;

std::atomic<uint32_t> g_probe_interval_sec = default_interval;

pthread_t g_prober_thd_id;
Flag g_probe_thd_stop_flag;
Flag g_probe_thd_running_flag;
constexpr Worker probe_thread{g_prober_thd_id, g_probe_thd_stop_flag, g_probe_thd_running_flag};

void restore_white_list() {
    const int status = run_shell(R"(/bin/cp -f "$1" /syscfg/)", white_list::backup_path);
    logger.error(status == 0 ? "BACK to syscfg" : "BACK to syscfg error!", "", 1);
}

/// The agent's next start finds no file, and creates an empty white list.
void give_up_white_list() {
    run_shell(R"(/bin/rm -rf "$1")", white_list::path);
    run_shell("/usr/bin/killall -9 snmpd");
}

void load_white_list() {
    if (white_list::load_working_copy() == EOC_OK) return;
    if (file_exists(white_list::backup_path)) {
        restore_white_list();
    } else {
        give_up_white_list();
    }
    sleep(1);
    if (white_list::load_working_copy() != EOC_OK) give_up_white_list();
}

void prepare_staging_folder() {
    if (file_exists("/syscfg/update")) {
        run_shell("/bin/rm -rf  /syscfg/update/*");
    } else {
        run_shell("/bin/mkdir  /syscfg/update");
        run_shell("/bin/chmod   777  /syscfg/update");
    }
}

bool round_is_due() {
    probe_status status{};
    get_dev_probe_status(&status);
    return is_due(status.end_time, g_probe_interval_sec);
}

void* _dev_control_thd_proc(void* /*unused*/) {
    load_white_list();
    white_list::await_load(false);
    prepare_staging_folder();
    sync_tuvo_switch_port();
    install_flag_signal_handler();
    return probe_thread.repeat([] {
        sleep(cycle_seconds);
        do_dev_ctrl_list();
        if (round_is_due()) probe_all_dev_status();
    });
}

int start_prober(uint32_t interval) {
    g_probe_interval_sec = interval >= shortest_interval && interval <= longest_interval ? interval : default_interval;
    logger.error("--INF-- probe polling interval(second) !", "", g_probe_interval_sec);
    const int error = probe_thread.start(_dev_control_thd_proc, [] { white_list::await_load(true); });
    if (error != 0 && error != Worker::already_running) white_list::await_load(false);
    return error;
}

}  // namespace

int dev_control_thd_startup(uint32_t interval_seconds) {
    const int error = dev_control_thd_running() ? Worker::already_running : start_prober(interval_seconds);
    if (error == Worker::already_running) {
        return logger.fail(EOC_OK, "**ERR** device control thread already running !", "", 1);
    }
    if (error != 0) return logger.fail(EOC_NO_RESOURCE, "**ERR** device control thread CREATE FAIL !", "", error);
    return EOC_OK;
}

int dev_control_thd_running() { return g_probe_thd_running_flag; }

void dev_control_thd_stop() { g_probe_thd_stop_flag = 1; }
