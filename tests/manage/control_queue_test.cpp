#include <eoc/control_queue.h>

#include "tests/support/rounds.h"
#include "tests/support/store.h"

using namespace test;

namespace {

constexpr char mac[] = "02:00:00:00:00:07";
constexpr long hour = 3600;

int queue(int op, uint32_t key = 0) { return add_dcl_node(mac, 2, op, nullptr, 0, key); }

/// The lines between the dump's title and its rule.
std::string queued() {
    const std::string title = "======== " + from_hex("c9e8b1b8bfd8d6c6b2d9d7f7b1ed") + " ========\n";
    const std::string rule = "---------------------------------\n";
    const std::string dump = printed_by(_dump_dcl);
    EXPECT_TRUE(dump.starts_with(title) && dump.ends_with(rule)) << dump;
    return dump.substr(title.size(), dump.size() - title.size() - rule.size());
}

void configure_timer(const char* enable, const char* period, const char* defaults_written) {
    write_file("/syscfg/eoc_snmp.conf", "");
    for (int id = 76; const char* value : {enable, period, defaults_written}) ASSERT_EQ(set_eoc_conf(id++, value), 0);
    sim::clock::freeze(1'000'000);
}

int tick_after(long seconds) {
    sim::clock::advance(seconds);
    return dev_auto_clean_white_operation();
}

TEST(ControlQueue, NumbersRequestsAboveTheLargestQueued) {
    for (const int id : {1, 2, 3}) EXPECT_EQ(queue(id), id);
    int32_t result = 0;
    EXPECT_EQ(get_dcl_node(2, &result), 0);
    EXPECT_EQ(result, -999999);

    for (const int id : {2, 2, 1}) EXPECT_EQ(_rmv_dcl_node(id), 0);
    EXPECT_EQ(get_dcl_node(2, nullptr), -10);
    EXPECT_EQ(add_dcl_node("0123456789012345678901", 2, 9, nullptr, 0, 0), 4);
    EXPECT_EQ(queued(), " 3 : 02:00:00:00:00:07, 3, -999999.\n 4 : 012345678901234567, 9, -999999.\n");

    _free_dcl();
    EXPECT_EQ(queued(), "");
    EXPECT_EQ(queue(1), 1);
}

TEST(ControlQueue, MergesOnlineConfigurationRequestsOnlyWithEachOther) {
    EXPECT_EQ(queue(8, 5), 1);
    EXPECT_EQ(queue(4, 5), 2);
    EXPECT_EQ(queue(4, 5), 2);
    EXPECT_EQ(queue(10, 5), 2);
    EXPECT_EQ(queue(10, 6), 3);
    EXPECT_EQ(queue(4, 6), 3);
    EXPECT_EQ(queue(8, 5), 4);
}

TEST(ControlQueue, RefusesAMissingMacAndAnOversizedPayload) {
    const std::string payload(257, 'x');
    EXPECT_EQ(add_dcl_node(nullptr, 2, 1, nullptr, 0, 0), -1);
    EXPECT_EQ(add_dcl_node(mac, 2, 1, payload.data(), 257, 0), -1);
    EXPECT_EQ(add_dcl_node(mac, 2, 1, payload.data(), 256, 0), 1);
    EXPECT_EQ(add_dcl_node(mac, 2, 1, payload.data(), -5, 0), 2);
}

TEST(ControlQueue, UpgradeRowsAreReplacedOneAtATime) {
    const cnu_update_info row{.mac = "02:00:00:00:00:07", .nvm_file = "a.nvm", .status = 4};
    EXPECT_EQ(dev_set_cnu_update_info(255, &row), 0);
    EXPECT_EQ(dev_set_cnu_update_info(256, &row), -1);
    EXPECT_EQ(dev_set_cnu_update_info(-1, &row), -1);
    EXPECT_EQ(dev_set_cnu_update_info(0, nullptr), -1);
    EXPECT_EQ(dev_get_cnu_update_info(nullptr), -1);

    const auto rows = make<std::array<cnu_update_info, 256>>();
    EXPECT_EQ(dev_get_cnu_update_info(rows->data()), 0);
    EXPECT_EQ(bytes(*rows), std::string(255 * 408, '\0') + bytes(row));
}

TEST(CleanTimer, WritesItsDefaultsOnceAndQueuesARequestEveryWeek) {
    EXPECT_EQ(dev_auto_clean_white_operation(), -40);
    configure_timer("1", "5", "0");
    EXPECT_EQ(tick_after(0), 0);
    EXPECT_EQ(setting(77) + " " + setting(78), "168 1");

    set_eoc_conf(76, "0");  // counts only in a new process
    EXPECT_EQ(tick_after(168 * hour - 1), 0);
    EXPECT_EQ(tick_after(1), 1);
    EXPECT_EQ(queued(), " 1 : 00:B0:52:00:00:01, 5, -999999.\n");
    EXPECT_EQ(tick_after(168 * hour - 1), 0);
    EXPECT_EQ(tick_after(1), 2);
}

TEST(CleanTimer, FollowsItsSettings) {
    const struct {
        const char *enable, *period, *enable_afterwards;
        int result;
    } cases[] = {{"1", "2", "1", 1}, {"7", "2", "0", 0}, {"1", "0", "1", 0}, {"1", "268435456", "1", 0}};
    for (const auto& test : cases) {
        EXPECT_TRUE(succeeded(start_process([&] {
            configure_timer(test.enable, test.period, "1");
            EXPECT_EQ(tick_after(0), 0);
            EXPECT_EQ(tick_after(2 * hour), test.result);
            EXPECT_EQ(setting(76), test.enable_afterwards);
        }))) << test.enable
             << " " << test.period;
    }
}

}  // namespace
