#include <eoc/cnu_switch_ports.h>
#include <eoc/cnu_switch_qos.h>
#include <eoc/cnu_switch_vlan.h>
#include <eoc/cnu_sync.h>
#include <eoc/upgrade_table.h>

#include "tests/support/powerline.h"
#include "tests/support/rounds.h"

using namespace test;

namespace {

using Numbers = std::vector<uint32_t>;

constexpr char model[] = "MODEL-A";

/// A CNU that is in the white list and up to date, and tables that bind it to nothing.
class CnuSync : public Powerline {
protected:
    CnuSync() {
        write_file("/syscfg/EOC_DPC_TPL_KEY_CTL", "");
        write_file("/syscfg/EOC_DPC_CONF_KEY_CTL", "");
        templates->header.rows_in_use = 2;
        templates->rows[0].id = 3;
        templates->rows[1].id = 4;
        devices->header.rows_in_use = models->header.rows_in_use = 1;
        cnu_WL_elem row{.applied = {.applied_wl_ver = 1}};
        put_text(row.mac, cnu);
        EXPECT_EQ(cnu_list_set_elem_1(&row), 0);
    }

    /// Saves the tables as they stand, and returns the flags.
    uint32_t sync(uint8_t port_amount = 4) {
        _cnu_conf_tpl_table_save_file(templates.get(), 1);
        _cnu_DTB_save_file(devices.get(), 1);
        _cnu_MTB_save_file(models.get(), 1);
        uint32_t flags = 0xFF;
        sync_cnu_conf(session, cnu.c_str(), model, "", port_amount, &flags);
        return flags;
    }

    void bind_device(uint8_t template_id, uint32_t version) {
        devices->rows[0] = {.template_id = template_id, .version = version};
        put_text(devices->rows[0].mac, cnu);
    }

    /// White list, device binding, model binding, chip, switch, upgrade.
    Numbers applied() const {
        const auto words = std::bit_cast<std::array<uint32_t, 6>>(white_row_of(cnu).applied);
        return {words.begin(), words.end()};
    }

    void set_upgrade(const std::string& names) const {
        write_file("/syscfg/new.nvm", firmware);
        write_file("/syscfg/new.pib", sim::make_pib({.mac = cnu}));
        swup_conf_elem record{};
        put_text(record.mac, cnu);
        put_text(record.file_names, names);
        EXPECT_EQ(swup_conf_set_elem(&record), 0);
    }

    swup_conf_elem upgrade() const {
        swup_conf_elem record{};
        EXPECT_EQ(swup_conf_get_elem(cnu.c_str(), &record, nullptr), 0);
        return record;
    }

    /// Gives the CNU `port_template`, and its item that version.
    void set_port_template(int32_t item_version) const {
        EXPECT_EQ(edp_set_tpl_def(&port_template), 0);
        edp_add_dev_node(cnu.c_str());
        dpc_item changed = item();
        changed.tpl = port_template.id;
        changed.it_ver = item_version;
        EXPECT_EQ(edp_set_dpc_item(&changed), 0);
    }

    dpc_item item() const {
        dpc_item found{};
        EXPECT_EQ(edp_get_dpc_item(cnu.c_str(), &found), 0);
        return found;
    }

    /// What a getter of the switch driver reads from the CNU: once, or for each of the first `count` ports.
    uint32_t read(auto getter, auto... arguments) {
        set_peer(cnu);
        uint32_t value = 99;
        EXPECT_EQ(getter(session, arguments..., &value), 0);
        return value;
    }
    Numbers read_each(uint32_t count, auto getter, auto... arguments) {
        Numbers values;
        for (uint32_t port = 0; port < count; ++port) values.push_back(read(getter, port, arguments...));
        return values;
    }

    /// The bits of each user port's control register that tell speed 100, negotiation, power-down and full duplex.
    Numbers port_modes() const {
        Numbers modes;
        for (int port = 0; port < 4; ++port) modes.push_back(plant.device(cnu).ethernet.get(port, 0, 0) & 0x3900);
        return modes;
    }

    Numbers rate_limits(uint32_t port) {
        set_peer(cnu);
        Numbers rates(2);
        uint32_t on = 0;
        for (const uint32_t way : {0, 1})
            EXPECT_EQ(rtl8306_getAsicQosPortRate(session, port, &rates[way], way, &on), 0);
        return rates;
    }

    const std::unique_ptr<cnu_conf_tpl_table> templates = make<cnu_conf_tpl_table>();
    const std::unique_ptr<cnu_DTB_table> devices = make<cnu_DTB_table>();
    const std::unique_ptr<cnu_MTB_table> models = make<cnu_MTB_table>();
    cnu_conf_tpl_chip& chip_part = templates->rows[0].chip_part;
    cnu_conf_tpl_switch& switch_part = templates->rows[0].switch_part;
    tpl_def port_template{.id = 2, .flag = 1, .name = "flats", .ver = 7};
    const std::string firmware = sim::make_firmware("NEW-2.0");
};

TEST_F(CnuSync, RunsTheFourStepsInOrderAndOnlyOnce) {
    set_upgrade(" new.nvm|new.pib\n");
    chip_part = {.flag = 1, .version = 5, .allowed_macs = 8};
    switch_part = {.flag = 1, .version = 6};
    templates->rows[0].version = 11;
    bind_device(3, 2);
    set_port_template(1);

    EXPECT_EQ(sync(200), 17);
    const sim::Device device = plant.device(cnu);
    EXPECT_EQ(device.firmware, firmware);
    EXPECT_EQ(device.pib[8157], 8) << "the template comes after the upgrade's PIB";
    EXPECT_EQ(device.module_commits, 2);
    EXPECT_EQ(plant.requests(sim::request::any, cnu).size(), plant.request_count());
    EXPECT_EQ(applied(), (Numbers{1, 2, 0, 5, 6, 3}));
    EXPECT_EQ(std::tuple(upgrade().kind, upgrade().status, upgrade().change_count), std::tuple(2, 6, 3));
    EXPECT_EQ(in_err_log("VERSION|" + cnu + ", MODEL-A, [ETH: 9, TPL: 1 ] >> TB: 2(D), 0(M), SYNC: 5(CP), 6(SW)|"), 1);
    EXPECT_EQ(in_trc_log("(NMS) == SUCCESS ==: |CNU: " + cnu + ", TPL ID/Version: 3/6, Result: 1.|11|"), 1);
    EXPECT_EQ(in_trc_log("(WEB) == SUCCESS ==: |CNU: " + cnu + ", Result: 1.|"), 1);
    EXPECT_TRUE(exists("/syscfg/cnu_conf_TPL_dump.txt"));

    plant.forget_requests();
    const uint32_t list_version = cnu_list_get_table_version_1();
    EXPECT_EQ(sync(), 0);
    EXPECT_TRUE(plant.requests().empty());
    EXPECT_EQ(cnu_list_get_table_version_1(), list_version);
    EXPECT_EQ(in_err_log("CHIP-CONFIG ...|Whitelist Version: 1, 1, TPL flag: 1, Chip Version: 5, 5|"), 1);
    EXPECT_EQ(in_err_log("SWITCH-CONFIG ...|Ether port amount: 4, TPL flag: 1, Chip Version: 6, 6|"), 1);
}

TEST_F(CnuSync, ADeviceBindingGoesBeforeTheModelsAndANewOneAppliesBothPartsAgain) {
    chip_part.version = switch_part.version = 5;  // inactive parts are recorded all the same
    templates->rows[1].chip_part = {.flag = 1, .version = 2};
    templates->rows[1].switch_part = {.flag = 1, .version = 2};
    models->rows[0] = {.model_id = "model-a", .template_id = 3, .version = 9};
    const std::string pib = plant.device(cnu).pib;

    EXPECT_EQ(sync(), 1);
    EXPECT_EQ(plant.device(cnu).pib, pib);
    EXPECT_EQ(applied(), (Numbers{1, 0, 9, 5, 5, 0}));
    EXPECT_EQ(in_err_log("config template is *INACTIVE* !"), 2);

    bind_device(4, 1);
    EXPECT_EQ(sync(0), 1) << "no ports, no switch";
    EXPECT_EQ(applied(), (Numbers{1, 1, 9, 2, 0, 0}));
    EXPECT_EQ(sync(), 16);

    // That the bindings are gone is stored only along with something else.
    devices->rows[0] = {};
    models->rows[0] = {};
    EXPECT_EQ(sync(), 0);
    EXPECT_EQ(applied(), (Numbers{1, 1, 9, 2, 2, 0}));
    change_white_row(cnu, [](cnu_WL_elem& row) { row.attr_word = 1; });
    EXPECT_EQ(sync(), 1);
    EXPECT_EQ(applied(), (Numbers{2, 0, 0, 2, 2, 0}));
}

TEST_F(CnuSync, AFailedStepRecordsNothingAndIsRepeated) {
    chip_part = {.flag = 1};
    switch_part = {.flag = 1};
    bind_device(3, 1);
    const std::tuple<uint16_t, const char*, uint32_t> failures[] = {
        {sim::request::read_block, "read device PIB data **ERROR** !", 16},
        {sim::request::commit, "write PIB data to device **ERROR** !", 16},
        {sim::request::module_operation, "Flush CNU's config setting to rtl8306 NVM(flash memory) **ERROR** !", 1}};
    for (const auto& [type, message, flags] : failures) {
        chip_part.version = ++switch_part.version;
        plant.refuse({.type = type});
        EXPECT_EQ(sync(), flags) << message;
        EXPECT_EQ(in_err_log(message), 1);
        EXPECT_EQ(sync(), 17 - flags) << message;
    }

    chip_part.version = 9;
    file_flag = 1;
    EXPECT_EQ(sync(), 1);
    EXPECT_EQ(in_err_log("save CNU white list elem **ERROR** !|" + cnu + "|-20|"), 1);
    EXPECT_EQ(applied()[3], 3);
}

TEST_F(CnuSync, WhatChangesDuringTheTransfersStays) {
    set_upgrade("new.nvm|new.pib");
    chip_part.version = 5;
    bind_device(3, 1);
    set_port_template(1);
    plant.on_request({.type = sim::request::write_block}, [&](const sim::Request&) {
        change_white_row(cnu, [](cnu_WL_elem& row) { row.attr_word = 7; });
        set_upgrade("newer.nvm|new.pib");
    });
    plant.on_request({.type = sim::request::read_block}, [&](const sim::Request&) {
        change_white_row(cnu, [](cnu_WL_elem& row) { row.auth_status = 0; });
    });
    plant.on_request({.type = sim::request::module_operation}, [&](const sim::Request&) { set_port_template(2); });

    EXPECT_EQ(sync(), 17);
    const cnu_WL_elem row = white_row_of(cnu);
    EXPECT_EQ(std::tuple(row.attr_word, row.auth_status, row.change_count), std::tuple(7, 0, 3));
    EXPECT_EQ(applied(), (Numbers{2, 1, 0, 5, 0, 3}));
    EXPECT_STREQ(upgrade().file_names, "newer.nvm|new.pib");
    EXPECT_EQ(upgrade().change_count, 4);
    EXPECT_EQ(std::pair(item().it_ver, item().it_ver_ref), std::pair(2, 1));
}

TEST_F(CnuSync, TheAppliedVersionsAreRecordedInOneStep) {
    chip_part.version = 5;
    bind_device(3, 1);
    const Rival rival = agent_editing(cnu);
    EXPECT_EQ(sync(0), 1);
    EXPECT_EQ(applied()[3], 5);
}

TEST_F(CnuSync, ARowDeletedMeanwhileDoesNotComeBack) {
    change_white_row(cnu, [](cnu_WL_elem& row) { row.auth_status = 0; });
    plant.on_request({}, [&](const sim::Request&) { cnu_list_del_elem_1(cnu.c_str()); });
    EXPECT_EQ(sync(), 1);
    EXPECT_EQ(cnu_list_get_table_capacity_1(), 0);
    EXPECT_EQ(sync(), 0);
    EXPECT_EQ(in_err_log("**SYNC-CNU-CONF** get CNU white list elem **ERROR** !|" + cnu + "|-10|"), 1);
}

TEST_F(CnuSync, AnUpgradeThatFailsEndsAtFiveAndStaysDue) {
    for (const char* names :
         {"new.nvm", "new.nvm|", "missing|new.pib", "../syscfg/new.nvm|new.pib", "new.nvm|etc/../new.pib"}) {
        set_upgrade(names);
        EXPECT_EQ(sync(), 0) << names;
        EXPECT_EQ(upgrade().status, 5) << names;
    }
    set_upgrade(" \t");
    EXPECT_EQ(sync(), 0);
    EXPECT_EQ(upgrade().status, 0);
    EXPECT_EQ(plant.request_count(), 0);

    set_upgrade("new.nvm|new.pib");
    plant.refuse({.type = sim::request::commit});
    plant.on_request({}, [&](const sim::Request&) { EXPECT_EQ(upgrade().status, 4); });
    EXPECT_EQ(sync(), 0);
    EXPECT_EQ(in_err_log("##ERR## CNU firmware upgrade **ERROR** !|" + cnu + "|-104|"), 1);
    EXPECT_EQ(sync(), 1);
}

TEST_F(CnuSync, TheChipPartReachesThePib) {
    chip_part = {1, {}, 1, 0x100, 0x108, 2000, 3000, 0, 1, 2, 3, 4, 0, {}, 1, 1227, 90, 1, 1, 0, 1, 1, 0, 1};
    bind_device(3, 1);
    ASSERT_EQ(sync(), 1);
    std::string pib = plant.device(cnu).pib;
    EXPECT_EQ(at<uint32_t>(pib, 556), 2) << "VLAN 256 has a low byte of 0";
    EXPECT_EQ(pib.substr(862, 4), from_hex("8100 0100"));
    EXPECT_EQ(pib[8157], 8);
    EXPECT_EQ(std::pair(at<uint32_t>(pib, 8000), at<uint32_t>(pib, 8004)), std::pair(2000U, 3000U));
    EXPECT_EQ(pib.substr(492, 2) + pib.substr(7833, 4), from_hex("01 06 01 0000 01"));
    EXPECT_EQ(pib.substr(524, 4) + pib.substr(8012, 9), std::string(13, '\0'));

    chip_part.qos_enable = chip_part.power_enable = 1;
    chip_part.port_vlan = 0;
    chip_part.version = 2;
    ASSERT_EQ(sync(), 1);
    pib = plant.device(cnu).pib;
    EXPECT_EQ(at<uint32_t>(pib, 556), 0);
    EXPECT_EQ(pib.substr(524, 4) + pib.substr(8012, 9), from_hex("02030104 01 cb040000 5a000000"));
}

TEST_F(CnuSync, TheOlderChipTemplateGivesVlanAndRates) {
    uint32_t words[61]{};
    words[172 / 4] = 3000, words[204 / 4] = 2000, words[236 / 4] = 1, words[240 / 4] = 0x123;
    const cnu_WL_elem row = white_row_of(cnu);
    std::string pib = sim::make_pib();
    const auto apply = [&] {
        const auto part = std::bit_cast<cnu_intellon_conf_tpl>(words);
        sync_cnu_intellon_config_tpl(&row, &part, reinterpret_cast<uint8_t*>(pib.data()));
    };
    apply();
    EXPECT_EQ(pib, sim::make_pib());
    words[1] = 1;
    apply();
    EXPECT_EQ(pib.substr(862, 4) + pib.substr(8000, 8), from_hex("8100 0123 d0070000 b80b0000"));
}

TEST_F(CnuSync, TheSwitchPartReachesTheRegisters) {
    switch_part = {.flag = 1, .version = 1, .vlan_mode = 1, .broadcast_storm_restriction = 1, .port_amount = 5};
    auto& ports = switch_part.ports;
    ports[0] = {.port_index = 0, .conf_flag = 1, .enable = 1, .trx_mode = 1, .trx_rate = 1, .qos = 5, .pvid = 10};
    ports[0].trx_in_limit = 100, ports[0].trx_out_limit = 200;
    ports[2] = {.port_index = 1, .conf_flag = 1, .enable = 0, .qos = 1, .pvid = 20};
    ports[3] = {.port_index = 4, .conf_flag = 1, .type = 2, .enable = 1, .qos = 5, .pvid = 99};
    ports[4] = {.port_index = 2, .conf_flag = 1, .enable = 1, .trx_mode = 0xFF, .qos = 3, .pvid = 30};
    ports[5] = {.port_index = 8, .conf_flag = 1, .pvid = 40};            // a port that this switch lacks
    ports[6] = {.port_index = 3, .conf_flag = 1, .qos = 3, .pvid = 50};  // beyond the port amount
    bind_device(3, 1);

    ASSERT_EQ(sync(), 16);
    EXPECT_EQ(port_modes(), (Numbers{0x0000, 0x2900, 0x3100, 0x3100}));
    EXPECT_EQ(rate_limits(0), (Numbers{100, 200}));
    EXPECT_EQ(read_each(5, rtl8306_getPvid), (Numbers{10, 20, 30, 40, 99}));
    EXPECT_EQ(read_each(5, rtl8306_getAsicVlanTagInsertRemove), (Numbers{1, 1, 1, 1, 0}));
    EXPECT_EQ(read(rtl8306_getAsicVlanEnable) + read(rtl8306_getAsicVlanTagAware), 2);
    EXPECT_EQ(read(rtl8306_getAsicStormFilterEnable, 1), 1);
    EXPECT_EQ(read_each(4, rtl8306_getAsicQosPktPriorityAssign), (Numbers{0, 0, 0, 4}));
    EXPECT_EQ(read_each(5, rtl8306_getAsicQosPriorityEnable, 3), Numbers(5, 1));
    EXPECT_EQ(read_each(5, rtl8306_getAsic1pRemarkingVlan), Numbers(5, 1));
    EXPECT_EQ(read_each(4, rtl8306_getAsic1pRemarkingPriority), (Numbers{1, 3, 5, 5}));
    EXPECT_EQ(read_each(5, rtl8306_getAsicQosPortBasedPriority), (Numbers{2, 0, 1, 0, 2}));
    EXPECT_EQ(in_err_log("port definition *INACTIVE*, -- SKIP -- !|" + cnu + "|1|"), 1);
    EXPECT_EQ(in_err_log("-- SKIP --"), 1);

    // Two ports of one priority leave a filler among the queues' priorities, which must not fail the whole.
    switch_part = {.flag = 1, .version = 2, .port_amount = 2};
    for (const uint8_t port : {0, 1}) ports[port] = {.port_index = port, .conf_flag = 1, .qos = 6, .pvid = 1};
    ASSERT_EQ(sync(), 16);
    EXPECT_EQ(read_each(2, rtl8306_getAsic1pRemarkingPriority), (Numbers{6, 3}));
    EXPECT_EQ(read(rtl8306_getAsicVlanTagInsertRemove, 4), 1);
    EXPECT_EQ(read(rtl8306_getAsicVlanTagAware), 0);
}

TEST_F(CnuSync, ThePortTemplateReachesTheRegistersWhenItOrTheItemIsNewer) {
    port_template.mode = port_template.storm = 1;
    port_template.ports[0] = {.def = 1, .en = 1, .mode = 1, .trx = 1, .qos = 2, .pvid = 10, .in_lm = 64, .out_lmt = 32};
    port_template.ports[2] = {.def = 1, .en = 0, .mode = 0xFF, .pvid = 30};
    port_template.ports[4] = {.def = 1, .type = 2, .en = 1, .pvid = 99};
    port_template.ports[5] = {.def = 1, .pvid = 60};
    set_port_template(0);

    ASSERT_EQ(sync(), 16);
    EXPECT_EQ(port_modes(), (Numbers{0x0000, 0x3100, 0x3900, 0x3100}));
    EXPECT_EQ(rate_limits(0), (Numbers{64, 32}));
    EXPECT_EQ(read_each(5, rtl8306_getPvid), (Numbers{10, 30, 1, 1, 99}));
    EXPECT_EQ(read(rtl8306_getAsicVlanTagAware) + read(rtl8306_getAsicStormFilterEnable, 1), 2);
    EXPECT_EQ(in_err_log("DEF-DEV ** id:2, flag:1, name:flats, ver:7, mode:1, flux:0, storm:1, storm2:0||"), 1);
    EXPECT_EQ(in_err_log("DEF-PORT ["), 5);
    EXPECT_EQ(in_err_log("MAC=" + cnu + ", tpl:2, it_ver:0, it_ver_ref:0, tpl_ver:0, conf_cnt:0|DEV_PORT_CONF|"), 1);
    for (const char line : {'=', '-'}) EXPECT_EQ(in_err_log("|" + std::string(53, line) + "|" + cnu), 1);
    EXPECT_EQ(in_com_log("[0] **NTF** the device [" + cnu + "]'s ports config set [2] - OK - !"), 1);

    set_port_template(-1);  // versions count without a sign
    EXPECT_EQ(sync(), 16);
    EXPECT_EQ(std::tuple(item().it_ver_ref, item().tpl_ver, item().conf_cnt), std::tuple(-1, 7, 2));
    port_template.flag = 0;
    port_template.ver = 8;
    set_port_template(-1);
    EXPECT_EQ(sync(), 0);
}

TEST_F(CnuSync, TheSwitchStepsStoreNothingAfterAFailure) {
    const cnu_WL_elem row = white_row_of(cnu);
    uint32_t programmed = 9;
    const auto port_step = [&] { return _sync_cnu_switch_web_tpl_conf(session, cnu.c_str(), &programmed); };
    const auto expect_both_to_give = [&](int code) {
        EXPECT_EQ(_sync_cnu_switch_conf_tpl(session, &row, &switch_part, &programmed), code);
        EXPECT_EQ(std::exchange(programmed, 9), 0);
        EXPECT_EQ(port_step(), code);
        EXPECT_EQ(std::exchange(programmed, 9), 0);
    };
    EXPECT_EQ(port_step(), -10);
    switch_part = {.flag = 1, .port_amount = 1};
    set_port_template(1);

    plant.refuse({.type = sim::request::module_operation, .times = 2});
    expect_both_to_give(-104);
    EXPECT_EQ(in_err_log("##ERR## Flush config setting to rtl8306 FLASH **ERROR** !"), 1);
    EXPECT_EQ(in_com_log("[-104] **NTF** the device"), 1);

    plant.on_request({}, [&](const sim::Request&) { expect_both_to_give(-20); });
    EXPECT_EQ(dcc_reset_device(session, other_cnu.c_str()), 0);

    switch_part.ports[0] = {.conf_flag = 1, .type = 2, .pvid = 4095};
    port_template.ports[4] = {.def = 1, .type = 2, .pvid = 4095};
    set_port_template(1);
    expect_both_to_give(-104);
    EXPECT_EQ(in_err_log("##ERR## Set ports PVID parameters **ERROR** !"), 1);
    EXPECT_EQ(in_err_log("##ERR## Set DPC PVID & VLAN parameters **ERROR** !"), 1);
    EXPECT_EQ(in_err_log("##ERR## error occured before"), 1);

    write_file("/syscfg/etc/init.con", "short");
    expect_both_to_give(-2);
    EXPECT_EQ(plant.device(cnu).module_commits, 0);
    EXPECT_EQ(item().it_ver_ref, 0);
}

TEST_F(CnuSync, MissingArgumentsAndTablesAreLogged) {
    uint32_t flags = 9;
    sync_cnu_conf(session, nullptr, model, "", 4, &flags);
    sync_cnu_model_config(session, cnu.c_str(), model, "", 4, &flags, nullptr);
    EXPECT_EQ(in_err_log("function's parameter **NULL** !"), 2);
    EXPECT_EQ(flags, 9);
    sync_cnu_model_config(session, cnu.c_str(), model, "", 4, &flags, model);
    EXPECT_EQ(flags, 0);

    sync_cnu_conf(session, cnu.c_str(), model, "", 4, &flags);
    EXPECT_EQ(in_err_log("get CNU model-tpl-bind **ERROR** !|MODEL-A|-40|"), 1);
    sync_cnu_conf(session, cnu.c_str(), nullptr, nullptr, 4, &flags);
    bind_device(77, 1);
    EXPECT_EQ(sync(), 0);
    EXPECT_EQ(in_err_log("get CNU config template **ERROR** !|" + cnu + "|-10|"), 1);
    EXPECT_EQ(in_err_log("<<------ FINISHED ------>>"), 3);
}

}  // namespace
