#include <eoc/device_status.h>
#include <eoc/system.h>

#include "sim/box/box.h"
#include "tests/support/rounds.h"

using namespace test;
using agent::Calls;

namespace {

constexpr char cnu_mac[] = "02:00:00:00:00:07";

di_elem new_cnu() { return {.mac = "02:00:00:00:00:07", .role = DI_ROLE_CNU, .cco_mac = "CLT"}; }

TEST(DeviceStatus, CnuChangesRaiseAlarmsAndKeepTimesAndTheWhiteList) {
    sim::clock::freeze(1000);
    di_elem cnu = new_cnu();
    cnu.switch_read_count = 3;
    EXPECT_EQ(_set_di_elem_status(&cnu, 0), 0);
    EXPECT_EQ(cnu_list_get_table_capacity_1(), 0);

    EXPECT_EQ(_set_di_elem_status(&cnu, 1), 1);
    EXPECT_EQ(cnu.switch_read_count, 0);
    const cnu_WL_elem row = white_row_of(cnu_mac);
    EXPECT_EQ(std::tuple(row.index, row.auth_status, row.online, row.change_count), std::tuple(1, 1, 1, 1));

    for (const long seconds : {30, -500, 12}) {
        sim::clock::advance(seconds);
        EXPECT_EQ(_set_di_elem_status(&cnu, 1), 0);
    }
    EXPECT_EQ(std::tuple(cnu.online_seconds, cnu.status_update_time, cnu.status_change_time),
              std::tuple(42, 542, 1000));

    sim::clock::advance(8);
    agent::set_result("qz_est_add_cnu_line_alarm", 5);
    EXPECT_EQ(_set_di_elem_status(&cnu, 0), 1);
    EXPECT_EQ(std::tuple(cnu.status, cnu.online_seconds, cnu.status_change_time), std::tuple(0, 42, 550));
    EXPECT_EQ(white_row_of(cnu_mac).online, 0);
    EXPECT_EQ(agent::calls(), (Calls{"qz_est_add_cnu_line_alarm(CLT, 02:00:00:00:00:07, 1, 1, 1)",
                                     "qz_est_add_cnu_line_alarm(CLT, 02:00:00:00:00:07, 0, 2, 0)"}));
    EXPECT_EQ(in_err_log("**ERR** Add CNU new status change trap **FAIL** !|CNU STATUS|5|"), 1);
    EXPECT_EQ(_set_di_elem_status(nullptr, 1), 0);
}

TEST(DeviceStatus, OfflineCltIsReportedOnceAfterTheFirstThreeUpdates) {
    di_elem clt{.mac = "CLT", .role = DI_ROLE_CLT};
    for (const int status : {1, 0, 0, 1, 1}) _set_di_elem_status(&clt, status);
    EXPECT_EQ(agent::take_calls(),
              (Calls{"qz_est_add_clt_line_alarm(CLT, 1, 1)", "qz_est_add_clt_line_alarm(CLT, 2, 1)"}));
    for (const int status : {0, 0}) _set_di_elem_status(&clt, status);
    EXPECT_EQ(agent::take_calls(), Calls{"qz_est_add_clt_line_alarm(CLT, 2, 1)"});
    EXPECT_EQ(in_com_log("---CLT-onlie-trap"), 2);
}

TEST(DeviceStatus, BusyWhiteListLosesTheUpdateButNotTheStatus) {
    di_elem cnu = new_cnu();
    file_flag = 1;
    EXPECT_EQ(_set_di_elem_status(&cnu, 1), 1);
    for (const std::string verb : {"set", "get"})
        EXPECT_EQ(in_err_log("--ERR-- " + verb + " CNU white list elem **ERROR** !|" + cnu_mac + "|-20|"), 1);

    cnu_WL_elem row{.mac = "02:00:00:00:00:07"};
    EXPECT_EQ(_get_cnu_white_list_elem1(&row, 0), -10);
    file_flag = 0;
    EXPECT_EQ(_get_cnu_white_list_elem(&row, 0), 0);
    EXPECT_EQ(std::tuple(row.index, row.auth_status, row.online), std::tuple(1, 1, 1));

    file_flag = 1;
    EXPECT_EQ(_set_di_elem_status(&cnu, 0), 1);
    EXPECT_EQ(white_row_of(cnu_mac).online, 1);
    EXPECT_EQ(in_err_log("--ERR-- update CNU white list elem status **ERROR** !"), 1);
}

TEST(DeviceStatus, UpdatesNeverUndoWhatTheAgentStores) {
    di_elem cnu = new_cnu();
    _set_di_elem_status(&cnu, 1);
    const Rival rival = agent_editing(cnu_mac);
    for (const int status : {1, 0, 1}) {
        _set_di_elem_status(&cnu, status);
        EXPECT_EQ(white_row_of(cnu_mac).online, status);
    }
}

TEST(DeviceStatus, RowBehindAFreeSlotIsUpdatedAndNotAuthorisedAnew) {
    cnu_list_set_table_capacity_1(1);
    cnu_WL_elem row{.index = 9, .mac = "02:00:00:00:00:07"};
    cnu_list_set_elem_snmp(&row);
    row.auth_status = 0;
    cnu_list_set_elem_snmp(&row);

    di_elem cnu = new_cnu();
    _set_di_elem_status(&cnu, 1);
    row = white_row_of(cnu_mac);
    EXPECT_EQ(std::tuple(row.index, row.auth_status, row.online), std::tuple(9, 0, 1));
}

TEST(AlarmLevels, EachParameterHasItsRule) {
    const int values[] = {81, 80, 70, 60, 59, 50, 49};
    const struct {
        std::vector<int> parameters, severities, classes;
        bool rearms;
    } rules[] = {{{101}, {-1, -1, -1, -1, 5, 5, 4}, {-1, -1, 1, 2, 3, 3, 4}, false},
                 {{102, 108}, {2, 3, -1, -1, -1, -1, -1}, {4, 3, 2, 1, 1, -1, -1}, true},
                 {{103, 104}, {-1, -1, -1, -1, 4, 4, 5}, {4, 3, 2, 1, 1, -1, -1}, true},
                 {{105, 106, 107}, {2, 3, -1, -1, -1, -1, -1}, {4, 3, 2, 1, 1, -1, -1}, false},
                 {{109}, {2, 3, -1, -1, -1, -1, -1}, {-1, -1, 1, 2, 3, 3, 4}, true},
                 {{100, 110}, std::vector(7, -1), std::vector(7, -1), false}};
    epl_analog_elem record{.alarm_level = '1', .threshold1 = 80, .threshold2 = 70, .threshold3 = 60, .threshold4 = 50};
    for (const auto& rule : rules) {
        for (const int parameter : rule.parameters) {
            for (size_t i = 0; i < std::size(values); ++i) {
                SCOPED_TRACE(testing::Message() << parameter << " at " << values[i]);
                int raised = 1;
                EXPECT_EQ(_get_alarm_level_to_qz(parameter, &record, values[i], &raised), rule.severities[i]);
                EXPECT_EQ(raised == 0, rule.rearms && rule.severities[i] == -1);
                EXPECT_EQ(_get_alarm_level(parameter, &record, values[i]), rule.classes[i]);
            }
        }
    }

    record.alarm_level = '3';
    int raised = 1;
    EXPECT_EQ(_get_alarm_level_to_qz(109, &record, 85, &raised), -1);
    EXPECT_EQ(_get_alarm_level_to_qz(109, &record, 75, &raised), 3);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(_get_alarm_level(108, &record, 70), -1);
    EXPECT_EQ(_get_alarm_level(108, nullptr, 99), -1);
    EXPECT_EQ(_get_alarm_level_to_qz(108, nullptr, 99, &raised), -1);
}

TEST(RebootCheck, RebootsOnlyAtNightWhenAllowedAndShortOfMemory) {
    constexpr time_t midnight = 1'286'841'600;  // 2010-10-12
    const auto reboots_at = [](int minute, int memory) {
        write_file(BOX_REBOOTS, "");
        sim::clock::freeze(midnight + minute * 60);
        _reboot_check(memory);
        return !read_file(BOX_REBOOTS).empty();
    };
    _read_alarm_threshold();  // the default table's second threshold is 4,000
    EXPECT_FALSE(reboots_at(180, 100));
    write_file("/syscfg/eoc_snmp.conf", "");
    set_eoc_conf(1002, "1");
    for (const auto& [minute, memory] : {std::pair{119, 100}, {300, 100}, {180, 4001}, {180, -1}})
        EXPECT_FALSE(reboots_at(minute, memory)) << minute << " " << memory;

    EXPECT_TRUE(reboots_at(120, 4000));
    EXPECT_EQ(in_com_log("(reboot) ..."), 1);
    EXPECT_EQ(in_err_log("more than 1 times today"), 0);

    write_file("/syscfg/eoc_analog_param_tbl.dat", std::string(4000, 'x'));
    _read_alarm_threshold();  // the built-in one is 6,000
    EXPECT_EQ(in_err_log("**WARNNING** get alarm threshold param **ERROR** !|PAR_INDEX_"), 9);
    EXPECT_TRUE(reboots_at(299, 6000));
    EXPECT_EQ(in_err_log("more than 1 times today !|20101012|6000|"), 1);
}

}  // namespace
