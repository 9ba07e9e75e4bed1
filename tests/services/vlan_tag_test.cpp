#include <eoc/vlan_tag.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <sys/socket.h>

#include "common/shell.h"
#include "tests/support/store.h"
#include "tests/support/wire.h"

using namespace test;

namespace {

std::string frame(const std::string& source_and_type, size_t size) {
    std::string content = from_hex("020000000002" + source_and_type);
    while (content.size() < size) content += static_cast<char>(content.size());
    return content;
}

std::string own_frame(const std::string& type, size_t size) { return frame("020000000001" + type, size); }

void send_from_box(const std::string& content) {
    const eoc::Descriptor raw(socket(AF_PACKET, SOCK_RAW, 0));
    const sockaddr_ll eth1{.sll_family = AF_PACKET, .sll_ifindex = static_cast<int>(if_nametoindex("eth1"))};
    EXPECT_EQ(
        sendto(raw.get(), content.data(), content.size(), 0, reinterpret_cast<const sockaddr*>(&eth1), sizeof eth1),
        std::ssize(content));
}

bool has_vlan_256(const std::string& content) { return content.substr(12, 4) == from_hex("8100 0100"); }

std::string tagged(std::string content) { return content.insert(12, from_hex("8100 0100")); }

bool clamps_segments() {
    return eoc::run_shell("iptables -t mangle -S PREROUTING | grep -q -- '-i eth1 .* TCPMSS --set-mss 1400'") == 0;
}

TEST(VlanTag, CopiesOnlyTheBoxesOwnWholeUntaggedFrames) {
    ASSERT_EQ(eoc::run_shell("ip link set eth1 mtu 4000 && ip link set coax0 mtu 4000"), 0);
    set_management_vlan(256);
    const Wire wire;
    ASSERT_EQ(port_link_thread_create(), 0);
    ASSERT_TRUE(eventually([&] {
        send_from_box(own_frame("9000", 60));
        return !wire.drain(has_vlan_256).empty();
    }));
    EXPECT_TRUE(clamps_segments());
    EXPECT_EQ(in_com_log("[256] mange vlan------------ [vlan_tag("), 1);

    const auto next_copy = [&] {
        return wire.next([](const std::string& seen) { return has_vlan_256(seen) && !of_type(0x9000)(seen); });
    };
    for (const size_t size : {21, 60, 2048}) {
        send_from_box(own_frame("0800", 20));
        send_from_box(own_frame("0800", 2049));
        send_from_box(own_frame("88e1", 60));
        send_from_box(own_frame("8100 0005 0800", 60));
        wire.send(frame("020000000003 0800", 60));

        send_from_box(own_frame("0800", size));
        EXPECT_EQ(next_copy(), tagged(own_frame("0800", size)));
    }
}

TEST(VlanTag, StartsOnlyWithAVlanThatItCanUse) {
    EXPECT_EQ(port_link_thread_create(), 0);
    set_management_vlan(4097);
    EXPECT_EQ(port_link_thread_create(), -1);
    write_file(switch_table_path, "damaged");
    EXPECT_EQ(port_link_thread_create(), -1);
    EXPECT_FALSE(clamps_segments());

    unlink(switch_table_path);
    set_management_vlan(4096);
    EXPECT_EQ(port_link_thread_create(), 0);
    EXPECT_TRUE(eventually([] { return in_com_log("[4096] mange vlan") == 1; }));
    EXPECT_EQ(in_com_log("mange vlan"), 1);
}

TEST(VlanTag, ProcessOutlivesMissingSockets) {
    without_descriptors([] {
        int vlan = 5;
        get_port_link(&vlan);
        EXPECT_EQ(create_mme_socket(), 1);
    });
    EXPECT_EQ(create_mme_socket(), 0);
}

}  // namespace
