// The thread that shows, by rewriting its pid file, that the agent is alive.
#include <eoc/system.h>

#include <unistd.h>

#include "common/clock.h"
#include "common/logger.h"
#include "common/thread.h"

using namespace eoc;

namespace {

constexpr Logger logger{"eoc_heartbeat_thd"};

constexpr unsigned cycle_seconds = 2;
constexpr int quiet_seconds = 5;

pthread_t g_heartbeat_thd_id;
Flag g_hb_thd_stop_flag;
Flag g_hb_thd_running_flag;
constexpr Worker heartbeat{g_heartbeat_thd_id, g_hb_thd_stop_flag, g_hb_thd_running_flag};

void* _heartbeat_thd_proc(void* /*unused*/) {
    uint32_t last_write = 0;
    return heartbeat.repeat([&] {
        sleep(cycle_seconds);
        if (!is_due(last_write, quiet_seconds)) return;
        last_write = now();
        write_pid("snmpd", getpid());
    });
}

}  // namespace

int heartbeat_thd_startup() {
    const int error = heartbeat.start(_heartbeat_thd_proc);
    if (error == Worker::already_running) {
        return logger.fail(EOC_OK, "**ERR** heartbeat thread already running !", "", 1);
    }
    if (error != 0) return logger.fail(EOC_NO_RESOURCE, "**ERR** heartbeat thread CREATE FAIL !", "", error);
    return EOC_OK;
}

int heartbeat_thd_running() { return g_hb_thd_running_flag; }

void heartbeat_thd_stop() { g_hb_thd_stop_flag = 1; }
