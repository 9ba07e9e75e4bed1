#include "tests/support/rounds.h"

using namespace test;

namespace {

cnu_WL_elem row_of(int number, uint32_t index = 0) {
    cnu_WL_elem row{.index = index};
    put_text(row.mac, numbered_mac(number));
    return row;
}

std::string image_from(int (*get_table_data)(cnu_wl_table*)) {
    const auto table = make<cnu_wl_table>();
    EXPECT_EQ(get_table_data(table.get()), 0);
    return bytes(*table);
}

/// The functions of one image.
struct Image {
#define FUNCTION(name) decltype(&cnu_list_##name##_1) name
    FUNCTION(get_table_capacity);
    FUNCTION(set_table_capacity);
    FUNCTION(get_table_version);
    FUNCTION(get_reg_count);
    FUNCTION(get_table_data);
    FUNCTION(get_table_info);
    FUNCTION(set_table_info);
    FUNCTION(get_white_limit_number);
    FUNCTION(set_white_limit_number);
    FUNCTION(get_elem);
    FUNCTION(get_elem2);
    FUNCTION(get_dev_auth);
    FUNCTION(set_elem);
    FUNCTION(del_elem);
    FUNCTION(del_elem2);
    FUNCTION(reset_table_conf_sync_ver);
    decltype(get_table_data) other_image;
};

#define IMAGE(n, other)                                                                                            \
    Image {                                                                                                        \
        cnu_list_get_table_capacity_##n, cnu_list_set_table_capacity_##n, cnu_list_get_table_version_##n,          \
            cnu_list_get_reg_count_##n, cnu_list_get_table_data_##n, cnu_list_get_table_info_##n,                  \
            cnu_list_set_table_info_##n, cnu_list_get_white_limit_number_##n, cnu_list_set_white_limit_number_##n, \
            cnu_list_get_elem_##n, cnu_list_get_elem2_##n, cnu_list_get_dev_auth_##n, cnu_list_set_elem_##n,       \
            cnu_list_del_elem_##n, cnu_list_del_elem2_##n, cnu_list_reset_table_conf_sync_ver_##n,                 \
            cnu_list_get_table_data_##other                                                                        \
    }

class WhiteListImage : public testing::TestWithParam<Image> {
protected:
    const Image& image = GetParam();

    void TearDown() override { EXPECT_EQ(image_from(image.other_image), std::string(24600, '\0')); }

    int set(cnu_WL_elem row) const { return image.set_elem(&row); }

    cnu_WL_elem with_index(uint32_t index) const {
        cnu_WL_elem row{};
        EXPECT_EQ(image.get_elem2(index, &row, nullptr), 0);
        return row;
    }
};
INSTANTIATE_TEST_SUITE_P(Both, WhiteListImage, testing::Values(IMAGE(1, 2), IMAGE(2, 1)));

TEST_P(WhiteListImage, CountsSetsAndChangesOfSettings) {
    set(row_of(1));
    cnu_WL_elem row = with_index(1);
    row.online = 1;
    set(row);
    EXPECT_EQ(with_index(1).change_count, 1);
    row.auth_status = 0;
    set(row);

    uint32_t version = 0;
    EXPECT_EQ(image.get_elem(numbered_mac(1).c_str(), &row, &version), 0);
    EXPECT_EQ(std::tuple(row.set_count, row.change_count, version), std::tuple(3, 2, 3));

    set(row_of(2));
    for (const auto& [number, result, expected] : {std::tuple{1, 0, 0}, {2, 0, 1}, {3, -10, 0}}) {
        uint32_t auth = 9;
        EXPECT_EQ(image.get_dev_auth(numbered_mac(number).c_str(), &auth), result);
        EXPECT_EQ(auth, expected);
    }
}

TEST_P(WhiteListImage, HoldsUpTo256RowsAndClosesGaps) {
    for (int number = 1; number <= 256; ++number) ASSERT_EQ(set(row_of(number)), 0);
    EXPECT_EQ(image.set_table_capacity(0x10000 + 300), 0);
    EXPECT_EQ(image.get_table_capacity(), 300);
    EXPECT_EQ(set(row_of(257)), -30);
    EXPECT_EQ(image.get_reg_count(0x1FF), 256);
    EXPECT_EQ(image.get_reg_count(0), 0);
    image.set_table_capacity(256);

    EXPECT_EQ(image.del_elem(numbered_mac(2).c_str()), 0);
    EXPECT_EQ(image.del_elem(numbered_mac(2).c_str()), -10);
    EXPECT_EQ(image.del_elem(nullptr), -1);
    EXPECT_EQ(image.del_elem2(3), 0);
    EXPECT_EQ(image.del_elem2(3), 0);
    EXPECT_EQ(image.get_table_capacity(), 254);
    EXPECT_EQ(image.get_table_version(), 258);
    const std::string content = image_from(image.get_table_data);
    EXPECT_EQ(at<uint32_t>(content, 24 + 96), 4);
    EXPECT_EQ(content.substr(24 + 254 * 96), std::string(2 * 96, '\0'));
}

TEST_P(WhiteListImage, OnlyTheTableInformationCountsAsAChange) {
    cnu_WL_elem row = row_of(1);
    row.applied = {1, 2, 3, 4, 5, 6};
    set(row);
    cnu_list_tbl_info info{1, 2, 3, 4};
    EXPECT_EQ(image.set_table_info(&info), 0);
    EXPECT_EQ(image.set_white_limit_number(64), 0);
    EXPECT_EQ(image.reset_table_conf_sync_ver(0), 0);

    uint32_t version = 0;
    uint32_t limit = 0;
    EXPECT_EQ(image.get_table_info(&info, &version), 0);
    EXPECT_EQ(image.get_white_limit_number(&limit), 0);
    EXPECT_EQ(bytes(info), bytes(cnu_list_tbl_info{1, 2, 3, 64}));
    EXPECT_EQ(std::pair(version, limit), std::pair(2U, 64U));
    EXPECT_EQ(bytes(with_index(1).applied), bytes(cnu_applied_versions{0, 0, 0, 0, 0, 6}));
}

TEST_P(WhiteListImage, BusyWordHoldsBackSetsButNotDeletions) {
    set(row_of(1));
    const std::string before = image_from(image.get_table_data);
    file_flag = 1;
    const cnu_list_tbl_info info{1};
    cnu_WL_elem row = row_of(2, 2);
    for (const int result :
         {set(row), image.set_table_capacity(9), image.set_table_info(&info), image.reset_table_conf_sync_ver(0),
          cnu_list_set_elem_snmp(&row), cnu_list_set_elem_snmp_mac(&row)})
        EXPECT_EQ(result, -20);
    EXPECT_EQ(image.set_table_info(nullptr), -1);
    EXPECT_EQ(image_from(image.get_table_data), before);

    EXPECT_EQ(image.set_white_limit_number(5), 0);
    EXPECT_EQ(image.del_elem(numbered_mac(1).c_str()), 0);
    EXPECT_EQ(image.get_table_capacity(), 0);
}

TEST(WhiteListRam, EachWayOfAddingARowHasItsOwnDefaults) {
    sim::clock::freeze(1000);
    const struct {
        int (*set)(cnu_WL_elem*);
        decltype(&cnu_list_get_elem_1) get;
        uint32_t index, attr_word, attr_word2, window_start, window_end;
    } cases[] = {{cnu_list_set_elem_1, cnu_list_get_elem_1, 1, 105, 8, 0, 0},
                 {cnu_list_set_elem_2, cnu_list_get_elem_2, 1, 7, 8, 1000, 260'200},
                 {cnu_list_set_elem_snmp, cnu_list_get_elem_1, 42, 7, 8, 0, 0},
                 {cnu_list_set_elem_snmp1, cnu_list_get_elem_1, 43, 7, 8, 0, 0},
                 {cnu_list_set_elem_snmp_mac, cnu_list_get_elem_1, 44, 0, 0, 0, 0}};
    for (int number = 40; const auto& test : cases) {
        cnu_WL_elem row = row_of(number, number);
        row.attr_word = 7;
        row.attr_word2 = 8;
        row.window_start = row.window_end = 5;
        ASSERT_EQ(test.set(&row), 0);
        EXPECT_EQ(std::tuple(row.index, row.auth_status, row.in_use, row.conf_status, row.window_end),
                  std::tuple(test.index, 1, 1, 1, test.window_end));

        cnu_WL_elem expected{.index = test.index,
                             .auth_status = 1,
                             .attr_word = test.attr_word,
                             .window_start = test.window_start,
                             .window_end = test.window_end,
                             .attr_word2 = test.attr_word2,
                             .in_use = 1,
                             .conf_status = 1,
                             .set_count = 1,
                             .change_count = 1,
                             .set_time = 1000,
                             .change_time = 1000};
        put_text(expected.mac, numbered_mac(number++));
        uint32_t version = 0;
        ASSERT_EQ(test.get(expected.mac, &row, &version), 0);
        EXPECT_EQ(bytes(row), bytes(expected)) << expected.mac;
    }
    EXPECT_EQ(cnu_list_get_elem_1(numbered_mac(40).c_str(), nullptr, nullptr), -1);
    EXPECT_EQ(cnu_list_get_elem_2(numbered_mac(41).c_str(), nullptr, nullptr), 0);
}

TEST(WhiteListRam, SetsByIndexReplaceTheMacText) {
    const auto set = [](auto function, cnu_WL_elem row) { return function(&row); };
    set(cnu_list_set_elem_snmp, row_of(1, 10));
    set(cnu_list_set_elem_snmp, row_of(2, 20));

    EXPECT_EQ(set(cnu_list_set_elem_snmp_mac, row_of(1, 20)), -1);
    EXPECT_EQ(set(cnu_list_set_elem_snmp_mac, row_of(2, 10)), -1);
    EXPECT_EQ(cnu_list_get_table_version_1(), 2);

    EXPECT_EQ(set(cnu_list_set_elem_snmp_mac, row_of(3, 10)), 0);
    cnu_WL_elem row = white_row_of(numbered_mac(3));
    EXPECT_EQ(std::tuple(row.index, row.auth_status, row.set_count, row.change_count), std::tuple(10, 1, 2, 1));

    put_text(row.mac, numbered_mac(4));
    EXPECT_EQ(set(cnu_list_set_elem_snmp, row), 0);
    EXPECT_EQ(white_row_of(numbered_mac(4)).change_count, 2);
    EXPECT_EQ(cnu_list_get_table_capacity_1(), 2);
}

TEST(WhiteListRam, RemovingOfflineRowsKeepsIndexesAndAllTableInformation) {
    const cnu_list_tbl_info info{1, 2, 3, 128};
    cnu_list_set_table_info_1(&info);
    for (int number = 1; number <= 3; ++number) {
        cnu_WL_elem row = row_of(number);
        row.online = number % 2;
        cnu_list_set_elem_1(&row);
    }
    const std::string expected = from_hex("05000000 0200 0000") + bytes(info) + bytes(white_row_of(numbered_mac(1))) +
                                 bytes(white_row_of(numbered_mac(3))) + std::string(254 * 96, '\0');
    cnu_WL_elem row{};
    EXPECT_EQ(get_cnu_index_list(&row, 3), -10);

    EXPECT_EQ(delet_off_white_elem(), 0);
    EXPECT_EQ(image_from(cnu_list_get_table_data_1), expected);
    EXPECT_EQ(image_from(cnu_list_get_table_data_2), expected);
    EXPECT_EQ(get_cnu_index_list(&row, 3), 0);
    EXPECT_EQ(row.mac, numbered_mac(3));
}

}  // namespace
