#include <eoc/direct_switch.h>
#include <eoc/headend_tables.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "sim/driver/driver.h"
#include "tests/support/rounds.h"

using namespace test;

// The SIGUSR2 handler logs. That is sound inside the library's own raise(), which the sanitizer cannot tell apart.
extern "C" const char* __tsan_default_options() { return "report_signal_unsafe=0"; }

namespace {

class Threads : public testing::Test {
protected:
    void SetUp() override { sim::clock::set_speed(100); }
    void TearDown() override { stop_threads(); }

    static void stop_threads() {
        dev_control_thd_stop();
        eoc_config_thd_stop();
        ASSERT_TRUE(eventually([] { return !dev_control_thd_running() && !eoc_config_thd_running(); }));
    }

    /// The thread does all its start-up work before it looks at its stop flag.
    static void run_start_up_work(uint32_t interval = 300) {
        ASSERT_EQ(init_dev_control_env(), 0);
        ASSERT_EQ(dev_control_thd_startup(interval), 0);
        stop_threads();
    }

    /// A white-list file of version 7 with one CNU, which is online.
    static std::string saved_white_list() {
        const auto table = make<cnu_wl_table>();
        table->header.rows_in_use = 1;
        table->rows[0] = {.index = 5, .online = 1, .in_use = 1};
        put_text(table->rows[0].mac, sim::cnu_mac(0));
        _cnu_list_save_tbl(table.get(), 7);
        return read_file(white_list_file);
    }
};

TEST(StartUp, PreparesOnceAndReportsAFailedTrap) {
    sim::clock::freeze(5000);
    const auto table = make<tuvo_switch_table>();
    table->ports[4].vlan_id = 77;
    tuvo_switch_ks8695_save_tbl(table.get(), 1);
    agent::set_result("est_add_topology_trap", 9);

    EXPECT_EQ(init_dev_control_env(), 9);
    sim::clock::advance(10);
    EXPECT_EQ(init_dev_control_env(), 0);
    EXPECT_EQ(agent::calls(), agent::Calls{"est_add_topology_trap()"});
    EXPECT_EQ(in_err_log("**ERR** Add a EoC TRAP message to trap list **FAIL** !|ETT_TOPO_CHANGE|9|"), 1);
    EXPECT_EQ(in_com_log("[77]  g_dev_manage_vlan== "), 1);
    EXPECT_EQ(bytes(*get_dev_probe_status(nullptr)), bytes(probe_status{0, 0, 5000}));
    EXPECT_STREQ(edci_lib_version(), "1.0.201012");
}

TEST(StartUp, UnpacksTheSystemUpdate) {
    const int missing = update_ks8695_sys();
    EXPECT_EQ(std::tuple(WIFEXITED(missing), WEXITSTATUS(missing)), std::tuple(true, 2));  // tar's fatal error
    write_file("/tmp/new", "content");
    ASSERT_EQ(system("tar czf /root/update.tar.gz -C /tmp new"), 0);
    EXPECT_EQ(update_ks8695_sys(), 0);
    EXPECT_EQ(read_file("/syscfg/new"), "content");
}

TEST_F(Threads, IntervalsOutOfRangeBecomeTenSeconds) {
    for (const uint32_t interval : {0, 2, 3, 300, 301}) run_start_up_work(interval);
    for (const auto& [stored, times] : {std::pair{"10", 3}, {"3", 1}, {"300", 1}})
        EXPECT_EQ(in_err_log(std::string("--INF-- probe polling interval(second) !||") + stored + "|"), times);
}

TEST_F(Threads, StartUpProgramsTheHeadEndSwitch) {
    run_start_up_work(10);
    EXPECT_EQ(sim::driver::vlan_entry(0), 0x3F0001U);
    EXPECT_EQ(in_com_log("--TRC-- - SYNC_TUVO_CONF - OK----"), 1);
}

TEST_F(Threads, RoundStartsOnlyWhenMoreThanTheIntervalHasPassed) {
    sim::clock::freeze(5000);  // the cycles stay short
    saved_white_list();
    const sim::Plant plant(1, 1);
    start_library(plant);
    ASSERT_EQ(dev_control_thd_startup(20), 0);
    EXPECT_EQ(dev_control_thd_startup(3), 0);
    EXPECT_EQ(in_err_log("**ERR** device control thread already running !"), 1);

    for (const uint32_t count : {0, 2}) {
        sim::clock::advance(20);
        sleep(20);
        EXPECT_EQ(status_of_rounds().round_count, count);
        sim::clock::advance(1);
        ASSERT_TRUE(eventually([=] { return status_of_rounds().round_count >= std::max(count + 1, 2U); }));
    }
    stop_threads();
    EXPECT_EQ(record_of(sim::cnu_mac(0)).id, 5);
    EXPECT_EQ(white_row_of(sim::cnu_mac(0)).auth_status, 0);
    EXPECT_EQ(file_version(white_list_file), 8);
}

TEST_F(Threads, RoundsGoOnWhenTheClockIsSetBack) {
    sim::clock::freeze(5000);
    ASSERT_EQ(init_dev_control_env(), 0);
    ASSERT_EQ(dev_control_thd_startup(20), 0);
    sim::clock::advance(-3600);
    EXPECT_TRUE(eventually([] { return status_of_rounds().end_time == 1400; }));
}

TEST_F(Threads, StagingFolderIsMadeOrEmptied) {
    run_start_up_work();
    struct stat folder {};
    ASSERT_EQ(stat("/syscfg/update", &folder), 0);
    EXPECT_EQ(folder.st_mode, S_IFDIR | 0777);
    write_file("/syscfg/update/old.nvm", "x");
    run_start_up_work();
    EXPECT_TRUE(exists("/syscfg/update"));
    EXPECT_FALSE(exists("/syscfg/update/old.nvm"));
}

TEST_F(Threads, DamagedWhiteListIsRestoredFromTheBackupWithEveryCnuOffline) {
    write_file(white_list_backup, saved_white_list());
    write_file(white_list_file, "damaged");
    run_start_up_work();
    EXPECT_EQ(in_err_log("|BACK to syscfg|"), 1);
    EXPECT_EQ(white_row_of(sim::cnu_mac(0)).online, 0);
}

TEST_F(Threads, ChangeRightAfterTheStartIsNotUndoneByTheLoad) {
    write_file(white_list_backup, saved_white_list());
    write_file(white_list_file, "damaged");  // so that the load takes a while
    ASSERT_EQ(init_dev_control_env(), 0);
    ASSERT_EQ(dev_control_thd_startup(300), 0);
    cnu_WL_elem row{};
    put_text(row.mac, sim::cnu_mac(1));
    ASSERT_EQ(cnu_list_set_elem_1(&row), 0);
    stop_threads();
    EXPECT_EQ(white_row_of(sim::cnu_mac(0)).index, 5);
    EXPECT_EQ(white_row_of(sim::cnu_mac(1)).index, 6);
}

TEST_F(Threads, WhiteListBeyondRepairIsRemovedAndTheAgentKilled) {
    for (const bool damaged_backup : {false, true}) {
        write_file(white_list_file, "damaged");
        if (damaged_backup) write_file(white_list_backup, "damaged too");
        const pid_t snmpd = start_process([] {
            prctl(PR_SET_NAME, "snmpd");
            pause();
        });
        ASSERT_TRUE(eventually([=] { return read_file("/proc/" + std::to_string(snmpd) + "/comm") == "snmpd\n"; }));
        run_start_up_work();

        int status = 0;
        ASSERT_EQ(waitpid(snmpd, &status, 0), snmpd);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        EXPECT_FALSE(read_file(white_list_file).starts_with("damaged"));
    }
}

TEST_F(Threads, FlagIsSignalledOnlyOnceTheHandlerIsInstalled) {
    const auto signals = [] { return in_com_log("[-1]  <<<<<<the derect config have been done>>>>>>>"); };
    eoc_switch_flag_tbl flags{.flag1 = 1};
    eoc_switch_flag_save_tbl(&flags, 1);
    ASSERT_EQ(init_dev_control_env(), 0);
    ASSERT_EQ(eoc_config_thd_startup(), 0);
    EXPECT_EQ(eoc_config_thd_startup(), 0);
    EXPECT_EQ(in_err_log("the config flag fail|eoc_config_thd_running|"), 1);
    sleep(10);
    EXPECT_EQ(signals(), 0);

    dev_control_thd_startup(300);
    EXPECT_TRUE(eventually([&] { return signals() >= 2; }));
    stop_threads();
    const int before = signals();
    EXPECT_EQ(in_com_log("[1] <update  config   fail >"), before);

    flags.flag1 = 0;
    eoc_switch_flag_save_tbl(&flags, 2);
    eoc_config_thd_startup();
    sleep(10);
    EXPECT_EQ(signals(), before);
}

}  // namespace
