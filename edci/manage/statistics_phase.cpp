// The probe round's last pass: tone maps, link statistics, loops and the authorised mark.
#include <eoc/agent.h>
#include <eoc/cnu_state.h>
#include <eoc/cnu_switch_readers.h>

#include "edci/manage/alarms.h"
#include "edci/manage/device_table.h"
#include "edci/manage/loggers.h"
#include "edci/manage/probe_round.h"
#include "edci/manage/white_list_ram.h"

using namespace eoc;
using prober::logger;

namespace {

constexpr uint32_t rounds_between_tone_maps = 10;
constexpr uint32_t rounds_between_link_statistics = 20;
constexpr uint32_t rounds_between_loop_checks = 10;
constexpr uint32_t rounds_between_authorised_marks = 2;

// Tone maps.

void watch_attenuation(const Device& cnu, int attenuation) {
    constexpr int up_link = 1;
    const std::optional<int> severity = attenuation_alarm_due(cnu.id(), attenuation);
    if (!severity) return;
    logger.check(qz_est_add_cnu_attenuation_alarm(cnu.cco_mac(), cnu.mac(), up_link, *severity, attenuation,
                                                  ++alarm_seq, *severity),
                 "**ERR** Add a CNU up-link **ATTENUATION** alarm trap **FAIL** !", "CNU TONE MAP");
}

void read_tone_maps(Device& cnu) {
    rx_tone_map_summary map{};
    const int result = dcc_get_rx_tone_map_6400(&int6k, cnu.mac(), cnu.cco_mac(), &map);
    if (result == EOC_OK) {
        cnu.change([&](di_elem& record) {
            record.attenuation = record.attenuation_copy = map.attenuation;
            record.bits_per_carrier = map.bits_per_carrier;
            record.cnu_snr = map.snr;
            record.tone_map_time = now();
        });
        watch_attenuation(cnu, map.attenuation);
    } else if (result != EOC_REFUSED) {
        logger.error("**ERR** Query device's tone map statistics info **ERROR**", cnu.mac(), result);
    }

    if (dcc_get_rx_tone_map_6400(&int6k, cnu.cco_mac(), cnu.mac(), &map) == EOC_OK) {
        cnu.change([&](di_elem& record) { record.clt_snr = map.snr; });
    }
}

// Link statistics.

double block_sum(const link_stats_info& counters) { return double(counters.pb_passed + counters.pb_failed); }
double error_sum(const link_stats_info& counters) { return double(counters.stbe_passed + counters.stbe_failed); }

double kilobits_per_second(double sum, double stored_sum, int64_t seconds) {
    return seconds > 0 && stored_sum > 0 && sum > stored_sum ? (sum - stored_sum) * 8 / double(seconds) / 1024 : 0;
}

double error_ratio(double errors, double blocks) { return blocks < 1 ? 0 : errors / (blocks * 8); }

/// `sums_time` is when the sums that the record holds were read.
void take_counters(di_elem& record, const link_stats_info& tx, const link_stats_info& rx, uint8_t mode,
                   uint32_t sums_time) {
    const di_tx_rx before = record.block_sums[mode];
    const di_tx_rx sums = {std::max(double{before.tx}, block_sum(tx)), std::max(double{before.rx}, block_sum(rx))};
    record.block_sums[mode] = sums;
    if (mode != LINK_STATS_BOTH) return;

    const int64_t seconds = seconds_since(sums_time);
    record.throughput = {kilobits_per_second(sums.tx, before.tx, seconds),
                         kilobits_per_second(sums.rx, before.rx, seconds)};
    record.error_ratio = {error_ratio(error_sum(tx), sums.tx), error_ratio(error_sum(rx), sums.rx)};
    record.error_ratio_both = error_ratio(error_sum(tx) + error_sum(rx), sums.tx + sums.rx);
}

/// When a device's sums were read. Its record does not always tell: a read that fails after its first request leaves
/// new sums there, but not their time.
struct SumsRead {
    char mac[mac_text_size];
    uint32_t time;
};
SumsRead sums_reads[EOC_MAX_DEVICES];

void remember_time_of_sums(const Device& device) {
    SumsRead* read = find_row(std::span(sums_reads), has_mac(device.mac()));
    if (!read) read = std::ranges::min_element(sums_reads, {}, &SumsRead::time);
    fill_field(read->mac, mac_text(device.mac()));
    read->time = now();
}

uint32_t time_of_stored_sums(const Device& device) {
    const SumsRead* read = find_row(std::span(sums_reads), has_mac(device.mac()));
    return read ? read->time : device.get(&di_elem::link_stats_time);
}

int read_counters(Device& device, link_stats_mode mode, uint32_t sums_time = 0) {
    link_stats_info tx{};
    link_stats_info rx{};
    if (const int result = dcc_get_link_statistics(&int6k, device.mac(), mode, &tx, &rx)) return result;
    device.change([&](di_elem& record) { take_counters(record, tx, rx, mode, sums_time); });
    return EOC_OK;
}

/// Returns the result of the last request made.
int read_all_counters(Device& device) {
    if (const int result = read_counters(device, LINK_STATS_BOTH, time_of_stored_sums(device))) return result;
    remember_time_of_sums(device);
    read_counters(device, LINK_STATS_TRANSMIT_BROADCAST);
    return read_counters(device, LINK_STATS_TRANSMIT);
}

void read_link_statistics(Device& device) {
    if (const int result = read_all_counters(device)) {
        return logger.error("**ERR** Query device's link statistics info **ERROR**", device.mac(), result);
    }
    device.change([](di_elem& record) {
        record.previous_link_stats_time = ++record.link_stats_count == 1 ? now() : record.link_stats_time;
        record.link_stats_time = now();
    });
}

// Loops.

/// Nothing when a read fails before a loop has been seen.
std::optional<bool> read_loop(const Device& cnu) {
    for (uint32_t port = 0; port < EOC_CNU_PORTS; ++port) {
        uint32_t loop = 0;
        if (dcc_rtl8306_get_loop_detection(&int6k, cnu.mac(), port, &loop) != EOC_OK) return std::nullopt;
        if (loop) return true;
    }
    return false;
}

void raise_loop_alarm(const Device& cnu, bool loop) {
    constexpr int loop_alarm = 7;
    logger.check(qz_est_add_cnu_loop_detection_alarm(cnu.cco_mac(), cnu.mac(), loop_alarm, ++alarm_seq, loop),
                 "**ERR** Add a CNU loop detection* alarm trap **FAIL** !", "CNU loop");
}

void mark_loop_in_white_list(const Device& cnu, bool loop) {
    const int result = white_list::change_row(cnu.mac(), [=](cnu_WL_elem& row) {
        row.applied.applied_wl_ver = loop;  // where the agent looks for the loop
        if (loop) row.auth_status = row.attr_word2 = 0;
    });
    if (result == EOC_NOT_FOUND) return;
    if (loop) {
        logger.common("*********LOOP -----", loop);
        logger.common(cnu.mac(), loop);
    }
    logger.check(result, "**ERR** save CNU  white table fail  **ERROR**", cnu.mac());
}

void check_for_loop(Device& cnu) {
    if (!cnu.is([](const di_elem& record) { return record.port_count != 0 && is_supported_model(record); })) return;
    const std::optional<bool> loop = read_loop(cnu);
    if (!loop) return;

    if (cnu.get(&di_elem::loop_detected) != uint32_t{*loop}) raise_loop_alarm(cnu, *loop);
    cnu.change([&](di_elem& record) {
        record.loop_detected = *loop;
        if (*loop) record.authorised = 0;
    });
    mark_loop_in_white_list(cnu, *loop);
}

void mark_authorised(Device& cnu) {
    uint32_t auth_status = 0;
    cnu_list_get_dev_auth_1(cnu.mac(), &auth_status);
    cnu.change([=](di_elem& record) { record.authorised = auth_status != 0; });
}

}  // namespace

void eoc::gather_statistics(const Round& round) {
    for_each_device([&](Device& device) {
        if (!device.is_online()) return;
        const bool cnu = device.role() == DI_ROLE_CNU;
        if (cnu && round.is_every(rounds_between_tone_maps)) read_tone_maps(device);
        if (round.is_every(rounds_between_link_statistics) || device.get(&di_elem::link_stats_count) == 0) {
            read_link_statistics(device);
        }
        if (cnu && round.is_every(rounds_between_loop_checks)) check_for_loop(device);
        if (cnu && round.is_every(rounds_between_authorised_marks)) mark_authorised(device);
    });
}

void utl_link_statistics_calc(const link_stats_info* transmit, const link_stats_info* receive, uint8_t mode,
                              di_elem* record) {
    if (transmit && receive && record && mode <= LINK_STATS_TRANSMIT) {
        take_counters(*record, *transmit, *receive, mode, record->previous_link_stats_time);
    }
}
