#include "tests/switch/cnu_fixture.h"

using namespace test;

namespace {

class CnuQos : public CnuSwitchTest {
protected:
    int arbitrate(std::array<uint32_t, 4> levels) { return rtl8306_setPrioritySourceArbit(s, levels.data()); }
    int arbitrate_five(std::array<uint32_t, 5> levels) { return Func_SetPriSrcArbit(s, levels.data()); }
    int round_robin(uint32_t set, std::array<uint8_t, 8> settings) { return Func_SetWRR(s, set, settings.data()); }
    int threshold(int queue, int type, int on, int set, int value) {
        return rtl8306e_qos_queFlcThr_set(s, queue, type, on, set, value);
    }
};

constexpr Write soft_reset{0, 16, 0, 0x1000, 0x1000};

Writes queue_plan(int queues, std::array<int, 4> map, const Writes& flow_control = {}) {
    Writes all = {{2, 22, 3, (queues - 1) << 2, 0x000C}, soft_reset};
    for (int priority = 0; priority < 4; ++priority) {
        all.push_back({1, 22, 3, map[priority] << 2 * priority, 3 << 2 * priority});
    }
    all.insert(all.end(), flow_control.begin(), flow_control.end());
    all.push_back(soft_reset);
    return all;
}

TEST_F(CnuQos, WritesTheFourQueuePlans) {
    // For each queue: type 1 on 9 and off 5, type 0 on 40 and off 28.
    // clang-format off
    Writes flow_control = {
        {5, 18, 2, 0x0900, 0x3F00}, {5, 21, 2, 0, 0x0040}, {5, 17, 2, 0x0050, 0x00F0}, {1, 26, 3, 0, 0x0038},
        {5, 18, 2, 40, 0x003F},     {5, 21, 2, 0, 0x0080}, {5, 17, 2, 0x000C, 0x000F}, {1, 26, 3, 0x0001, 0x0007},

        {5, 19, 2, 0x0900, 0x3F00}, {5, 21, 2, 0, 0x4000}, {5, 17, 2, 0x5000, 0xF000}, {1, 26, 3, 0, 0x0E00},
        {5, 19, 2, 40, 0x003F},     {5, 21, 2, 0, 0x8000}, {5, 17, 2, 0x0C00, 0x0F00}, {1, 26, 3, 0x0040, 0x01C0},

        {5, 21, 2, 0x0900, 0x3F00}, {5, 24, 2, 0, 0x0040}, {5, 20, 2, 0x0050, 0x00F0}, {1, 26, 3, 0, 0x8000},
                                                                                       {1, 27, 3, 0, 0x0003},
        {5, 21, 2, 40, 0x003F},     {5, 24, 2, 0, 0x0080}, {5, 20, 2, 0x000C, 0x000F}, {1, 26, 3, 0x1000, 0x7000},

        {5, 22, 2, 0x2400, 0xFC00}, {5, 24, 2, 0, 0x4000}, {5, 20, 2, 0x5000, 0xF000}, {1, 27, 3, 0, 0x00E0},
        {5, 22, 2, 40, 0x003F},     {5, 24, 2, 0, 0x8000}, {5, 20, 2, 0x0C00, 0x0F00}, {1, 27, 3, 0x0004, 0x001C},
    };
    // clang-format on
    for (const auto& [phy, reg] : {std::pair{0, 17}, {1, 18}, {2, 19}, {3, 20}, {4, 21}, {6, 23}}) {
        flow_control.push_back({phy, 20, 2, 0x6482, 0xFFFF});
        for (const int bit : {0x10, 0x20, 0x40, 0x80}) flow_control.push_back({6, reg, 0, 0, bit});
    }
    expect_writes({
        {CALL(rtl8306_qos_init(s, 1)), queue_plan(1, {0, 0, 0, 0})},
        {CALL(rtl8306_qos_init(s, 2)), queue_plan(2, {0, 0, 1, 1})},
        {CALL(rtl8306_qos_init(s, 3)), queue_plan(3, {0, 1, 1, 2})},
        {CALL(rtl8306_qos_init(s, 4)), queue_plan(4, {0, 1, 2, 3}, flow_control)},
    });
}

TEST_F(CnuQos, WritesQueueSettings) {
    expect_writes({
        {CALL(threshold(2, 1, 0, 0, 0x5A)), {{5, 20, 2, 0xA0, 0xF0}, {1, 26, 3, 0x8000, 0x8000}, {1, 27, 3, 2, 3}}},
        {CALL(threshold(1, 0, 0, 1, 0x6A)), {{5, 23, 2, 0xA00, 0xF00}, {1, 27, 3, 0x8000, 0xC000}, {1, 28, 3, 1, 1}}},
        {CALL(threshold(3, 1, 0, 1, 127)), {{5, 26, 2, 0xF000, 0xF000}, {1, 28, 3, 0xE000, 0xE000}}},
        {CALL(threshold(1, 1, 1, 1, 0x41)), {{5, 25, 2, 0x0100, 0x3F00}, {5, 25, 2, 0x4000, 0x4000}}},
        {CALL(threshold(2, 0, 1, 1, 127)), {{5, 27, 2, 0x3F, 0x3F}, {5, 27, 2, 0x80, 0x80}}},
        {CALL(rtl8306e_qos_portFlcThr_set(s, 5, 1, 2, 0)), {{6, 19, 3, 0x0201, 0xFFFF}}},
        {CALL(rtl8306e_qos_queFlcEnable_set(s, 5, 3, 0)), {{6, 23, 0, 0x80, 0x80}}},
        {CALL(Func_SetInterPrioToQueue(s, 3, 1)), {{1, 22, 3, 0x40, 0xC0}}},
        {CALL(round_robin(0, {1, 127, 0, 4, 0xFF, 7, 0x34, 0x12})),
         {{5, 20, 3, 0x7F01, 0x7F7F}, {5, 21, 3, 0x0480, 0xFFFF}, {5, 18, 3, 0x7FF, 0x7FF}, {5, 19, 3, 0x1234, 0x7FF}}},
        {CALL(round_robin(1, {1, 2, 3, 0, 5, 6, 7, 0})),
         {{5, 25, 3, 0x0201, 0x7F7F}, {5, 26, 3, 0x0003, 0x7F7F}, {5, 23, 3, 0x605, 0x7FF}, {5, 24, 3, 7, 0x7FF}}},
    });
}

TEST_F(CnuQos, WritesPrioritiesAndReadsThemBack) {
    set_register(6, 17, 2, 0xE004);
    expect_writes({
        {CALL(rtl8306_setAsicQos1QBasedPriority2(s, 4, 1)), {{6, 17, 2, 0xA004, 0x6000}}},
        {CALL(SetPortQoS(s, 5, 2)), {{6, 17, 2, 0x1000, 0x1800}}},
        {CALL(rtl8306_setPrioritySourcePriority(s, 0, 1, 3)), {{1, 17, 2, 0x1800, 0x1800}}},
        {CALL(rtl8306_setPrioritySourcePriority(s, 1, 2, 3)), {{2, 17, 2, 0x6000, 0x6000}}},
        {CALL(rtl8306_setPrioritySourcePriority(s, 2, 1, 1)), {{2, 24, 3, 0x0004, 0x000C}}},
        {CALL(rtl8306_setPrioritySourcePriority(s, 3, 7, 1)), {{1, 23, 3, 0x4000, 0xC000}}},
        {CALL(rtl8306_setAsicQosDSCPBasedPriority(s, 9, 2)), {{1, 24, 3, 0x0008, 0x000C}}},
        {CALL(rtl8306e_qos_1pPriRemap_set(s, 7, 2)), {{2, 24, 3, 0x8000, 0xC000}}},
        {CALL(rtl8306_setAsicQosPriorityEnable(s, 5, 1, 0)), {{6, 22, 0, 0x200, 0x200}}},
        {CALL(rtl8306_setAsicQosPriorityEnable(s, 0, 2, 1)), {{0, 22, 0, 0, 0x400}}},
        {CALL(rtl8306_setAsicQosPriorityEnable(s, 0, 3, 0)), {{0, 22, 0, 0x100, 0x100}}},
        {CALL(rtl8306_setAsicQosPriorityEnable(s, 0, 4, 0)), {{0, 17, 2, 2, 2}}},
        {CALL(rtl8306_setAsic1pRemarkingVlan(s, 3, 1)), {{0, 28, 3, 0x2000, 0x2000}, {3, 17, 2, 1, 1}}},
        {CALL(rtl8306_setAsic1pRemarkingVlan(s, 2, 3)), {{0, 28, 3, 0x2000, 0x2000}, {2, 17, 2, 0, 1}}},
        {CALL(rtl8306_setAsic1pRemarkingPriority(s, 3, 5)), {{0, 24, 3, 0x0A00, 0x0E00}}},
    });
    EXPECT_EQ(got(rtl8306_getAsicQos1QBasedPriority2, 5), 1);
    EXPECT_EQ(got(rtl8306_getAsicQosPortBasedPriority, 5), 2);
    EXPECT_EQ(got(rtl8306_getAsicQosDSCPBasedPriority, 7), 1);
    EXPECT_EQ(got(rtl8306_getAsicQosDSCPBasedPriority, 9), 2);
    EXPECT_EQ(got(rtl8306_getAsicQosPriorityEnable, 0, 2), 1);
    EXPECT_EQ(got(rtl8306_getAsicQosPriorityEnable, 0, 4), 0);
    EXPECT_EQ(got(rtl8306_getAsic1pRemarkingVlan, 3), 1);
    EXPECT_EQ(got(rtl8306_getAsic1pRemarkingPriority, 3), 5);
}

TEST_F(CnuQos, ArbitratesBetweenSources) {
    expect_writes({
        {CALL(arbitrate_five({5, 0, 4, 5, 2})),
         {{0, 28, 3, 0x0200, 0x1F00},
          {1, 21, 3, 0, 0xFFFF},
          {0, 28, 3, 0, 0x80},
          {0, 28, 3, 0x80, 0x80},
          {0, 26, 3, 0, 0x8000},
          {0, 26, 3, 0, 0x4000},
          {1, 21, 3, 0x80, 0xF0},
          {0, 26, 3, 0, 0x2000},
          {0, 26, 3, 0x2000, 0x2000}}},
        {CALL(arbitrate({1, 5, 1, 1})), {{1, 21, 3, 0x1000, 0xF000}}, -1},
        {CALL(arbitrate({2, 0, 3, 4})),
         {{1, 21, 3, 0x2000, 0xF000}, {1, 21, 3, 0, 0x0F00}, {1, 21, 3, 0x40, 0xF0}, {1, 21, 3, 8, 0x0F}}},
    });
    std::array<uint32_t, 4> levels{};
    EXPECT_EQ(rtl8306_getPrioritySourceArbit(s, levels.data()), 0);
    EXPECT_EQ(levels, (std::array<uint32_t, 4>{2, 0, 3, 4}));
    set_register(1, 21, 3, 0x0030);
    EXPECT_EQ(rtl8306_getPrioritySourceArbit(s, levels.data()), -1);
}

TEST_F(CnuQos, PassesOnAFailedRead) {
    uint32_t out[4] = {};
    refuse_message(6);
    EXPECT_EQ(rtl8306_getAsicQosDSCPBasedPriority(s, 0, out), -104);

    plant.refuse({.type = sim::request::mdio, .times = sim::always});
    expect_writes({
        {CALL(rtl8306_getAsicQos1QBasedPriority2(s, 0, out)), {}, -104},
        {CALL(rtl8306_getAsicQosPriorityEnable(s, 0, 1, out)), {}, -104},
        {CALL(rtl8306_getAsic1pRemarkingVlan(s, 0, out)), {}, -104},
        {CALL(rtl8306_getAsicQosPktPriorityAssign(s, 0, out)), {}, -104},
        {CALL(rtl8306_getPrioritySourceArbit(s, out)), {}, -104},
        {CALL(rtl8306_setAsicQos1QBasedPriority2(s, 0, 2)), {{1, 17, 2, 0x4000, 0x6000}}},
    });
}

TEST_F(CnuQos, RefusesBadArguments) {
    uint32_t out = 0;
    expect_refused(-1, {
                           CALL(rtl8306_qos_init(s, 0)),
                           CALL(rtl8306_qos_init(s, 5)),
                           CALL(rtl8306_setAsicQosPrioritytoQIDMapping(s, 0, 4)),
                           CALL(threshold(0, 0, 0, 0, 128)),
                           CALL(threshold(0, 0, 1, 2, 0)),
                           CALL(rtl8306e_qos_portFlcThr_set(s, 6, 0, 0, 0)),
                           CALL(rtl8306e_qos_queFlcEnable_set(s, 0, 4, 0)),
                           CALL(SetPortQoS(s, 0, 4)),
                           CALL(rtl8306_setAsicQos1QBasedPriority2(s, 5, 0)),
                           CALL(rtl8306e_qos_1pPriRemap_set(s, 8, 0)),
                           CALL(rtl8306_setPrioritySourcePriority(s, 3, 16, 0)),
                           CALL(rtl8306_setPrioritySourcePriority(s, 4, 0, 0)),
                           CALL(rtl8306_setAsicQosPriorityEnable(s, 0, 0, 1)),
                           CALL(rtl8306_getAsicQosPriorityEnable(s, 0, 5, &out)),
                           CALL(rtl8306_setAsic1pRemarkingPriority(s, 0, 14)),
                           CALL(rtl8306_getAsic1pRemarkingPriority(s, 4, &out)),
                           CALL(Func_SetWRR(s, 0, nullptr)),
                       });
    expect_refused(-2, {
                           CALL(Func_SetInterPrioToQueue(s, 4, 0)),
                           CALL(arbitrate_five({0, 0, 0, 0, 6})),
                           CALL(round_robin(0, {0, 1, 1, 1})),
                           CALL(round_robin(0, {1, 1, 1, 128})),
                           CALL(round_robin(2, {1, 1, 1, 1})),
                       });
}

}  // namespace
