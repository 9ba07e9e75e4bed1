/*
 * Runs the library's polling rounds against a simulated plant and checks what each round reads,
 * programs and reports. Tests change the device, the tables or the clock, run a number of rounds,
 * and compare the records, the requests sent, the logs and the calls made to the agent. Much
 * depends on the round's number: switches are read from the second round on, while statistics and
 * loop checks come back at intervals, so tests advance to a given round first. Settings reach a
 * switch from the model, from stored settings of a marked CNU, or through a withdrawn
 * authorisation. The last test lets the agent program a device at the same time.
 */
#include <eoc/alarm_params.h>
#include <eoc/cnu_programming.h>
#include <eoc/cnu_state.h>

#include <algorithm>
#include <atomic>

#include "tests/support/rounds.h"

using namespace test;
using agent::Calls;

namespace {

/// A CLT, a CNU whose switch is managed and one whose switch is not.
class RoundPhases : public testing::Test {
protected:
    // Runs after all members are initialised, so the library starts on a plant that already
    // contains the foreign CNU.
    RoundPhases() { start_library(plant); }

    int stores(const std::string& mac) const { return plant.device(mac).module_commits; }
    int stores() const { return stores(cnu); }

    /// A mask, from the switch itself.
    int open_ports() const {
        const sim::CnuSwitch registers = plant.device(cnu).ethernet;
        int mask = 0;
        // Bit 0x0800 closes a port, and `!` binds before the shift: an open port contributes 1 at
        // its own position, so 0b1101 means that port 1 is closed.
        for (int port = 0; port < 4; ++port) mask |= !(registers.get(port, 0, 0) & 0x0800) << port;
        return mask;
    }

    // Writes the whole record back, not just the edited field, so it is meant for use between
    // rounds. A failed assertion leaves this helper but not the test.
    void change_record(const std::function<void(di_elem&)>& edit) const {
        di_elem record = record_of(cnu);
        edit(record);
        ASSERT_EQ(_set_di_elem(&record, 0), 0);
    }

    // Edits the table as last saved, so successive calls add up.
    static void change_model(const std::function<void(cnu_model_elem_new&)>& edit) {
        const auto table = make<cnu_model_table_new>();
        ASSERT_EQ(cnu_config_get_model_tbl_data_new(table.get()), 0);
        edit(table->rows[0]);
        ASSERT_EQ(cnu_config_save_new_tbl(table.get(), 2), 0);
    }

    // The list is keyed by the CNU's id together with that of its CLT, not by address.
    rtk8306_dev_elem listed() const {
        rtk8306_dev_elem settings{};
        EXPECT_EQ(cnu_rtk8306_switch_get_dev_ram(record_of(cnu).id, record_of(clt).id, &settings), 0);
        return settings;
    }

    // Takes two rounds: in the first the CNU fails to answer and goes off line, in the second it
    // returns and its switch is read again. Comparing after this shows whether settings survive a
    // real read and are not just remembered.
    void reconnect() {
        plant.refuse({.type = sim::request::network_info, .mac = cnu});
        run_rounds();
        EXPECT_EQ(record_of(cnu).status, 0);
        plant.forget_requests();
        run_rounds();
        EXPECT_FALSE(plant.requests(sim::request::mdio, cnu).empty());
    }

    void set_loop(bool looped) {
        plant.change(cnu, [=](sim::Device& device) { device.ethernet.set_loop(2, looped); });
    }

    void set_blocks_sent(uint64_t blocks) {
        plant.change(cnu, [=](sim::Device& device) { device.tx.blocks_passed = blocks; });
    }

    sim::Plant plant{1, 1};
    const std::string clt = sim::clt_mac(0);
    const std::string cnu = sim::cnu_mac(0);
    // Depends on `plant` and `clt`, so it has to be declared after both.
    const std::string foreign = plant.add_cnu(clt, sim::Chip::int6400, "QZ-TRM-61B");
};

TEST_F(RoundPhases, SwitchesAreReadOnceFromTheSecondRoundOnAndAFailedReadChangesNothing) {
    run_rounds();
    EXPECT_TRUE(plant.requests(sim::request::mdio).empty());
    const Calls calls = agent::calls();
    const Calls refreshers = {"reflesh_port_info_from_file()", "refresh_vlan_from_file()",
                              "refresh_port_broadcast_to_entry()"};
    // `std::search` looks for an unbroken run, so the three refreshers must follow each other
    // directly and in this order.
    EXPECT_NE(std::search(calls.begin(), calls.end(), refreshers.begin(), refreshers.end()), calls.end());

    // Keeps the model from being programmed, so that this test sees reads alone; the zero stores
    // further down confirm it.
    change_white_row(cnu, [](cnu_WL_elem& row) { row.conf_status = 0; });
    plant.change(cnu, [](sim::Device& device) { device.ethernet.set_link(1, false); });
    // The read breaks off late, at its hundredth request. Nothing of the part already read may
    // show up in the record, and the other CNU is read regardless.
    plant.refuse({.type = sim::request::mdio, .mac = cnu, .nth = 100});
    run_rounds();
    EXPECT_EQ(std::tuple(record_of(cnu).switch_read_count, record_of(cnu).port_count), std::tuple(0, 0));
    EXPECT_EQ(record_of(foreign).switch_read_count, 1);

    run_rounds();
    const di_elem record = record_of(cnu);
    EXPECT_EQ(std::tuple(record.switch_read_count, record.port_count, record.ports[3].pvid), std::tuple(1, 4, 1));
    EXPECT_EQ(std::tuple(listed().ports[0].link_status, listed().ports[1].link_status), std::tuple(1, 0));
    EXPECT_EQ(in_com_log(" Read the 8306 OK----"), 2);

    // Nothing has changed, so three devices cost three requests, and neither the switches nor the
    // configuration files are read again.
    plant.forget_requests();
    run_rounds();
    EXPECT_EQ(plant.requests().size(), 3) << "a steady round asks each device once";
    EXPECT_EQ(stores(), 0);
    EXPECT_EQ(agent::count("refresh_vlan_from_file"), 1);

    uint8_t up = 9;
    EXPECT_EQ(get_cnu_port_link_state(0, record.id, 1, &up), 0);
    EXPECT_EQ(up, 0);
    EXPECT_EQ(get_cnu_port_link_state(0, 99, 1, &up), -1);
    EXPECT_EQ(in_err_log("**not found cnu**ERROR**!|eoc_cnu_wh_list_tbl2|"), 1);
}

TEST_F(RoundPhases, TheDefaultModelIsProgrammedOnceAndAfterAFailureAgain) {
    // The second round tries the default model and its store is refused; the record must not claim
    // rates that the switch never got.
    plant.refuse({.type = sim::request::module_operation});
    run_rounds(2);
    EXPECT_EQ(record_of(cnu).ports[0].rate_dir0, 0);

    run_rounds(2);
    // Reading the switch again must not lead to another store: what it holds has to compare equal
    // to the model.
    reconnect();
    EXPECT_EQ(stores(), 1);
    EXPECT_EQ(stores(foreign), 0);
    const di_elem record = record_of(cnu);
    EXPECT_EQ(std::tuple(record.ports[3].rate_dir0, record.ports[3].rate_dir1, record.storm_level),
              std::tuple(8192, 16384, 80));
    EXPECT_EQ(in_com_log("[0]  ---Mode  config   CNU   OK "), 1);
}

TEST_F(RoundPhases, EachChangeOfTheModelIsProgrammedOnceAndReadsBackEqual) {
    using Model = cnu_model_elem_new;
    const auto use_vlans = [](Model& model) {
        for (cnu_model_port& port : model.ports) port.vlan_mode = 1;
    };
    // The number is the reason that the log gives for programming: 1 for storm settings, 2 for
    // settings of a port, 3 for a trunk's VLANs. The order counts, as the changes accumulate:
    // without VLANs the PVID would be replaced by 1, and the bitmap matters only once port 3 is a
    // trunk.
    const std::pair<int, std::function<void(Model&)>> changes[] = {
        {1, [](Model& model) { model.ports[0].storm1.enable = 80; }},  // as in a new table
        {1, [](Model& model) { model.ports[0].storm1.level = 640; }},
        {1, [](Model& model) { model.ports[0].storm2.enable = 1; }},
        {1, [](Model& model) { model.ports[0].storm3.enable = 1; }},
        {2, [](Model& model) { model.ports[1].port_enable = 0; }},
        {2, [](Model& model) { model.ports[1].port_enable = 2; }},
        {2, [](Model& model) { model.ports[1].port_priority = 3; }},
        {2, [](Model& model) { model.ports[2].dot1p_priority = 7; }},
        {2, [](Model& model) { model.ports[0].rate_dir0 = model.ports[3].rate_dir0 = 102400; }},
        {2, [](Model& model) { model.ports[3].rate_dir1 = 10000; }},
        {2, [](Model& model) { model.ports[1].rate_dir0 = 512, model.ports[1].rate_dir1 = 204'800; }},
        {2, use_vlans},
        {2, [](Model& model) { model.ports[3].pvid = 200; }},
        {2, [](Model& model) { model.ports[3].vlan_mode = 2; }},
        {3, [](Model& model) { model.ports[3].vlan_bitmap[511] = 1 << 5; }},
    };
    run_rounds(2);
    for (const auto& change : changes) {
        SCOPED_TRACE(&change - changes);
        const std::string reason = "[" + std::to_string(change.first) + "]  ---reslut ";
        const int stores_before = stores();
        clear_logs();
        change_model(change.second);
        run_rounds();
        EXPECT_EQ(in_com_log(reason), 1);
        reconnect();
        // One store in the change's own round and none after the reconnection. Rates such as 10000
        // or 204'800 are the hard cases, since the register holds coarse steps and has no value
        // for speeds above the line rate.
        EXPECT_EQ(stores(), stores_before + 1);
    }
    // Bit 5 of byte 511 is VLAN 511 * 8 + 5 + 1 = 4094.
    EXPECT_EQ(std::tuple(listed().ports[3].pvid, listed().ports[3].vlan_bitmap[511]), std::tuple(200, 1 << 5));
}

TEST_F(RoundPhases, AMarkedCnuGetsItsStoredSettingsOnce) {
    run_rounds(2);
    // Takes the model out of play, which would otherwise undo the settings stored below.
    change_white_row(cnu, [](cnu_WL_elem& row) { row.conf_status = 0; });
    rtk8306_dev_elem settings = listed();
    settings.ports[1].port_enable = 0;
    ASSERT_EQ(cnu_rtk8306_switch_set_dev2_ram(settings.dev_id, settings.parent_id, &settings), 0);
    // Storing settings alone changes nothing on the switch; the mark set afterwards is what makes
    // a round apply them.
    run_rounds();
    EXPECT_EQ(open_ports(), 0b1111);

    change_record([](di_elem& record) { record.online_config_pending = 1; });
    // The three rounds see a refusal, a success and then nothing to do. The mark has to survive
    // the failure and go away with the success.
    plant.refuse({.type = sim::request::module_operation});
    run_rounds(3);
    EXPECT_EQ(open_ports(), 0b1101);
    EXPECT_EQ(std::tuple(record_of(cnu).online_config_pending, record_of(cnu).ports[1].enabled), std::tuple(0, 0));
    EXPECT_EQ(in_com_log("[-3] config the Cnu ----"), 1);
    EXPECT_EQ(in_com_log("[0] config the Cnu ----"), 1);

    settings.ports[2].port_enable = 0;
    ASSERT_EQ(cnu_rtk8306_switch_set_dev2_ram(settings.dev_id, settings.parent_id, &settings), 0);
    // The CNU goes off line while it is marked. On its return the switch is read, with port 2
    // still open, and that must not replace the stored settings before they are applied;
    // `settings` still closes port 1 too, hence 0b1001.
    change_record([](di_elem& record) { record.online_config_pending = 1; });
    reconnect();
    EXPECT_EQ(open_ports(), 0b1001) << "the settings outlast the new read of the switch";
}

TEST_F(RoundPhases, AMarkedCnuGetsNoSettingsLeftUnderItsIdWithAnotherClt) {
    // Each set closes a different port, so the ports that are open in the end tell whose settings
    // were applied.
    const auto store_under = [](uint32_t parent_id, int closed_port) {
        rtk8306_dev_elem settings{.dev_id = 1, .parent_id = parent_id};
        for (rtk8306_port& port : settings.ports) port = {.pvid = 1, .port_enable = 1};
        settings.ports[closed_port].port_enable = 0;
        ASSERT_EQ(cnu_rtk8306_switch_set_dev2_ram(1, parent_id, &settings), 0);
    };
    const auto ports_after_mark = [&](uint32_t parent_id) {
        change_white_row(cnu, [](cnu_WL_elem& row) { row.conf_status = 0; });
        change_record([=](di_elem& record) {
            // Changes the mark and the CLT in a single edit, so no round can see one without the
            // other.
            std::tie(record.online_config_pending, record.parent_id) = std::pair(1, parent_id);
        });
        run_rounds();
        return open_ports();
    };
    // Leaves settings under id 1 with a CLT that is not the CNU's, before the first round has even
    // found the CNU.
    store_under(3, 0);
    run_rounds();
    EXPECT_EQ(ports_after_mark(1), 0b1111) << "they were an earlier CNU's";

    store_under(1, 1);
    // Now both the old and the new CLT have settings for id 1. Port 2 is closed and port 1 is not,
    // so the ones under the current CLT were taken.
    store_under(2, 2);
    EXPECT_EQ(ports_after_mark(2), 0b1011) << "the CNU has moved";
}

TEST_F(RoundPhases, AnUnauthorisedCnuLosesItsPortsUntilItIsAuthorisedAgain) {
    run_rounds(2);
    // Empties the list, so that closing the ports cannot rely on stored settings being there.
    ASSERT_EQ(cnu_rtk8306_switch_create_empty_list_ram(), 0);
    change_white_row(cnu, [](cnu_WL_elem& row) { row.auth_status = 0; });
    // The first round uses up four of the five refusals, which shows four attempts in one round.
    // The record must go on showing the ports as open.
    plant.refuse({.type = sim::request::module_operation, .times = 5});
    run_rounds();
    EXPECT_EQ(in_com_log("The Cnu is unAuthorization----"), 4);
    EXPECT_EQ(record_of(cnu).ports[0].enabled, 1);

    run_rounds(2);
    EXPECT_EQ(open_ports(), 0);
    EXPECT_EQ(std::tuple(listed().ports[3].port_enable, listed().ports[3].rate_dir0), std::tuple(0, 8192));
    EXPECT_EQ(record_of(cnu).authorised, 0);
    reconnect();
    // Five refusals and one success make six. The reconnection adds no attempt, because the ports
    // read back as closed.
    EXPECT_EQ(in_com_log("The Cnu is unAuthorization----"), 6);

    // With the authorisation back, the ports open again without any further mark.
    change_white_row(cnu, [](cnu_WL_elem& row) { row.auth_status = 1; });
    run_rounds(2);
    EXPECT_EQ(open_ports(), 0b1111);
    EXPECT_EQ(record_of(cnu).authorised, 1);
}

TEST_F(RoundPhases, AnUnauthorisedCnuLosesItsPortsAlsoWithPvidsThatNoModelMayHave) {
    run_rounds();
    // PVIDs of 0 and 4095 would be refused in a model that uses VLANs. The direct road accepts
    // them, so a CNU can hold them when its ports have to be closed.
    const rtk8306_dev_elem tagged{
        .ports = {{.pvid = 20, .vlan_mode = 1, .port_enable = 1}, {.port_enable = 1}, {.pvid = 4095}}};
    uint8_t done = 0;
    ASSERT_EQ(drect_option_cnu_rtk8306_switch(&int6k, &done, &tagged, cnu.c_str()), 0);
    ASSERT_EQ(open_ports(), 0b0011);

    change_white_row(cnu, [](cnu_WL_elem& row) { row.auth_status = 0; });
    run_rounds();
    EXPECT_EQ(open_ports(), 0);
    EXPECT_EQ(std::tuple(listed().ports[1].port_enable, listed().ports[1].pvid), std::tuple(0, 0));
    reconnect();
    // Two stores: the direct one and the one that closed the ports. The PVID of 20 survives, so
    // closing changes no more than it has to.
    EXPECT_EQ(std::tuple(record_of(cnu).ports[0].pvid, stores()), std::tuple(20, 2));
}

TEST_F(RoundPhases, ToneMapsFillTheRecordAndRaiseTheAttenuationAlarmOnce) {
    epl_analog_elem limits{};
    ASSERT_EQ(epl_get_analog_elem2(PAR_INDEX_CNU_LINK_ATTENUATION, &limits, nullptr), 0);
    limits.alarm_level = '1';
    // The attenuation of 70 set below exceeds the first threshold, 60.
    std::tie(limits.threshold1, limits.threshold2, limits.threshold3, limits.threshold4) = std::tuple(60, 50, 10, 5);
    ASSERT_EQ(epl_set_analog_elem(&limits), 0);
    plant.change(cnu, [](sim::Device& device) {
        device.downstream.attenuation = 70;
        std::ranges::fill(device.upstream.codes, 2);
    });
    // Makes the agent refuse the alarm. It still counts as raised: the tone maps are read again
    // later, yet just one call is found.
    agent::set_result("qz_est_add_cnu_attenuation_alarm", 4);
    sim::clock::freeze(5000);
    run_rounds_up_to(10);
    EXPECT_EQ(plant.requests(sim::request::tone_map).size(), 4);

    const di_elem record = record_of(cnu);
    EXPECT_EQ(std::tuple(record.attenuation, record.attenuation_copy, record.tone_map_time), std::tuple(70, 70, 5000));
    EXPECT_NEAR(record.bits_per_carrier, 10, 0.1);
    EXPECT_TRUE(0 < record.clt_snr && record.clt_snr < record.cnu_snr);

    // Fails the query for the other CNU alone, which must be logged without disturbing this one.
    plant.refuse({.type = sim::request::tone_map, .mac = foreign});
    run_rounds();
    EXPECT_EQ(agent::calls("attenuation"),
              Calls{"qz_est_add_cnu_attenuation_alarm(" + clt + ", " + cnu + ", 1, 2, 70, 4, 2)"});
    EXPECT_EQ(in_err_log("**ERR** Add a CNU up-link **ATTENUATION** alarm trap **FAIL** !|CNU TONE MAP|4|"), 1);
    EXPECT_EQ(in_err_log("**ERR** Query device's tone map statistics info **ERROR**|" + foreign), 1);
}

TEST_F(RoundPhases, ThroughputSpansTheTimeSinceTheStoredSumsWereRead) {
    uint32_t next_read = 0;
    // Statistics are read in the first round and then every twentieth. This advances to such a
    // round and sets the clock and the counter just before it, so each call yields exactly one
    // sample.
    const auto throughput_at = [&](time_t time, uint64_t blocks) {
        run_rounds_up_to(next_read);
        next_read += 20;
        sim::clock::freeze(time);
        set_blocks_sent(blocks);
        run_rounds();
        return double{record_of(cnu).throughput.tx};
    };
    plant.change(cnu, [](sim::Device& device) { device.multicast_tx.blocks_failed = 7; });
    // The first sample has nothing to be compared with, so it gives no rate.
    EXPECT_EQ(throughput_at(1000, 1000), 0);
    // 129'000 - 1000 = 128'000 blocks in 10 seconds are 12'800 a second; at 128 blocks a second
    // for each unit that makes 100.
    EXPECT_EQ(throughput_at(1010, 129'000), 100);
    EXPECT_EQ(throughput_at(1020, 257'000), 100);
    const di_elem record = record_of(cnu);
    EXPECT_EQ(std::tuple(record.link_stats_count, record.link_stats_time, record.previous_link_stats_time),
              std::tuple(3, 1020, 1010));
    EXPECT_EQ(double{record.block_sums[2].tx}, 7);
    EXPECT_EQ(record_of(clt).link_stats_count, 3);

    // The third request fails after the first has delivered its sums: 64'000 blocks in 10 seconds
    // still give 50, but the read is not counted as complete.
    plant.refuse({.type = sim::request::link_statistics, .mac = cnu, .nth = 3});
    EXPECT_EQ(throughput_at(1030, 321'000), 50);
    EXPECT_EQ(record_of(cnu).link_stats_count, 3);
    EXPECT_EQ(in_err_log("**ERR** Query device's link statistics info **ERROR**|" + cnu), 1);
    // The sums from 1030 were kept, so their time must be kept too: 128'000 blocks over 10 seconds
    // give 100. Measured from the last complete read, at 1020, it would be 50.
    EXPECT_EQ(throughput_at(1040, 449'000), 100);

    // A negative span gives 0, but the sample still becomes the new base, so the next one is right
    // again.
    EXPECT_EQ(throughput_at(500, 577'000), 0) << "the clock has been set back";
    EXPECT_EQ(throughput_at(510, 705'000), 100);
}

TEST(LinkStatistics, SumsNeverFallAndAResetGivesNoRate) {
    sim::clock::freeze(1010);
    // Ten seconds lie between this time and the frozen clock. The sum of 5000 received blocks is
    // larger than the 3 reported below, as after a reset of the device.
    di_elem record{.block_sums = {{1000, 5000}, {9, 9}}, .previous_link_stats_time = 1000};
    const link_stats_info tx{.pb_passed = 128'000, .pb_failed = 1000, .stbe_passed = 129};
    const link_stats_info rx{.pb_passed = 3, .stbe_passed = 100, .stbe_failed = 300};
    const auto pair = [](di_tx_rx figure) { return std::pair<double, double>(+figure.tx, +figure.rx); };
    utl_link_statistics_calc(&tx, &rx, 0, &record);
    EXPECT_EQ(pair(record.throughput), std::pair(100.0, 0.0));
    // Passed and failed blocks are added, 128'000 + 1000. In the other direction 3 is below the
    // stored 5000, so the old sum stays.
    EXPECT_EQ(pair(record.block_sums[0]), std::pair(129'000.0, 5000.0));
    // Errors are divided by eight times the block sum: 129 / (8 * 129'000) = 0.000125 and (100 +
    // 300) / (8 * 5000) = 0.01. The sum that was kept is used, not the 3 blocks reported.
    EXPECT_EQ(pair(record.error_ratio), std::pair(0.000125, 0.01));
    // Adds up both directions before dividing: 129 + 400 errors over 1'032'000 + 40'000.
    EXPECT_DOUBLE_EQ(record.error_ratio_both, 529.0 / 1'072'000);

    // Comparing all bytes shows that these modes touch neither the rates, the ratios nor the
    // times. One sum grows; its counterpart stays at 9, since 3 is lower.
    di_elem expected = record;
    expected.block_sums[1].tx = 129'000;
    for (const int mode : {1, 3}) utl_link_statistics_calc(&tx, &rx, mode, &record);
    EXPECT_EQ(bytes(record), bytes(expected));

    // No time has passed since the last read, so the rate has to be 0 instead of a division by
    // zero.
    record = {.block_sums = {{1000, 1}}, .previous_link_stats_time = 1010};
    utl_link_statistics_calc(&tx, &rx, 0, &record);
    EXPECT_EQ(pair(record.throughput), std::pair(0.0, 0.0));
}

TEST_F(RoundPhases, ALoopShutsTheCnuOutAndStandsUntilItIsSeenToBeGone) {
    const std::string alarm = "qz_est_add_cnu_loop_detection_alarm(" + clt + ", " + cnu + ", 7, ";
    set_loop(true);
    // The CNU whose switch is not managed has a loop as well; the single log line below shows that
    // it is not acted upon.
    plant.change(foreign, [](sim::Device& device) { device.ethernet.set_loop(0, true); });
    run_rounds_up_to(10);
    // An edit by the agent just before the check, which the lock-out then resets to 0.
    change_white_row(cnu, [](cnu_WL_elem& row) { row.attr_word2 = 5; });
    run_rounds();
    const cnu_WL_elem row = white_row_of(cnu);
    EXPECT_EQ(std::tuple(row.auth_status, row.attr_word2, row.applied.applied_wl_ver), std::tuple(0, 0, 1));
    EXPECT_EQ(std::tuple(record_of(cnu).loop_detected, record_of(cnu).authorised), std::tuple(1, 0));
    EXPECT_EQ(in_com_log("*********LOOP -----"), 1);
    // The check itself just withdraws the authorisation; the ports are seen closed after the
    // following round.
    run_rounds();
    EXPECT_EQ(open_ports(), 0);

    run_rounds_up_to(20);
    // A check that cannot read the switch knows nothing about the loop, so it must not take it as
    // gone.
    plant.refuse({.type = sim::request::mdio, .mac = cnu, .nth = 4});
    run_rounds();
    EXPECT_EQ(std::tuple(record_of(cnu).loop_detected, white_row_of(cnu).applied.applied_wl_ver), std::tuple(1, 1));
    run_rounds_up_to(31);
    // One alarm, although the loop was still there at later checks.
    EXPECT_EQ(agent::take_calls("loop"), Calls{alarm + "4, 1)"});

    set_loop(false);
    run_rounds_up_to(41);
    EXPECT_EQ(agent::take_calls("loop"), Calls{alarm + "5, 0)"});
    // The end of the loop clears the mark and sends the second alarm, but it does not authorise
    // the CNU again; that takes a separate change to the row.
    EXPECT_EQ(std::tuple(white_row_of(cnu).auth_status, white_row_of(cnu).applied.applied_wl_ver), std::tuple(0, 0));
}

TEST_F(RoundPhases, TheLoopCheckKeepsTheAgentsChangesAndYieldsToItsBusyWord) {
    set_loop(true);
    run_rounds_up_to(10);
    agent::set_result("qz_est_add_cnu_loop_detection_alarm", 3);
    // While this word is set, saving the table fails with -20 and the row stays as it was. The
    // alarm is attempted all the same, and its own failure is logged separately.
    file_flag = 1;
    run_rounds();
    EXPECT_EQ(white_row_of(cnu).auth_status, 1);
    EXPECT_EQ(in_err_log("**ERR** save CNU  white table fail  **ERROR**|" + cnu + "|-20|"), 1);
    EXPECT_EQ(in_err_log("**ERR** Add a CNU loop detection* alarm trap **FAIL** !|CNU loop|3|"), 1);

    run_rounds_up_to(20);
    // The next check runs while the agent edits the same row, and the withdrawal must still
    // arrive.
    const Rival rival = agent_editing(cnu);
    run_rounds();
    EXPECT_EQ(white_row_of(cnu).auth_status, 0);
}

TEST_F(RoundPhases, NoBlockReachesTheWrongCnuWhileTheAgentProgramsToo) {
    const std::string third = plant.add_cnu(clt);
    run_rounds(2);
    rtk8306_dev_elem settings = listed();
    settings.ports[0].port_enable = 0;

    // Each block carries the address of the CNU that it was built for, in the switch's bridging address.
    std::atomic<int> at_home = 0, strays = 0;
    plant.on_request({.type = sim::request::module_operation, .times = sim::always}, [&](const sim::Request& request) {
        // Finds the command that writes the bridging address; its value follows the six bytes with
        // the low byte first. The high byte, at offset 7, must be one more than the last byte of
        // the frame's destination: a value of 0x0400 belongs to an address ending in 3. Blocks
        // without this command are not counted.
        const size_t command = request.frame.find(from_hex("02 00 02 80  35 A4"));
        if (command != std::string::npos) ++(request.frame.at(command + 7) == request.frame[5] + 1 ? at_home : strays);
    });

    const int first_stores = stores();
    std::atomic<int> agent_stores = 0;
    std::jthread agent_thread([&](const std::stop_token& stop) {
        while (!stop.stop_requested()) {
            uint8_t done = 0;
            const int result = drect_option_cnu_rtk8306_switch(&int6k, &done, &settings, foreign.c_str());
            // -20 is the one failure allowed, when a round is in the middle of its own sequence.
            // The longer sleep after a success leaves the rounds time to get their turn.
            EXPECT_TRUE(result == (done ? 0 : -20)) << result;
            agent_stores += done;
            std::this_thread::sleep_for(std::chrono::milliseconds(done ? 40 : 1));
        }
    });
    uint32_t megabits = 0;
    const auto all_programmed_often = [&] {
        // The rate differs from the previous one on every call, so each round has something to
        // program; the values run from 1 to 90 times 1024.
        change_model([&](cnu_model_elem_new& model) { model.ports[0].rate_dir0 = (++megabits % 90 + 1) * 1024; });
        run_rounds();
        return std::min(stores(), stores(third)) >= first_stores + 8 && agent_stores >= 8;
    };
    EXPECT_TRUE(eventually(all_programmed_often, 120));
    // Assigning an empty thread asks the old one to stop and joins it, so the counts below no
    // longer change.
    agent_thread = {};

    EXPECT_EQ(strays, 0);
    EXPECT_GE(at_home, 3 * 8);
    // Every store on this device came from the agent's thread; the rounds added none.
    EXPECT_EQ(stores(foreign), agent_stores);
    EXPECT_EQ(open_ports(), 0b1111);
    EXPECT_EQ(plant.device(foreign).ethernet.get(0, 0, 0), 0x3B00);
    EXPECT_EQ(plant.device(third).ethernet.get(3, 18, 0), 0x0400);
    // The CLT must not receive any block either.
    EXPECT_TRUE(plant.requests(sim::request::module_operation, clt).empty());
}

}  // namespace
