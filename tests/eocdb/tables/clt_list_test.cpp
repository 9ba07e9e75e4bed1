#include <eoc/clt_list.h>

#include <eoc/config.h>

#include <atomic>
#include <thread>

#include "sim/clock/clock.h"
#include "tests/eocdb/tables/image.h"

using namespace test;

namespace {

constexpr char path[] = "/syscfg/eoc_clt_list_tbl.dat";

clt_list_elem row_of(int number) {
    clt_list_elem row{};
    put_text(row.mac, numbered_mac(number));
    return row;
}

TEST(CltList, DefaultsTakeTheConfiguredRfValues) {
    sim::clock::freeze(1000);
    write_file("/syscfg/eoc_snmp.conf", "");
    write_file("/syscfg/sysconfig", "");
    ASSERT_EQ(set_eoc_conf(71, "96 dB"), 0);
    Image image(360);
    image.words(4, {4});
    for (uint32_t row = 0; row < 4; ++row) {
        image.words(8 + 88 * row, {row + 1}).words(32 + 88 * row, {2, 96, 100, 200, 500, 1000});
        image.words(88 + 88 * row, {1000, 1000});
    }
    EXPECT_EQ(clt_list_get_elem("", nullptr, nullptr), -10);
    EXPECT_EQ(read_file(path), table_file("TORVANE.EOC.CLT.LIST.TBL", 1, image.content));

    clt_list_table table{.header = {.tbl_version = 9}};
    EXPECT_EQ(clt_list_get_table_version_ram(), 0);
    EXPECT_EQ(_clt_list_save_tbl_ram(&table), 0);
    EXPECT_EQ(clt_list_get_table_version_ram(), 9);
    EXPECT_EQ(_clt_list_load_tbl_ram(&table), 0);
    EXPECT_EQ(bytes(table), image.content) << "the first use replaces what was saved before it";
}

TEST(CltList, RamReaderGetsWholeRows) {
    clt_list_elem row = row_of(1);
    ASSERT_EQ(clt_list_set_elem_ram(&row), 0);
    std::atomic<bool> done = false;
    std::thread writer([&] {
        for (uint32_t value = 0; !done; ++value) {
            row.out_lev = row.attr_word2 = value;
            clt_list_set_elem_ram(&row);
        }
    });
    for (int time = 0; time < 5000; ++time) {
        clt_list_elem seen{};
        EXPECT_EQ(clt_list_get_elem2_ram(1, &seen, nullptr), 0);
        EXPECT_EQ(seen.out_lev, seen.attr_word2);
    }
    done = true;
    writer.join();
    EXPECT_FALSE(exists(path));
}

/// The parameter says whether the RAM image is meant.
struct CltLists : testing::TestWithParam<bool> {
    decltype(&clt_list_get_elem) get = GetParam() ? clt_list_get_elem_ram : clt_list_get_elem;
    decltype(&clt_list_get_elem2) get2 = GetParam() ? clt_list_get_elem2_ram : clt_list_get_elem2;
    decltype(&clt_list_set_elem) set = GetParam() ? clt_list_set_elem_ram : clt_list_set_elem;
    decltype(&clt_list_del_elem) del = GetParam() ? clt_list_del_elem_ram : clt_list_del_elem;

    int add(int number) {
        clt_list_elem row = row_of(number);
        return set(&row);
    }

    clt_list_elem stored(int number) {
        clt_list_elem row{};
        EXPECT_EQ(get(numbered_mac(number).c_str(), &row, nullptr), 0);
        return row;
    }

    std::string image() {
        clt_list_table table{};
        EXPECT_EQ((GetParam() ? clt_list_get_table_data_ram : clt_list_get_table_data)(&table), 0);
        return bytes(table);
    }
};
INSTANTIATE_TEST_SUITE_P(FileAndRam, CltLists, testing::Bool());

TEST_P(CltLists, FourCltsAreNumberedAndMoveDown) {
    sim::clock::freeze(1000);
    clt_list_elem row = row_of(1);
    ASSERT_EQ(set(&row), 0);
    EXPECT_EQ(std::tuple(row.index, row.max_link, row.in_use), std::tuple(1, 64, 1));
    Image expected(88);
    expected.words(0, {1}).text(4, numbered_mac(1)).words(24, {64}).byte(70, 1).words(72, {1, 1, 1000, 1000});
    EXPECT_EQ(bytes(stored(1)), expected.content);

    for (const int number : {2, 3, 4}) ASSERT_EQ(add(number), 0);
    const std::string full = image();
    EXPECT_EQ(add(5), -30);
    EXPECT_EQ(del(numbered_mac(5).c_str()), 0);
    EXPECT_EQ(del(nullptr), -1);
    EXPECT_EQ(get(nullptr, &row, nullptr), -1);
    EXPECT_EQ(image(), full);

    ASSERT_EQ(del(numbered_mac(1).c_str()), 0);
    EXPECT_EQ(image(), from_hex("05000000 04000000") + full.substr(8 + 88) + std::string(88, '\0'));
    uint32_t version = 0;
    EXPECT_EQ(get2(1, &row, &version), -10);
    EXPECT_EQ(version, 5);
    EXPECT_EQ(get2(2, &row, nullptr), 0);
    EXPECT_EQ(row.mac, numbered_mac(2));
    ASSERT_EQ(add(5), 0);
    EXPECT_EQ(stored(5).index, 5);
}

TEST_P(CltLists, SetCopiesAndCountsOnlyTheSettings) {
    const std::pair<size_t, bool> offsets[] = {
        {0, false}, {24, false}, {28, true}, {32, true}, {36, true}, {40, true}, {44, true}, {48, true},  {49, false},
        {50, true}, {52, true},  {56, true}, {60, true}, {64, true}, {68, true}, {69, true}, {70, false}, {84, false}};
    ASSERT_EQ(add(1), 0);
    for (const auto& [offset, is_setting] : offsets) {
        SCOPED_TRACE(offset);
        const clt_list_elem before = stored(1);
        clt_list_elem row = flipped(before, offset);
        put_text(row.mac, "02:ab:cd:00:00:01");
        ASSERT_EQ(set(&row), 0);
        EXPECT_EQ(bytes(stored(1))[offset], bytes(is_setting ? row : before)[offset]);
        EXPECT_EQ(stored(1).change_count, before.change_count + is_setting);
        EXPECT_EQ(stored(1).set_count, before.set_count + 1);
    }
}

}  // namespace
