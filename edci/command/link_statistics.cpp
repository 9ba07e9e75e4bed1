// A device's counters of what it has sent and received.
#include "common/text.h"
#include "edci/command/exchange.h"

using namespace eoc;
using namespace eoc::command;

namespace {

enum Action : uint8_t { read_counters = 0, clear_counters = 1 };

struct Request {
    Action action;
    uint8_t direction;
    uint8_t link_id;
    Mac station{};
};

constexpr uint8_t two_way_link = 0xFC;
constexpr uint8_t transmit_link = 0xF8;

/// By enum link_stats_mode.
constexpr Request read_requests[] = {
    {read_counters, LINK_BOTH, two_way_link},
    {read_counters, LINK_TRANSMIT, transmit_link, broadcast_mac},
    {read_counters, LINK_TRANSMIT, transmit_link},
};

struct ConfirmationHead {
    uint8_t status;
    uint8_t direction;
    uint8_t link_id;
    uint8_t unused;
};

struct [[gnu::packed]] Interval {
    uint8_t phy_rate;
    uint64_t pb_passed;
    uint64_t pb_failed;
    uint64_t stbe_passed;
    uint64_t stbe_failed;
};
constexpr int max_intervals = 6;
constexpr uint32_t read_timeout_ms = 300;

constexpr Texts texts{.refused = "**ERR** Intellon : ReadMME -MSTATUS- !"};

/// Sends the request and checks the head of its confirmation. `selector` is the caller's mode or direction.
int run(Exchange& exchange, const Request& request, const Report& report, uint32_t selector) {
    exchange.request(Message::link_statistics).put(request);
    const int failure = exchange.run(report);
    if (failure == EOC_REFUSED) return report.fail(failure, texts.refused, selector);
    if (failure) return failure;

    const uint8_t direction = exchange.payload().skip(offsetof(ConfirmationHead, direction)).get<uint8_t>();
    if (direction <= LINK_BOTH) return EOC_OK;
    return report.fail(EOC_MISMATCH, "**ERR** Intellon : ReadMME -DIRECTION- !", direction);
}

link_stats_info read_transmit_side(Reader& block) {
    return {.mpdu_ackd = block.get<uint64_t>(),
            .mpdu_coll = block.get<uint64_t>(),
            .mpdu_fail = block.get<uint64_t>(),
            .pb_passed = block.get<uint64_t>(),
            .pb_failed = block.get<uint64_t>()};
}

float failure_rate(uint64_t passed, uint64_t failed) {
    return failed == 0 ? 0 : static_cast<float>(failed) / (static_cast<float>(passed) + static_cast<float>(failed));
}

void sum_up_intervals(Reader& block, link_stats_info& side) {
    const int count = std::min<int>(side.st_samples, max_intervals);
    int rate_sum = 0;
    Interval sum{};
    for (int i = 0; i < count; ++i) {
        const auto interval = block.get<Interval>();
        rate_sum += interval.phy_rate;
        sum.pb_passed += interval.pb_passed;
        sum.pb_failed += interval.pb_failed;
        sum.stbe_passed += interval.stbe_passed;
        sum.stbe_failed += interval.stbe_failed;
    }
    side.avg_phy_rx_mbps = count == 0 ? 0 : rate_sum / count;
    side.pb_rx_fail_rate = failure_rate(sum.pb_passed, sum.pb_failed);
    side.stbe_fail_rate = failure_rate(sum.stbe_passed, sum.stbe_failed);
}

link_stats_info read_receive_side(Reader& block) {
    link_stats_info side{.mpdu_ackd = block.get<uint64_t>(),
                         .mpdu_fail = block.get<uint64_t>(),
                         .pb_passed = block.get<uint64_t>(),
                         .pb_failed = block.get<uint64_t>(),
                         .stbe_passed = block.get<uint64_t>(),
                         .stbe_failed = block.get<uint64_t>(),
                         .st_samples = block.get<uint8_t>()};
    sum_up_intervals(block, side);
    return side;
}

}  // namespace

int dcc_get_link_statistics(Session* session, const char* mac, uint32_t mode, link_stats_info* transmit,
                            link_stats_info* receive) {
    constexpr Report report{"Get - Link Statistics", texts};
    const CommandLock lock;
    if (!lock) return EOC_BUSY;
    if (!session || !mac || !transmit || !receive) return EOC_BAD_ARGUMENT;
    *transmit = *receive = {};
    if (mode >= std::size(read_requests) || set_peer(session, mac) != EOC_OK) return EOC_BAD_ARGUMENT;

    Exchange exchange(*session, read_timeout_ms);
    if (const int failure = run(exchange, read_requests[mode], report, mode)) return failure;

    Reader payload = exchange.payload();
    const uint8_t direction = payload.get<ConfirmationHead>().direction;
    const link_stats_info sent = direction != LINK_RECEIVE ? read_transmit_side(payload) : link_stats_info{};
    const link_stats_info received = direction != LINK_TRANSMIT ? read_receive_side(payload) : link_stats_info{};
    if (!payload.ok()) return report.fail(EOC_MISMATCH, cut_short_message, session->frame_length);
    *transmit = sent;
    *receive = received;
    return EOC_OK;
}

int dcc_clear_link_statistics(Session* session, const char* mac, uint32_t direction) {
    const Sequence sequence(session, mac);
    if (!sequence) return sequence.result();
    const uint8_t capped = std::min<uint32_t>(direction, LINK_BOTH);
    Exchange exchange(*session);
    return run(exchange, {clear_counters, capped, two_way_link}, {"Clear - Link Statistics", texts}, capped);
}

void _dump_LSI(const char* mac, const link_stats_info* statistics) {
    if (!statistics) return;
    const link_stats_info& s = *statistics;
    const auto figures = Text<512>::format(
        "MAC=%s, mpdu_ackd:%lf, mpdu_coll:%.0lf, mpdu_fail:%.0lf, pb_passed:%.0lf, pb_failed:%.0lf, "
        "stbe_passed:%.0lf, stbe_failed:%.0lf, st_samples:%d, avg_phy_rx_mbps:%d, pb_rx_fail_rate:%.0f, "
        "stbe_fail_rate:%.0f",
        or_empty(mac), double(s.mpdu_ackd), double(s.mpdu_coll), double(s.mpdu_fail), double(s.pb_passed),
        double(s.pb_failed), double(s.stbe_passed), double(s.stbe_failed), s.st_samples, s.avg_phy_rx_mbps,
        s.pb_rx_fail_rate, s.stbe_fail_rate);

    constexpr char rule[] = "++++++++++++++++++++++++++++++++";
    for (const char* line : {rule, figures.c_str(), rule}) logger.error(line, "LSI DUMP", 0);
}
