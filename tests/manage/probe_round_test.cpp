#include <eoc/alarm_params.h>
#include <eoc/clt_list.h>
#include <eoc/commands.h>
#include <eoc/device_history.h>
#include <eoc/upgrade_table.h>
#include <linux/capability.h>
#include <sys/stat.h>

#include <atomic>

#include "tests/support/rounds.h"
#include "tests/support/wire.h"

using namespace test;
using agent::Calls;
using sim::clt_mac;
using sim::cnu_mac;

namespace {

// Places in the frame of a network-information answer.
constexpr size_t role_byte = 30;
constexpr size_t station_count_byte = 38;
constexpr size_t first_station = 39;
constexpr size_t station_size = 15;

sim::Match network_of(const std::string& mac) { return {.type = sim::request::network_info, .mac = mac}; }

int online_devices() { return get_di_elem_count(255, DI_ONLINE); }

std::string cnu_line_alarm(int cnu, int online, int seq) {
    const std::string state = std::to_string(online);
    return "qz_est_add_cnu_line_alarm(" + clt_mac(0) + ", " + cnu_mac(cnu) + ", " + state + ", " + std::to_string(seq) +
           ", " + state + ")";
}

void set_cpu_and_memory_use(int cpu, int memory) {
    cover_file("/proc/stat", "cpu  " + std::to_string(cpu) + " 0 0 " + std::to_string(100 - cpu) + " 0 0 0\n");
    cover_file("/proc/meminfo",
               "MemTotal: 100 kB\nMemFree: " + std::to_string(100 - memory) + " kB\nBuffers: 1 kB\nCached: 1 kB\n");
}

/// One CLT with three CNUs, before the first round.
class ProbeRound : public testing::Test {
protected:
    sim::Plant plant{1, 3};

    void SetUp() override {
        sim::clock::freeze(1'000'000);
        start_library(plant);
        agent::take_calls();
    }

    void settle() {
        run_rounds(2);
        ASSERT_EQ(online_devices(), 4);
        agent::take_calls();
        plant.forget_requests();
    }
};

TEST_F(ProbeRound, FirstRoundFillsEveryTable) {
    plant.change(cnu_mac(1), [](sim::Device& cnu) { cnu.bridged_mac = "0A:0B:0C:0D:0E:0F"; });
    run_rounds();

    const di_elem clt = record_of(clt_mac(0));
    EXPECT_EQ(std::tuple(clt.id, clt.parent_id, clt.role, clt.station_count, clt.tei), std::tuple(1, 1, 1, 3, 1));
    const di_elem cnu = record_of(cnu_mac(1));
    EXPECT_EQ(std::tuple(cnu.id, cnu.parent_id, cnu.role, cnu.status), std::tuple(2, 1, 2, 1));
    EXPECT_EQ(std::tuple(cnu.tei, cnu.cco_tei, cnu.snid, cnu.phy_rate_to, cnu.phy_rate_from),
              std::tuple(3, 1, 1, 150, 140));
    EXPECT_EQ(std::tuple(cnu.pib_read_count, cnu.device_type, cnu.visit_time), std::tuple(1, 3, 1'000'000));
    EXPECT_EQ(cnu.cco_mac, clt_mac(0));
    EXPECT_STREQ(cnu.bridged_mac, "0A:0B:0C:0D:0E:0F");
    EXPECT_STREQ(cnu.model, sim::cnu_model);
    EXPECT_STREQ(cnu.firmware_version, "INT6400-SIM-1.0");
    EXPECT_STREQ(cnu.chip_name, "INT6400");
    EXPECT_EQ(std::string(cnu.nid).size(), 20);

    cnu_WL_elem row{};
    EXPECT_EQ(cnu_list_get_elem(cnu_mac(1).c_str(), &row, nullptr), 0);
    EXPECT_EQ(std::tuple(row.index, row.auth_status, row.online), std::tuple(2, 1, 1));
    EXPECT_EQ(cnu_list_get_reg_count_2(1), 3);
    EXPECT_EQ(clt_list_get_elem_ram(clt_mac(0).c_str(), nullptr, nullptr), 0);
    EXPECT_EQ(swup_conf_get_elem(clt_mac(0).c_str(), nullptr, nullptr), 0);
    EXPECT_EQ(get_dev_history_count_ram(DI_ROLE_CNU, DI_ONLINE), 3);
    EXPECT_EQ(bytes(status_of_rounds()), bytes(probe_status{2, 2, 1'000'000}));
}

TEST_F(ProbeRound, CallsTheAgentLessAndLessAndLetsItCallBack) {
    agent::on_call([](const std::string& call) {
        EXPECT_GE(get_di_elem_count(255, 255), 1) << call;
        EXPECT_EQ(mem_cpy_white_1(), 0);
        status_of_rounds();
    });
    run_rounds();
    EXPECT_EQ(
        agent::take_calls(),
        (Calls{"est_add_topology_trap()", "refresh_eoconlinecltentry(0, 0)",
               "qz_est_add_clt_line_alarm(" + clt_mac(0) + ", 1, 1)", cnu_line_alarm(0, 1, 2), cnu_line_alarm(1, 1, 3),
               cnu_line_alarm(2, 1, 4), "refresh_EoCCNUWhiteList(0, 0)", "reflash_online_cnu_table_init()",
               "reflash_online_cnu_table_init()", "reflesh_port_info_from_file()", "refresh_vlan_from_file()",
               "refresh_port_broadcast_to_entry()", "init_statistic_table_tuvo_cnu()", "est_add_topology_trap()"}));
    run_rounds();
    EXPECT_EQ(agent::take_calls(), (Calls{"refresh_EoCCNUWhiteList(0, 0)", "reflash_online_cnu_table_init()"}));

    plant.forget_requests();
    run_rounds();
    EXPECT_EQ(agent::take_calls(), Calls{});
    EXPECT_EQ(plant.requests().size(), 4);
    EXPECT_EQ(record_of(cnu_mac(0)).last_answer_round, 3);
}

TEST_F(ProbeRound, AgentMayRemoveTheCnuThatItIsBeingToldOf) {
    agent::on_call([](const std::string& call) {
        if (call != cnu_line_alarm(0, 1, 2)) return;
        EXPECT_EQ(record_of(cnu_mac(0)).status, DI_ONLINE);
        EXPECT_EQ(del_di_one_elem(cnu_mac(0).c_str()), 0);
        EXPECT_EQ(cnu_list_del_elem_1(cnu_mac(0).c_str()), 0);
    });
    run_rounds();
    EXPECT_EQ(get_di_elem(cnu_mac(0).c_str(), nullptr), -10);
    EXPECT_EQ(cnu_list_get_reg_count(255), 2);
    for (const int cnu : {1, 2}) {
        const di_elem record = record_of(cnu_mac(cnu));
        EXPECT_EQ(std::tuple(record.id, record.tei, record.status), std::tuple(cnu + 1, cnu + 2, 1));
    }
}

TEST_F(ProbeRound, IdentityIsAskedForUntilItHasBeenRead) {
    plant.refuse({.type = sim::request::read_block, .mac = cnu_mac(0)});
    plant.refuse({.type = sim::request::version, .mac = cnu_mac(0)});
    run_rounds();
    EXPECT_EQ(in_err_log("**ERR** get device's PIB data *FAIL* !|" + cnu_mac(0)), 1);
    EXPECT_EQ(in_err_log("==NTF== query device node version *FAIL* !|" + cnu_mac(0)), 1);
    EXPECT_EQ(online_devices(), 4);

    run_rounds(2);
    EXPECT_STREQ(record_of(cnu_mac(0)).model, sim::cnu_model);
    EXPECT_EQ(plant.requests(sim::request::version, cnu_mac(0)).size(), 2);
}

TEST_F(ProbeRound, SilentCnuGoesOfflineAgesOutAndComesBackWithItsId) {
    settle();
    run_rounds_up_to(18);
    plant.unplug(cnu_mac(1));
    run_rounds();
    EXPECT_EQ(agent::take_calls(), (Calls{cnu_line_alarm(1, 0, 5), "est_add_topology_trap()"}));
    EXPECT_EQ(white_row_of(cnu_mac(1)).online, 0);

    sim::clock::advance(301);
    run_rounds();
    EXPECT_EQ(record_of(cnu_mac(1)).status, DI_OFFLINE);
    run_rounds();
    EXPECT_EQ(get_di_elem(cnu_mac(1).c_str(), nullptr), -10);

    plant.replug(cnu_mac(1));
    run_rounds();
    EXPECT_EQ(record_of(cnu_mac(1)).id, 2);
    EXPECT_EQ(agent::calls("alarm"), Calls{cnu_line_alarm(1, 1, 6)});
}

TEST_F(ProbeRound, NoNetworkMeansOfflineButAnOddRoleChangesNothing) {
    settle();
    plant.refuse(network_of(cnu_mac(0)));
    plant.edit(network_of(cnu_mac(1)), [](sim::Bytes& frame) { frame[role_byte] = 3; });
    plant.edit(network_of(cnu_mac(2)), [](sim::Bytes& frame) { frame[role_byte] = 2; });
    run_rounds();

    EXPECT_EQ(agent::calls("alarm"), Calls{cnu_line_alarm(0, 0, 5)});
    EXPECT_EQ(in_err_log("**ERR** NONE network found for the device node - skip - !|" + cnu_mac(0) + "|2|"), 1);
    const std::string trace = read_file("/syscfg/net-snmp/nwi_mme_trc.log");
    for (const char* title : {"DEV NET ROLE CODE UNDEFINED", "DEV NET ROLE CHANGED"})
        EXPECT_EQ(occurrences(trace, title), 1);
    const di_elem cnu = record_of(cnu_mac(2));
    EXPECT_EQ(std::tuple(cnu.role, cnu.status, cnu.last_answer_round), std::tuple(2, 1, 2));
}

TEST_F(ProbeRound, BusyCommandLockLeavesEveryStatusAlone) {
    settle();
    std::atomic<bool> answer_held = false;
    plant.on_request({.type = sim::request::reset}, [&](const sim::Request&) {
        answer_held = true;
        eventually([&] { return !answer_held; });
    });
    const std::jthread long_command([] { EXPECT_EQ(dcc_reset_device(&int6k, cnu_mac(0).c_str()), 0); });
    ASSERT_TRUE(eventually([&] { return answer_held.load(); }));

    run_rounds();
    EXPECT_EQ(online_devices(), 4);
    EXPECT_EQ(agent::calls(), Calls{});
    EXPECT_EQ(in_err_log("##ERR## wait mutex fail !"), 4);
    answer_held = false;
}

TEST_F(ProbeRound, TakesOnlyTheStationsThatTheFrameHoldsAndThatCanBeDevices) {
    plant.edit(network_of(clt_mac(0)), [](sim::Bytes& frame) {
        frame.resize(first_station + station_size);
        frame[station_count_byte] = '\xFF';
        for (const char* mac : {"000000000000", "FFFFFFFFFFFF", "00B052000001"}) frame += from_hex(mac) + "123456789";
        frame += from_hex("02CA00000003") + "1234";
    });
    run_rounds();
    EXPECT_EQ(get_di_elem_count(255, 255), 2);
    EXPECT_EQ(cnu_list_get_reg_count_1(255), 1);
    EXPECT_EQ(in_err_log("==ERR== DA hold a invaid EMPTY/BROADCAST MAC address - skip - !"), 3);
    EXPECT_EQ(in_err_log("|00:B0:52:00:00:01|3|"), 1);
}

TEST_F(ProbeRound, CnuWithoutAWhiteListRowGetsACountedIdUntilTheRoundClearsTheBusyWord) {
    file_flag = 1;
    run_rounds();
    EXPECT_EQ(online_devices(), 4);
    EXPECT_EQ(record_of(cnu_mac(2)).id, 3);
    EXPECT_EQ(cnu_list_get_reg_count_1(255), 0);
    EXPECT_EQ(file_flag, 0);
    run_rounds();
    EXPECT_EQ(cnu_list_get_reg_count_1(255), 3);
}

TEST_F(ProbeRound, WhiteListIndexOfZeroDoesNotHideTheCnu) {
    cnu_WL_elem row{};
    put_text(row.mac, cnu_mac(0));
    cnu_list_set_elem_snmp(&row);
    settle();
}

TEST_F(ProbeRound, NewCnuGetsNoIdThatAnotherStillHas) {
    settle();
    plant.unplug(cnu_mac(2));
    cnu_list_del_elem_1(cnu_mac(2).c_str());
    const std::string newcomer = plant.add_cnu(clt_mac(0));
    run_rounds();
    EXPECT_EQ(white_row_of(newcomer).index, record_of(cnu_mac(2)).id);
    EXPECT_EQ(record_of(newcomer).id, 4);
}

TEST_F(ProbeRound, CnuFindsItsCltAgainEveryTenthRound) {
    settle();
    di_elem cnu = record_of(cnu_mac(0));
    cnu.parent_id = 4;
    _set_di_elem(&cnu, 0);
    run_rounds_up_to(10);
    EXPECT_EQ(record_of(cnu_mac(0)).parent_id, 4);
    run_rounds();
    EXPECT_EQ(record_of(cnu_mac(0)).parent_id, 1);
}

TEST_F(ProbeRound, ProgramsTheConfiguredShortNetworkId) {
    const auto snid_after_round = [&] {
        run_rounds();
        return plant.device(clt_mac(0)).pib[8008];
    };
    set_eoc_conf(1002, "21");
    plant.refuse({.type = sim::request::write_block});
    EXPECT_EQ(snid_after_round(), 1);
    EXPECT_EQ(in_com_log("[5]  set---snid fail>>>>>"), 1);
    EXPECT_EQ(snid_after_round(), 5);
    EXPECT_EQ(in_com_log("[1] Set  Clt  snid----"), 2);

    unlink("/syscfg/eoc_snmp.conf");
    EXPECT_EQ(snid_after_round(), 5);
    plant.register_clts();  // a file without the setting
    EXPECT_EQ(snid_after_round(), 1);
    run_rounds();
    EXPECT_EQ(plant.device(clt_mac(0)).pib_commits, 2);

    plant.change(clt_mac(0),
                 [](sim::Device& clt) { clt.pib = sim::make_pib({.role = sim::Role::clt, .length = 8008}); });
    set_eoc_conf(1002, "9");
    plant.forget_requests();
    run_rounds();
    EXPECT_FALSE(plant.requests(sim::request::read_block).empty());
    EXPECT_TRUE(plant.requests(sim::request::write_block).empty());
}

TEST_F(ProbeRound, CpuAndMemoryAlarmsGoOutOnceUntilTheValueHasReturned) {
    const auto alarms_at = [](int cpu, int memory) {
        set_cpu_and_memory_use(cpu, memory);
        run_rounds(2);
        return agent::take_calls("alarm");
    };
    const auto set_level = [](int parameter, char level) {
        epl_analog_elem record{};
        epl_get_analog_elem2(parameter, &record, nullptr);
        record.alarm_level = level;
        record.threshold1 = 90;
        record.threshold2 = 80;
        epl_set_analog_elem(&record);
    };
    settle();
    for (const int parameter : {108, 109}) set_level(parameter, '1');
    agent::set_result("qz_est_add_cpu_over_load_alarm", -1);
    EXPECT_EQ(alarms_at(95, 85), (Calls{"qz_est_add_cpu_over_load_alarm(" + clt_mac(0) + ", 2, 95, 5, 95)",
                                        "qz_est_add_free_memory_lack_alarm(" + clt_mac(0) + ", 3, 85, 6, 85)"}));
    EXPECT_EQ(in_err_log("**ERR** Add a **CPU-OVER-LOAD** alarm trap **FAIL** !|CPU OVER LOAD|-1|"), 1);
    EXPECT_EQ(alarms_at(99, 99), Calls{});

    // Only the memory alarm is re-armed while it is disabled.
    for (const int parameter : {108, 109}) set_level(parameter, '0');
    EXPECT_EQ(alarms_at(80, 80), Calls{});
    EXPECT_EQ(alarms_at(99, 99), Calls{});
    for (const int parameter : {108, 109}) set_level(parameter, '1');
    EXPECT_EQ(alarms_at(99, 99), Calls{"qz_est_add_free_memory_lack_alarm(" + clt_mac(0) + ", 2, 99, 7, 99)"});
    EXPECT_EQ(alarms_at(80, 99), Calls{});
    EXPECT_EQ(alarms_at(81, 99), Calls{"qz_est_add_cpu_over_load_alarm(" + clt_mac(0) + ", 3, 81, 8, 81)"});
}

TEST_F(ProbeRound, AttenuationAlarmsAreKeptApartWhateverTheIds) {
    epl_analog_elem limits{};
    epl_get_analog_elem2(102, &limits, nullptr);
    std::tie(limits.threshold1, limits.threshold2) = std::tuple(60, 50);
    epl_set_analog_elem(&limits);
    for (int cnu = 0; const uint32_t id : {768U, 2 * 768U, 0xFFFF'FFFFU}) {
        cnu_WL_elem row{.index = id};
        put_text(row.mac, cnu_mac(cnu++));
        cnu_list_set_elem_snmp(&row);
    }
    auto alarms_at = [&, round = 0](std::array<uint8_t, 3> attenuations) mutable {
        run_rounds_up_to(std::exchange(round, round + 10));
        for (int i = 0; i < 3; ++i)
            plant.change(cnu_mac(i), [&](sim::Device& cnu) { cnu.downstream.attenuation = attenuations[i]; });
        run_rounds();
        return agent::take_calls("attenuation").size();
    };
    EXPECT_EQ(alarms_at({70, 70, 70}), 3);
    EXPECT_EQ(alarms_at({70, 20, 70}), 0);
    EXPECT_EQ(alarms_at({70, 70, 70}), 1);
}

TEST_F(ProbeRound, BacksUpOnlyAWholeWhiteList) {
    run_rounds();
    const std::string whole = read_file(white_list_file);
    for (const std::string& damaged : {whole + "x", "x" + whole.substr(1)}) {
        write_file(white_list_file, damaged);
        run_rounds();
        EXPECT_FALSE(exists(white_list_backup));
    }
    write_file(white_list_file, whole);
    run_rounds();
    EXPECT_EQ(read_file(white_list_backup), whole);
}

TEST_F(ProbeRound, BackupKeepsItsPermissionsOrTakesThoseOfTheFile) {
    const auto backup_mode_after_round = [] {
        const std::string saved = read_file(white_list_file);
        run_rounds();
        EXPECT_EQ(read_file(white_list_backup), saved);
        struct stat backup {};
        stat(white_list_backup, &backup);
        return backup.st_mode & ALLPERMS;
    };
    run_rounds();
    umask(027);
    chmod(white_list_file, 0777);
    EXPECT_EQ(backup_mode_after_round(), 0750);
    chmod(white_list_backup, 0604);
    EXPECT_EQ(backup_mode_after_round(), 0604);

    // A copy that cannot be written is made anew.
    chmod(white_list_backup, 0444);
    keep_only_capabilities(1 << CAP_NET_RAW);
    EXPECT_EQ(backup_mode_after_round(), 0750);
}

TEST_F(ProbeRound, FullDiskLeavesFileAndBackupWholeAndStillClearsTheBusyWord) {
    settle();
    const std::string backup = read_file(white_list_backup);
    const FullDisk full;
    file_flag = 1;
    run_rounds();
    EXPECT_EQ(file_flag, 0);
    EXPECT_EQ(cnu_list_get_reg_count(255), 3);
    EXPECT_EQ(read_file(white_list_backup), backup);
}

TEST_F(ProbeRound, AnnouncesTheAddressAfterMoreThanAMinute) {
    write_file("/syscfg/sysconfig", "");
    set_eoc_conf(2, "10.0.0.5");
    set_eoc_conf(4, "10.0.0.1");
    const Wire wire;
    const auto frames_after = [&](long seconds) {
        sim::clock::advance(seconds);
        run_rounds();
        return wire.drain(of_type(0x0806)).size();
    };
    EXPECT_EQ(frames_after(60), 0);
    EXPECT_EQ(frames_after(1), 2);
    EXPECT_EQ(frames_after(60), 0);
    EXPECT_EQ(frames_after(-3600), 2);
}

TEST_F(ProbeRound, RemovalsInMidRoundSkipNobodyAndMixUpNothing) {
    settle();
    plant.on_request(network_of(cnu_mac(1)), [](const sim::Request&) {
        for (const int cnu : {0, 1}) EXPECT_EQ(del_di_one_elem(cnu_mac(cnu).c_str()), 0);
    });
    run_rounds();
    EXPECT_EQ(plant.requests(sim::request::network_info).size(), 4);
    EXPECT_EQ(get_di_elem_count(255, 255), 2);
    const di_elem last = record_of(cnu_mac(2));
    EXPECT_EQ(std::tuple(last.tei, last.last_answer_round), std::tuple(4, 3));
    run_rounds();
    EXPECT_EQ(online_devices(), 4);
}

TEST_F(ProbeRound, AgentReadsAndWritesWhileRoundsRun) {
    settle();
    const auto repeat = [](auto work) {
        return std::jthread([=](const std::stop_token& stop) {
            for (int i = 0; !stop.stop_requested(); ++i) {
                work(i);
                usleep(100);
            }
        });
    };
    const std::jthread reader = repeat([](int i) {
        di_node* list = nullptr;
        EXPECT_GE(get_di_elem_list(DI_ROLE_CNU, DI_ONLINE, &list), 2);
        for (const di_node* node = list; node; node = node->next) EXPECT_EQ(node->elem.mac, cnu_mac(node->elem.id - 1));
        free_di_list(list);
        if (i % 50 == 0) del_di_one_elem(cnu_mac(0).c_str());
        EXPECT_GE(status_of_rounds().round_count, 3);
    });
    const std::jthread writer = repeat([](int i) {
        cnu_WL_elem row = white_row_of(cnu_mac(1));
        EXPECT_EQ(row.attr_word2, i);
        ++row.attr_word2;
        EXPECT_EQ(cnu_list_set_elem_1(&row), 0);
        EXPECT_EQ(get_cnu_index_list(&row, 2), 0);
    });
    run_rounds(25);
}

TEST(RegisteredClts, AreLookedForInEveryRoundUntilThereAreSome) {
    const sim::Plant plant(2, 0);
    ASSERT_EQ(init_dev_control_env(), 0);
    run_rounds();
    EXPECT_EQ(in_err_log("|Read CLT registered entry FAILED !|-40|"), 1);
    write_file("/syscfg/eoc_snmp.conf", "");
    set_eoc_conf(1000, "");
    run_rounds();
    EXPECT_EQ(in_err_log("|NONE CLT registered entry found !|0|"), 1);

    plant.register_clts();
    run_rounds(2);
    EXPECT_EQ(in_com_log("[2] -->> --- LOAD REGISTERED CLT NODEs --- "), 1);
    EXPECT_EQ(in_trc_log("|DUMP|"), 2);
    EXPECT_EQ(record_of(clt_mac(1)).parent_id, 2);
    EXPECT_EQ(status_of_rounds().round_count, 5);
}

TEST(RegisteredClts, GetACountedIdWhenTheCltListIsFull) {
    for (int number = 1; number <= 4; ++number) {
        clt_list_elem row{};
        put_text(row.mac, numbered_mac(number));
        ASSERT_EQ(clt_list_set_elem_ram(&row), 0);
    }
    const sim::Plant plant(2, 0);
    start_library(plant);
    run_rounds();
    EXPECT_EQ(in_err_log("|clt_list_set_elem|-30|"), 2);
    for (const uint32_t id : {1, 2}) {
        EXPECT_EQ(get_di_elem2(id, id, nullptr), 0);
        EXPECT_EQ(swup_conf_get_elem2(id, 0, nullptr, nullptr), 0);
    }
}

TEST(FullPlant, IsFoundWholeAndOneCnuMoreIsSkipped) {
    sim::Plant plant(4, 256);
    start_library(plant);
    run_rounds();
    EXPECT_EQ(online_devices(), 260);
    for (int i = 0; i < 256; ++i) {
        const di_elem cnu = record_of(cnu_mac(i));
        EXPECT_EQ(std::pair(cnu.id, cnu.parent_id), std::pair(white_row_of(cnu_mac(i)).index, i % 4 + 1U));
    }

    const std::string extra = plant.add_cnu(clt_mac(0));
    run_rounds();
    EXPECT_EQ(in_err_log("the device info table is FULL - skip - !|" + extra + "|260|"), 1);
    EXPECT_EQ(online_devices(), 260);
}

}  // namespace
