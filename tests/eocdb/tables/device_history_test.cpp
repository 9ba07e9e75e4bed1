/*
 * Checks the device history in its file and in RAM, which have to give equal answers for equal
 * records. network() builds the sample that the lookup and counting tests save and query, and
 * listed_ids() turns a returned linked list into ids and frees it. The other tests cover the
 * default bytes, the two version numbers and reading while another thread saves.
 */
#include <eoc/device_history.h>
#include <eoc/white_list.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/support/support.h"

using namespace test;

namespace {

constexpr char path[] = "/syscfg/eoc_dev_history_tbl.dat";

/// CLT 1 with CNUs 2 to 4, of which 3 is offline; CNU 6 lies behind the end.
std::vector<di_elem> network() {
    // The tbl2 saves take a bare pointer without a count, so the vector needs the table's full 260
    // records of 5460 bytes. Slot 4 stays blank and ends the list, which hides CNU 6 in slot 5.
    std::vector<di_elem> devices(260);
    for (const uint32_t id : {1, 2, 3, 4, 6}) {
        di_elem& device = devices[id - 1];
        device.id = id;
        device.parent_id = 1;
        device.role = id == 1 ? 1 : 2;
        device.status = id != 3;
        put_text(device.mac, numbered_mac(id));
    }
    return devices;
}

std::vector<int> listed_ids(decltype(&get_dev_history_for_list) list, uint8_t role, uint8_t status) {
    // If a list function left this invalid pointer alone when nothing matches, the loop below
    // would follow it.
    di_node* node = reinterpret_cast<di_node*>(&role);  // to be overwritten
    const int count = list(role, status, &node);
    std::vector<int> ids;
    while (node) {
        ids.push_back(node->elem.id);
        // The nodes belong to the caller and are released with free. node->next is read before the
        // old node is handed over, so nothing is read from freed memory.
        free(std::exchange(node, node->next));
    }
    EXPECT_EQ(count, ids.size());
    return ids;
}

TEST(DeviceHistory, DefaultFileHasTheseBytes) {
    {
        // While the disk is full the default file cannot be written and the lookup gives -40. Once
        // the scope ends, the same call creates the file.
        const FullDisk full;
        EXPECT_EQ(get_one_dev_history_info("", nullptr), -40);
    }
    EXPECT_EQ(get_one_dev_history_info("", nullptr), -10);
    EXPECT_TRUE(read_file(path) == table_file("TORVANE.EOC.DEV.DEVHISTORY.TBL", 1,
                                              from_hex("01000000 0100 0000") + std::string(1'419'600, '\0')));
}

TEST(DeviceHistory, FileAndRamAnswerAlike) {
    const std::vector<di_elem> devices = network();
    ASSERT_EQ(eoc_all_dev_history_save_tbl2(devices.data(), 1, 1), 0);
    ASSERT_EQ(eoc_all_dev_history_save_tbl2_ram(devices.data(), 1), 0);

    di_elem found{};
    for (const auto by_mac : {get_one_dev_history_info, get_one_dev_history_info_ram}) {
        EXPECT_EQ(by_mac("02:ab:cd:00:00:03", &found), 0);
        EXPECT_EQ(bytes(found), bytes(devices[2]));
        EXPECT_EQ(by_mac(numbered_mac(6).c_str(), &found), -10);
        EXPECT_EQ(by_mac(nullptr, &found), -1);
    }
    for (const auto by_ids : {get_one_dev_history_info2, get_one_dev_history_info2_ram}) {
        found = {};
        EXPECT_EQ(by_ids(1, 4, &found), 0);
        EXPECT_EQ(bytes(found), bytes(devices[3]));
        EXPECT_EQ(by_ids(2, 4, &found), -10);
        EXPECT_EQ(by_ids(1, 4, nullptr), -1);
    }
    for (const auto list : {get_dev_history_for_list, get_dev_history_for_list_ram}) {
        // 255 means no filter. Role 2 with status 1 leaves out the CLT and the offline CNU 3, and
        // no CLT is offline.
        EXPECT_EQ(listed_ids(list, 255, 255), (std::vector{1, 2, 3, 4}));
        EXPECT_EQ(listed_ids(list, 2, 1), (std::vector{2, 4}));
        EXPECT_EQ(listed_ids(list, 1, 0), std::vector<int>{});
        EXPECT_EQ(list(255, 255, nullptr), -1);
    }
}

TEST(DeviceHistory, OnlyAuthorisedCnusAreCounted) {
    auto white_list = make<cnu_wl_table>();
    white_list->header.rows_in_use = 3;
    for (const int id : {2, 3, 4}) {
        put_text(white_list->rows[id - 2].mac, numbered_mac(id));
        // CNU 4 is listed but not authorised, and the CLT is not listed, so the counts see CNUs 2
        // and 3.
        white_list->rows[id - 2].auth_status = id != 4;
    }
    ASSERT_EQ(_cnu_list_save_tbl(white_list.get(), 1), 0);
    ASSERT_EQ(eoc_all_dev_history_save_tbl2(network().data(), 1, 1), 0);
    EXPECT_EQ(get_dev_history_count(255, 255), 2);
    EXPECT_EQ(get_dev_history_count(2, 0), 1);
    EXPECT_EQ(get_dev_history_count(1, 255), 0);

    write_file(path, "damaged");
    // The count turns the load error into 0, whereas the lookup returns -41.
    EXPECT_EQ(get_dev_history_count(255, 255), 0);
    EXPECT_EQ(get_one_dev_history_info("", nullptr), -41);
    EXPECT_EQ(in_err_log("**get all eoc dev history **ERROR**!|/syscfg/eoc_dev_history_tbl.dat|-41|"), 2);
    EXPECT_EQ(in_err_log("**get all eoc info fail **ERROR**!|/syscfg/eoc_dev_history_tbl.dat|-41|"), 2);
}

TEST(DeviceHistory, SavingAnImageRaisesItsVersionAndSavingRecordsSetsIt) {
    auto table = make<dev_history_table>();
    // Saving the same image twice takes its version to 1 and then 2, while 7 is the separate file
    // version. The tbl2 save below writes the version it is given, 30.
    EXPECT_EQ(eoc_all_dev_history_save_tbl(table.get(), 7), 0);
    EXPECT_EQ(std::tuple(at<uint32_t>(table_image(path), 0), file_version(path)), std::tuple(1, 7));
    EXPECT_EQ(eoc_all_dev_history_save_tbl_ram(table.get()), 0);
    EXPECT_EQ(eoc_all_dev_history_version(), 2);

    EXPECT_EQ(eoc_all_dev_history_save_tbl2(table->rows, 8, 30), 0);
    EXPECT_EQ(std::tuple(at<uint32_t>(table_image(path), 0), file_version(path)), std::tuple(30, 8));
    eoc_all_dev_history_create_empty_tbl_ram();
    EXPECT_EQ(eoc_all_dev_history_version(), 0);
    EXPECT_EQ(eoc_all_dev_history_save_tbl2_ram(table->rows, 40), 0);
    EXPECT_EQ(eoc_all_dev_history_load_tbl_ram(table.get()), 0);
    // 0x28 is the 40 passed in. One row counts as in use although the records are blank.
    EXPECT_EQ(bytes(table->header), from_hex("28000000 0100 0000"));
}

TEST(DeviceHistory, ReaderOfAFullRamImageSeesOneWholeSave) {
    std::vector<di_elem> saves[] = {std::vector<di_elem>(260), std::vector<di_elem>(260)};
    // Each save consists of one repeated byte value, so differing ids in one list would reveal a
    // mix of two saves. No record is blank, so nothing ends the list before 260.
    std::memset(saves[0].data(), 1, 1'419'600);
    std::memset(saves[1].data(), 2, 1'419'600);
    // Has to come before the thread starts, or the first listing could be empty and ids.at(0)
    // would throw.
    eoc_all_dev_history_save_tbl2_ram(saves[0].data(), 0);
    std::atomic<bool> done = false;
    std::thread round([&] {
        for (uint32_t count = 1; count < 50; ++count) eoc_all_dev_history_save_tbl2_ram(saves[count % 2].data(), count);
        done = true;
    });
    do {
        const std::vector<int> ids = listed_ids(get_dev_history_for_list_ram, 255, 255);
        EXPECT_EQ(ids, std::vector<int>(260, ids.at(0)));
    } while (!done);
    round.join();
}

}  // namespace
