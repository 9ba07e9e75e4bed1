#include <map>

#include "tests/switch/cnu_fixture.h"

using namespace test;

namespace {

using CnuPorts = CnuSwitchTest;

Writes link_mode(int phy, int advertisement, int control) {
    return {{phy, 4, 0, advertisement, 0xFFFF}, {phy, 0, 0, control, 0xFFFF}};
}

Writes storm_level(int trigger, int flag_c) {
    return {{6, 25, 0, trigger, 0x03E0},
            {6, 17, 1, flag_c, 1},
            {4, 23, 3, 0, 0x80},
            {2, 22, 3, 0x8000, 0x8000},
            {6, 17, 1, 0, 2}};
}

TEST_F(CnuPorts, WritesPowerAndModes) {
    expect_writes({
        {CALL(OpenPort(s, 0)), {{0, 0, 0, 0xF7FF, 0x0800}}},
        {CALL(ClosePort(s, 3)), {{3, 0, 0, 0x0800, 0x0800}}},
        {CALL(SetPortState(s, 4, 1)), {{4, 0, 0, 0x0800, 0x0800}}},
        {CALL(SetPortState(s, 4, 0)), {}},
        {CALL(SetPortMode(s, 0, 0, 0, 1)), link_mode(0, 0x05E1, 0x2100)},
        {CALL(SetPortMode(s, 1, 0, 1, 1)), link_mode(1, 0x04E1, 0x2000)},
        {CALL(SetPortMode(s, 2, 1, 0, 7)), link_mode(2, 0x0461, 0x0100)},
        {CALL(SetPortMode(s, 3, 0, 2, 1)), link_mode(3, 0x0421, 0x0000)},
        {CALL(SetPortMode(s, 5, 0, 1, 0)), link_mode(5, 0x04E1, 0x3300)},
        {CALL(SetPortMode(s, 6, 1, 1, 0)), link_mode(6, 0x0421, 0x1300)},
    });

    for (const auto& [phy, expected] : std::map<int, int>{{0, 1}, {1, 2}, {2, 3}, {3, 4}, {5, 0}}) {
        uint8_t mode = 9;
        EXPECT_EQ(dcc_rtl8306_get_auto_full(s, mac, phy, &mode), 0);
        EXPECT_EQ(mode, expected) << phy;
    }
    using Settings = std::array<uint32_t, 4>;
    Settings read{};
    EXPECT_EQ(rtl8306_getAsicEthernetPHY(s, 5, &read[0], &read[1], &read[2], &read[3]), 0);
    EXPECT_EQ(read, (Settings{1, 2, 100, 1}));
    set_register(3, 4, 0, 0x0401);
    EXPECT_EQ(rtl8306_getAsicEthernetPHY(s, 3, &read[0], &read[1], &read[2], &read[3]), 0);
    EXPECT_EQ(read, (Settings{0, 2, 10, 0})) << "nothing advertised leaves the capability";
}

TEST_F(CnuPorts, WritesRatesAndLoopSettings) {
    const uint8_t address[] = {0x00, 0x11, 0x22, 0x33, 0x44, 0xFF};
    expect_writes({
        {CALL(SetPortSpeed(s, 1, 0, 0)), {{0, 21, 3, 0, 0x8000}, {1, 21, 2, 1526, 0x07FF}}},
        {CALL(SetPortSpeed(s, 1, 5000, 0)), {{0, 21, 3, 0, 0x8000}, {1, 21, 2, 1526, 0x07FF}}},
        {CALL(SetPortSpeed(s, 1, 1526, 1)), {{1, 18, 2, 0, 0x8000}}},
        {CALL(SetPortSpeed(s, 5, 1525, 1)), {{6, 18, 2, 0x8000, 0x8000}, {6, 18, 2, 1525, 0x07FF}}},
        {CALL(rtl8306_setAsicQosPortRate(s, 2, 9, 0, 0)), {{0, 21, 3, 0x8000, 0x8000}}},
        {CALL(Func_SetPortRateCtrlEnable(s, 4, 0, 3)), {{4, 18, 2, 0xF7FF, 0x6800}}},
        {CALL(Func_SetPortRateCtrlEnable(s, 5, 1, 1)), {{6, 18, 2, 0xBFFF, 0x6800}}},
        {CALL(rtl8306_setAsicQosAutoTurnOffFlowControl(s, 2)), {{3, 23, 0, 1, 1}}},
        {CALL(rtl8306_setAsicLoopen(s, 1)), {{0, 16, 0, 4, 4}}},
        {CALL(rtl8306_loop_detect_time(s, 6)), {{4, 23, 0, 0x4000, 0x6000}, {4, 23, 1, 0x4000, 0x6000}}},
        {CALL(rtl8306_setbridging_mac(s, address)),
         {{3, 16, 0, 0x1100, 0xFFFF}, {3, 17, 0, 0x3322, 0xFFFF}, {3, 18, 0, 0x0044, 0xFFFF}}},
    });
}

TEST_F(CnuPorts, WritesStormSettings) {
    expect_writes({
        {CALL(rtl8306_setAsicStormFilterEnable(s, 1, 1)), {{0, 18, 0, 0, 0x004}}},
        {CALL(rtl8306_setAsicStormFilterEnable(s, 2, 2)), {{2, 23, 3, 0x200, 0x200}}},
        {CALL(rtl8306_setAsicStormFilterEnable(s, 3, 0)), {{2, 23, 3, 0x100, 0x100}}},
        {CALL(rtl8306_set_stormfilter(s, 0)), storm_level(0x1A0, 0)},
        {CALL(rtl8306_set_stormfilter(s, 10)), storm_level(0x380, 0)},
        {CALL(rtl8306_set_stormfilter(s, 20)), storm_level(0x280, 0)},
        {CALL(rtl8306_set_stormfilter(s, 40)), storm_level(0x180, 0)},
        {CALL(rtl8306_set_stormfilter(s, 80)), storm_level(0x2C0, 0)},
        {CALL(rtl8306_set_stormfilter(s, 160)), storm_level(0x0A0, 0)},
        {CALL(rtl8306_set_stormfilter(s, 320)), storm_level(0x0C0, 0)},
        {CALL(rtl8306_set_stormfilter(s, 640)), storm_level(0x1A0, 1)},
        {CALL(rtl8306_setAsicStormFilter(s, 2, 3, 1, 1)),
         {{6, 25, 0, 0x260, 0x03E0},
          {6, 17, 1, 0, 2},
          {6, 17, 1, 0, 1},
          {4, 23, 3, 0x80, 0x80},
          {2, 22, 3, 0, 0x8000}}},
    });
    EXPECT_EQ(in_err_log("|about the regValue-------->|rtl8306_setAsicStormFilter|608|"), 1);
}

TEST_F(CnuPorts, ReadsEveryStormSettingAsALevel) {
    std::map<int, int> levels = {{0, 80},    {32, 160},  {33, 320},  {64, 320},  {65, 640}, {96, 640}, {256, 40},
                                 {257, 320}, {289, 640}, {320, 160}, {352, 320}, {512, 20}, {544, 40}, {576, 80},
                                 {608, 160}, {768, 10},  {800, 20},  {832, 40},  {864, 80}};
    for (int key = 0; key <= 0x361; ++key) {
        if (key & ~0x361) continue;
        set_register(6, 25, 0, key | ~0x360);
        set_register(6, 17, 1, key | ~1);
        EXPECT_EQ(got(rtl8306_get_storm_lever), levels[key]) << key;
    }
}

TEST_F(CnuPorts, CountsPortsWhenFourOfFiveRegistersNameEthernet) {
    set_register(0, 5, 0, 0);
    EXPECT_EQ(got(rtl8306_getAsicPHYPortsAmount), 4);
    set_register(6, 4, 0, 0x05E3);
    EXPECT_EQ(got(rtl8306_getAsicPHYPortsAmount), 0);
}

TEST_F(CnuPorts, RefusesBadArguments) {
    uint32_t out = 0;
    uint8_t byte = 0;
    expect_refused(-1, {
                           CALL(OpenPort(s, 5)),
                           CALL(ClosePort(s, 5)),
                           CALL(GetPortStateNow(s, 5, &byte)),
                           CALL(SetPortState(s, 0, 1)),
                           CALL(SetPortMode(s, 7, 0, 0, 0)),
                           CALL(rtl8306_setAsicEthernetPHY(s, 0, 1, 5, 100, 1)),
                           CALL(rtl8306_setAsicEthernetPHY(s, 0, 1, 1, 1000, 1)),
                           CALL(rtl8306_getAsicEthernetPHY(s, 7, &out, &out, &out, nullptr)),
                           CALL(rtl8306_setAsicQosPortRate(s, 0, 1527, 0, 1)),
                           CALL(SetPortSpeed(nullptr, 6, 0, 0)),
                           CALL(rtl8306_setAsicStormFilterEnable(s, 0, 1)),
                           CALL(rtl8306_getAsicStormFilterEnable(s, 4, &out)),
                           CALL(rtl8306_setAsicStormFilter1(s, 0, 0, 0, 0, 2)),
                           CALL(rtl8306_setAsicStormFilter(s, 4, 0, 0, 0)),
                           CALL(rtl8306_setAsicLoopen(s, 2)),
                           CALL(rtl8306_getAsicLoopDetection(s, 4, &out)),
                           CALL(rtl8306_setbridging_mac(s, nullptr)),
                       });
    expect_refused(-2, {
                           CALL(rtl8306_getAsicEthernetPHY(s, 7, &out, &out, &out, &out)),
                           CALL(SetPortSpeed(s, 0, 0, 2)),
                           CALL(Func_SetPortRateCtrlEnable(s, 0, 2, 0)),
                           CALL(rtl8306_setAsicStormFilter1(s, 0, 4, 0, 0, 0)),
                           CALL(rtl8306_set_stormfilter(s, 15)),
                           CALL(rtl8306_set_stormfilter(s, 65536 + 10)),
                       });
}

}  // namespace
