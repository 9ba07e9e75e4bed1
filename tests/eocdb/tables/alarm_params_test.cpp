#include <eoc/alarm_params.h>

#include "tests/eocdb/tables/image.h"

using namespace test;

namespace {

constexpr char analog_path[] = "/syscfg/eoc_analog_param_tbl.dat";
constexpr char discrete_path[] = "/syscfg/eoc_discrete_param_tbl.dat";

Image numbered_slots(size_t row_size, uint32_t branch, uint32_t in_use) {
    Image image(8 + 32 * row_size);
    image.words(4, {in_use});
    for (uint32_t row = 0; row < 32; ++row) {
        image.words(8 + row_size * row, {1, 3, 6, 1, 4, 1, 17409, 2, 1, branch, 1, 101 + row, 0, 0, 0, 0, 12});
    }
    return image;
}

epl_analog_elem analog_row(uint32_t sub_id) {
    return {.oid = {1, 3, 6, 1, 4, 1, 17409, 2, 1, 1, 1, sub_id}, .oid_len = 12};
}

TEST(AlarmParams, DefaultFilesHaveTheseBytes) {
    const uint32_t thresholds[9][4] = {{40, 30, 20, 10}, {70, 60, 50, 40}, {90, 80, 70, 50},
                                       {80, 90, 70, 50}, {90, 80, 70, 50}, {90, 80, 70, 50},
                                       {100, 10, 5, 1},  {90, 80, 70, 60}, {6000, 4000, 2000, 1000}};
    Image analog = numbered_slots(96, 1, 9);
    for (int row = 0; row < 9; ++row) {
        analog.text(74 + 96 * row, "1").words(76 + 96 * row, {1}).text(80 + 96 * row, bytes(thresholds[row]));
    }
    EXPECT_EQ(epl_get_table_capacity(1), -40);
    epl_analog_elem row{};
    EXPECT_EQ(epl_get_analog_elem2(256 + 104, &row, nullptr), 0);
    EXPECT_EQ(bytes(row), analog.content.substr(8 + 96 * 3, 96));
    EXPECT_EQ(epl_get_analog_elem2(110, &row, nullptr), -10);
    EXPECT_EQ(epl_get_discrete_elem2(102, nullptr, nullptr), 0);
    EXPECT_EQ(read_file(analog_path), table_file("TORVANE.EOC.ANALOG.PARAM.TBL", 1, analog.content));
    EXPECT_EQ(read_file(discrete_path),
              table_file("TORVANE.EOC.DISCRETE.PARAM.TBL", 1, numbered_slots(80, 2, 2).content));
    EXPECT_EQ(std::tuple(epl_get_table_capacity(2), epl_get_table_capacity(3), epl_get_table_version(0)),
              std::tuple(2, -999999, -999999));
}

TEST(AlarmParams, OnlyTheAnalogFileIsReplacedWhenEmpty) {
    write_file(analog_path, "");
    write_file(discrete_path, "");
    EXPECT_EQ(epl_get_analog_elem2(101, nullptr, nullptr), 0);
    EXPECT_EQ(epl_get_discrete_elem2(101, nullptr, nullptr), -41);
    EXPECT_EQ(in_err_log("**EoC-DISCRETE-PARAM** Load data **ERROR**!"), 1);
}

TEST(AlarmParams, OidsCompareByTheirFirstSixteenSubIdsThenByLength) {
    const uint32_t a[17] = {1, 3, 6, 1}, b[] = {1, 3, 9}, c[17] = {1, 3, 6, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5};
    EXPECT_EQ(epl_utl_oid_compare(a, 3, a, 4), -1);
    EXPECT_EQ(epl_utl_oid_compare(b, 3, a, 4), 3);
    EXPECT_EQ(epl_utl_oid_compare(a, 4, b, 3), -3);
    EXPECT_EQ(epl_utl_oid_compare(a, 0xFFFF, c, 0xFFFF), 0);
}

TEST(AlarmParams, RowsAreStoredWholeUntilTheTableIsFull) {
    for (const uint32_t sub_id : {104, 200, 200}) {
        epl_analog_elem row = analog_row(sub_id), read{};
        row.threshold2 = -7;
        row.set_count = 41;
        ASSERT_EQ(epl_set_analog_elem(&row), 0);
        ASSERT_EQ(epl_get_analog_elem(row.oid, 12, &read, nullptr), 0);
        row.set_count = 42;
        EXPECT_EQ(bytes(read), bytes(row));
    }
    EXPECT_EQ(std::tuple(epl_get_table_capacity(1), epl_get_table_version(1)), std::tuple(10, 3));

    for (uint32_t number = 1; number <= 31; ++number) {
        const epl_discrete_elem row{.oid = {number}, .oid_len = 1};
        EXPECT_EQ(epl_set_discrete_elem(&row), number <= 30 ? 0 : -30);
        EXPECT_EQ(epl_get_discrete_elem(row.oid, 1, nullptr, nullptr), number <= 30 ? 0 : -10);
    }
    EXPECT_EQ(epl_get_table_version(2), 30);
}

TEST(AlarmParams, RemovalMovesWholeRowsAndKeepsTheCount) {
    ASSERT_EQ(epl_del_analog_elem(analog_row(110).oid, 12), 0);
    std::string expected = table_image(analog_path);
    EXPECT_EQ(at<int>(expected, 0), 0);
    ASSERT_EQ(epl_del_analog_elem(analog_row(105).oid, 12), 0);
    expected.erase(8 + 96 * 4, 96).insert(8 + 96 * 8, 96, '\0')[0] = 1;
    EXPECT_EQ(table_image(analog_path), expected);

    Image damaged = numbered_slots(80, 2, 0xFFFF);
    write_file(discrete_path, table_file("TORVANE.EOC.DISCRETE.PARAM.TBL", 1, damaged.content));
    ASSERT_EQ(epl_del_discrete_elem(at<epl_discrete_elem>(damaged.content, 8).oid, 12), 0);
    EXPECT_EQ(table_image(discrete_path).substr(8), damaged.content.substr(88) + std::string(80, '\0'));
}

}  // namespace
