#include <eoc/headend_tables.h>

#include <sys/stat.h>

#include <thread>

#include "tests/eocdb/tables/image.h"

using namespace test;

namespace {

constexpr char table_path[] = "/syscfg/eoc_tuvo_switch_tbl.dat";
constexpr char template_path[] = "/syscfg/eoc_tuvo_conf_tpl.dat";
constexpr char dump_path[] = "/syscfg/tuvo_conf_TPL_dump.txt";

ks8695_port_elem stored_port(int port) {
    ks8695_port_elem record{};
    EXPECT_EQ(tuvo_switch_ks8695_get_port_elem(port, &record), 0);
    return record;
}

/// tbl_version, port_change_count and change_ver.
std::tuple<int, int, int> counters() {
    const std::string image = table_image(table_path);
    return {at<int>(image, 0), at<int>(image, 8), at<int>(image, 16)};
}

TEST(HeadEndTable, DefaultFileHasTheseBytes) {
    EXPECT_EQ(tuvo_switch_ks8695_get_head_vervion(0), -40);
    Image image(5908);
    image.words(0, {0, 1, 0, 0, 1, 1});
    for (int port = 0; port < 5; ++port) image.words(548 + 1072 * port, {0, 1, 0x8100, 0, 1});
    stored_port(0);
    EXPECT_EQ(read_file(table_path), table_file("TORVANE.TUVO.SWITCH.TBL", 1, image.content));
}

TEST(HeadEndTable, PortIsReplacedOnlyWhenASettingDiffersButAlwaysSaved) {
    const std::pair<size_t, bool> offsets[] = {
        {0, true},   {4, true},    {8, true},    {12, true},   {16, true},   {527, true},  {528, false}, {532, false},
        {530, true}, {1044, true}, {1048, true}, {1052, true}, {1056, true}, {1060, true}, {1064, true}, {1068, true}};
    int changes = 0;
    for (const auto& [offset, counted] : offsets) {
        SCOPED_TRACE(offset);
        const ks8695_port_elem before = stored_port(4);
        const ks8695_port_elem record = flipped(before, offset);
        const uint32_t saves = file_version(table_path);
        ASSERT_EQ(tuvo_switch_ks8695_set_port_elem(4, &record), 0);
        changes += counted;
        EXPECT_EQ(bytes(stored_port(4)), bytes(counted ? record : before));
        EXPECT_EQ(counters(), std::tuple(changes, changes, changes + 1));
        EXPECT_EQ(file_version(table_path), saves + 1);
    }
}

TEST(HeadEndTable, GlobalPartCountsOnFromTheCallersVersion) {
    ks8695_g_elem global{};
    ASSERT_EQ(tuvo_switch_ks8695_get_g_elem(&global), 0);
    global.applied_ver = 5;
    global.change_ver = 7;
    ASSERT_EQ(tuvo_switch_ks8695_set_g_elem(&global), 0);
    EXPECT_EQ(counters(), std::tuple(0, 0, 1));

    int changes = 0;
    for (const size_t offset : {8, 12, 16, 532}) {
        global = flipped(global, offset);
        ASSERT_EQ(tuvo_switch_ks8695_set_g_elem(&global), 0);
        EXPECT_EQ(counters(), std::tuple(++changes, 0, 8));
    }
    EXPECT_EQ(at<int>(table_image(table_path), 12), 5);

    for (const char letter : {'a', 'A'}) {
        std::ranges::fill(global.g_map, letter);
        ASSERT_EQ(tuvo_switch_ks8695_set_g_elem(&global), 0);
        EXPECT_EQ(tuvo_switch_ks8695_get_head_vervion(0), 5);
    }
}

TEST(HeadEndTable, StormSetTakesSixFieldsAndAlwaysCounts) {
    ks8695_port_elem record{.vlan_id = 9, .vlan_mode = 9};
    std::memcpy(&record.broadcastt_en, Image(24).words(0, {1, 2, 3, 4, 5, 6}).content.data(), 24);
    for (int time = 0; time < 2; ++time) ASSERT_EQ(tuvo_switch_ks8695_set_port_elem1(2, &record), 0);
    EXPECT_EQ(bytes(stored_port(2)), bytes(stored_port(0)).replace(1048, 24, bytes(record), 1048));
    EXPECT_EQ(counters(), std::tuple(2, 2, 3));
    // 写后同步到/syscfg/eoc_tuvo_switch_tbl.dat中
    EXPECT_EQ(in_com_log("[0] "
                         "\xD0\xB4\xBA\xF3\xCD\xAC\xB2\xBD\xB5\xBD/syscfg/eoc_tuvo_switch_tbl.dat\xD6\xD0"),
              2);
    EXPECT_EQ(in_com_log("[4] tbl_data.multicast_threshold== [eoc_tuvo_switch_config_if("), 2);
}

TEST(HeadEndTable, PortOutsideTheSwitchIsRefused) {
    ks8695_port_elem record{.vlan_id = 9};
    for (const int port : {-1, 5}) {
        EXPECT_EQ(tuvo_switch_ks8695_get_port_elem(port, &record), -1);
        EXPECT_EQ(tuvo_switch_ks8695_set_port_elem(port, &record), -1);
        EXPECT_EQ(tuvo_switch_ks8695_set_port_elem1(port, &record), -1);
    }
    EXPECT_FALSE(exists(table_path));
}

TEST(HeadEndTable, ChangesInOneStepLoseNothing) {
    const auto raise_applied = [](tuvo_switch_table* table, void*) -> int {
        ++table->global.applied_ver;
        return TUVO_SWITCH_SAVE;
    };
    const auto raise_vlan = [](tuvo_switch_table* table, void*) {
        ++table->ports[4].vlan_id;
        return tuvo_switch_ks8695_set_port_elem(4, &table->ports[4]);
    };
    const auto repeat = [](int (*edit)(tuvo_switch_table*, void*)) {
        for (int time = 0; time < 50; ++time) EXPECT_EQ(tuvo_switch_ks8695_change(edit, nullptr), 0);
    };
    std::thread other(repeat, raise_applied);
    repeat(raise_vlan);
    other.join();
    EXPECT_EQ(stored_port(4).vlan_id, 50);
    EXPECT_EQ(at<int>(table_image(table_path), 12), 50);
    EXPECT_EQ(counters(), std::tuple(50, 50, 51));

    write_file(table_path, table_file("TORVANE.OTHER", 1, ""));
    EXPECT_EQ(tuvo_switch_ks8695_change(raise_applied, nullptr), -3);
    EXPECT_EQ(
        in_err_log("**EOC_TUVO_SWITCH_FILE** Load TUVO SWITCHtable **ERROR**!|/syscfg/eoc_tuvo_switch_tbl.dat|-3|"), 1);
}

TEST(HeadEndTemplate, DefaultFileHasTheseBytesAndIsOpenToAll) {
    Image image(352);
    image.text(2, "TUVO_CONF_DEFAULT_TEMPLATE").byte(130, 1).byte(131, 1);
    for (int port = 0; port < 5; ++port) image.byte(272 + 16 * port, port);
    tuvo_conf_tpl_rec record{.flag = 1};
    ASSERT_EQ(tuvo_conf_tpl_load(&record), 0);
    EXPECT_EQ(bytes(record), image.content);
    EXPECT_EQ(read_file(template_path), table_file("TORVANE.EOC.TUVO.CONF.TPL", 1, image.content));
    struct stat status {};
    ASSERT_EQ(stat(template_path, &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0777);
}

TEST(HeadEndTemplate, DumpReadsLikeThis) {
    const std::string name(40, 'n');  // without a terminator
    Image image(352);
    image.byte(0, 3).byte(1, 1).text(2, name).text(42, "hall").words(124, {~0U});
    for (int offset = 128; offset < 144; ++offset) image.byte(offset, offset);
    image.text(144, from_hex("00 0101010101 0500  01 0000020100 6400  01 0100000001 c800  01 0001010000 2c01"));
    image.text(272, from_hex("02 01 03 04 e8030000 6400 05 06 07 08 09 0a")).text(288, "\5\1").text(304, "\2");
    const auto record = at<tuvo_conf_tpl_rec>(image.content, 0);
    write_file(dump_path, "old");
    tuvo_conf_TPL_dump(&record);
    EXPECT_EQ(read_file(dump_path), R"(
======== TUVO CONFIG <TPL> INFO  ========
TPL ID: 3, name: )" + name + R"(, remark: hall
flag: 1, version: -1
-------- BASIC config paramters --------
VLAN(802.1Q mode): 128, Device FC: 129, BDC storm protect: 130, 131
-------- ADVANCED config paramters --------
Fair Mode: 132, Sniffer Mode: 133, Max datagram: 137
Sniffer Port: 134, TX/RX mirror port: 135/136
Auto quick aging: 138, IGMP snoop: 139
MLC storm protect: 140, PRIO  BASE(802.1p): 141
Priority scheme: 142, BDC storm protect ratio: 143
-------- VLAN-Table config --------
---- Entry - index: 0, VID: 100, membership: 00110
---- Entry - index: 1, VID: 200, membership: 10001
---- Entry - index: 2, VID: 300, membership: 01100
-------- PORTS-Definition config --------
-->> PORT - index: 0, 2
---- priority: 3, trx mode: 4, trx rate: 1000
---- PVID: 100, ports member: 01110
---- BDC_SP: 5, Ingress VLAN filter: 6, discard non PVID packets: 7, Port FC: 8
---- Tag removal/Insertion: 9/10
-->> PORT - index: 1, 5, exceeded MAX value !!!
-->> PORT - index: 2, 2, definition ** INACTIVE ** !!!
-->> PORT - index: 3, 0, definition ** INACTIVE ** !!!
-->> PORT - index: 4, 0, definition ** INACTIVE ** !!!

)");
}

}  // namespace
