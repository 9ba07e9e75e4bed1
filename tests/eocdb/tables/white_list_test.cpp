#include <eoc/white_list.h>

#include "sim/clock/clock.h"
#include "tests/support/support.h"

using namespace test;

namespace {

constexpr char path[] = "/syscfg/eoc_cnu_wl_list_tbl.dat";
constexpr char tag[] = "TORVANE.EOC.CNU.WL.LIST.TBL";

cnu_WL_elem row_of(int number) {
    cnu_WL_elem row{};
    put_text(row.mac, numbered_mac(number));
    return row;
}

void add(int number) {
    cnu_WL_elem row = row_of(number);
    ASSERT_EQ(cnu_list_set_elem(&row), 0);
}

cnu_WL_elem stored(int number) {
    cnu_WL_elem row{};
    EXPECT_EQ(cnu_list_get_elem(numbered_mac(number).c_str(), &row, nullptr), 0);
    return row;
}

TEST(WhiteList, DefaultFileHasTheseBytes) {
    sim::clock::freeze(0x4CB40000);
    std::string image = from_hex("00000000 0100 0000  69000000 00000000 00000000 80000000");
    for (uint32_t slot = 0; slot < 256; ++slot) {
        image += bytes(slot) + std::string(32, '\0') +
                 from_hex("b80b0000 70170000 00000000 00000100 00000000 00000000 0000b44c 00000000 0000b44c") +
                 std::string(24, '\0');
    }
    EXPECT_EQ(cnu_list_get_reg_count(255), 0);
    EXPECT_EQ(read_file(path), table_file(tag, 1, image));
}

TEST(WhiteList, NewRowStartsUnauthorisedWithTheNextIndex) {
    sim::clock::freeze(1000);
    add(1);
    EXPECT_EQ(cnu_list_get_table_capacity(), 1);

    cnu_WL_elem row = row_of(2);
    row.auth_status = 1;
    row.attr_word = 7;
    row.set_count = 50;
    ASSERT_EQ(cnu_list_set_elem(&row), 0);
    for (const cnu_WL_elem& seen : {row, stored(2)}) {
        EXPECT_EQ(std::tuple(seen.index, seen.auth_status, seen.attr_word), std::tuple(2, 0, 7));
        EXPECT_EQ(std::tuple(seen.window_start, seen.window_end), std::tuple(1000, 260'200));
        EXPECT_EQ(std::tuple(seen.in_use, seen.conf_status), std::tuple(1, 1));
    }
    EXPECT_EQ(std::tuple(stored(2).set_count, stored(2).change_count, stored(2).change_time), std::tuple(1, 1, 1000));
    EXPECT_EQ(cnu_list_get_table_capacity(), 2);
    EXPECT_EQ(cnu_list_get_reg_count(1), 2);
    EXPECT_EQ(cnu_list_get_reg_count(0), 0);
}

TEST(WhiteList, OnlySettingsCountAsAChange) {
    const struct {
        size_t offset;
        bool copied, counted;
    } fields[] = {{0, false, false}, {4, false, false}, {24, true, true},   {28, true, true},  {32, true, true},
                  {33, true, false}, {34, true, true},  {36, true, true},   {40, true, true},  {44, true, true},
                  {48, true, true},  {50, true, true},  {68, false, false}, {72, true, false}, {92, true, false}};
    add(1);
    for (const auto& field : fields) {
        SCOPED_TRACE(field.offset);
        const cnu_WL_elem before = stored(1);
        cnu_WL_elem row = before;
        put_text(row.mac, "02:ab:cd:00:00:01");
        reinterpret_cast<uint8_t*>(&row)[field.offset] ^= 1;
        ASSERT_EQ(cnu_list_set_elem(&row), 0);
        EXPECT_EQ(bytes(stored(1))[field.offset], bytes(field.copied ? row : before)[field.offset]);
        EXPECT_EQ(stored(1).change_count, before.change_count + field.counted);
        EXPECT_EQ(stored(1).set_count, before.set_count + 1);
    }
}

TEST(WhiteList, OnlyRemovalByIndexLowersRowsInUse) {
    for (const int number : {1, 2, 3}) add(number);
    EXPECT_EQ(cnu_list_del_elem(numbered_mac(3).c_str()), 0);
    EXPECT_EQ(cnu_list_get_table_capacity(), 3);
    add(4);
    EXPECT_EQ(stored(4).index, 3);

    EXPECT_EQ(cnu_list_del_elem2(1), 0);
    EXPECT_EQ(cnu_list_get_table_capacity(), 2);
    EXPECT_EQ(at<uint32_t>(table_image(path), 24), 2);
    EXPECT_EQ(table_image(path).substr(24 + 2 * 96, 96), std::string(96, '\0'));

    const std::string before = read_file(path);
    EXPECT_EQ(cnu_list_del_elem2(1), 0);
    EXPECT_EQ(cnu_list_del_elem(numbered_mac(1).c_str()), 0);
    EXPECT_EQ(read_file(path), before);

    uint32_t auth = 9, version = 0;
    EXPECT_EQ(cnu_list_get_dev_auth(numbered_mac(1).c_str(), &auth), -10);
    EXPECT_EQ(auth, 0);
    EXPECT_EQ(cnu_list_get_elem2(1, nullptr, &version), -10);
    EXPECT_EQ(version, 6);
}

TEST(WhiteList, FullOrDamagedTableIsNotLeft) {
    auto table = make<cnu_wl_table>();
    table->header.rows_in_use = 0xFFFF;
    for (int slot = 0; slot < 256; ++slot) {
        table->rows[slot] = row_of(slot);
        table->rows[slot].index = slot + 1;
        table->rows[slot].in_use = 1;
    }
    ASSERT_EQ(_cnu_list_save_tbl(table.get(), 5), 0);

    cnu_WL_elem row = row_of(300);
    EXPECT_EQ(cnu_list_set_elem(&row), -30);
    EXPECT_EQ(file_version(path), 5);
    EXPECT_EQ(cnu_list_del_elem2(256), 0);
    EXPECT_EQ(cnu_list_get_reg_count(255), 255);
    EXPECT_EQ(cnu_list_set_table_capacity(300), 0);
    EXPECT_EQ(cnu_list_get_table_capacity(), 256);
}

TEST(WhiteList, ResetKeepsTheAppliedUpgrade) {
    for (const int number : {1, 2}) {
        cnu_WL_elem row = row_of(number);
        row.applied = {1, 2, 3, 4, 5, 6};
        ASSERT_EQ(cnu_list_set_elem(&row), 0);
    }
    const std::string reset = bytes(cnu_applied_versions{0, 0, 0, 0, 0, 6});
    EXPECT_EQ(cnu_list_reset_elem_conf_sync_ver(numbered_mac(1).c_str(), 0), 0);
    EXPECT_EQ(bytes(stored(1).applied), reset);
    EXPECT_EQ(std::tuple(stored(1).set_count, stored(1).change_count), std::tuple(2, 1));
    EXPECT_EQ(stored(2).applied.applied_chip_ver, 4);
    EXPECT_EQ(cnu_list_reset_elem_conf_sync_ver(numbered_mac(3).c_str(), 0), -10);

    EXPECT_EQ(cnu_list_reset_table_conf_sync_ver(0), 0);
    EXPECT_EQ(bytes(stored(2).applied), reset);
}

TEST(WhiteList, LimitIsKeptUntilTheListIsCleaned) {
    add(1);
    EXPECT_EQ(cnu_list_set_white_limit_number(64), 0);
    uint32_t limit = 0, version = 0;
    EXPECT_EQ(cnu_list_get_white_limit_number(&limit, &version), 0);
    EXPECT_EQ(std::tuple(limit, version), std::tuple(64, 2));
    EXPECT_EQ(at<uint32_t>(table_image(path), 8), 105);

    auto table = make<cnu_wl_table>();
    EXPECT_EQ(_cnu_clean_white_load_tbl(table.get(), &version), 0);
    EXPECT_EQ(std::tuple(table->info.white_limit, version), std::tuple(128, 1));
    EXPECT_EQ(cnu_list_get_reg_count(255), 0);
}

}  // namespace
