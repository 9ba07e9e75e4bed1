// The session and its channel: set-up, the kept socket, and waiting among other traffic.
#include <eoc/device_table.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <future>
#include <thread>

#include "common/shell.h"
#include "sim/clock/clock.h"
#include "tests/support/powerline.h"

using namespace test;
using namespace std::chrono_literals;
namespace request = sim::request;

namespace {

/// Sends a frame again and again while it lives.
std::jthread flood(sim::Plant& plant, const std::string& frame) {
    std::promise<pid_t> started;
    std::future<pid_t> sender = started.get_future();
    std::jthread thread([&plant, frame, started = std::move(started)](const std::stop_token& stop) mutable {
        started.set_value(gettid());
        for (; !stop.stop_requested(); std::this_thread::sleep_for(1ms)) plant.inject(frame);
    });
    sim::clock::make_allowance_for(sender.get());
    return thread;
}

std::string confirmation(const std::string& mac, uint16_t type, char status = 0) {
    return sim::confirmation(mac, type, status + std::string(131, '\0'));
}

/// A line for each in the box, with its inode number.
std::string packet_sockets() { return read_file("/proc/net/packet"); }

TEST(SessionSetUp, HappensOnceOnTheInterfaceThatTheEnvironmentNames) {
    EXPECT_EQ(bytes(int6k.channel->peer), from_hex("00b052000001"));
    EXPECT_EQ(uint32_t{int6k.channel->timeout_ms}, 50u);
    EXPECT_EQ(dcc_init_env(nullptr), -1);

    setenv("PLC", "plc 7", 1);
    EXPECT_EQ(dcc_init_env(&int6k), 0);
    setenv("PLC", "other", 1);
    struct int6k second {};
    EXPECT_EQ(dcc_init_env(&second), 0);
    EXPECT_EQ(dcc_init_env(nullptr), 0);

    EXPECT_STREQ(int6k.channel->ifname + 0, "plc 7");
    EXPECT_EQ(second.frame, nullptr);
    EXPECT_EQ(in_com_log("[0] ==== INT6k >> Ethernet channel [ plc 7 ] to open ... [dev_control_cmd("), 1);
}

TEST(SessionInterface, WorksAgainAfterItWasMadeAnew) {
    ASSERT_EQ(dcc_init_env(&int6k), 0);
    const std::string clt = sim::clt_mac(0);
    {
        const sim::Plant plant(1);
        EXPECT_EQ(dcc_reset_device(&int6k, clt.c_str()), 0);
    }
    ASSERT_EQ(eoc::run_shell("ip link del eth1 && ip link add eth1 address 02:00:00:00:00:77 type veth peer name coax0"
                             " && ip link set coax0 up && ip link set eth1 up"
                             " && until [ $(ip link | grep -c 'state UP') = 2 ]; do sleep 0.1; done"),
              0);
    const sim::Plant plant(1);
    EXPECT_EQ(dcc_reset_device(&int6k, clt.c_str()), 0);
    EXPECT_EQ(plant.requests().at(0).frame.substr(6, 6), from_hex("020000000077"));
}

class Session : public Powerline {
protected:
    int reset() { return dcc_reset_device(session, cnu.c_str()); }

    void inject_before_next_answer(const std::string& frame) {
        plant.on_request({}, [this, frame](const sim::Request&) { plant.inject(frame); });
    }
};

TEST_F(Session, BringsUpAnInterfaceThatWentDown) {
    EXPECT_EQ(reset(), 0);
    ASSERT_EQ(eoc::run_shell("ip link set eth1 allmulticast on down"), 0);
    EXPECT_NE(reset(), -101);  // the cable's other end may take a moment to notice, and lose the answer
    EXPECT_EQ(eoc::run_shell("ip link show eth1 | grep -q '<.*BROADCAST,MULTICAST,UP'"), 0);
    EXPECT_TRUE(eventually([&] { return reset() == 0; }));
}

TEST_F(Session, TurnsOffAllMulticastThatAnotherProgramTurnedOn) {
    EXPECT_EQ(reset(), 0);
    ASSERT_EQ(eoc::run_shell("ip link set eth1 allmulticast on"), 0);
    EXPECT_EQ(reset(), 0);
    EXPECT_EQ(eoc::run_shell("ip link show eth1 | grep -q ALLMULTI"), 1);
}

TEST_F(Session, BringsUpAnInterfaceThatWentDownDuringACommand) {
    plant.on_request({}, [](const sim::Request&) { eoc::run_shell("ip link set eth1 down"); });
    EXPECT_EQ(reset(), -102);
    EXPECT_TRUE(eventually([&] { return reset() == 0; }));
}

TEST_F(Session, SendsFromTheAddressThatTheInterfaceHasNow) {
    EXPECT_EQ(reset(), 0);
    ASSERT_EQ(eoc::run_shell("ip link set eth1 address 02:00:00:00:00:78"), 0);
    EXPECT_EQ(reset(), 0);
    EXPECT_EQ(plant.requests().back().frame.substr(6, 6), from_hex("020000000078"));
}

TEST_F(Session, KeepsOneSocketAlsoAfterATimeOut) {
    EXPECT_EQ(reset(), 0);
    const std::string sockets = packet_sockets();
    set_timeout(1);
    EXPECT_EQ(dcc_reset_device(session, sim::cnu_mac(9).c_str()), -100);
    set_timeout(900);
    EXPECT_EQ(reset(), 0);
    EXPECT_EQ(packet_sockets(), sockets);
}

TEST_F(Session, SeesNoFrameFromBeforeACommand) {
    EXPECT_EQ(reset(), 0);
    const int socket_count = occurrences(packet_sockets(), "\n");
    for (const int stale_frames : {1, 200}) {
        for (int i = 0; i < stale_frames; ++i) plant.inject(confirmation(cnu, request::reset, 1));
        EXPECT_EQ(reset(), 0);
    }
    EXPECT_EQ(occurrences(packet_sockets(), "\n"), socket_count);
}

TEST_F(Session, SkipsTheLateAnswerOfAnotherDevice) {
    inject_before_next_answer(confirmation(other_cnu, request::reset, 1));
    EXPECT_EQ(reset(), 0);
    inject_before_next_answer(confirmation(other_cnu, request::link_statistics, 1));
    EXPECT_EQ(dcc_clear_link_statistics(session, cnu.c_str(), 0), 0);

    EXPECT_EQ(dcc_reset_device(session, "00:B0:52:00:00:01"), 0);  // answered from the CLT's own address
    const std::jthread traffic = flood(plant, confirmation(cnu, request::reset));
    EXPECT_EQ(dcc_reset_device(session, "FF:FF:FF:FF:FF:FF"), 0);
}

TEST_F(Session, TheDevicesOwnStrayConfirmationFailsOnlyADecodedCommand) {
    inject_before_next_answer(confirmation(cnu, request::version));
    EXPECT_EQ(dcc_clear_link_statistics(session, cnu.c_str(), 0), 0);
    inject_before_next_answer(confirmation(cnu, request::version));
    EXPECT_EQ(reset(), -103);
    EXPECT_EQ(in_err_log("**ERR** response confirm data opCode **MISMATCH** !|Reset Device|4|"), 1);
}

TEST_F(Session, PrintsAnIndicationAndWaitsOn) {
    inject_before_next_answer(confirmation(cnu, 0xA045));
    const std::string printed = printed_by([&] { EXPECT_EQ(dcc_clear_link_statistics(session, cnu.c_str(), 0), 0); });
    EXPECT_EQ(occurrences(printed, "88:E1:00:46"), 1);

    inject_before_next_answer(confirmation(cnu, 0xA045));
    EXPECT_EQ(reset(), 0);
}

TEST_F(Session, DumpsFramesWhenTheChannelSaysSo) {
    session->channel->flags = CHANNEL_DUMP_FRAMES;
    const std::string printed = printed_by([&] { reset(); });
    EXPECT_EQ(occurrences(printed, "88:E1:00:1C"), 1);
    EXPECT_EQ(occurrences(printed, "88:E1:00:1D"), 1);
}

TEST_F(Session, ForeignTrafficProlongsAWaitButNotForEver) {
    const std::jthread traffic = flood(plant, confirmation(other_cnu, request::reset));
    set_timeout(400);
    plant.delay({}, 600ms);
    EXPECT_EQ(reset(), 0);

    set_timeout(50);
    plant.unplug(cnu);
    EXPECT_EQ(reset(), -100);
    EXPECT_EQ(dcc_clear_link_statistics(session, cnu.c_str(), 0), -102);
}

TEST_F(Session, DiscoveryEndsThoughAnswersKeepComing) {
    const std::jthread traffic = flood(plant, confirmation(cnu, request::version));
    di_node* list = nullptr;
    const int count = dcc_bdc_mac_sw_ver(session, &list);
    EXPECT_GT(count, 3);
    EXPECT_LE(count, 520);
    free_di_list(list);
}

TEST_F(Session, ASignalDoesNotEndAWait) {
    signal(SIGUSR2, [](int) {});
    plant.on_request({}, [waiting = pthread_self()](const sim::Request&) {
        std::this_thread::sleep_for(20ms);
        pthread_kill(waiting, SIGUSR2);
        std::this_thread::sleep_for(20ms);
    });
    EXPECT_EQ(reset(), 0);
}

TEST_F(Session, DecodesWhatComesOverTheChannelItIsGiven) {
    SocketPair pair(SOCK_DGRAM);
    session->channel->fd = pair.ours.get();
    set_timeout(10);
    const auto receive = [&](const std::string& frame, uint32_t checks = 0) {
        pair.say(frame);
        return _readMME_result(session, checks);
    };
    const std::string done = confirmation(cnu, request::reset).substr(0, 24);

    EXPECT_EQ(receive(done, MME_CHECK_COMPLETE), 24);
    EXPECT_EQ(bytes(*session->result).substr(0, 32),
              from_hex("05000000 02000000 1da0 00 00 020000000001 02ca00000001 00000000 00000000"));
    EXPECT_EQ(receive(done, MME_CHECK_VALID), -103);
    EXPECT_EQ(receive(confirmation(cnu, request::reset, 2)), -104);

    for (const auto& [changed_byte, status] : {std::pair{12, 1}, {14, 14}, {18, 14}, {15, 38}}) {
        std::string frame = done;
        frame[changed_byte] ^= 2;
        EXPECT_EQ(receive(frame), -100);
        EXPECT_EQ(session->result->type, 0xFFFF);
        EXPECT_EQ(session->result->status, status);
    }
    EXPECT_EQ(receive(done.substr(0, 23)), -100);

    pair.ours = {};
    EXPECT_EQ(_readMME_result(session, 0), -102);
    EXPECT_EQ(_readMME_result(nullptr, 0), -1);
}

}  // namespace
