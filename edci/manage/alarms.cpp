#include "edci/manage/alarms.h"

#include <eoc/agent.h>
#include <eoc/config.h>
#include <eoc/system.h>
#include <eoc/text.h>

#include "common/clock.h"
#include "common/lock.h"
#include "common/mac.h"
#include "common/rows.h"
#include "common/shell.h"
#include "common/text.h"
#include "edci/manage/loggers.h"

using namespace eoc;
using prober::logger;

uint32_t eoc::alarm_seq;

namespace {

constexpr uint8_t level_enabled = '1';

struct Parameter {
    const char* name;
    int32_t built_in[4];
};

constexpr int first_parameter = PAR_INDEX_CNU_LINK_SNR;
constexpr Parameter parameters[] = {
    {"PAR_INDEX_CNU_LINK_SNR", {40, 30, 20, 10}},
    {"PAR_INDEX_CNU_LINK_ATTENUATION", {60, 50, 50, 40}},
    {"PAR_INDEX_CNU_LINK_UP_RATE", {80, 90, 40, 50}},
    {"PAR_INDEX_CNU_LINK_DOWN_RATE", {80, 90, 40, 50}},
    {"PAR_INDEX_CLT_LINK_UP_RATE", {80, 90, 70, 50}},
    {"PAR_INDEX_CLT_LINK_DOWN_RATE", {80, 90, 70, 50}},
    {"PAR_INDEX_DEV_FEC", {10, 100, 5, 1}},
    {"PAR_INDEX_CPU_LOAD", {80, 90, 70, 60}},
    {"PAR_INDEX_FREE_MEMORY", {4000, 6000, 2000, 1000}},
};

Mutex records_mutex;
epl_analog_elem records[std::size(parameters)];

Text<mac_text_size> last_online_clt;
int cpu_raised;
int memory_raised;

// Ids can be any number, so they are looked up, not used as an index. There are far more flags than devices; should
// they still run out, the oldest is used anew, which at worst repeats an alarm.
struct AttenuationFlag {
    uint32_t id;
    int raised;
};
AttenuationFlag attenuation_flags[768];
size_t oldest_attenuation_flag;

int& attenuation_raised(uint32_t id) {
    auto* flag = find_row(std::span(attenuation_flags), [=](const AttenuationFlag& known) { return known.id == id; });
    if (!flag) {
        flag = &attenuation_flags[oldest_attenuation_flag++ % std::size(attenuation_flags)];
        *flag = {.id = id};
    }
    return flag->raised;
}

epl_analog_elem built_in_record(const Parameter& parameter) {
    return {.alarm_level = level_enabled,
            .row_flag = 1,
            .threshold1 = parameter.built_in[0],
            .threshold2 = parameter.built_in[1],
            .threshold3 = parameter.built_in[2],
            .threshold4 = parameter.built_in[3]};
}

epl_analog_elem record_of(epl_analog_param parameter) {
    const Lock lock(records_mutex);
    return records[parameter - first_parameter];
}

int severity_of(int32_t parameter, const epl_analog_elem& record, int32_t value) {
    const auto too_low = [&](int below_fourth, int below_third) -> int {
        if (value < record.threshold4) return below_fourth;
        return value < record.threshold3 ? below_third : EOC_NO_ALARM;
    };
    switch (parameter) {
        case PAR_INDEX_CNU_LINK_SNR: return too_low(4, 5);
        case PAR_INDEX_CNU_LINK_UP_RATE:
        case PAR_INDEX_CNU_LINK_DOWN_RATE: return too_low(5, 4);
        case PAR_INDEX_CNU_LINK_ATTENUATION:
        case PAR_INDEX_CLT_LINK_UP_RATE:
        case PAR_INDEX_CLT_LINK_DOWN_RATE:
        case PAR_INDEX_DEV_FEC:
        case PAR_INDEX_CPU_LOAD:
        case PAR_INDEX_FREE_MEMORY:
            if (value > record.threshold1) return 2;
            return value > record.threshold2 ? 3 : EOC_NO_ALARM;
        default: return EOC_NO_ALARM;
    }
}

bool rearms(int32_t parameter) {
    return (parameter >= PAR_INDEX_CNU_LINK_ATTENUATION && parameter <= PAR_INDEX_CNU_LINK_DOWN_RATE) ||
           parameter == PAR_INDEX_CPU_LOAD || parameter == PAR_INDEX_FREE_MEMORY;
}

int class_of(int32_t parameter, const epl_analog_elem& record, int32_t value) {
    if (parameter < PAR_INDEX_CNU_LINK_SNR || parameter > PAR_INDEX_FREE_MEMORY) return EOC_NO_ALARM;
    const bool low_is_bad = parameter == PAR_INDEX_CNU_LINK_SNR || parameter == PAR_INDEX_FREE_MEMORY;
    const int32_t thresholds[] = {record.threshold1, record.threshold2, record.threshold3, record.threshold4};
    for (int worst = 4; worst > 0; --worst) {
        if (low_is_bad ? value < thresholds[worst - 1] : value > thresholds[4 - worst]) return worst;
    }
    return EOC_NO_ALARM;
}

int unless_below_level(int severity, const epl_analog_elem& record) {
    return severity < record.alarm_level - '0' ? EOC_NO_ALARM : severity;
}

bool is_enabled(epl_analog_param parameter) { return record_of(parameter).alarm_level == level_enabled; }

/// The severity of an enabled alarm that has not been raised yet, and from now on counts as raised.
std::optional<int> alarm_due(epl_analog_param parameter, int value, int& raised) {
    const epl_analog_elem record = record_of(parameter);
    const int severity = _get_alarm_level_to_qz(parameter, &record, value, &raised);
    if (severity <= 0 || record.alarm_level != level_enabled || raised) return std::nullopt;
    raised = 1;
    return severity;
}

void check_cpu() {
    const int percent = utl_get_CPU_total_usage();
    // Unlike the others, this alarm is not even re-armed while it is disabled.
    if (percent < 0 || !is_enabled(PAR_INDEX_CPU_LOAD)) return;
    const auto severity = alarm_due(PAR_INDEX_CPU_LOAD, percent, cpu_raised);
    if (!severity) return;
    logger.common("CPU   trap----", percent);
    logger.check(qz_est_add_cpu_over_load_alarm(last_online_clt.c_str(), *severity, percent, ++alarm_seq, percent),
                 "**ERR** Add a **CPU-OVER-LOAD** alarm trap **FAIL** !", "CPU OVER LOAD");
}

void check_memory() {
    const int percent = utl_get_free_memory();
    if (percent < 0) return;
    const auto severity = alarm_due(PAR_INDEX_FREE_MEMORY, percent, memory_raised);
    if (!severity) return;
    logger.common("Memory   trap----", percent);
    logger.check(qz_est_add_free_memory_lack_alarm(last_online_clt.c_str(), *severity, percent, ++alarm_seq, percent),
                 "**ERR** Add a **FREE-MEMORY-LACK** alarm trap **FAIL** !", "FREE MEMORY LACK");
}

bool is_night() {
    const int hour = local_time().tm_hour;
    return hour >= 2 && hour <= 4;
}

bool may_reboot() {
    char setting[32]{};
    get_eoc_conf(EOC_CONF_AUTO_REBOOT, setting, sizeof setting, "0");
    return atoi(setting) != 0;
}

// "由于系统内存低于告警值，EoC-SNMP代理重启系统": memory is below the alarm value, so the agent reboots
constexpr char reboot_warning[] =
    "**WARNNING** \xD3\xC9\xD3\xDA\xCF\xB5\xCD\xB3\xC4\xDA\xB4\xE6\xB5\xCD\xD3\xDA\xB8\xE6\xBE\xAF\xD6\xB5\xA3\xAC"
    "EoC-SNMP\xB4\xFA\xC0\xED\xD6\xD8\xC6\xF4\xCF\xB5\xCD\xB3(reboot) ...";

}  // namespace

namespace eoc {

void remember_online_clt(const char* mac) { last_online_clt = Text<mac_text_size>(mac); }

void check_cpu_and_memory() {
    check_cpu();
    check_memory();
}

std::optional<int> attenuation_alarm_due(uint32_t id, int attenuation) {
    return alarm_due(PAR_INDEX_CNU_LINK_ATTENUATION, attenuation, attenuation_raised(id));
}

}  // namespace eoc

void _read_alarm_threshold() {
    for (size_t i = 0; i < std::size(parameters); ++i) {
        epl_analog_elem record{};
        const int result = logger.check(epl_get_analog_elem2(first_parameter + i, &record, nullptr),
                                        "**WARNNING** get alarm threshold param **ERROR** !", parameters[i].name);
        const Lock lock(records_mutex);
        records[i] = result == EOC_OK ? record : built_in_record(parameters[i]);
    }
}

int _get_alarm_level_to_qz(int32_t parameter, const epl_analog_elem* record, int32_t value, int* raised) {
    if (!record) return EOC_NO_ALARM;
    const int severity = severity_of(parameter, *record, value);
    if (severity == EOC_NO_ALARM && rearms(parameter) && raised && *raised > 0) *raised = 0;
    return unless_below_level(severity, *record);
}

int _get_alarm_level(int32_t parameter, const epl_analog_elem* record, int32_t value) {
    return record ? unless_below_level(class_of(parameter, *record, value), *record) : EOC_NO_ALARM;
}

void _reboot_check(int32_t memory) {
    if (!is_night() || memory < 0 || memory > record_of(PAR_INDEX_FREE_MEMORY).threshold2 || !may_reboot()) return;

    char last_reboot[EOC_REBOOT_TOKEN_SIZE]{};
    read_reboot_token(last_reboot);
    if (atoi(last_reboot) == get_local_date(nullptr)) {
        logger.error("**WARNNING** system REBOOT for memory INSUFFICIENCY more than 1 times today !", last_reboot,
                     memory);
    }
    write_reboot_token();

    logger.common(reboot_warning, memory);
    logger.error(reboot_warning, last_reboot, memory);
    run_shell("/sbin/reboot");
}

double _attenuation_revise(double attenuation) { return attenuation; }
