#include <atomic>

#include "tests/switch/cnu_fixture.h"

using namespace test;
using sim::request::mdio;

namespace {

constexpr std::array steps = {probe_get_cnu_port_num,   probe_get_cnu_port_en,    probe_get_cnu_vlan,
                              probe_get_cnu_vlan_model, probe_get_cnu_rate_limit, probe_get_cnu_link_state,
                              probe_get_cnu_port_prio,  probe_get_cnu_vlan_prio,  probe_get_cnu_port_storm};

class CnuReaders : public CnuSwitchTest {
protected:
    CnuReaders() { put_text(record->mac, cnu); }

    /// One field of the four user ports.
    std::vector<uint32_t> of_ports(auto field) const {
        return {record->ports[0].*field, record->ports[1].*field, record->ports[2].*field, record->ports[3].*field};
    }

    std::vector<uint32_t> vlans_of(int port) const {
        std::vector<uint32_t> vids;
        for (int bit = 0; bit < 4096; ++bit) {
            if (record->ports[port].vlan_bitmap[bit / 8] >> bit % 8 & 1) vids.push_back(bit + 1);
        }
        return vids;
    }

    using Values = std::vector<uint32_t>;
    const std::unique_ptr<di_elem> record = make<di_elem>();
};

TEST_F(CnuReaders, TheProbeStepsReadBackWhatWasProgrammed) {
    rtl8306_initVlan(s);
    rtl8306_qos_init(s, 4);
    rtl8306_setVlanTagAware(s, 1);
    rtl8306_setAsicVlan(s, 0, 8, 0x33);
    rtl8306_setAsicVlan(s, 1, 9, 0x35);
    rtl8306_setAsicVlan(s, 2, 4094, 0x39);
    rtl8306_setAsicVlan(s, 4, 77, 0x3F);  // behind a free entry
    const uint32_t entries[] = {1, 0, 1, 2}, rates0[] = {152, 7, 1525, 0}, rates1[] = {152, 7, 0, 1525};
    for (int port = 0; port < 4; ++port) {
        rtl8306_setAsicPortVlanIndex(s, port, entries[port]);
        rtl8306_setAsicadmintag_fiter(s, port, port == 0 ? 0 : 3);
        SetPortSpeed(s, port, rates0[port], 0);
        SetPortSpeed(s, port, rates1[port], 1);
        SetPortQoS(s, port, 3 - port);
        rtl8306_setAsic1pRemarkingPriority(s, port, 2 * port + 1);
    }
    ClosePort(s, 1);
    rtl8306_setAsicStormFilterEnable(s, 1, 1);
    rtl8306_setAsicStormFilterEnable(s, 3, 1);
    rtl8306_set_stormfilter(s, 640);
    store();
    plant.change(cnu, [](sim::Device& device) { device.ethernet.set_link(2, false); });

    for (const auto step : steps) {
        got(dcc_rtl8306_get_VLAN_mode_tag, sim::cnu_mac(1).c_str());  // each step must address the CNU itself
        ASSERT_EQ(step(s, record.get()), 0);
    }
    EXPECT_EQ(record->port_count, 4);
    EXPECT_EQ(record->vlan_mode, 1);
    EXPECT_EQ(of_ports(&di_port::enabled), (Values{1, 0, 1, 1}));
    EXPECT_EQ(of_ports(&di_port::pvid), (Values{9, 8, 9, 4094}));
    EXPECT_EQ(vlans_of(0), (Values{8, 9, 4094}));
    EXPECT_EQ(vlans_of(1), (Values{8}));
    EXPECT_EQ(vlans_of(2), (Values{9}));
    EXPECT_EQ(vlans_of(3), (Values{4094}));
    EXPECT_EQ(of_ports(&di_port::vlan_mode), (Values{2, 1, 1, 1}));
    EXPECT_EQ(of_ports(&di_port::rate_dir0), (Values{10240, 0, 102400, 0}));
    EXPECT_EQ(of_ports(&di_port::rate_dir1), (Values{10240, 1024, 0, 102400}));
    EXPECT_EQ(of_ports(&di_port::link_up), (Values{1, 1, 0, 1}));
    EXPECT_EQ(of_ports(&di_port::priority), (Values{3, 2, 1, 0}));
    EXPECT_EQ(of_ports(&di_port::dot1p_priority), (Values{1, 3, 5, 7}));
    EXPECT_EQ((Values{record->storm1_enable, record->storm_level, record->storm2_enable, record->storm3_enable}),
              (Values{1, 640, 0, 1}));
}

TEST_F(CnuReaders, WhatIsSwitchedOffReadsAsZero) {
    set_register(1, 21, 2, 152);
    set_register(1, 18, 2, 152);
    record->vlan_mode = record->ports[1].vlan_mode = 2;
    record->ports[1].rate_dir0 = record->ports[1].rate_dir1 = 1;
    EXPECT_EQ(probe_get_cnu_vlan_model(s, record.get()), 0);
    EXPECT_EQ(probe_get_cnu_rate_limit(s, record.get()), 0);
    EXPECT_EQ(bytes(*record).find_first_not_of('\0', 27), std::string::npos);
}

TEST_F(CnuReaders, BitmapsKeepTheirBitsAndLeaveOutTheLastEntry) {
    for (int entry = 0; entry < 16; ++entry) rtl8306_setAsicVlan(s, entry, 100 + entry, entry < 14 ? 0x30 : 0x01);
    store();
    record->ports[0].vlan_bitmap[0] = 1;
    EXPECT_EQ(Func_GetEveryPortVlanID(s, record.get()), 0);
    EXPECT_EQ(vlans_of(0), (Values{1, 114}));
    EXPECT_EQ(vlans_of(4), Values{});
}

TEST_F(CnuReaders, LinkStatesFollowThePortCount) {
    EXPECT_EQ(probe_get_cnu_link_state(s, record.get()), 0);
    EXPECT_EQ(plant.request_count(), 0);
    record->port_count = 200;
    EXPECT_EQ(probe_get_cnu_link_state(s, record.get()), -1) << "there is no PHY 7";
    EXPECT_EQ(record->ports[6].link_up, 1);
}

TEST_F(CnuReaders, ReadsSingleValues) {
    plant.change(cnu, [](sim::Device& device) { device.ethernet.set_loop(2, true); });
    set_register(0, 16, 0, 0, 0x0200);
    set_register(0, 24, 3, 6 << 3);
    EXPECT_EQ(got(dcc_rtl8306_get_loop_detection, mac, 1), 0);
    EXPECT_EQ(got(dcc_rtl8306_get_loop_detection, mac, 2), 1);
    EXPECT_EQ(dcc_rtl8306_get_VLAN_tag_flag(s, mac), 0);
    EXPECT_EQ(dcc_get_cnu_switch_vlan_ingressfilter(s, mac), 1);
    EXPECT_EQ(got(dcc_rtl8306_get_8021p_qos, mac, 1), 6);
}

TEST_F(CnuReaders, AFailedReadEndsEachStep) {
    record->port_count = 4;
    for (const auto step : steps) {
        plant.forget_requests();
        refuse_message(3);
        EXPECT_EQ(step(s, record.get()), step == probe_get_cnu_rate_limit ? -1 : -104);
        EXPECT_EQ(plant.requests().size(), 3);
    }
    EXPECT_EQ(in_err_log("|##ERR## Check multi-port status **ERROR** !|" + cnu + "|-104|"), 1);

    set_register(0, 18, 0, 0);
    set_register(6, 25, 0, 768);
    refuse_message(3 * 3 + 1);
    EXPECT_EQ(probe_get_cnu_port_storm(s, record.get()), -104);
    EXPECT_EQ((Values{record->storm1_enable, record->storm_level}), (Values{1, 10}));
}

TEST_F(CnuReaders, SomeReadersHaveTheirOwnWordForAFailedRead) {
    plant.refuse({.type = mdio, .times = sim::always});
    uint32_t out = 7;
    EXPECT_EQ(dcc_rtl8306_get_VLAN_tag_flag(s, mac), -2);
    EXPECT_EQ(dcc_get_cnu_switch_vlan_ingressfilter(s, mac), -2);
    EXPECT_EQ(dcc_rtl8306_get_8021p_qos(s, mac, 0, &out), -2);
    EXPECT_EQ(dcc_rtl8306_get_map_8021p(s, mac, 0, &out), -104);
    EXPECT_EQ(dcc_rtl8306_get_loop_detection(s, mac, 0, &out), -104);
    EXPECT_EQ(out, 0);
}

TEST_F(CnuReaders, RefusesMissingArguments) {
    uint32_t out = 0;
    expect_refused(-1, {
                           CALL(dcc_rtl8306_get_VLAN_tag_flag(s, nullptr)),
                           CALL(dcc_rtl8306_get_VLAN_mode_tag(nullptr, mac, &out)),
                           CALL(dcc_rtl8306_get_PVID(s, mac, 0, nullptr)),
                           CALL(dcc_rtl8306_get_port_rate_limit(s, mac, 0, &out, nullptr)),
                           CALL(dcc_rtl8306_get_8021p_qos(s, mac, 0, nullptr)),
                           CALL(dcc_rtl8306_get_loop_detection(s, mac, 0, nullptr)),
                           CALL(probe_get_cnu_auto_full(s, nullptr)),
                       });
    for (const auto step : steps) {
        EXPECT_EQ(step(s, nullptr), -1);
        EXPECT_EQ(step(nullptr, record.get()), -1);
    }
}

TEST_F(CnuReaders, ABusyLockFailsAtOnce) {
    // This thread holds the lock while it waits for the plant, whose thread tries the readers.
    std::atomic<bool> tried = false;
    plant.on_request({}, [&](const sim::Request&) {
        uint8_t mode = 0;
        uint32_t out = 7;
        EXPECT_EQ(dcc_rtl8306_get_auto_full(s, mac, 0, &mode), -3);
        EXPECT_EQ(dcc_rtl8306_get_auto_full(s, mac, 0, nullptr), -1);
        EXPECT_EQ(dcc_rtl8306_get_multi_port_stat(s, mac, nullptr), -1);
        EXPECT_EQ(in_err_log("wait mutex fail"), 0);

        EXPECT_EQ(dcc_rtl8306_get_VLAN_tag_flag(s, nullptr), -20);
        EXPECT_EQ(rtl8306_getAsicPhyReg(s, 0, 0, 0, &out), -20);
        EXPECT_EQ(dcc_rtl8306_get_loop_detection(s, mac, 0, &out), -20);
        EXPECT_EQ(out, 7);
        EXPECT_EQ(probe_get_cnu_vlan(s, record.get()), -20);
        EXPECT_EQ(probe_get_cnu_rate_limit(s, record.get()), -20);
        EXPECT_EQ(rtl8306_WriteConfToFlash(s), -3);
        tried = true;
    });
    const mod_sess_module module{.length = 1};
    dcc_mod_sess_write_0(s, 0, &module, "", 1, 0);

    EXPECT_TRUE(tried);
    EXPECT_EQ(plant.request_count(), 1);
    EXPECT_EQ(in_err_log("|##ERR## wait mutex fail !|intellon device command|"), 6);
    // The register read and the store take the lock in a module of their own: the log names the place of the lock.
    const std::vector<std::string> places = err_log_places("##ERR## wait mutex fail !|");
    ASSERT_EQ(places.size(), 6u);
    EXPECT_EQ(places[1], places[5]);
    EXPECT_EQ(places[1].substr(0, 16), "dev_control_cmd(");
    EXPECT_EQ(in_com_log("[-20] --RTL8036-- CalcCheckSum: dcc_mod_sess_start **ERROR** !"), 1);
}

TEST_F(CnuReaders, AnotherThreadCannotRedirectARead) {
    set_register(0, 16, 0, 0, 0x0400);
    record->port_count = 4;
    uint32_t word = 0, second_word = 0;
    uint16_t pvid = 0;
    uint8_t byte = 0;
    const Call readers[] = {
        CALL(dcc_rtl8306_get_VLAN_tag_flag(s, mac)),
        CALL(dcc_rtl8306_get_multi_port_stat(s, mac, &word)),
        CALL(dcc_rtl8306_get_PVID(s, mac, 0, &pvid)),
        CALL(dcc_rtl8306_get_port_rate_limit(s, mac, 0, &word, &second_word)),
        CALL(dcc_rtl8306_get_auto_full(s, mac, 0, &byte)),
        CALL(dcc_rtl8306_get_loop_detection(s, mac, 0, &word)),
        CALL(dcc_rtl8306_get_8021p_qos(s, mac, 0, &word)),
    };
    for (const Call& reader : readers) expect_not_redirected(reader);
    for (const auto step : steps) expect_not_redirected(CALL(step(s, record.get())));
}

}  // namespace
