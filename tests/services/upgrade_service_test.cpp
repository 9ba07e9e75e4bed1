#include <sys/socket.h>

#include <csignal>

#include "tests/agent/agent.h"
#include "tests/services/upgrade_fixture.h"

using namespace test;

namespace {

int receive(const std::string& datagram) {
    const SocketPair pair(SOCK_DGRAM);
    pair.say(datagram);
    return receive_software_packet(pair.ours.get());
}

TEST(UpgradeService, StartsOnceItHasASocketAndOnlyOnce) {
    agent::set_result("my_local_server_socket", -1);
    ASSERT_EQ(sys_software_update(), 0);
    ASSERT_TRUE(eventually([] { return agent::count("my_local_server_socket(/tmp/SOFTWARE_REMOTE_SEVER_socket)"); }));
    EXPECT_EQ(_eoc_soft_thd_running(), 0);

    agent::set_result("my_local_server_socket", 0);
    ASSERT_TRUE(eventually([] { return sys_software_update() == 0 && in_com_log("Loop-forever"); }));
    EXPECT_EQ(sys_software_update(), 0);
    EXPECT_GE(in_err_log("|**ERR** EoC TRAP sink thread already running !||0|"), 1);
    EXPECT_EQ(in_com_log("==>> Loop-forever : software update thread running ... [sys_software_thd("), 1);
}

TEST(UpgradeService, SecondStartBeforeTheSocketExistsMakesNoSecondThread) {
    agent::on_call([](const std::string&) {
        if (agent::count("my_local_server_socket") == 1) sys_software_update();
    });
    ASSERT_EQ(sys_software_update(), 0);
    ASSERT_TRUE(eventually(_eoc_soft_thd_running));
    EXPECT_EQ(in_err_log("already running"), 1);
}

TEST(UpgradeService, SignalsDoNotEndIt) {
    signal(SIGUSR2, [](int) {});
    static std::atomic<pthread_t> service;
    agent::on_call([](const std::string& call) {
        if (call.starts_with("my_local_server_socket")) service = pthread_self();
    });
    for (int served = 1; served <= 10; ++served) {
        send_to_service(upgrade_request(4, "file"));
        ASSERT_TRUE(eventually([=] { return in_com_log("[4] update_info.updatetype== ") == served; }));
        pthread_kill(service, SIGUSR2);
    }
}

TEST(UpgradeService, SenderReportsWhatItLacks) {
    const update_info request{};
    EXPECT_EQ(sys_software_info_send(nullptr, "a", "b"), -1);
    EXPECT_EQ(sys_software_info_send(&request, "a", nullptr), -1);
    EXPECT_EQ(sys_software_info_send(&request, "a", "b"), -3);
    EXPECT_EQ(agent::calls(), agent::Calls{"sys_send_loacal_sock(a, b)"});
}

TEST(UpgradeService, LogsTheTextsWithinTheirFieldsButNoPassword) {
    update_info request = upgrade_request(4, std::string(256, 'f'));
    put_text(request.server, std::string(20, 's'));
    put_text(request.user, std::string(32, 'u'));
    EXPECT_EQ(receive(bytes(request) + "trailer"), 0);

    for (const auto& [size, letter] : {std::pair(20, 's'), {32, 'u'}, {127, 'f'}}) {
        EXPECT_EQ(in_com_log("] " + std::string(size, letter) + " ["), 1) << letter;
    }
    EXPECT_EQ(in_com_log("[2121] ==>> update the sys soft port"), 1);
    EXPECT_EQ(in_com_log("password"), 0);
}

TEST(UpgradeService, IgnoresWhatItCannotRun) {
    EXPECT_EQ(receive_software_packet(-1), -3);
    EXPECT_EQ(receive(bytes(upgrade_request(1, "file")).substr(0, 399)), 0);
    EXPECT_EQ(in_com_log("[399] "), 1);
    EXPECT_EQ(receive(bytes(upgrade_request(3, "file", 256))), -1);
    EXPECT_EQ(in_com_log("[256] "), 1);
    EXPECT_EQ(g_soft_upgrade_flag, 1);

    g_soft_upgrade_flag = 0;
    EXPECT_EQ(receive(bytes(upgrade_request(1, "file"))), 0);
    EXPECT_EQ(g_soft_upgrade_flag, 0);
    EXPECT_EQ(in_com_log("GetFile"), 0);
}

}  // namespace
