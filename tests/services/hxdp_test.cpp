#include <build_settings.h>
#include <eoc/config.h>
#include <eoc/hxdp.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <thread>

#include "common/shell.h"
#include "sim/clock/clock.h"
#include "tests/support/rival.h"
#include "tests/support/store.h"
#include "tests/support/wire.h"

using namespace test;
using eoc::Descriptor;

namespace {

constexpr char state_file[] = "/syscfg/net-snmp/etc/hxdp.conf";
const std::string box = from_hex("02 00 00 00 00 01"), station = from_hex("02 00 00 00 00 02");

std::string tlv(char type, const std::string& value) {
    return std::string{type, static_cast<char>(value.size())} + value;
}
std::string address(std::string_view hex) { return std::string(12, '\0') + from_hex(hex); }
std::string set_request(const std::string& tlvs) { return from_hex("0000 01") + tlvs; }

int process(const std::string& message) {
    const std::vector<uint8_t> exact(message.begin(), message.end());
    return HXDPProcessPacket(exact.data(), static_cast<int>(exact.size()));
}

void set(const std::string& tlvs) { EXPECT_EQ(process(set_request(tlvs)), 0); }

std::string output_of(const std::string& command) {
    eoc::run_shell((command + " > /run/output").c_str());
    return read_file("/run/output");
}

Descriptor any_socket() { return Descriptor(socket(AF_INET, SOCK_DGRAM, 0)); }

std::string announce() {
    uint8_t frame[285];
    EXPECT_EQ(raw_ptk_create(any_socket().get(), frame), 269);
    return bytes(frame);
}

class Hxdp : public testing::Test {
protected:
    Hxdp() {
        write_file("/syscfg/sysconfig", "");
        write_file("/syscfg/eoc_snmp.conf", "");
    }

    static void start_thread() {
        sim::clock::freeze(1000);
        ASSERT_EQ(hxdp_pthread(), 0);
        // The last thing that the thread logs at its start, when no address is configured.
        ASSERT_TRUE(eventually([] { return in_err_log("ECI_TUVO_IP_ADDR") == 3; }));
    }

    std::string announce_after(long seconds) const {
        sim::clock::advance(seconds);
        return wire.next(of_type(0x88B7));
    }

    const Wire wire;
};

TEST_F(Hxdp, AnnounceHasTheseBytes) {
    set_eoc_conf(2, "10.1.2.3");
    set_eoc_conf(3, "255.255.0.0");
    set_eoc_conf(4, "10.1.0.1");
    set_eoc_conf(52, "A maker with a long name");
    set_eoc_conf(54, "SN-42");
    set_eoc_conf(56, "B2");
    eoc_version_record version{};
    std::memset(&version, 'v', sizeof version);
    ASSERT_EQ(set_version(&version), 0);
    set_management_vlan(0x123);
    ASSERT_EQ(init_hxdp_packet(), 0);
    set(tlv(16, "reader") + tlv(17, "a writer of 20 chars"));

    const std::string message =
        from_hex("88b7 010d 00") + tlv(1, "A maker with a ") + tlv(2, padded("HomeplugAV", 16)) +
        tlv(3, "QZ-TUVO-MOD1-PalmRik") + tlv(4, padded("B2", 20)) + tlv(5, padded(std::string(20, 'v'), 40)) +
        tlv(6, padded("SN-42", 20)) + tlv(7, padded("1.0", 10)) + tlv(8, address("0a010203")) + tlv(9, box) +
        tlv(10, from_hex("0123")) + tlv(11, address("0a010001")) + tlv(12, address("ffff0000")) +
        tlv(13, padded("reader", 20)) + tlv(14, "a writer of 20 chars") + tlv(15, "2");
    const std::string addresses = std::string(6, '\xFF') + box;
    EXPECT_EQ(announce(), addresses + message);

    uint8_t tagged[289];
    EXPECT_EQ(raw_ptk_create1(any_socket().get(), tagged), 269);
    EXPECT_EQ(bytes(tagged), addresses + from_hex("8100 0123") + message);
    EXPECT_EQ(printed_by([&] { EXPECT_EQ(raw_ptk_create1(-1, tagged), -1); }), "mac ioctl error/n");
}

TEST_F(Hxdp, UnconfiguredBoxAnnouncesDefaultsEvery61Seconds) {
    start_thread();
    sim::clock::advance(60);
    EXPECT_EQ(wire.next(of_type(0x88B7), 1), "");

    const std::string frame = announce_after(1);
    ASSERT_EQ(frame.size(), 285);
    EXPECT_EQ(frame.substr(19, 15), padded("PRN", 15));
    EXPECT_EQ(frame.substr(76, 84), padded("V3.0", 20) + tlv(5, padded("", 40)) + tlv(6, padded("001", 20)));
    for (const size_t offset : {174, 204, 222}) EXPECT_EQ(frame.substr(offset, 16), address("ffffffff"));
    EXPECT_EQ(at<uint16_t>(frame, 200), 0);
    EXPECT_EQ(in_err_log("|##ERR## Read config item FAIL !|ECI_TUVO_MANUF_INFO|-10|"), 6);

    EXPECT_EQ(announce_after(61), frame);
    EXPECT_EQ(announce_after(-5000), frame);
}

TEST_F(Hxdp, NewVlanIsAnnouncedUnderTheOldTag) {
    set_management_vlan(100);
    start_thread();
    wire.send(box + station + from_hex("8100 0064 88b7") + set_request(tlv(13, from_hex("00c8"))));
    ASSERT_TRUE(eventually([] { return read_file(state_file).size() == 285; }));

    const std::string frame = announce_after(61);
    ASSERT_EQ(frame.size(), 289);
    EXPECT_EQ(frame.substr(12, 6), from_hex("8100 0064 88b7"));
    EXPECT_EQ(frame.substr(202, 4), from_hex("0a02 00c8"));
    EXPECT_GE(in_com_log("[1] --" + from_hex("cad5 b5bd b1a8 cec4") + "------ [hxdp_detect_packet("), 1);
}

TEST_F(Hxdp, SetRequestMovesTheBoxToAnotherNetwork) {
    set(tlv(8, address("0a000005")) + tlv(15, address("ffffff00")) + tlv(14, address("0a000001")));
    set(tlv(14, address("0a0000fe")));

    EXPECT_EQ(std::tuple(setting(2), setting(3), setting(4)), std::tuple("10.0.0.5", "255.255.255.0", "10.0.0.254"));
    EXPECT_EQ(occurrences(output_of("ip address show eth1"), "inet 10.0.0.5/24"), 1);
    EXPECT_EQ(output_of("ip route show default"), "default via 10.0.0.254 dev eth1 \n");
    char text[16];
    ASSERT_EQ(get_tuvo_ip(any_socket().get(), text), 0);
    EXPECT_STREQ(text, "10.0.0.5");

    EXPECT_EQ(read_file(state_file), padded(padded("", 174) + padded(address("0a000005"), 30) +
                                                padded(address("0a0000fe"), 18) + address("ffffff00"),
                                            285));
    for (const char* line : {"[1] -- IP ADDR---- ", "[1] 10.0.0.5 ", "[1] --- mask--- ", "[1] 10.0.0.254 "}) {
        EXPECT_EQ(in_com_log(line), 1) << line;
    }
}

TEST_F(Hxdp, DamagedConfigurationNeitherRunsNorStopsCommands) {
    set_eoc_conf(4, "1.2.3.4; touch /tmp/owned");
    set(tlv(14, address("0a000001")));
    EXPECT_FALSE(exists("/tmp/owned"));
    EXPECT_EQ(setting(4), "10.0.0.1");

    unlink("/syscfg/sysconfig");
    EXPECT_EQ(printed_by([] { set(tlv(8, address("0a000005"))); }), "Save Ip address failure \n");
    EXPECT_EQ(occurrences(output_of("ip address show eth1"), "inet 10.0.0.5/"), 1);
}

TEST_F(Hxdp, VlansAddUpInTheMapUntilVlanZeroClearsIt) {
    for (const char* vlan : {"0003", "0ffe", "0005", "0fff", "ffff"}) set(tlv(13, from_hex(vlan)));
    ks8695_port_elem port = management_port();
    EXPECT_EQ(std::tuple(port.vlan_id, port.pvid), std::tuple(5, 5));
    EXPECT_EQ(bytes(port.vlan_map), padded("\x15", 511) + padded("\x20", 3));
    EXPECT_EQ(read_file(state_file).substr(200, 2), from_hex("0005"));
    EXPECT_EQ(in_com_log("[4094] -MANAGE VLAN--"), 1);
    EXPECT_EQ(in_err_log("|4095|"), 1);

    set(tlv(13, from_hex("0000")));
    port = management_port();
    EXPECT_EQ(std::tuple(port.vlan_id, port.pvid, bytes(port.vlan_map)), std::tuple(0, 0, padded("", 514)));
}

TEST_F(Hxdp, UnreadableSwitchTableIsLeftAlone) {
    const std::string foreign = table_file("ANOTHER.TABLE", 1, std::string(5908, 'x'));
    write_file(switch_table_path, foreign);
    init_hxdp_packet();
    EXPECT_EQ(in_err_log("|READ MANAGE PVID ERR|-3|"), 1);
    set(tlv(13, from_hex("0005")));
    EXPECT_EQ(read_file(switch_table_path), foreign);
}

TEST_F(Hxdp, VlanChangeLosesNoChangeOfAnotherWriter) {
    ks8695_port_elem storm{};
    const Rival other_writer([&] {
        EXPECT_EQ(management_port().broadcastt_threshold, storm.broadcastt_threshold);
        ++storm.broadcastt_threshold;
        tuvo_switch_ks8695_set_port_elem1(4, &storm);
    });
    set(tlv(13, from_hex("0005")));
    EXPECT_EQ(management_port().vlan_id, 5);
}

TEST_F(Hxdp, UnusableFieldsChangeNothing) {
    init_hxdp_packet();
    set("");
    const std::string state = read_file(state_file);
    ASSERT_EQ(state.size(), 285);
    EXPECT_EQ(state.substr(186, 4) + state.substr(216, 4) + state.substr(234, 4),
              from_hex("c0a80106 c0a80101 ffffff00"));

    const std::string unusable[] = {
        tlv(8, from_hex("0a000005")),
        tlv(14, address("0a0000")) + tlv(1, "x"),
        tlv(15, address("")),
        tlv(13, "\x01") + tlv(1, "x"),
        tlv(9, box) + tlv(10, from_hex("0005")) + tlv(11, address("0a000001")) + tlv(12, address("ffffff00")),
        tlv(16, "") + tlv(17, ""),
        tlv(16, "a\nLAN=6.6.6.6") + tlv(17, "a\rb"),
        tlv(8, address("0a000005") + "x").substr(0, 18),
        "\x08",
    };
    for (const std::string& tlvs : unusable) {
        unlink(state_file);
        set(tlvs);
        EXPECT_EQ(read_file(state_file), state) << testing::PrintToString(tlvs);
    }
    EXPECT_EQ(read_file("/syscfg/sysconfig") + read_file("/syscfg/eoc_snmp.conf"), "");
    EXPECT_EQ(management_port().vlan_id, 0);
    EXPECT_EQ(process(from_hex("0000")), -1);
}

TEST_F(Hxdp, CommunitiesLastUntilTheNextStart) {
    set(tlv(16, "twenty characters... and more") + tlv(1, "") + tlv(17, "short") + from_hex("08 7f 010203"));
    EXPECT_EQ(setting(22), "twenty characters...");
    EXPECT_EQ(announce().substr(240, 42), "twenty characters..." + tlv(14, padded("short", 20)));
    EXPECT_EQ(in_com_log(" community---- "), 2);
    EXPECT_EQ(in_com_log("twenty") + in_com_log("short"), 0);

    set(tlv(16, padded("", 20)));
    EXPECT_EQ(announce().substr(240, 20), padded("", 20));
    EXPECT_EQ(setting(22), "twenty characters...");

    write_file(state_file, std::string(285, 'x'));
    init_hxdp_packet();
    EXPECT_EQ(announce().substr(240, 42), padded(eoc::build_settings::read_community, 20) +
                                              tlv(14, padded(eoc::build_settings::write_community, 20)));
    set("");
    EXPECT_EQ(read_file(state_file).substr(0, 186), std::string(186, 'x'));
}

TEST_F(Hxdp, StateFileThatCannotBeWrittenIsLoggedWithItsReason) {
    ASSERT_EQ(mkdir(state_file, 0700), 0);
    set("");
    EXPECT_EQ(
        in_err_log("|##ERR## Save HXDP state FAIL !|" + std::string(state_file) + "|" + std::to_string(EISDIR) + "|"),
        1);
}

TEST_F(Hxdp, OnlySetRequestsToTheBoxItselfCount) {
    const SocketPair pair(SOCK_DGRAM);
    const std::string request = set_request("");
    const struct {
        std::string destination, rest;
        bool counts;
    } frames[] = {
        {box, from_hex("88b7") + request, true},
        {box, from_hex("8100 0064 88b7") + request, true},
        {box, from_hex("8100 0064 0800") + request, false},
        {box, from_hex("8100 00"), false},
        {box, from_hex("0800") + request, false},
        {box, from_hex("88b7 0000 00"), false},
        {station, from_hex("88b7") + request, false},
        {from_hex("ffffffffffff"), from_hex("88b7") + request, false},
        {from_hex("01005e000001"), from_hex("88b7") + request, false},
    };
    const auto* own_mac = reinterpret_cast<const uint8_t*>(box.data());
    for (const auto& [destination, rest, counts] : frames) {
        const std::string frame = destination + station + rest;
        pair.say(frame);
        EXPECT_EQ(receiv_raw_packet(pair.ours.get(), own_mac), 0);
        EXPECT_EQ(unlink(state_file) == 0, counts) << testing::PrintToString(frame);
    }
    EXPECT_EQ(receiv_raw_packet(pair.ours.get(), own_mac), 0);
    EXPECT_EQ(receiv_raw_packet(-1, own_mac), -1);
}

TEST_F(Hxdp, SocketsFollowTheInterface) {
    const Descriptor any = any_socket();
    EXPECT_EQ(sys_check_device("eth1", any.get()), if_nametoindex("eth1"));
    for (const char* name : {"lo", "coax0", "eth9"}) EXPECT_EQ(sys_check_device(name, any.get()), -2) << name;
    EXPECT_EQ(printed_by([&] { get_tuvo_mac(any.get(), {}); }), "tuvo local mac:02:00:00:00:00:01\n............ \n");

    const Descriptor datagrams(raw_socket_init());
    wire.send(box + station + from_hex("88b7") + "payload");
    char payload[16]{};
    EXPECT_EQ(recv(datagrams.get(), payload, sizeof payload, 0), 7);

    output_of("ip link set eth1 down");
    EXPECT_EQ(raw_socket_init(), -1);
    uint8_t mac[6];
    EXPECT_TRUE(Descriptor(raw_socket_created("eth1", 0x88B7, mac)));
    EXPECT_GT(sys_check_device("eth1", any.get()), 0);

    output_of("ip link delete eth1");
    EXPECT_EQ(std::tuple(hxdp_main(), raw_socket_init(), sendto_raw_packet(any.get(), mac, 6)), std::tuple(-1, -2, -2));
}

constexpr char agent_file[] = "/syscfg/net-snmp/etc/snmo.conf";

std::string community_line(const std::string& name) { return "com2sec mynetwork 0.0.0.0/0     " + name + "\n"; }

TEST(HxdpCommunityLine, OnlyTheChosenLineChanges) {
    const std::string head = "#" + community_line("old") + community_line("") + std::string(5000, 'x') + "\r\n";
    const std::string first = "\t COM2SEC mynetwork 0.0.0.0/0     public\n";
    write_file(agent_file, head + first + community_line("private") + "end");
    chmod(agent_file, 0600);

    EXPECT_EQ(write_public("a/b&'$(reboot)", 2), 0);
    EXPECT_EQ(read_file(agent_file), head + first + community_line("a/b&'$(reboot)") + "end");
    EXPECT_EQ(write_public("one", 1), 0);
    EXPECT_EQ(read_file(agent_file), head + community_line("one") + community_line("a/b&'$(reboot)") + "end");
    struct stat file {};
    stat(agent_file, &file);
    EXPECT_EQ(file.st_mode & 0777, 0600);
}

TEST(HxdpCommunityLine, FileStaysWholeWhenNothingCanBeWritten) {
    EXPECT_EQ(printed_by([] { EXPECT_EQ(write_public("new", 1), -1); }), "open error\n");

    write_file(agent_file, community_line("public"));
    for (const int which : {0, 2, 3}) EXPECT_EQ(write_public("new", which), 0);
    EXPECT_EQ(write_public("new\nrwcommunity all", 1), -1);
    for (const char* blank : {"", " \t "}) EXPECT_EQ(write_public(blank, 1), -1);
    const FullDisk full;
    EXPECT_EQ(write_public("new", 1), -1);
    EXPECT_EQ(read_file(agent_file), community_line("public"));
}

TEST(HxdpCommunityLine, BlankCommunityIsRefusedOnlyWhereItWouldReplaceALine) {
    EXPECT_EQ(printed_by([] { EXPECT_EQ(write_public("", 3), -1); }), "open error\n");

    write_file(agent_file, "#" + community_line("old"));
    EXPECT_EQ(write_public("", 1), 0);
    write_file(agent_file, community_line("public"));
    for (const int which : {0, 2, 3}) EXPECT_EQ(write_public(" ", which), 0);
    EXPECT_EQ(read_file(agent_file), community_line("public"));
}

TEST(HxdpCommunityLine, WritersDoNotUndoEachOther) {
    write_file(agent_file, community_line("public") + community_line("private"));
    const auto write_line = [](int which) {
        for (int round = 0; round < 200; ++round) {
            const std::string name = std::to_string(which * 1000 + round);
            ASSERT_EQ(write_public(name.c_str(), which), 0);
            ASSERT_EQ(occurrences(read_file(agent_file), name), 1);
        }
    };
    const std::jthread one(write_line, 1), other(write_line, 2);
}

}  // namespace
