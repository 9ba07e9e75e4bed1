// The library's threads and the agent at work together.
#include <eoc/arp.h>
#include <eoc/hxdp.h>
#include <eoc/system.h>
#include <eoc/upgrade.h>
#include <eoc/vlan_tag.h>

#include <sys/stat.h>

#include <future>

#include "tests/support/rounds.h"
#include "tests/support/store.h"
#include "tests/support/wire.h"

using namespace test;

namespace {

const std::string set_address = from_hex("0000 01 08 10 000000000000000000000000 0a000009");

class Together : public testing::Test {
protected:
    Together() {
        write_file("/syscfg/sysconfig", "[IP]\nLAN=10.0.0.5\nGATEWAY=10.0.0.1\n[SWITCH]\nLANMAC=02:00:00:00:00:01\n");
    }

    static bool address_is_saved() { return occurrences(read_file("/syscfg/sysconfig"), "LAN=10.0.0.9\n") == 1; }

    /// Runs `work`, which finds the lock of /syscfg/sysconfig taken by a read that waits for the rest of its file.
    static int meeting_a_reader(const std::function<int()>& work) {
        const auto refusals = [] { return in_err_log("wait mutex fail"); };
        // Every file but the agent's own shares the lock of sysconfig.
        static constexpr char stuck[] = "/syscfg/stuck";
        EXPECT_EQ(mkfifo(stuck, 0600), 0);
        std::future<int> reader =
            std::async(std::launch::async, [] { return get_conf_value(stuck, "S", "K", nullptr, 0); });
        const int writer = open(stuck, O_WRONLY);  // once the reader has opened it, under the lock
        EXPECT_EQ(get_eoc_conf(EOC_CONF_LAN, nullptr, 0, ""), EOC_BUSY);
        const int before = refusals();
        std::future<int> worker = std::async(std::launch::async, work);
        EXPECT_TRUE(eventually([&] { return refusals() > before; }));
        close(writer);  // the read finds an empty file
        EXPECT_EQ(reader.get(), -10);
        unlink(stuck);
        return worker.get();
    }

    const Wire wire;
};

TEST_F(Together, BusyConfigurationLosesNoSetRequestAndSpoilsNoAnnouncement) {
    const auto* request = reinterpret_cast<const uint8_t*>(set_address.data());
    EXPECT_EQ(meeting_a_reader([=] { return HXDPProcessPacket(request, set_address.size()); }), 0);
    EXPECT_TRUE(address_is_saved());

    char address[HXDP_SETTING_SIZE]{};
    EXPECT_EQ(meeting_a_reader([&] { return get_conf_vale(EOC_CONF_LAN, address); }), 0);
    EXPECT_STREQ(address, "10.0.0.9");

    EXPECT_EQ(meeting_a_reader([] { return send_arp_packet("eth1"); }), 0);
    EXPECT_EQ(wire.next(of_type(0x0806)).substr(6, 6), from_hex("020000000001"));
}

TEST_F(Together, RoundsGoOnThroughTaggingANewAddressAndARestart) {
    const sim::Plant plant(1, 2);
    const auto after_more_rounds_all_are_online = [] {
        const uint32_t wanted = status_of_rounds().round_count + 3;
        return eventually(
            [=] { return status_of_rounds().round_count >= wanted && get_di_elem_count(EOC_ANY, DI_ONLINE) == 3; });
    };
    const auto stop_rounds = [] {
        dev_control_thd_stop();
        return eventually([] { return !dev_control_thd_running(); });
    };
    set_management_vlan(100);
    sim::clock::set_speed(100);
    start_library(plant);
    ASSERT_EQ(dev_control_thd_startup(3), 0);
    for (const auto start :
         {sys_software_update, port_link_thread_create, hxdp_pthread, eoc_config_thd_startup, heartbeat_thd_startup}) {
        ASSERT_EQ(start(), 0);
    }
    ASSERT_TRUE(after_more_rounds_all_are_online());

    ASSERT_TRUE(eventually([] { return in_com_log("start init_hxdp_packet") == 1; }));
    wire.send(from_hex("020000000001 020000000002 8100 0064 88b7") + set_address);
    EXPECT_TRUE(eventually(address_is_saved));
    EXPECT_TRUE(after_more_rounds_all_are_online());

    ASSERT_TRUE(stop_rounds());
    ASSERT_EQ(dev_control_thd_startup(3), 0);
    EXPECT_TRUE(after_more_rounds_all_are_online());
    ASSERT_TRUE(stop_rounds());

    const auto requests = wire.drain(of_type(0x88E1));
    EXPECT_FALSE(requests.empty());
    for (const std::string& frame : requests) ASSERT_EQ(frame.substr(12, 2), from_hex("88e1")) << "a tagged request";
}

}  // namespace
