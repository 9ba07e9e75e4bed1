#include <eoc/headend_sync.h>
#include <eoc/headend_tables.h>

#include <atomic>
#include <thread>

#include "sim/driver/driver.h"
#include "tests/support/store.h"

using namespace test;
using namespace sim::driver;

namespace {

constexpr char load_failed[] = "**SYNC-TUVO-CONF** load TUVO config template **ERROR** !||-3|";
constexpr char nothing_to_do[] = "--TRC-- --->>> SYNC_TUVO_CONF - need not to sync config ...";
constexpr char done[] = "--TRC-- --->>> SYNC_TUVO_CONF - == DONE == !";

std::unique_ptr<tuvo_switch_table> table() {
    auto loaded = make<tuvo_switch_table>();
    EXPECT_EQ(tuvo_switch_ks8695_load_tbl(loaded.get(), nullptr), 0);
    return loaded;
}

bool pending() { return table()->global.applied_ver != table()->global.change_ver; }

void set_port(int port, uint32_t ks8695_port_elem::*field, uint32_t value) {
    ks8695_port_elem record = table()->ports[port];
    record.*field = value;
    ASSERT_EQ(tuvo_switch_ks8695_set_port_elem(port, &record), 0);
}

void store(const tuvo_conf_tpl_rec& tpl) { ASSERT_EQ(_tuvo_conf_tpl_save_file(&tpl, 1), 0); }

/// The groups set since the last look, in their order.
Requests groups_set() {
    Requests requests = take_requests();
    std::erase_if(requests, [](const std::string& request) { return !request.starts_with("set"); });
    return requests;
}

void expect_vlan_table(const Words& first_entries) {
    for (uint32_t entry = 0; entry < 16; ++entry) {
        EXPECT_EQ(vlan_entry(entry), entry < first_entries.size() ? first_entries[entry] : 0x200000 + (entry << 12));
    }
}

TEST(HeadEndSync, FirstStartWritesTheStormDefaultsAndAPlainConfiguration) {
    set_reg(0xE860, 1 << 21);
    ASSERT_EQ(sync_tuvo_switch_port(), 0);
    EXPECT_EQ(groups_set(),
              (Requests{"set 12: 0 0 0 0 0 0 0 0", "set 4: 0 0 0 0 40", "set 5: 0 0 0 1 0", "set 6: 74 0",
                        "set 2: 0 0 0 0 0 0 0", "set 1: 0 1 0 31", "set 2: 1 0 0 0 0 0 0", "set 1: 1 1 0 31",
                        "set 2: 2 0 0 0 0 0 0", "set 1: 2 1 0 31", "set 2: 3 0 0 0 0 0 0", "set 1: 3 1 0 31"}));
    expect_vlan_table({0x3F0001});
    EXPECT_EQ(reg(0xE83C), 0x00010000U);
    EXPECT_EQ(reg(0xE860), 1U << 26);
    EXPECT_EQ(in_com_log("[0] --TRC-- - SYNC_TUVO_CONF - OK----"), 1);

    EXPECT_EQ(bytes(table()->ports[0]).substr(1048), from_hex("01000000 a0000000 01000000 a0000000 01000000 a0000000"));
    EXPECT_EQ(table()->ports[1].broadcastt_en, 200U);
    EXPECT_FALSE(pending());
}

TEST(HeadEndSync, RestartProgramsOnlyPendingChangesAndNeverTheManagementVlan) {
    ASSERT_EQ(sync_tuvo_switch_port(), 0);
    take_requests();
    ASSERT_EQ(sync_tuvo_switch_port(), 0);
    EXPECT_EQ(take_requests(), Requests{});

    set_management_vlan(100);
    set_port(2, &ks8695_port_elem::prio_level, 5);
    set_port(3, &ks8695_port_elem::broadcastt_en, 1);
    const std::string before = read_file(switch_table_path);
    ASSERT_EQ(sync_tuvo_switch_port(), 0);
    EXPECT_EQ(group(4), (Words{0, 0, 0, 1, 40}));
    EXPECT_EQ(group(2, 3), (Words{3, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(reg(0xE824), 0xA000000F);
    EXPECT_EQ(reg(0xE83C), 0x00010000U);
    EXPECT_EQ(read_file(switch_table_path), before);
}

TEST(HeadEndSync, StartStopsAtTheFirstFailureAndIsTriedAgain) {
    set_port(1, &ks8695_port_elem::prio_level, 1);
    const std::pair<const char*, const char*> cases[] = {
        {"set 12", "set BASIC config **ERROR** !"},
        {"set 4", "set ADVANCED config **ERROR** !"},
        {"set 5", "set ADV-MIRRORING config **ERROR** !"},
        {"set 6", "set ADV-THRSH config **ERROR** !"},
        {"write E850 00000407", "reset VLAN-TABLE entry **ERROR** !|gw_ks8695p_SetVLANTableEntry|7|"},
        {"write E85C 003F0001", "set VLAN-TABLE entry **ERROR** !|gw_ks8695p_SetVLANTableEntry|0|"},
        {"set 2: 1", "set PORT-PRIO config **ERROR** !"},
        {"read E818", "set PORT-QoS-LEVEL config **ERROR** !"},
        {"write E818 2000000F", "set PORT-QoS-LEVEL config **ERROR** !"},
        {"set 1: 2", nullptr},
        {"write E83C", nullptr},
    };
    for (const auto& [request, message] : cases) {
        SCOPED_TRACE(request);
        clear_logs();
        refuse({request});
        EXPECT_EQ(sync_tuvo_switch_port(), -1);
        EXPECT_TRUE(take_requests().back().starts_with(request));
        EXPECT_EQ(message ? in_err_log(std::string("**SYNC-TUVO-CONF** ") + message) : in_com_log("to sync ADVANCED"),
                  1);
    }
}

TEST(HeadEndSync, TableBringsTheManagementVlanOnce) {
    ASSERT_EQ(sync_tuvo_switch_port(), 0);
    take_requests();
    set_management_vlan(100);
    set_port(4, &ks8695_port_elem::prio_level, 7);
    const uint32_t saves = file_version(switch_table_path), changes = table()->header.tbl_version;

    ASSERT_EQ(sync_tuvo_switch_port2(), 0);
    EXPECT_EQ(groups_set(),
              (Requests{"set 12: 0 0 0 0 0 1 0 0", "set 4: 0 0 0 1 40", "set 5: 0 0 0 1 0", "set 6: 297 0",
                        "set 2: 0 0 0 0 0 1 1", "set 1: 0 1 0 31", "set 2: 1 0 0 0 0 1 200", "set 1: 1 1 0 31",
                        "set 2: 2 0 0 0 0 1 0", "set 1: 2 1 0 31", "set 2: 3 0 0 0 0 1 0", "set 1: 3 1 0 31",
                        "set 2: 4 0 0 0 0 1 0"}));
    expect_vlan_table({});
    EXPECT_EQ(reg(0xE83C), 0xE064000F);
    EXPECT_EQ(in_err_log("--TRC-- PORT-QoS-ENABLE config !||1|"), 1);
    EXPECT_EQ(in_com_log(done), 1);
    EXPECT_EQ(file_version(switch_table_path), saves + 1);
    EXPECT_EQ(table()->header.tbl_version, changes);

    EXPECT_EQ(sync_tuvo_switch_port2(), 0);
    EXPECT_EQ(take_requests(), Requests{});
    EXPECT_EQ(in_com_log(std::string("[3] ") + nothing_to_do), 1);
}

TEST(HeadEndSync, TableCountsAsAppliedUnlessAGlobalGroupFails) {
    set_management_vlan(100);
    refuse({"set 6"});
    EXPECT_EQ(sync_tuvo_switch_port2(), -1);
    EXPECT_EQ(take_requests().back(), "set 6: 74 0");
    EXPECT_TRUE(pending());

    refuse({"write E850", "set 2: 4", "set 1: 0", "read E818"});
    EXPECT_EQ(sync_tuvo_switch_port2(), 0);
    EXPECT_FALSE(pending());
    EXPECT_EQ(reg(0xE83C), 0x00640000U);
    EXPECT_EQ(in_err_log("reset VLAN-TABLE entry **ERROR** !"), 16);
    for (const std::string step : {"PRIO", "QoS-LEVEL", "VLAN"}) {
        EXPECT_EQ(in_err_log("set PORT-" + step + " config **ERROR** !"), 1) << step;
    }
}

TEST(HeadEndSync, ChangeDuringAPassStaysPending) {
    set_management_vlan(100);
    watch([](const std::string& request) {
        if (request == "get 6") set_management_vlan(200);
    });
    ASSERT_EQ(sync_tuvo_switch_port2(), 0);
    EXPECT_EQ(reg(0xE83C), 100U << 16);
    ASSERT_EQ(sync_tuvo_switch_port2(), 0);
    EXPECT_EQ(reg(0xE83C), 200U << 16);
    EXPECT_FALSE(pending());
}

TEST(HeadEndSync, PassesDoNotInterleave) {
    ASSERT_EQ(sync_tuvo_switch_port(), 0);
    set_management_vlan(100);
    store({.tpl_id = 1, .flag = 1});
    std::atomic<std::thread::id> last;
    std::atomic<int> turns = 0;
    watch([&](const std::string&) {
        turns += last.exchange(std::this_thread::get_id()) != std::this_thread::get_id();
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    });

    std::thread start(sync_tuvo_switch_port);
    eventually([&] { return turns > 0; });
    std::thread from_template(sync_tuvo_conf);
    sync_tuvo_switch_port2();
    start.join();
    from_template.join();
    EXPECT_EQ(turns, 3);
}

TEST(HeadEndSync, StoreThatFailsIsReported) {
    set_management_vlan(100);
    write_file("/syscfg/net-snmp/err.log", "\n");  // which gives the log its room on the full disk
    {
        const FullDisk full;
        EXPECT_EQ(sync_tuvo_switch_port(), -41);
        EXPECT_EQ(take_requests(), Requests{});
        EXPECT_EQ(sync_tuvo_switch_port2(), -41);
    }
    EXPECT_EQ(in_err_log("**SYNC-TUVO-save-port-elem**end **ERROR** !"), 1);
    EXPECT_TRUE(pending());

    take_requests();
    for (const char* path : {switch_table_path, "/syscfg/eoc_tuvo_conf_tpl.dat"}) {
        write_file(path, table_file("ANOTHER.TABLE", 1, std::string(5908, '\0')));
    }
    EXPECT_EQ(sync_tuvo_switch_port(), -1);
    EXPECT_EQ(sync_tuvo_switch_port2(), -1);
    sync_tuvo_conf();
    EXPECT_EQ(in_err_log(load_failed), 3);
    EXPECT_EQ(groups_set(), Requests{});
}

TEST(HeadEndSync, TemplateReachesTheSwitchBetweenTwoDumps) {
    store({.tpl_id = 1,
           .flag = 1,
           .vlan_8021q_mode = 1,
           .bdc_storm_protect = 2,
           .fair_mode = 3,
           .sniffer_mode = 4,
           .sniffer_port = 5,
           .tx_mirror_port = 6,
           .rx_mirror_port = 7,
           .max_datagram = 8,
           .auto_quick_aging = 9,
           .igmp_snoop = 10,
           .prio_base = 11,
           .priority_scheme = 12,
           .bdc_storm_ratio = 2,
           .vlans = {{0, {1, 1, 1, 1, 1}, 5}, {1, {1, 0, 0, 0, 1}, 100}, {}, {2, {0, 1, 0, 0, 0}, 200}},
           .ports = {{.index = 7, .active = 1},
                     {.index = 0, .pvid = 9},
                     {.index = 4, .active = 1, .priority = 4, .pvid = 100, .tag_insertion = 1},
                     {.index = 1, .active = 1, .priority = 3, .pvid = 200, .bdc_sp = 2, .tag_removal = 1}}});
    set_reg(0xE860, 1 << 26);
    sync_tuvo_conf();

    EXPECT_EQ(groups_set(),
              (Requests{"set 12: 0 0 0 0 0 1 0 0", "set 4: 3 8 9 2 12", "set 5: 5 6 7 4 10", "set 6: 148 11",
                        "set 2: 4 0 0 0 0 0 0", "set 2: 1 0 0 0 0 1 2", "set 1: 1 200 0 31"}));
    expect_vlan_table({0x310064, 0x2210C8});
    EXPECT_EQ(reg(0xE818), 0x6000000FU);
    EXPECT_EQ(reg(0xE83C), 0x80640000);
    EXPECT_EQ(reg(0xE860), 1U << 21);
    EXPECT_EQ(in_err_log("##ERR## TUVO's port index exceeded MAX value **ERROR** !||7|"), 1);

    EXPECT_EQ(occurrences(read_file("/syscfg/ks8695p_config_before_sync.txt"), "BSP ratio: 0\n"), 1);
    EXPECT_EQ(occurrences(read_file("/syscfg/ks8695p_config_after_sync.txt"), "BSP ratio: 148\n"), 1);
    EXPECT_EQ(
        occurrences(read_file("/syscfg/ks8695p_registers_before_sync.txt"), "0x3CE80000 : " + std::string(32, '0')), 1);
    EXPECT_EQ(occurrences(read_file("/syscfg/ks8695p_registers_after_sync.txt"),
                          "0x3CE80000 : 00000000000000000010011000000001"),
              1);
    EXPECT_TRUE(exists("/syscfg/tuvo_conf_TPL_dump.txt"));
}

TEST(HeadEndSync, TemplateIsAppliedOncePerIdAndVersion) {
    const auto ratio_set = [](uint8_t id, uint8_t flag, int32_t version, uint8_t ratio) {
        store({.tpl_id = id, .flag = flag, .version = version, .bdc_storm_ratio = ratio});
        sync_tuvo_conf();
        return groups_set().empty() ? 0 : group(6)[0];
    };
    EXPECT_EQ(ratio_set(1, 0, 5, 0), 0U);
    EXPECT_EQ(ratio_set(1, 1, 5, 0), 74U);
    EXPECT_EQ(ratio_set(1, 1, 5, 3), 0U);
    EXPECT_EQ(in_com_log(std::string("[5] ") + nothing_to_do), 1);
    EXPECT_EQ(ratio_set(1, 1, 6, 3), 223U);

    refuse({"set 5"});
    EXPECT_EQ(ratio_set(2, 1, 6, 9), 223U);
    refuse({});
    EXPECT_EQ(ratio_set(2, 1, 6, 9), 297U);
    EXPECT_EQ(in_com_log(done), 3);
}

TEST(HeadEndSync, ListsTheVlansOfABitmap) {
    std::vector<uint8_t> bitmap(512);
    const auto listed = [&](uint32_t highest) {
        Words list(16);
        uint32_t count = 99;
        EXPECT_EQ(vlan_list_resolving(bitmap.data(), list.data(), highest, &count), 0);
        list.resize(count);
        return list;
    };
    bitmap[0] = 0x05;
    bitmap[1] = bitmap[511] = 0x80;
    EXPECT_EQ(listed(7), (Words{1, 3}));
    EXPECT_EQ(listed(8), (Words{1, 3, 16}));
    EXPECT_EQ(listed(5000), (Words{1, 3, 16, 4096}));
    bitmap[2] = bitmap[3] = 0xFF;
    EXPECT_EQ(listed(4096).back(), 29U);
    EXPECT_EQ(vlan_list_resolving(bitmap.data(), nullptr, 1, nullptr), -1);

    const uint32_t list[] = {1, 3, 16};
    uint8_t found = 9;
    EXPECT_EQ(vlan_menber_resolving(16, list, &found, 3), 0);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(vlan_menber_resolving(16, list, &found, 2), 0);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(vlan_menber_resolving(16, nullptr, &found, 2), -1);
}

}  // namespace
