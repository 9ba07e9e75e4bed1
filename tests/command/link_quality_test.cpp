// Link statistics and tone maps.
#include "tests/support/powerline.h"

using namespace test;

namespace {

class LinkStatistics : public Powerline {
protected:
    LinkStatistics() {
        plant.change(cnu, [](sim::Device& device) {
            device.tx = {1, 2, 3, 4, 1ull << 40};
            device.broadcast_tx.acknowledged = 21;
            device.multicast_tx.acknowledged = 22;
            device.rx = {6, 7, 8, 9, 10, 11, {{100, 10, 5, 0, 1}, {151, 20, 5, 1, 0}}};
        });
    }

    int read(uint32_t mode = 0) { return dcc_get_link_statistics(session, cnu.c_str(), mode, &tx, &rx); }

    const std::string cleared = std::string(68, '\0');
    const std::string received = bytes(link_stats_info{6, 0, 7, 8, 9, 10, 11, 2, 125, {}, 0.25f, 0.5f});
    link_stats_info tx;
    link_stats_info rx;
};

TEST_F(LinkStatistics, EachModeReadsItsCounters) {
    ASSERT_EQ(read(0), 0);
    EXPECT_EQ(bytes(tx), bytes(link_stats_info{1, 2, 3, 4, 1ull << 40}));
    EXPECT_EQ(bytes(rx), received);

    for (const uint32_t mode : {1, 2}) {
        ASSERT_EQ(read(mode), 0);
        EXPECT_EQ(bytes(tx), bytes(link_stats_info{20 + mode}));
        EXPECT_EQ(bytes(rx), cleared);
    }
    EXPECT_EQ(read(3), -1);
}

TEST_F(LinkStatistics, TheConfirmationsDirectionDecidesWhatIsFilled) {
    plant.edit({}, [](std::string& frame) { frame.erase(24, 40)[21] = 1; });
    EXPECT_EQ(read(), 0);
    EXPECT_EQ(bytes(tx), cleared);
    EXPECT_EQ(bytes(rx), received);
}

TEST_F(LinkStatistics, TheMeanIsOverTheIntervalsSummed) {
    plant.change(cnu, [](sim::Device& device) {
        device.rx.intervals.assign(6, {.rate = 200});
        device.rx.intervals.resize(9, {.rate = 10, .blocks_failed = 1});
    });
    EXPECT_EQ(read(), 0);
    EXPECT_EQ(bytes(rx).substr(56), from_hex("09 c8 0000 00000000 00000000"));

    EXPECT_EQ(dcc_clear_link_statistics(session, cnu.c_str(), LINK_RECEIVE), 0);
    EXPECT_EQ(read(), 0);
    EXPECT_EQ(bytes(rx), cleared);
    EXPECT_NE(bytes(tx), cleared);
}

TEST_F(LinkStatistics, ABadConfirmationLeavesBothRecordsCleared) {
    plant.truncate({}, 64 + 49 + 2 * 33 - 1);
    EXPECT_EQ(read(), -103);
    EXPECT_EQ(bytes(tx) + bytes(rx), cleared + cleared);

    plant.edit({}, [](std::string& frame) { frame[21] = 3; });
    EXPECT_EQ(read(), -103);
    EXPECT_EQ(in_err_log("**ERR** Intellon : ReadMME -DIRECTION- !|Get - Link Statistics|3|"), 1);

    plant.refuse({}, 9);
    EXPECT_EQ(read(2), -104);
    EXPECT_EQ(in_err_log("-MSTATUS- !|Get - Link Statistics|9|"), 1);
    EXPECT_EQ(in_err_log("-MSTATUS- !|Get - Link Statistics|2|"), 1);
}

TEST_F(LinkStatistics, ARecordIsDumpedBetweenTwoRules) {
    const link_stats_info record{1, 2, 3, 4, 5, 6, 7, 8, 9, {}, 0, 1};
    _dump_LSI("M", nullptr);
    _dump_LSI("M", &record);
    EXPECT_EQ(in_err_log("|" + std::string(32, '+') + "|LSI DUMP|"), 2);
    EXPECT_EQ(
        in_err_log("|MAC=M, mpdu_ackd:1.000000, mpdu_coll:2, mpdu_fail:3, pb_passed:4, pb_failed:5, stbe_passed:6, "
                   "stbe_failed:7, st_samples:8, avg_phy_rx_mbps:9, pb_rx_fail_rate:0, stbe_fail_rate:1|"),
        1);
}

class ToneMap : public Powerline {
protected:
    using Query = decltype(&dcc_get_rx_tone_map);

    /// Asks for a map of these codes. A failure must leave the summary alone.
    int read(Query query, const std::vector<uint8_t>& codes) {
        plant.change(cnu, [&](sim::Device& device) {
            device.chip = sim::Chip::int7400;
            device.downstream = {42, codes};
        });
        std::memset(&summary, '#', sizeof summary);
        const int result = query(session, cnu.c_str(), clt.c_str(), &summary);
        EXPECT_EQ(bytes(summary) == std::string(20, '#'), result != 0);
        return result;
    }

    void expect_averages(double bits, double snr) {
        EXPECT_EQ(summary.attenuation, 42);
        EXPECT_DOUBLE_EQ(double{summary.bits_per_carrier}, bits);
        EXPECT_DOUBLE_EQ(double{summary.snr}, snr);
    }

    rx_tone_map_summary summary;
};

TEST_F(ToneMap, AveragesOverAllCarriers) {
    for (const Query query : {dcc_get_rx_tone_map, dcc_get_rx_tone_map_6400, dcc_get_rx_tone_map_7400}) {
        EXPECT_EQ(read(query, {0, 1, 2, 3, 4, 5, 6, 7, 15}), 0);  // an odd last carrier is not read
        expect_averages(34.0 / 9, 89.0 / 9);
        EXPECT_EQ(summary.padding[0], query == dcc_get_rx_tone_map_6400 ? 0 : '#');
    }
    EXPECT_EQ(in_com_log("[9] "), 1);  // only the first logs the carrier count

    EXPECT_EQ(read(dcc_get_rx_tone_map_6400, std::vector<uint8_t>(4000, 7)), 0);
    expect_averages(1156 * 10 / 4000.0, 1156 * 28 / 4000.0);
    EXPECT_EQ(read(dcc_get_rx_tone_map_7400, std::vector<uint8_t>(4000, 8)), 0);
    expect_averages(2880 * 12 / 4000.0, 2880 * 36 / 4000.0);
}

TEST_F(ToneMap, RefusesAMapThatIsMissingInvalidOrCutShort) {
    const struct {
        Query query;
        uint8_t bad_code;
        size_t present_at, needed_length;
        int mismatch, no_map;
    } variants[] = {{dcc_get_rx_tone_map, 8, 22, 605, -103, -104},
                    {dcc_get_rx_tone_map_6400, 8, 22, 605, -9, -10},
                    {dcc_get_rx_tone_map_7400, 9, 34, 46 + 100, -9, -10}};
    const std::vector<uint8_t> good(200, 1);
    for (const auto& variant : variants) {
        EXPECT_EQ(read(variant.query, {1, 1, 1, variant.bad_code}), variant.mismatch);

        plant.edit({}, [&](std::string& frame) { frame[variant.present_at] = 0; });
        EXPECT_EQ(read(variant.query, good), variant.no_map);
        plant.edit({}, [&](std::string& frame) { frame[variant.present_at] = 1; });
        EXPECT_EQ(read(variant.query, {}), variant.no_map);

        plant.truncate({}, variant.needed_length);
        EXPECT_EQ(read(variant.query, good), 0);
        plant.truncate({}, variant.needed_length - 1);
        EXPECT_EQ(read(variant.query, good), variant.mismatch);
    }
}

}  // namespace
