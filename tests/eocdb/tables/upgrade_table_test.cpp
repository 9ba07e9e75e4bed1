#include <eoc/upgrade_table.h>

#include <build_settings.h>

#include "sim/clock/clock.h"
#include "tests/eocdb/tables/image.h"

using namespace test;

namespace {

constexpr char path[] = "/syscfg/eoc_swup_conf_tbl.dat";

swup_conf_elem record_of(int number) {
    swup_conf_elem record{.id_a = 1, .id_b = static_cast<uint32_t>(number)};
    put_text(record.mac, numbered_mac(number));
    return record;
}

int add(int number, uint8_t role = 1) { return swup_conf_add_elem(1, number, numbered_mac(number).c_str(), role); }

std::string slot(int number) { return table_image(path).substr(96 + 308 * number, 308); }

TEST(UpgradeTable, DefaultFileHasTheseBytes) {
    EXPECT_EQ(swup_conf_get_table_capacity(), -40);
    EXPECT_EQ(swup_conf_get_elem(numbered_mac(1).c_str(), nullptr, nullptr), -10);
    Image image(80176);
    image.text(8, "192.168.1.252").words(28, {7756}).text(32, "torvane.upgrade");
    image.text(64, std::string(eoc::build_settings::ftp_password).substr(0, 31));
    EXPECT_EQ(read_file(path), table_file("TORVANE.EOC.SWUP.CONF.TBL", 1, image.content));

    swup_conf_info info{.server = "10.0.0.1", .port = 21}, read{};
    uint32_t version = 0;
    EXPECT_EQ(swup_conf_set_table_info(&info), 0);
    EXPECT_EQ(swup_conf_get_table_info(&read, &version), 0);
    EXPECT_EQ(std::tuple(bytes(read), version), std::tuple(bytes(info), 1));
}

TEST(UpgradeTable, SetCreatesARecordAndVersionsItsUpgrade) {
    sim::clock::freeze(1000);
    swup_conf_elem record = record_of(7);
    put_text(record.file_names, "a.nvm|a.pib");
    record.dev_type = record.kind = 2;
    record.status = 4;
    record.set_count = record.change_count = record.reserved_word = 99;
    ASSERT_EQ(swup_conf_set_elem(&record), 0);
    EXPECT_EQ(std::tuple(record.change_count, record.set_count, record.registered), std::tuple(2, 1, 1));
    Image expected(308);
    expected.words(0, {1, 7}).text(8, numbered_mac(7)).byte(27, 2).text(28, "a.nvm|a.pib").text(284, "\2\4\1");
    EXPECT_EQ(slot(0), expected.words(288, {1, 2, 1000, 0, 1000}).content);
    // 之前.dat中的filename为, 之后.dat中的filename为: the stored names before and after
    EXPECT_EQ(in_com_log("\xD6\xAE\xC7\xB0.dat\xD6\xD0\xB5\xC4"
                         "filename\xCE\xAA ["),
              1);
    EXPECT_EQ(in_com_log("\xD6\xAE\xBA\xF3.dat\xD6\xD0\xB5\xC4"
                         "filename\xCE\xAA"
                         "a.nvm|a.pib ["),
              1);

    sim::clock::advance(5);
    record.status = 6;
    record.id_b = record.dev_type = 3;
    ASSERT_EQ(swup_conf_set_elem(&record), 0);
    EXPECT_EQ(slot(0), expected.byte(285, 6).words(288, {2, 2, 1005}).content);

    record.kind = 1;
    ASSERT_EQ(swup_conf_set_elem(&record), 0);
    EXPECT_EQ(record.change_count, 3);
    record.file_names[0] = 'A';
    ASSERT_EQ(swup_conf_set_elem(&record), 0);
    EXPECT_EQ(record.change_count, 4);

    put_text(record.file_names, std::string(256, 'x'));
    for (int time = 0; time < 2; ++time) ASSERT_EQ(swup_conf_set_elem(&record), 0);
    EXPECT_EQ(record.change_count, 5);
    EXPECT_EQ(slot(0).substr(28, 256), std::string(255, 'x') + '\0');
}

TEST(UpgradeTable, DeviceIsAddedOnceByMacOrIds) {
    sim::clock::freeze(1000);
    ASSERT_EQ(add(1, 9), 0);
    Image expected(308);
    expected.words(0, {1, 1}).text(8, numbered_mac(1)).byte(27, 3).byte(286, 1).words(296, {1000});
    EXPECT_EQ(slot(0), expected.content);

    const std::string before = read_file(path);
    EXPECT_EQ(swup_conf_add_elem(2, 2, "02:ab:cd:00:00:01", 1), 0);
    EXPECT_EQ(swup_conf_add_elem(1, 1, numbered_mac(2).c_str(), 1), 0);
    EXPECT_EQ(swup_conf_del_elem(numbered_mac(2).c_str()), 0);
    EXPECT_EQ(read_file(path), before);
    EXPECT_EQ(swup_conf_get_elem2(1, 1, nullptr, nullptr), 0);
    EXPECT_EQ(swup_conf_get_elem2(1, 2, nullptr, nullptr), -10);

    for (const int same : {1, 2}) {
        EXPECT_EQ(swup_dev_role_2_type(same), same);
        EXPECT_EQ(swup_dev_type_2_role(same), same);
    }
    EXPECT_EQ(swup_dev_type_2_role(3), 0);
}

TEST(UpgradeTable, RemovalLeavesASlotThatASetReuses) {
    for (const int number : {1, 2, 3}) ASSERT_EQ(add(number), 0);
    const std::string second = slot(1);
    ASSERT_EQ(swup_conf_del_elem(numbered_mac(1).c_str()), 0);
    EXPECT_EQ(slot(0), second);
    EXPECT_EQ(slot(2), std::string(308, '\0'));
    EXPECT_EQ(std::tuple(swup_conf_get_reg_count(255), swup_conf_get_reg_count(1), swup_conf_get_reg_count(0)),
              std::tuple(2, 2, 0));

    swup_conf_elem record = record_of(4);
    ASSERT_EQ(swup_conf_set_elem(&record), 0);
    EXPECT_EQ(slot(2).substr(8, 17), numbered_mac(4));
    EXPECT_EQ(swup_conf_get_table_capacity(), 3);
}

TEST(UpgradeTable, RecordAddedBehindAFreeSlotIsNotMadeTwice) {
    ASSERT_EQ(add(1), 0);
    ASSERT_EQ(swup_conf_del_elem(numbered_mac(1).c_str()), 0);
    ASSERT_EQ(add(2), 0);
    swup_conf_elem record = record_of(2), read{};
    record.status = 6;
    ASSERT_EQ(swup_conf_set_elem(&record), 0);
    EXPECT_EQ(slot(0), std::string(308, '\0'));
    EXPECT_EQ(swup_conf_get_elem2(1, 2, &read, nullptr), 0);
    EXPECT_EQ(read.status, 6);

    ASSERT_EQ(swup_conf_del_elem(record.mac), 0);
    EXPECT_EQ(swup_conf_get_elem(record.mac, nullptr, nullptr), -10);
}

TEST(UpgradeTable, FullOrDamagedTableIsNotLeft) {
    auto table = make<swup_conf_table>();
    table->header.rows_in_use = 0xFFFF;
    for (int number = 0; number < 260; ++number) {
        table->rows[number] = record_of(number);
        table->rows[number].registered = 1;
    }
    ASSERT_EQ(_swup_conf_save_tbl(table.get(), 5), 0);
    swup_conf_elem record = record_of(300);
    EXPECT_EQ(swup_conf_set_elem(&record), -30);
    EXPECT_EQ(add(300), -30);
    EXPECT_EQ(file_version(path), 5);
    EXPECT_EQ(swup_conf_get_reg_count(1), 260);

    for (const uint16_t count : {300, 300, 260}) EXPECT_EQ(swup_conf_set_table_capacity(count), 0);
    EXPECT_EQ(std::tuple(swup_conf_get_table_capacity(), swup_conf_get_table_version()), std::tuple(260, 2));
}

}  // namespace
