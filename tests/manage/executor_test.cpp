#include <eoc/cnu_switch_list.h>
#include <eoc/control_queue.h>
#include <eoc/device_commands.h>
#include <sys/stat.h>

#include "tests/support/rounds.h"

using namespace test;

namespace {

/// One CLT and three CNUs, which the device table knows. All are INT7400s but the first CNU, which has the CLT's id.
class Executor : public testing::Test {
protected:
    void SetUp() override {
        start_library(plant);
        enter(clt, 1, DI_ROLE_CLT);
        enter(old_cnu, 1, DI_ROLE_CNU);
        enter(cnu, 2, DI_ROLE_CNU);
        enter(other_cnu, 3, DI_ROLE_CNU);
        mkdir("/syscfg/update", 0777);
        write_file("/syscfg/update/new.nvm", firmware);
        write_file("/syscfg/update/new.pib", pib);
    }

    void enter(const std::string& mac, uint32_t id, uint8_t role, uint8_t status = DI_ONLINE) {
        di_elem record{.id = id, .parent_id = 1, .role = role, .status = status};
        put_text(record.mac, mac);
        record.device_type = static_cast<uint8_t>(plant.device(mac).chip);
        ASSERT_EQ(_set_di_elem(&record, 0), 0);
    }

    static void queue(int op, const std::string& mac, uint32_t key = 0, uint8_t type = DI_ROLE_CNU) {
        ASSERT_GT(add_dcl_node(mac.c_str(), type, op, nullptr, 0, key), 0);
    }

    static void queue_upgrade(int op, uint32_t index, const std::string& mac, const std::string& nvm_file = "new.nvm",
                              const std::string& pib_file = "new.pib") {
        cnu_update_info row{.status = 4};
        put_text(row.mac, mac);
        put_text(row.nvm_file, nvm_file);
        put_text(row.pib_file, pib_file);
        dev_set_cnu_update_info(index, &row);
        queue(op, "00:B0:52:00:00:01", index);
    }

    static uint32_t status(uint32_t index) { return upgrade_row(index).status; }

    sim::Plant plant;
    const std::string clt = plant.add_clt(sim::Chip::int7400);
    const std::string old_cnu = plant.add_cnu(clt);
    const std::string cnu = plant.add_cnu(clt, sim::Chip::int7400);
    const std::string other_cnu = plant.add_cnu(clt, sim::Chip::int7400);
    const std::string firmware = sim::make_firmware("NEW-2.0");
    const std::string pib = sim::make_pib({.model = "NEW MODEL", .mac = "02:00:00:00:00:99"});
};

TEST_F(Executor, RunsEachRequestOnceInOrderAndEmptiesTheQueue) {
    plant.refuse({.type = sim::request::reset, .mac = cnu});
    queue(1, cnu);
    for (const int idle_op : {3, 5, 6, 7, 11}) queue(idle_op, cnu);
    queue(1, clt);
    plant.on_request({}, [](const sim::Request&) {
        EXPECT_EQ(add_dcl_node("", 2, 1, nullptr, 0, 0), -20);
        EXPECT_EQ(do_dev_ctrl_list(), -20);
    });

    EXPECT_EQ(do_dev_ctrl_list(), 1);
    EXPECT_EQ(do_dev_ctrl_list(), 0);
    const auto requests = plant.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].mac, cnu);
    EXPECT_EQ(plant.device(clt).resets, 1);
    EXPECT_EQ(get_dcl_node(1, nullptr), -10);
    EXPECT_EQ(in_com_log("Rest eoc device"), 2);
    EXPECT_EQ(in_com_log("[-104] " + cnu), 1);
    EXPECT_EQ(in_err_log("##ERR## wait mutex fail !|probe_dev_control|"), 1);
}

TEST_F(Executor, ResetsEveryOnlineDeviceOfARole) {
    enter(other_cnu, 3, DI_ROLE_CNU, DI_OFFLINE);
    queue(2, "all");
    EXPECT_EQ(do_dev_ctrl_list(), 0);
    for (const auto& [mac, resets] : {std::pair{clt, 0}, {old_cnu, 1}, {cnu, 1}, {other_cnu, 0}})
        EXPECT_EQ(plant.device(mac).resets, resets) << mac;
    EXPECT_EQ(in_err_log(">>> RESET(ALL) EoC-DEVICE - RESULT -|all|0|"), 2);

    // Only a request that fails more than five times is reported as given up.
    plant.refuse({.times = sim::always});
    for (uint32_t id = 4; id < 7; ++id) enter(plant.add_cnu(clt), id, DI_ROLE_CNU);
    queue(2, "five");
    queue(2, "six", 0, EOC_ANY);
    EXPECT_EQ(do_dev_ctrl_list(), 11);
    EXPECT_EQ(in_err_log("*** REMOVE UNSUCCEC OP COTROL NODE - RESULT -|"), 1);
    EXPECT_EQ(in_err_log("*** REMOVE UNSUCCEC OP COTROL NODE - RESULT -|six|-999999|"), 1);
}

TEST_F(Executor, SetsAndWithdrawsTheOnlineConfigurationMark) {
    di_elem record = record_of(cnu);
    record.ports[2].pvid = 77;
    _set_di_elem(&record, 0);

    queue(4, "02:ca:00:00:00:02", 2);
    queue(4, "02:00:00:00:00:77", 8);
    queue(10, "02:00:00:00:00:77", 9);
    EXPECT_EQ(do_dev_ctrl_list(), 0);
    EXPECT_EQ(record_of(cnu).online_config_pending, 1);
    EXPECT_EQ(in_com_log("[555] "), 1);

    queue(10, cnu, 2);
    EXPECT_EQ(do_dev_ctrl_list(), 0);
    EXPECT_EQ(record_of(cnu).online_config_pending, 0);
    rtk8306_dev_elem stored{};
    ASSERT_EQ(cnu_rtk8306_switch_get_dev_ram(2, 1, &stored), 0);
    EXPECT_EQ(stored.ports[2].pvid, 77);
}

TEST_F(Executor, UpgradesTheFirmwareOfAnInt7400) {
    queue_upgrade(8, 2, cnu);
    EXPECT_EQ(do_dev_ctrl_list(), 0);
    EXPECT_EQ(plant.device(cnu).firmware, firmware);
    EXPECT_EQ(plant.device(cnu).pib, pib);
    EXPECT_EQ(status(2), 6);
    EXPECT_EQ(in_com_log("[0] UPdate the NVM--"), 1);
}

TEST_F(Executor, APibThatArrivesDoesNotHideAFirmwareThatDidNot) {
    plant.refuse({.type = sim::request::write_block, .nth = 2});
    queue_upgrade(8, 2, cnu);
    queue_upgrade(9, 2, cnu);
    queue_upgrade(9, 3, other_cnu);
    EXPECT_EQ(do_dev_ctrl_list(), 1);
    EXPECT_EQ(plant.device(cnu).firmware_commits, 0);
    EXPECT_EQ(plant.device(cnu).pib_commits, 1);
    EXPECT_EQ(std::pair(status(2), status(3)), std::pair(5U, 6U));
    EXPECT_EQ(in_com_log("[-10] UPdate the NVM--"), 1);
}

TEST_F(Executor, AnOlderCnuDoesNotPassOnItsCltsChip) {
    for (const int op : {8, 9}) {
        queue_upgrade(op, 1, old_cnu);
        EXPECT_EQ(do_dev_ctrl_list(), 0);
        EXPECT_EQ(status(1), 5);
    }
    EXPECT_EQ(plant.request_count(), 0);
    EXPECT_EQ(in_com_log("Can not update the 6400 NVM--"), 1);
    EXPECT_EQ(in_com_log("Can not update the 6400 PIB--"), 1);
}

TEST_F(Executor, OnePibFileLeavesEachCnuItsAddressAndFactoryFields) {
    const std::pair<std::string, char> devices[] = {{cnu, 'a'}, {other_cnu, 'b'}};
    uint32_t index = 2;
    for (const auto& [mac, mark] : devices) {
        const std::string marked = sim::sealed_pib(sim::make_pib().replace(12, 108, 108, mark));
        plant.change(mac, [&](sim::Device& device) { device.pib = marked; });
        queue_upgrade(9, index++, mac);
    }
    EXPECT_EQ(do_dev_ctrl_list(), 0);
    for (const auto& [mac, mark] : devices) {
        std::string expected = pib;
        expected.replace(12, 6, from_hex(mac)).replace(18, 16, 16, mark).replace(36, 80, 80, mark);
        EXPECT_EQ(plant.device(mac).pib, sim::sealed_pib(expected)) << mac;
    }
    EXPECT_EQ(std::pair(status(2), status(3)), std::pair(6U, 6U));
}

TEST_F(Executor, UnfitUpgradesFailWithNothingWritten) {
    write_file("/syscfg/update/short.pib", pib.substr(0, 115));
    write_file("/syscfg/update/long.pib", pib + std::string(65536, '\0'));
    write_file("/syscfg/outside.nvm", firmware);
    write_file("/syscfg/outside.pib", pib);
    const auto expect_failure = [&](int op, int code, const std::string& mac, const char* nvm, const char* pib_file) {
        SCOPED_TRACE(mac + " " + nvm + " " + pib_file);
        clear_logs();
        queue_upgrade(op, 2, mac, nvm, pib_file);
        EXPECT_EQ(do_dev_ctrl_list(), 1);
        EXPECT_EQ(status(2), 5);
        EXPECT_EQ(in_com_log("[" + std::to_string(code) + "] UPdate the "), 1);
        EXPECT_TRUE(plant.requests(sim::request::write_block).empty());
    };
    for (const char* file : {"missing.pib", "short.pib", "long.pib"}) expect_failure(9, -4, cnu, "", file);
    expect_failure(9, -1, "02CA000000020000000", "", "new.pib");
    expect_failure(9, -1, cnu, "", "../outside.pib");
    expect_failure(8, -1, cnu, "../outside.nvm", "new.pib");
    expect_failure(8, -1, cnu, "new.nvm", "../update/../outside.pib");

    for (const std::string& own_pib : {sim::make_pib({.length = 112}), std::string(pib).replace(4, 2, 2, '\0')}) {
        plant.change(cnu, [&](sim::Device& device) { device.pib = own_pib; });
        expect_failure(9, -103, cnu, "", "new.pib");
    }
}

TEST_F(Executor, ACnuWithoutAnUpgradeRowCountsAsFailed) {
    enter(other_cnu, 256, DI_ROLE_CNU);
    queue(8, other_cnu, 256);
    queue(9, other_cnu, 0xFFFFFFFF);
    EXPECT_EQ(do_dev_ctrl_list(), 2);
    EXPECT_EQ(in_err_log("has no upgrade row"), 2);
    EXPECT_EQ(plant.request_count(), 0);
}

TEST_F(Executor, DirectCommandsRunAtOnce) {
    plant.change(cnu, [](sim::Device& device) { device.tx.acknowledged = device.rx.acknowledged = 9; });
    EXPECT_EQ(ddc_clear_link_statistis(cnu.c_str()), 0);
    EXPECT_EQ(plant.device(cnu).tx.acknowledged + plant.device(cnu).rx.acknowledged, 0);
    EXPECT_EQ(ddc_reset_device(clt.c_str()), 0);
    EXPECT_EQ(ddc_reset_factory(cnu.c_str()), 0);
    EXPECT_EQ(std::pair(plant.device(clt).resets, plant.device(cnu).factory_resets), std::pair(1, 1));

    di_node* list = nullptr;
    EXPECT_EQ(probe_dev_broadcast(nullptr), -1);
    EXPECT_EQ(probe_dev_broadcast(&list), 4);
    EXPECT_NE(list, nullptr);
    free_di_list(list);
    EXPECT_EQ(in_com_log("[4] --TRC-- BROADCAST MAC & SOFTWARE VERSION result."), 1);
}

TEST_F(Executor, TheThreadRunsTheQueueBeforeItsRound) {
    queue(1, cnu);
    sim::clock::advance(60);
    sim::clock::set_speed(100);
    ASSERT_EQ(dev_control_thd_startup(3), 0);
    EXPECT_TRUE(eventually([&] { return plant.request_count() > 1; }));
    dev_control_thd_stop();
    ASSERT_TRUE(eventually([] { return !dev_control_thd_running(); }));
    EXPECT_EQ(plant.requests().at(0).type, sim::request::reset);
    EXPECT_EQ(plant.device(cnu).resets, 1);
}

}  // namespace
