#include <eoc/arp.h>
#include <eoc/config.h>
#include <eoc/device_control.h>

#include "tests/support/store.h"
#include "tests/support/wire.h"

using namespace test;

namespace {

using Frames = std::vector<std::string>;

std::string reply(const std::string& mac, const std::string& tag = "") {
    return padded(
        from_hex("ffffffffffff" + mac + tag + "0806 0001 0800 06 04 0002" + mac + "0a000005 ffffffffffff 0a000001"),
        tag.empty() ? 60 : 64);
}

std::string request(const std::string& tag = "") {
    return padded(from_hex("ffffffffffff 020000000001" + tag +
                           "0806 0001 0800 06 04 0001 020000000001 0a000005 000000000000 0a000001"),
                  64);
}

class Arp : public testing::Test {
protected:
    Arp() {
        write_file("/syscfg/sysconfig", "");
        write_file("/syscfg/eoc_snmp.conf", "");
    }

    static void configure(const char* own_ip = "10.0.0.5", const char* gateway_ip = "10.0.0.1") {
        ASSERT_EQ(set_eoc_conf(2, own_ip), 0);
        ASSERT_EQ(set_eoc_conf(4, gateway_ip), 0);
    }

    Wire wire;
};

TEST_F(Arp, AnnouncesTheManagementMacThenAsksForTheGateway) {
    configure();
    EXPECT_EQ(send_arp_packet("eth1"), 0);
    EXPECT_EQ(wire.drain(), (Frames{reply("00b052dada18"), request()}));

    ASSERT_EQ(set_eoc_conf(58, "02:11:22:aa:BB:cc"), 0);
    EXPECT_EQ(send_arp_packet("eth1"), 0);
    EXPECT_EQ(wire.drain(), (Frames{reply("021122aabbcc"), request()}));
}

TEST_F(Arp, BothFramesCarryTheManagementVlanOfTheStartUp) {
    configure();
    set_management_vlan(100);
    ASSERT_EQ(init_dev_control_env(), 0);
    set_management_vlan(200);

    EXPECT_EQ(send_arp_packet("eth1"), 0);
    EXPECT_EQ(wire.drain(), (Frames{reply("00b052dada18", "8100 0064"), request("8100 0064")}));
    EXPECT_EQ(in_com_log(" start sent free arp packet"), 1);
    EXPECT_EQ(in_com_log("[100] mvlan== "), 1);
    EXPECT_EQ(in_com_log("[46]  packet len 3=="), 1);
}

TEST_F(Arp, StationAtTheFarEndGetsAnAnswer) {
    ASSERT_EQ(system("ifconfig eth1 10.0.0.1"), 0);
    uint8_t frame[42];
    int length = 0;
    ASSERT_EQ(CreatArpReqData(frame, &length, "10.0.0.5", "10.0.0.1"), 42);
    EXPECT_EQ(length, 42);

    wire.send(bytes(frame));
    EXPECT_EQ(wire.next(of_type(0x0806)).substr(20, 12), from_hex("0002 020000000001 0a000001"));
}

TEST_F(Arp, SendsNothingWithoutUsableAddresses) {
    EXPECT_EQ(send_arp_packet("eth1"), -10);
    configure("no such host", "10.0.0.1");
    EXPECT_EQ(send_arp_packet("eth1"), -1);
    configure("10.0.0.5", "no such host");
    EXPECT_EQ(send_arp_packet("eth1"), -1);
    configure();
    ASSERT_EQ(set_eoc_conf(58, "00:B0:52"), 0);
    EXPECT_EQ(send_arp_packet("eth1"), -1);
    EXPECT_EQ(in_com_log(" failed arp_send "), 3);

    EXPECT_EQ(arp_send_req("no such host", "10.0.0.5", "", ""), -1);
    EXPECT_EQ(wire.drain(), Frames{});
}

TEST_F(Arp, ReportsAFrameThatCannotLeave) {
    ASSERT_EQ(system("ifconfig eth1 down"), 0);
    EXPECT_EQ(arp_send1("10.0.0.1", "10.0.0.5", "00b052dada18", ""), -1);
    EXPECT_EQ(in_com_log("  sent free arp packet failed"), 1);
    EXPECT_EQ(arp_send_req("10.0.0.1", "10.0.0.5", "", ""), -1);
    EXPECT_EQ(in_com_log(" send arp req packet failed"), 1);
}

TEST_F(Arp, ReadsAddresses) {
    uint8_t ip[4], mac[6];
    cover_file("/etc/hosts", "10.1.2.3 gateway\n");
    EXPECT_EQ(get_ip_addr(ip, "gateway"), 0);
    EXPECT_EQ(bytes(ip), from_hex("0a010203"));
    EXPECT_EQ(get_ip_addr(ip, "no such host"), -11);
    EXPECT_EQ(bytes(ip), from_hex("ffffffff"));

    for (const char* text : {"", "00:B0:52:DA:DA:1", "00:B0:52:DA:DA:1G", "00-B0-52-DA-DA-18", "0:B0:52:DA:DA:18"}) {
        EXPECT_EQ(get_hw_addr(mac, text), -2) << text;
    }

    EXPECT_EQ(swHWAddrGet("eth1", mac), 1);
    EXPECT_EQ(bytes(mac), from_hex("020000000001"));
    EXPECT_EQ(printed_by([&] { EXPECT_EQ(swHWAddrGet("eth9", mac), -1); }), "get hardware address error.\n");
}

}  // namespace
