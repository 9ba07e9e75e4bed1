#include <eoc/ks8695p.h>

#include <unistd.h>

#include <thread>

#include "sim/driver/driver.h"
#include "tests/support/support.h"

using namespace test;
using namespace sim::driver;

namespace {

constexpr uint8_t ports_0_and_4[] = {1, 0, 0, 0, 9};

/// Expects a call to return `result` after exactly these requests.
#define EXPECT_REQUESTS(call, result, ...) \
    EXPECT_EQ((std::pair{call, take_requests()}), std::pair(result, Requests{__VA_ARGS__}))

/// How many lines of err.log hold the message and end with that detail and value.
int logged(const std::string& message, const std::string& detail, int value) {
    return in_err_log("|" + message + "|" + detail + "|" + std::to_string(value) + "|");
}

int refusals() { return logged("**ERR** ks8695p : call [ioctl] to config **FAILED** !", "IPPROTO_RAW", EIO); }

TEST(HeadEndSwitch, SettersChangeOnlyTheirBits) {
    const struct {
        int (*call)();
        uint32_t reg, from_zeros, from_ones;
    } cases[] = {
        {[] { return gw_ks8695p_WriteRegBits(0xE80C, 300, 16, 12); }, 0xE80C, 0x012C0000, 0xF12CFFFF},
        {[] { return gw_ks8695p_WriteRegBits(0xE80C, 1, 16, 0); }, 0xE80C, 0, 0xFFFFFFFF},
        {[] { return gw_ks8695p_WriteRegBits(0xE80C, 0xF5, 28, 8); }, 0xE80C, 0x50000000, 0x5FFFFFFF},
        {[] { return gw_ks8695p_WriteRegBits(0xE80C, 0x12345678, 0, 32); }, 0xE80C, 0x12345678, 0x12345678},
        {[] { return gw_ks8695p_WriteRegBits(0xE80C, 1, 32, 1); }, 0xE80C, 0, 0xFFFFFFFF},
        {[] { return gw_ks8695p_SetPortQosLevel(1, 9); }, 0xE818, 0x20000000, 0x3FFFFFFF},
        {[] { return gw_ks8695p_SetPortPriorityEnable(2, 2); }, 0xE824, 0xF, 0xFFFFFFFF},
        {[] { return gw_ks8695p_SetPortPriorityEnable(4, 0); }, 0xE83C, 0, 0xFFFFFFF0},
        {[] { return gw_ks8695p_SetPortTagInsertOption(0, 2); }, 0xE860, 1 << 17, 0xFFFFFFFF},
        {[] { return gw_ks8695p_SetPortTagRemoveOption(4, 0); }, 0xE860, 0, 0xFBFFFFFF},
        // The older helpers too work on a register with bit 31 set.
        {Start8021Q, 0xE804, 0x10, 0xFFFFFFFF},
        {Stop8021Q, 0xE804, 0, 0xFFFFFFEF},
        {[] { return IngressFit(1); }, 0xE810, 1 << 28, 0xFFFFFFFF},
        {[] { return CloseIngressFit(4); }, 0xE834, 0, 0xEFFFFFFF},
        {[] { return SetPvid(5, 100); }, 0xE83C, 0x00640000, 0xF064FFFF},
        {[] { return SetPvid(1, 4095); }, 0xE80C, 0x0FFF0000, 0xFFFFFFFF},
        {[] { return setTagInsertion(5); }, 0xE860, 1 << 21, 0xFFFFFFFF},
        {[] { return closeTagInsertion(1); }, 0xE860, 0, 0xFFFDFFFF},
        {[] { return setEgressTagRemoval(1); }, 0xE860, 1 << 22, 0xFFFFFFFF},
        {[] { return closeEgressTagRemoval(5); }, 0xE860, 0, 0xFBFFFFFF},
        {[] { return ks8695_opentimeren(1); }, 0xE400, 2, 0xFFFFFFFF},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(&one - cases);
        for (const uint32_t before : {0U, ~0U}) {
            set_reg(one.reg, before);
            EXPECT_EQ(one.call(), 0);
            EXPECT_EQ(reg(one.reg), before ? one.from_ones : one.from_zeros);
            EXPECT_EQ(take_requests().size(), 2U);
        }
    }
}

TEST(HeadEndSwitch, ReadsAndWritesWholeRegisters) {
    EXPECT_REQUESTS(gw_ks8695p_WriteReg(0xE800, 0x80000001), 0, "write E800 80000001");
    uint32_t value = 0;
    EXPECT_REQUESTS(gw_ks8695p_ReadReg(0xE800, &value), 0, "read E800");
    EXPECT_EQ(value, 0x80000001);
    EXPECT_REQUESTS(gw_ks8695p_ReadReg(0xE800, nullptr), 0, "read E800");
    EXPECT_REQUESTS(port_read(0xE800), static_cast<int>(0x80000001), "read E800");
    EXPECT_REQUESTS(port_writeBits(0xE80C, 0x105, 0xFF0FF, 4, 0xFF), 0, "write E80C 000FF05F");
    EXPECT_REQUESTS(port_writeOneBit(0xE80C, 0, 0xFF, 3), 0, "write E80C 000000F7");

    EXPECT_REQUESTS(ks8595_timer_settimeout_1(1), 0, "write E404 00000001");
    EXPECT_REQUESTS(ks8595_timer_settimeout_0(2), 0, "write E408 00000002");
    EXPECT_REQUESTS(ks8595_timer_setpulse_1(3), 0, "write E40C 00000003");
    EXPECT_REQUESTS(ks8595_timer_setpulse_0(4), 0, "write E410 00000004");
    EXPECT_EQ((std::vector{ks8595_timer_gettimeout_1(), ks8595_timer_gettimeout_0(), ks8595_timer_getpulse_1(),
                           ks8595_timer_getpulse_0()}),
              (std::vector{1, 2, 3, 4}));
}

TEST(HeadEndSwitch, PortVlanGoesStepByStepIntoTheRegisters) {
    const ks8695p_port_vlan settings{3, 100, 1, 0x11};
    EXPECT_REQUESTS(gw_ks8695p_SetPortVlan_Reg(&settings), 0, "read E830", "write E830 00640000", "read E830",
                    "write E830 00641100", "read E860", "write E860 00100000");

    set_reg(0xE830, 0);
    refuse({"write E830 00641100"});
    EXPECT_REQUESTS(gw_ks8695p_SetPortVlan_Reg(&settings), -1, "read E830", "write E830 00640000", "read E830",
                    "write E830 00641100");
    const std::string message = "**ERR** ks8695p : write port register **FAILED** !";
    EXPECT_EQ(logged(message, "ks8695p_WriteReg", 0xE830), 1);
    EXPECT_EQ(logged(message, "gw_ks8695p_SetPortVlan_Reg - MEMBERSHIP", 0x11), 1);
}

TEST(HeadEndSwitch, ReachesTheVlanTableAndTheCountersIndirectly) {
    EXPECT_REQUESTS(gw_ks8695p_SetVLANTableEntry(3, 100, ports_0_and_4), 0, "write E85C 00313064",
                    "write E850 00000403");
    EXPECT_REQUESTS(setVlan("10010", 15, 4095), 0, "write E85C 0032FFFF", "write E850 0000040F");

    const int ports[] = {1, -2, 3, 6, 4}, none[] = {0, 1};
    EXPECT_EQ(printed_by([&] {
                  EXPECT_REQUESTS(setPortVlan(7, ports, 4, 2), 0, "write E85C 00352007", "write E850 00000402");
              }),
              "velmar error!\n");
    EXPECT_REQUESTS(setPortVlan(7, none, 2, 2), 0);

    EXPECT_REQUESTS(sys_packets_info_set(4, 31, 0x80000005), 0, "write E85C 80000005", "write E850 00000C7F");
    set_reg(0xE85C, 0);
    uint32_t value = 0;
    EXPECT_REQUESTS(sys_packets_info_get(4, 31, &value), 0, "write E850 00001C7F", "read E85C");
    EXPECT_EQ(value, 0x80000005);
}

TEST(HeadEndSwitch, BadArgumentsChangeNothing) {
    uint32_t value = 0;
    const std::string printed = printed_by([] {
        for (const auto helper : {setTagInsertion, closeTagInsertion, setEgressTagRemoval, closeEgressTagRemoval}) {
            EXPECT_EQ(helper(0), -1);
            EXPECT_EQ(helper(6), -1);
        }
    });
    EXPECT_EQ(occurrences(printed, "port number error!"), 8);
    for (const int result :
         {IngressFit(5), CloseIngressFit(0), SetPvid(6, 1), SetPvid(1, 4096), setVlan("11111", 16, 1),
          setVlan("11111", 0, 4096), sys_packets_info_get(5, 0, &value), sys_packets_info_get(1, 32, &value),
          sys_packets_info_get(1, 0, nullptr), gw_ks8695p_SetPortQosLevel(5, 1),
          gw_ks8695p_SetPortTagInsertOption(-1, 1), gw_ks8695p_SetVLANTableEntry(16, 1, ports_0_and_4),
          gw_ks8695p_SetPortVlan_Reg(nullptr), gw_ks8695p_Set_PortVLAN(nullptr), gw_ks8695p_Set_PortRate(nullptr),
          gw_ks8695p_Get_SwitchOnOff(nullptr)}) {
        EXPECT_EQ(result, -1);
    }
    EXPECT_EQ(take_requests(), Requests{});
    EXPECT_REQUESTS(sys_packets_info_set(5, 0, 1), -1, "write E85C 00000001");

    EXPECT_EQ(logged("**ERR** ks8695p : port index **INVALID** !", "gw_ks8695p_SetPortQosLevel", 5), 1);
    EXPECT_EQ(logged("**ERR** ks8695p : VLAN entry index **INVALID** !", "ks8695p_SetVLANTableEntry", 16), 1);
    EXPECT_EQ(logged("**ERR** ks8695p : _p_param NULL !", "gw_ks8695p_Set_PortVLAN", 0), 1);
    EXPECT_EQ(logged("**ERR** ks8695p : ptr NULL !", "gw_ks8695p_Set_PortRate", 0), 1);
}

TEST(HeadEndSwitch, RefusedRequestEndsTheSequence) {
    uint32_t value = 7;
    refuse({"read", "write E85C"});
    EXPECT_REQUESTS(port_read_reg(0xE800), -1, "read E800");
    EXPECT_REQUESTS(SetPvid(1, 1), -1, "read E80C");
    EXPECT_REQUESTS(ks8695_opentimeren(1), -1, "read E400");
    EXPECT_REQUESTS(setVlan("00000", 0, 1), -1, "write E85C 00200001");
    EXPECT_REQUESTS(sys_packets_info_set(1, 0, 1), -1, "write E85C 00000001");
    EXPECT_REQUESTS(sys_packets_info_get(1, 0, &value), -1, "write E850 00001C00", "read E85C");
    EXPECT_EQ(value, 7U);
    EXPECT_EQ(in_err_log("ks8695p"), 0);

    EXPECT_REQUESTS(gw_ks8695p_SetPortQosLevel(0, 1), -1, "read E80C");
    EXPECT_EQ(logged("**ERR** ks8695p : read port register **FAILED** !", "ks8695p_ReadReg", 0xE80C), 1);
    EXPECT_REQUESTS(gw_ks8695p_SetVLANTableEntry(0, 0, ports_0_and_4), -1, "write E85C 00310000");
    EXPECT_EQ(logged("**ERR** ks8695p : write SEIADL(0xE85C) register **FAILED** !", "ks8695p_WriteReg", -1), 1);
    EXPECT_EQ(refusals(), 2);

    refuse({"write E850", "write E4"});
    for (const auto setter :
         {ks8595_timer_settimeout_1, ks8595_timer_settimeout_0, ks8595_timer_setpulse_1, ks8595_timer_setpulse_0}) {
        EXPECT_EQ(setter(1), -1);
    }
    EXPECT_EQ(ks8695_opentimeren(1), -1);
    EXPECT_EQ(sys_packets_info_set(1, 0, 1), -1);
    EXPECT_EQ(gw_ks8695p_SetVLANTableEntry(0, 0, ports_0_and_4), -1);
    EXPECT_EQ(logged("**ERR** ks8695p : write SEIAC(0xE850) register **FAILED** !", "ks8695p_WriteReg", -1), 1);
}

TEST(HeadEndSwitch, NothingIsAskedWithoutTheRightToARawSocket) {
    keep_only_capabilities(0);

    uint8_t on = 0;
    EXPECT_REQUESTS(SetPvid(1, 1), -1);
    EXPECT_REQUESTS(gw_ks8695p_WriteReg(0xE800, 1), -1);
    EXPECT_REQUESTS(gw_ks8695p_Set_SwitchOnOff(1), -1);
    EXPECT_REQUESTS(gw_ks8695p_Get_SwitchOnOff(&on), -1);
    EXPECT_EQ(logged("**ERR** ks8695p : create socket **FAILED** !", "IPPROTO_RAW", EPERM), 3);
    EXPECT_EQ(in_err_log("ks8695p : "), 3);
}

TEST(HeadEndSwitch, SequencesOfTwoThreadsDoNotInterleave) {
    watch([](const std::string&) { std::this_thread::sleep_for(std::chrono::microseconds(200)); });
    std::thread other([] {
        for (uint32_t round = 1; round <= 20; ++round) {
            SetPvid(1, round);
            EXPECT_EQ(reg(0xE80C) >> 16 & 0xFFF, round);
            uint32_t value = 0;
            sys_packets_info_set(1, 0, round);
            sys_packets_info_get(1, 0, &value);
            EXPECT_EQ(value, round);
            setVlan("00001", 1, round);
            EXPECT_EQ(vlan_entry(1), 0x211000 + round);
        }
    });
    for (uint32_t round = 1; round <= 40; ++round) {
        gw_ks8695p_SetPortQosLevel(0, round);
        EXPECT_EQ(reg(0xE80C) >> 29, round % 8);
        gw_ks8695p_SetVLANTableEntry(3, round, ports_0_and_4);
        EXPECT_EQ(vlan_entry(3), 0x313000 + round);
    }
    other.join();
}

template <class Record>
void expect_round_trip(int (*set)(const Record*), int (*get)(Record*), Record record, const Requests& requests,
                       Record blank = {}) {
    EXPECT_EQ(set(&record), 0);
    EXPECT_EQ(take_requests(), requests);
    EXPECT_REQUESTS(get(&blank), 0, requests.back());
    EXPECT_EQ(bytes(blank), bytes(record));
}

void set_every_group() {
    expect_round_trip(gw_ks8695p_Set_SwitchBasConf, gw_ks8695p_Get_SwitchBasConf, {1, 2, 3, 4, 5, 6, 7, 8},
                      {"set 12: 1 2 3 4 5 6 7 8", "get 12"});
    expect_round_trip(gw_ks8695p_Set_SwitchAdvCtrl, gw_ks8695p_Get_SwitchAdvCtrl, {1, 2, 3, 4, 40},
                      {"set 4: 1 2 3 4 40", "get 4"});
    expect_round_trip(gw_ks8695p_Set_SwitchSniffMirr, gw_ks8695p_Get_SwitchSniffMirr, {5, 4, 3, 2, 1},
                      {"set 5: 5 4 3 2 1", "get 5"});
    expect_round_trip(gw_ks8695p_Set_SwitchAdvThreshold, gw_ks8695p_Get_SwitchAdvThreshold, {2, 74},
                      {"set 6: 74 2", "get 6"});
    expect_round_trip(gw_ks8695p_Set_PortVLAN, gw_ks8695p_Get_PortVLAN, {3, 100, 1, 31},
                      {"set 1: 3 100 1 31", "get 1: 3"}, {3, 9});
    expect_round_trip(gw_ks8695p_Set_PortPriority, gw_ks8695p_Get_PortPriority, {3, 1, 2, 3, 4, 5, 6},
                      {"set 2: 3 1 2 3 4 5 6", "get 2: 3"}, {3});
    expect_round_trip(gw_ks8695p_Set_PortRate, gw_ks8695p_Get_PortRate, {3, 6, 5, 4, 3, 2, 1},
                      {"set 14: 3 6 5 4 3 2 1", "get 14: 3"}, {3});
}

TEST(HeadEndSwitch, GroupsAreSetReadBackAndTraced) {
    set_every_group();
    EXPECT_REQUESTS(gw_ks8695p_Set_SwitchOnOff(256), 0, "set 0: 1", "get 0");
    uint8_t on[] = {9, 9};
    EXPECT_EQ(gw_ks8695p_Get_SwitchOnOff(on), 0);
    EXPECT_EQ(bytes(on), from_hex("01 09"));

    EXPECT_EQ(logged("%-TRC-% SWITCH-ON/OFF-READ: D0=1", "gw_ks8695p_Get_SwitchOnOff", 1), 1);
    EXPECT_EQ(logged("%-TRC-% SW-ADV-THRESHOLD-READ: D0=74, D1=2", "gw_ks8695p_Set_SwitchAdvThreshold", 0), 1);
    EXPECT_EQ(logged("%-TRC-% VLAN-CONF-READ: D0=3, D1=100, D2=1, D3=31", "gw_ks8695p_Set_PortVLAN", 3), 1);
    EXPECT_EQ(logged("%-TRC-% SW-BAS-CONF-READ: D0=1, D1=2, D2=3, D3=4, D4=5, D5=6, D6=7, D7=8",
                     "gw_ks8695p_Set_SwitchBasConf", 0),
              1);
}

TEST(HeadEndSwitch, RefusedGroupsAreLoggedButForTheFifthPort) {
    ks8695p_port_vlan vlan{4, 100};
    ks8695p_port_rate rate{4};
    refuse({"get"});
    EXPECT_EQ(gw_ks8695p_Set_PortVLAN(&vlan), -1);
    EXPECT_EQ(logged("**ERR** ks8695p : get VLAN config **FAILED** !", "", EIO), 1);
    EXPECT_EQ(gw_ks8695p_Set_PortRate(&rate), -1);
    EXPECT_EQ(logged("**ERR** ks8695p : get port PRIORITY config **FAILED** !", "", EIO), 1);
    EXPECT_EQ(gw_ks8695p_Get_PortVLAN(&vlan), -1);
    EXPECT_EQ(vlan.pvid, 100U);
    EXPECT_EQ(refusals(), 0);

    vlan.port = 3;
    EXPECT_EQ(gw_ks8695p_Get_PortVLAN(&vlan), -1);
    EXPECT_EQ(gw_ks8695p_Get_PortRate(&rate), -1);
    refuse({"set"});
    take_requests();
    EXPECT_REQUESTS(gw_ks8695p_Set_SwitchOnOff(0), -1, "set 0: 0");
    EXPECT_EQ(refusals(), 3);
}

TEST(HeadEndSwitch, DumpsTheGroups) {
    set_every_group();
    refuse({"get 1: 4"});
    ASSERT_EQ(gw_ks8695p_Dump_ConfigParam("/tmp/dump"), 0);
    const std::string dump = read_file("/tmp/dump");
    EXPECT_TRUE(dump.starts_with(R"(======== KS8695P config parameters DUMP ========
-------- switch global config parameters --------
==>> SW BAS CONF[0] >> no IEEE AN: 1, TPID mode: 2, no TX/RX 8021X FC: 3/4, huge packet: 5, 802.1Q VLAN enable: 6, MII 10BT: 7, NULL VID: 8
==>> SW ADV CTRL[0] >> FC fair: 1, len check: 2, fast aging: 3, BSP: 4, prio scheme: 40
==>> SW ADV MIRROR [0] >> SNIF port: 5, TX mirror port: 4, RX mirror port: 3, SINF mode: 2, IGMP snoop: 1
==>> SW ADV THRSH[0] >> 802.1P prio base: 2, BSP ratio: 74
-------- switch ports config parameters --------
-->> PORT VLAN ATTR[0] >> [0], )"))
        << dump;
    EXPECT_TRUE(dump.ends_with(R"(
-->> PORT VLAN ATTR[0] >> [3], PVID: 100, tag enable: 1, cross talk flag: 31
-->> PORT PRIO ATTR[0] >> [3], TOS: 1, 802.1Q: 2, high prio: 3, prio enable: 4, tag removal: 5, storm protect: 6
-->> PORT RATE ATTR[0] >> [3], TX_RX: 6, L RC mask: 5, H RC mask: 4, DIF RC enable: 3, L RC enable: 2, H RC enable: 1
----------------
-->> PORT VLAN ATTR[-1] >> [4], PVID: 0, tag enable: 0, cross talk flag: 0
-->> PORT PRIO ATTR[0] >> [4], TOS: 0, 802.1Q: 0, high prio: 0, prio enable: 0, tag removal: 0, storm protect: 0
-->> PORT RATE ATTR[0] >> [4], TX_RX: 0, L RC mask: 0, H RC mask: 0, DIF RC enable: 0, L RC enable: 0, H RC enable: 0
----------------
================================================
)")) << dump;

    EXPECT_EQ(gw_ks8695p_Dump_ConfigParam("/none/dump"), -1);
    EXPECT_EQ(logged("**ERR** ks8695p : dump config params ERROR, open dump file **FAILED** !", "/none/dump", ENOENT),
              1);
}

TEST(HeadEndSwitch, DumpsTheRegistersAndTheVlanTable) {
    const auto zeros = [](const Requests& low_bytes) {
        std::string lines;
        for (const std::string& low : low_bytes) lines += "REG - 0x" + low + "E80000 : " + std::string(32, '0') + "\n";
        return lines;
    };
    set_reg(0xE860, 0x80000003);
    gw_ks8695p_SetVLANTableEntry(0, 1, ports_0_and_4);
    refuse({"read E804", "write E850 0000140F"});

    ASSERT_EQ(gw_ks8695p_DumpRegisters(nullptr), 0);
    EXPECT_EQ(read_file("/syscfg/ks8695p_reg_dump.txt"),
              "==== DUMP ks8695p switch registers ====\n"
              "---- switch engine basic config registers ----\n" +
                  zeros({"00"}) +
                  "REG - 0x04E80000 : read register **ERROR** !\n"
                  "---- ports (1-4) config registers ----\n" +
                  zeros({"0C", "18", "24", "30", "10", "1C", "28", "34", "14", "20", "2C", "38"}) +
                  "---- ports (5) config registers ----\n" + zeros({"3C", "40", "44", "48"}) +
                  "---- switch advance config registers ----\n"
                  "REG - 0x60E80000 : 11000000000000000000000000000001\n"
                  "---- VLAN table config ----\n"
                  "REG - 0x5CE80000 : 10000000000000001000110000000000\n" +
                  zeros(Requests(14, "5C")) +
                  "REG - 0xE850 : write indirect register **ERROR** !\n"
                  "---- ---- ---- ---- ---- ----\n");

    EXPECT_EQ(gw_ks8695p_DumpRegisters("/none/dump"), -1);
    EXPECT_EQ(logged("%%ERR%% ks8695p : open REGISTERS dump file **FAILED** !", "/none/dump", ENOENT), 1);
}

TEST(HeadEndSwitch, BitTextIsReadFromItsEnd) {
    EXPECT_EQ(gw_ks8695p_String_2_bits("1a01"), 5U);
    EXPECT_EQ(gw_ks8695p_String_2_bits("11 9000 0000 0000 0000 0000 0000 0000 0020"), 0x80000002);
}

}  // namespace
