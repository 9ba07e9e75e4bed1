#include "tests/switch/cnu_fixture.h"

using namespace test;

namespace {

class CnuVlan : public CnuSwitchTest {
protected:
    int plan(int uplink_vid, std::array<uint32_t, 4> vids, int all_members) {
        return SetPortPvid(s, uplink_vid, vids.data(), all_members);
    }
};

// The parts of a plan.
Writes entry(int number, int vid, int members) {
    if (number == 8) return {{3, 27, 1, vid, 0x0FFF}, {3, 26, 1, members, 0x003F}};
    return {{number, 25, 0, vid, 0x0FFF}, {number, 24, 0, members, 0x003F}};
}
Writes points(int port, int number) { return {{port, 24, 0, number << 12, 0xF000}}; }
Writes with_tag_modes(std::initializer_list<Writes> parts) {
    Writes all;
    for (const Writes& part : parts) all.insert(all.end(), part.begin(), part.end());
    for (const int port : {4, 0, 1, 2, 3}) all.push_back({port, 22, 0, port == 4 ? 0xFFFC : 0xFFFD, 0x0003});
    return all;
}

TEST_F(CnuVlan, WritesEntries) {
    expect_writes({
        {CALL(rtl8306_setAsicVlan(s, 0, 0x1234, 0xFF)), {{0, 25, 0, 0x234, 0x0FFF}, {0, 24, 0, 0x3F, 0x3F}}},
        {CALL(rtl8306_setAsicVlan(s, 4, 7, 1)), {{4, 25, 0, 7, 0x0FFF}, {4, 24, 0, 1, 0x3F}}},
        {CALL(rtl8306_setAsicVlan(s, 9, 7, 1)), {{4, 27, 1, 7, 0x0FFF}, {4, 26, 1, 1, 0x3F}}},
        {CALL(rtl8306_setAsicVlan(s, 10, 7, 1)), {{0, 29, 1, 7, 0x0FFF}, {0, 28, 1, 1, 0x3F}}},
        {CALL(rtl8306_setAsicVlan(s, 15, 7, 1)), {{0, 31, 1, 7, 0x0FFF}, {0, 30, 1, 1, 0x3F}}},
        {CALL(RN_rtl8306_setAsicVlan(s, 4, 7, 3)), entry(4, 7, 3)},
        {CALL(RN_rtl8306_setAsicVlan(s, 5, 7, 3)), {{0, 27, 1, 7, 0x0FFF}, {0, 26, 1, 0x3F, 0x3F}}},
        {CALL(RN_rtl8306_addVlanPortMember(s, 8, 7, 5)), entry(8, 7, 5)},
        {CALL(RN_rtl8306_addVlan(s, 2, 4094)), entry(2, 4094, 0)},
        {CALL(rtl8306_TrunkTxUntag(s, 0, 0x21)), {{0, 29, 0, 0x21, 0x3F}}},
        {CALL(rtl8306_TrunkTxUntag(s, 3, 0x21)), {{3, 30, 1, 0x21, 0x3F}}},
        {CALL(rtl8306_TrunkTxUntag(s, 6, 0x21)), {{1, 26, 1, 0x840, 0x0FC0}}},
        {CALL(rtl8306_TrunkTxUntag(s, 14, 0x21)), {{4, 28, 1, 0x840, 0x0FC0}}},
        {CALL(rtl8306_TrunkTxUntag(s, 15, 0x21)), {{0, 30, 1, 0x840, 0x0FC0}}},
        {CALL(rtl8306_setAsicVlanUntagSet(s, 3, 7, 1, 1)), {{0, 16, 0, 0x800, 0x800}, {0, 16, 0, 0, 0x800}}, -1},
        {CALL(rtl8306_setAsicVlanUntagSet(s, 8, 7, 1, 0x40)),
         {{0, 16, 0, 0x800, 0x800}, {0, 16, 0, 0, 0x800}, {3, 27, 1, 0x8007, 0x8FFF}, {3, 26, 1, 1, 0x3F}}},
        {CALL(rtl8306_setAsicVlanUntagSet(s, 15, 7, 1, 0x22)),
         {{0, 16, 0, 0x800, 0x800},
          {0, 16, 0, 0, 0x800},
          {0, 31, 1, 7, 0x8FFF},
          {0, 30, 1, 1, 0x3F},
          {1, 22, 0, 0, 0x8000},
          {6, 24, 0, 0, 0x0002}}},
    });
}

TEST_F(CnuVlan, WritesSettingsAndReadsThemBack) {
    expect_writes({
        {CALL(rtl8306_setAsicPortVlanIndex(s, 2, 0x13)), {{2, 24, 0, 0x3000, 0xF000}}},
        {CALL(rtl8306_setAsicPortVlanIndex(s, 5, 9)), {{0, 26, 1, 0x9000, 0xF000}}},
        {CALL(rtl8306_setVlanTagAware(s, 0)), {{0, 16, 0, 0x400, 0x400}}},
        {CALL(rtl8306_setAsicVlanTagAware(s, 2)), {{0, 16, 0, 0, 0x400}}},
        {CALL(rtl8306_setVlanTagOnly(s, 0)), {{0, 16, 0, 0x100, 0x100}}},
        {CALL(rtl8306_setAsicVlanTaggedOnly(s, 2)), {{0, 16, 0, 0, 0x100}}},
        {CALL(rtl8306_setIngressFilter(s, 0)), {{0, 16, 0, 0x200, 0x200}}},
        {CALL(rtl8306_setAsicVlanIngressFilter(s, 2)), {{0, 16, 0, 0, 0x200}}},
        {CALL(rtl8306_setAsicVlanEnable(s, 1)), {{0, 18, 0, 0, 0x100}, {0, 19, 0, 0x800, 0x800}}},
        {CALL(rtl8306_set_untag_table(s, 1)), {{0, 29, 0, 0x1000, 0x1000}}},
        {CALL(rtl8306_setAsicVlanTagInsertRemove(s, 5, 2)), {{6, 22, 0, 0xFFFE, 0x0003}}},
        {CALL(rtl8306_setAsicadmintag_fiter(s, 0, 1)), {{0, 31, 0, 0xFEFF, 0x0180}}},
        {CALL(rtl8306_setAsicadmintag_fiter(s, 4, 2)), {{4, 21, 2, 0xF7FF, 0x1800}}},
    });
    EXPECT_EQ(got(rtl8306_getAsicPortVlanIndex, 5), 9);
    EXPECT_EQ(got(rtl8306_getAsicVlanTagAware), 1);
    EXPECT_EQ(got(rtl8306_getVlanTagAware), 0);
    EXPECT_EQ(got(rtl8306_getAsicVlanIngressFilter), 1);
    EXPECT_EQ(got(rtl8306_getAsicVlanEnable), 1);
    EXPECT_EQ(got(rtl8306_getAsicVlanTagInsertRemove, 5), 2);
    EXPECT_EQ(got(rtl8306_getAsicadmintag_fiter, 0), 1);
}

TEST_F(CnuVlan, PlansEntriesFromThePvids) {
    expect_writes({
        {CALL(plan(100, {10, 20, 10, 100}, 0)),
         with_tag_modes({entry(8, 100, 0x38), points(4, 8), entry(0, 10, 0x15), points(0, 0), entry(1, 20, 0x12),
                         points(1, 1), points(2, 0), points(3, 8)})},
        {CALL(plan(1, {1, 1, 1, 1}, 0)),
         with_tag_modes({entry(8, 1, 0x3F), points(4, 8), points(0, 8), points(1, 8), points(2, 8), points(3, 8)})},
        {CALL(plan(0, {5, 6, 7, 8}, 1)),
         with_tag_modes({entry(8, 0, 0x3F), points(4, 8), entry(0, 5, 0x11), points(0, 0), entry(1, 6, 0x12),
                         points(1, 1), entry(2, 7, 0x14), points(2, 2), entry(3, 8, 0x18), points(3, 3)})},
        {CALL(plan(9, {4095, 6, 7, 7}, 0)),
         with_tag_modes({entry(8, 9, 0x30), points(4, 8), entry(0, 6, 0x12), points(1, 0), entry(1, 7, 0x1C),
                         points(2, 1), points(3, 1)})},
    });
}

TEST_F(CnuVlan, EmptiesAndListsTheTable) {
    EXPECT_EQ(rtl8306_initVlan(s), 0);
    EXPECT_EQ(at<uint16_t>(store(), 0) >> 6, 96);
    rtl8306_setAsicVlan(s, 7, 70, 0x3F);
    rtl8306_setAsicVlan(s, 15, 4095, 0x12);
    store();

    using Column = std::array<uint32_t, 16>;
    Column vids{}, members{};
    EXPECT_EQ(Func_GetVlanID(s, vids.data()), 0);
    EXPECT_EQ(vids, (Column{0, 0, 0, 0, 0, 0, 0, 70, 0, 0, 0, 0, 0, 0, 0, 4095}));
    EXPECT_EQ(Func_GetVlanMembership(s, members.data()), 0);
    EXPECT_EQ(members, (Column{0, 0, 0, 0, 0, 0, 0, 0x0F, 0, 0, 0, 0, 0, 0, 0, 0x02}));

    vids.fill(1);
    refuse_message(4);
    EXPECT_EQ(Func_GetVlanID(s, vids.data()), -104);
    EXPECT_EQ(vids[0], 1);
}

TEST_F(CnuVlan, SearchesTheTableByVid) {
    set_register(1, 25, 0, 11);
    set_register(1, 24, 0, 0x11);
    set_register(0, 27, 1, 55);
    uint32_t members = 0;
    expect_writes({
        {CALL(rtl8306_addVlan(s, 22)), entry(2, 22, 0)},
        {CALL(rtl8306_addVlan(s, 55)), {}, -11},
        {CALL(rtl8306_addVlanPortMember(s, 11, 5)), entry(1, 11, 0x31)},
        {CALL(rtl8306_setPvid(s, 3, 55)), points(3, 5)},
        {CALL(rtl8306_getVlanPortMember(s, 22, &members)), {}, -12},
    });
    EXPECT_EQ(in_com_log("[0] --RTL8036-- rtl8306_getVlanPortMember: VID  not exists !"), 1);
    EXPECT_EQ(got(rtl8306_getVlanPortMember, 11), 0x31);
    EXPECT_EQ(got(rtl8306_getPvid, 3), 55);

    for (int number = 0; number < 16; ++number) rtl8306_setAsicVlan(s, number, 100 + number, 0);
    store();
    expect_writes({{CALL(rtl8306_addVlan(s, 22)), {}, -10}});
}

TEST_F(CnuVlan, PassesOnAFailedRead) {
    plant.refuse({.type = sim::request::mdio, .times = sim::always});
    uint32_t out = 7;
    expect_writes({
        {CALL(rtl8306_addVlan(s, 22)), {}, -104},
        {CALL(rtl8306_addVlanPortMember(s, 1, 0)), {}, -104},
        {CALL(rtl8306_setPvid(s, 0, 1)), {}, -104},
        {CALL(rtl8306_getVlanPortMember(s, 1, &out)), {}, -104},
        {CALL(rtl8306_getAsicVlanEnable(s, &out)), {}, -104},
        {CALL(rtl8306_getAsicVlanTagInsertRemove(s, 0, &out)), {}, -104},
        {CALL(rtl8306_getPvid(s, 0, &out)), {}, -104},
    });
    EXPECT_EQ(out, 7);
    EXPECT_EQ(in_com_log("not exists"), 0);
}

TEST_F(CnuVlan, RefusesBadArguments) {
    uint32_t out = 0;
    expect_refused(-1, {
                           CALL(rtl8306_setAsicVlan(s, 16, 1, 1)),
                           CALL(rtl8306_getAsicVlan(s, 0, &out, nullptr)),
                           CALL(RN_rtl8306_addVlan(s, 0, 0)),
                           CALL(RN_rtl8306_addVlanPortMember(s, 16, 1, 1)),
                           CALL(RN_rtl8306_addVlanPortMember(s, 0, 1, 6)),
                           CALL(rtl8306_setAsicPortVlanIndex(s, 6, 0)),
                           CALL(rtl8306_TrunkTxUntag(nullptr, 16, 0)),
                           CALL(rtl8306_setVlanTagAware(s, 2)),
                           CALL(rtl8306_set_untag_table(s, 2)),
                           CALL(rtl8306_setAsicVlanTagInsertRemove(s, 0, 4)),
                           CALL(rtl8306_setAsicadmintag_fiter(s, 5, 0)),
                           CALL(plan(4095, {1, 1, 1, 1}, 0)),
                           CALL(plan(-1, {1, 1, 1, 1}, 0)),
                           CALL(rtl8306_addVlan(s, 4095)),
                           CALL(rtl8306_setPvid(s, 6, 1)),
                       });
    expect_refused(-2, {
                           CALL(rtl8306_TrunkTxUntag(s, 16, 0)),
                           CALL(rtl8306_TrunkTxUntag(s, 0, 64)),
                           CALL(rtl8306_getAsicadmintag_fiter(s, 5, &out)),
                       });
}

}  // namespace
