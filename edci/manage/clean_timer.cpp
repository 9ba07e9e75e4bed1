// The timer that now and then asks for the white list to be cleaned.
#include <eoc/config.h>
#include <eoc/control_queue.h>
#include <eoc/device_info.h>

#include <cstdlib>

#include "common/clock.h"
#include "edci/platform/message.h"

using namespace eoc;

namespace {

// Boxes in the field keep the timer's settings under keys that are named for other things.
constexpr int enable_id = EOC_CONF_SNR_LOW;
constexpr int period_id = EOC_CONF_ATT_HIGH;
constexpr int defaults_written_id = EOC_CONF_FEC_HIGH;

constexpr char default_period[] = "168";
constexpr uint32_t seconds_per_hour = 3600;

struct {
    bool loaded;
    int enabled;
    int period_hours;
    uint32_t start_time;  ///< 0 while the timer is off
} timer;

int read_number(int id, const char* fallback, int& number) {
    char text[125]{};
    const int result = get_eoc_conf(id, text, sizeof text, fallback);
    number = atoi(text);
    return result;
}

int write_number(int id, const char* text, int& number) {
    number = atoi(text);
    return set_eoc_conf(id, text);
}

int load_settings() {
    if (const int result = read_number(enable_id, "1", timer.enabled)) return result;
    if (timer.enabled != 0 && timer.enabled != 1) {
        if (const int result = write_number(enable_id, "0", timer.enabled)) return result;
    }
    if (const int result = read_number(period_id, default_period, timer.period_hours)) return result;

    int defaults_written = 0;
    if (const int result = read_number(defaults_written_id, "0", defaults_written)) return result;
    if (defaults_written == 1) return EOC_OK;
    if (const int result = set_eoc_conf(defaults_written_id, "1")) return result;
    return write_number(period_id, default_period, timer.period_hours);
}

bool period_is_over() {
    const uint32_t hours = (now() - timer.start_time) / seconds_per_hour;
    return timer.period_hours > 0 && hours >= static_cast<uint32_t>(timer.period_hours);
}

}  // namespace

int dev_auto_clean_white_operation() {
    if (!timer.loaded) {
        if (const int result = load_settings()) return result;
        timer.loaded = true;
    }
    if (!timer.enabled) return EOC_OK;
    if (timer.start_time == 0) timer.start_time = now();
    if (!period_is_over()) return EOC_OK;

    timer.start_time = now();
    return add_dcl_node(lma_text, DI_ROLE_CNU, DCL_OP_CLEAN_WHITE_LIST, nullptr, 0, 0);
}
