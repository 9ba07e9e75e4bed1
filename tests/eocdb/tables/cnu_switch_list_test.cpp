/*
 * Runs the CNU switch list through its two stores, a table file and an image in RAM, and fixes
 * their results, counts and logged text. A List bundles the matching functions of one store, and
 * the parameterised tests receive such a bundle, so a rule stated there has to hold for both
 * stores. The plain tests cover the file's bytes, the points where the stores differ, the logging
 * and stores made by two threads. The expected numbers need a start without a list file and with
 * an empty RAM list.
 */
#include <eoc/cnu_switch_list.h>

#include <thread>

#include "tests/support/support.h"

using namespace test;

namespace {

constexpr char path[] = "/syscfg/cnu_rtk8306_list_tbl.dat";
// The escapes are the GBK bytes of the text at the end of the line. The log is searched for
// exactly these bytes, so a UTF-8 literal would not match.
constexpr char saved_line[] = "\xC8\xAB\xBE\xD6\xB1\xED\xC5\xE4\xD6\xC3";  // 全局表配置

rtk8306_dev_elem record_of(uint32_t dev_id, uint32_t parent_id) { return {dev_id, parent_id, {}}; }

// One store's functions under common names. The decltype members take their signatures from the
// file functions, so a RAM function whose signature drifts apart stops compiling.
struct List {
    const char* name;
    decltype(&cnu_rtk8306_switch_set_dev) set_dev, set_dev2;
    decltype(&cnu_rtk8306_switch_get_dev) get_dev;
    decltype(&cnu_rtk8306_switch_del_dev) del_dev;
    decltype(&cnu_rtk8306_switch_get_config_dev) get_config_dev;
    decltype(&cnu_rtk8306_switch_set_g_config) set_g_config;
    decltype(&cnu_rtk8306_switch_get_g_config) get_g_config;
    decltype(&cnu_rtk8306_switch_get_all_list) get_all;
    decltype(&cnu_rtk8306_switch_get_version) version, capacity;
    // Plain pointer types, because the file functions take a second argument that the RAM
    // functions lack. in_file adapts them with lambdas, which convert to pointers because they
    // capture nothing.
    int (*save)(const rtk8306_list*);
    int (*load)(rtk8306_list*);

    int add(uint32_t dev_id, uint32_t parent_id) const {
        const rtk8306_dev_elem record = record_of(dev_id, parent_id);
        return set_dev2(dev_id, parent_id, &record);
    }
};

constexpr List in_file{"File",
                       cnu_rtk8306_switch_set_dev,
                       cnu_rtk8306_switch_set_dev2,
                       cnu_rtk8306_switch_get_dev,
                       cnu_rtk8306_switch_del_dev,
                       cnu_rtk8306_switch_get_config_dev,
                       cnu_rtk8306_switch_set_g_config,
                       cnu_rtk8306_switch_get_g_config,
                       cnu_rtk8306_switch_get_all_list,
                       cnu_rtk8306_switch_get_version,
                       cnu_rtk8306_switch_get_capacity,
                       [](const rtk8306_list* list) { return cnu_rtk8306_switch_save_list(list, 1); },
                       [](rtk8306_list* list) { return cnu_rtk8306_switch_load_list(list, nullptr); }};
constexpr List in_ram{"Ram",
                      cnu_rtk8306_switch_set_dev_ram,
                      cnu_rtk8306_switch_set_dev2_ram,
                      cnu_rtk8306_switch_get_dev_ram,
                      cnu_rtk8306_switch_del_dev_ram,
                      cnu_rtk8306_switch_get_config_dev_ram,
                      cnu_rtk8306_switch_set_g_config_ram,
                      cnu_rtk8306_switch_get_g_config_ram,
                      cnu_rtk8306_switch_get_all_list_ram,
                      cnu_rtk8306_switch_get_version_ram,
                      cnu_rtk8306_switch_get_capacity_ram,
                      cnu_rtk8306_switch_save_list_ram,
                      cnu_rtk8306_switch_load_list_ram};

class EitherSwitchList : public testing::TestWithParam<const List*> {
protected:
    const List& list = *GetParam();
};
INSTANTIATE_TEST_SUITE_P(In, EitherSwitchList, testing::Values(&in_file, &in_ram),
                         [](const auto& test) { return test.param->name; });

TEST_P(EitherSwitchList, RecordsAreKeptByBothIdsAndRemovedByOne) {
    // The fourth pair repeats the first with equal content, so four calls give three rows and
    // version 3.
    for (const auto& [dev_id, parent_id] : {std::pair{5, 1}, {5, 2}, {6, 1}, {5, 1}}) {
        ASSERT_EQ(list.add(dev_id, parent_id), 0);
    }
    EXPECT_EQ(std::tuple(list.capacity(), list.version()), std::tuple(3, 3));

    // del_dev goes by the device id alone: asked for (5, 2), it removes the first row with id 5,
    // which is (5, 1). Device 7 is not listed, which still returns 0 but does not raise the
    // version.
    EXPECT_EQ(list.del_dev(5, 2), 0);
    EXPECT_EQ(list.del_dev(7, 1), 0);
    EXPECT_EQ(std::tuple(list.capacity(), list.version()), std::tuple(2, 4));
    rtk8306_dev_elem record{};
    EXPECT_EQ(list.get_dev(5, 1, &record), -10);
    EXPECT_EQ(list.get_dev(5, 2, &record), 0);
    EXPECT_EQ(list.get_dev(5, 2, nullptr), -1);
    auto image = make<rtk8306_list>();
    ASSERT_EQ(list.get_all(image.get()), 0);
    // Rows close up after a removal: (5, 2) is now in slot 0, (6, 1) in slot 1, and slot 2 is
    // blank again.
    EXPECT_EQ(std::tuple(image->rows[1].dev_id, image->rows[2].dev_id), std::tuple(6, 0));
}

TEST_P(EitherSwitchList, RecordWithoutAParentIsAFreeSlotOnlyByBothIds) {
    ASSERT_EQ(list.add(5, 0), 0);
    const rtk8306_dev_elem record = record_of(5, 1);
    // set_dev does not reuse the parentless row and appends, so the count goes from 1 to 2.
    // set_dev2, called through add, then takes a slot within the count, which stays at 2.
    EXPECT_EQ(list.set_dev(5, 0, &record), 0);
    EXPECT_EQ(list.capacity(), 2);
    EXPECT_EQ(list.add(6, 1), 0);
    EXPECT_EQ(list.capacity(), 2);
}

TEST_P(EitherSwitchList, FullOrDamagedListIsNotLeft) {
    auto image = make<rtk8306_list>();
    // The count claims 65535 rows while the 256 slots are full. The record in unused[0] is bait
    // that a scan following the count would find.
    image->header.rows_in_use = 0xFFFF;
    for (uint32_t slot = 0; slot < 256; ++slot) image->rows[slot] = record_of(slot + 1, 1);
    image->unused[0] = record_of(257, 1);
    ASSERT_EQ(list.save(image.get()), 0);

    rtk8306_dev_elem record = record_of(257, 1);
    EXPECT_EQ(list.set_dev(257, 0, &record), -30);
    EXPECT_EQ(list.set_dev2(257, 1, &record), -30);
    EXPECT_EQ(list.version(), 0);
    // Removing the last row must not pull the bait into its slot, so 257 stays unknown afterwards.
    EXPECT_EQ(list.del_dev(256, 0), 0);
    EXPECT_EQ(list.get_dev(257, 1, &record), -10);
}

TEST_P(EitherSwitchList, SelectedCnuComesWithItsText) {
    list.add(5, 1);
    list.add(5, 2);
    rtk8306_dev_elem record{};
    char text[20];
    EXPECT_EQ(list.get_config_dev(&record, text), -10);

    rtk8306_g_config selection{"", 5, 2};
    // Twenty letters would leave no room for a terminator in text[20], so get_config_dev hands out
    // nineteen and a null. The stored selection keeps its bytes, as the comparison at the end
    // shows.
    put_text(selection.cfg_text, std::string(20, 't'));
    EXPECT_EQ(list.set_g_config(&selection), 0);
    // Selecting a CNU leaves the version at the 2 reached by the two adds.
    EXPECT_EQ(list.version(), 2);
    ASSERT_EQ(list.get_config_dev(&record, text), 0);
    EXPECT_EQ(record.parent_id, 2);
    EXPECT_EQ(text, std::string(19, 't'));

    rtk8306_g_config read{};
    const auto whole = make<rtk8306_list>();
    EXPECT_EQ(std::pair(list.get_g_config(&read), list.load(whole.get())), std::pair(0, 0));
    EXPECT_EQ(std::pair(bytes(read), bytes(whole->g_config)), std::pair(bytes(selection), bytes(selection)));
}

TEST(SwitchList, DefaultFileHasTheseBytes) {
    // Version 0 and one row in use, low byte first, then zeroes. Asking for the capacity does not
    // create the file, whereas set_capacity(1) does, and 1 is already the default count.
    const std::string expected =
        table_file("TORVANE.EOC.CNU.RTK.LIST.TBL", 1, from_hex("00000000 0100 0000") + std::string(609'468, '\0'));
    EXPECT_EQ(cnu_rtk8306_switch_get_capacity(), -40);
    EXPECT_EQ(cnu_rtk8306_switch_set_capacity(1), 0);
    EXPECT_TRUE(read_file(path) == expected);

    write_file(path, "damaged");
    EXPECT_EQ(in_file.add(1, 1), -41);
    EXPECT_EQ(in_com_log("[-41]  rtk8306  come in>>>> "), 1);
    EXPECT_EQ(cnu_rtk8306_switch_clear_the_file(), 0);
    EXPECT_EQ(in_err_log("**CNU_RTK8306_LIST_TBL_FILE** Load CNU rtk8306 config  table **ERROR**!"), 2);
    EXPECT_TRUE(read_file(path) == expected);
}

TEST(SwitchList, EachStoreComparesItsOwnFields) {
    // For set_dev and set_dev2 on the file, then in RAM: 'x' where a difference in that byte alone is stored.
    const struct {
        size_t port, offset;
        std::string_view stores;
    } fields[] = {{3, 0, "xxxx"},   {3, 4, "x..."},   {3, 8, "xxxx"},   {3, 12, "xxxx"},  {3, 527, "...."},
                  {1, 527, "..xx"}, {3, 528, "xxxx"}, {3, 532, "xxxx"}, {3, 536, "xxxx"}, {3, 540, "xxxx"},
                  {3, 544, "x..."}, {3, 548, "x..."}, {3, 552, "xx.."}, {3, 556, "xx.."}, {3, 564, "x..."},
                  {0, 552, "xxxx"}, {0, 556, "xxxx"}, {0, 560, "xxxx"}, {0, 564, "x.x."}, {0, 568, "xxxx"},
                  {0, 572, "x.x."}, {3, 576, "...."}, {3, 580, "x..."}};
    auto image = make<rtk8306_list>();
    image->header.rows_in_use = 1;
    image->rows[0] = record_of(5, 1);
    // Port 1 gets vlan_mode 2 while port 3 keeps 0, which is why offset 527 is tried on both: the
    // RAM functions store it on port 1 and ignore it on port 3.
    image->rows[0].ports[1].vlan_mode = 2;
    for (const auto& field : fields) {
        rtk8306_dev_elem given = image->rows[0], stored{};
        // Two 4-byte ids come first, then 584 bytes per port: port 3, offset 552 is byte 8 + 1752
        // + 552 = 2312.
        const size_t offset = 8 + 584 * field.port + field.offset;
        reinterpret_cast<uint8_t*>(&given)[offset] = 0x20;
        std::string counted, copied;
        for (const List* list : {&in_file, &in_ram}) {
            for (const auto set : {list->set_dev, list->set_dev2}) {
                // Saving the image before each call puts back the old row and version 0, so
                // version 1 afterwards means that this call stored the difference.
                list->save(image.get());
                EXPECT_EQ(set(5, 1, &given), 0);
                list->get_dev(5, 1, &stored);
                counted += list->version() == 1 ? 'x' : '.';
                copied += bytes(stored)[offset] == 0x20 ? 'x' : '.';
            }
        }
        EXPECT_EQ(counted, field.stores) << offset;
        EXPECT_EQ(copied, field.stores) << offset;
        // The file version is separate from the list version: it reaches 2 even for {3, 527},
        // where the list version stayed at 0.
        EXPECT_EQ(file_version(path), 2);
    }
}

TEST(SwitchList, ChangeInRamSpreadsTheStormSettingsAndKeepsAnOldBitmap) {
    rtk8306_dev_elem record = record_of(5, 1);
    record.ports[2].vlan_mode = 2;
    record.ports[2].vlan_bitmap[0] = 9;
    ASSERT_EQ(cnu_rtk8306_switch_set_dev2_ram(5, 1, &record), 0);
    ASSERT_EQ(in_ram.add(5, 2), 0);

    // The ids inside the record give way to the arguments, so 77 must not show up in the stored
    // row.
    record = record_of(77, 77);
    record.ports[0].storm1_level = 40;
    record.ports[0].storm3_enable = 1;
    record.ports[2].link_status = 1;
    ASSERT_EQ(cnu_rtk8306_switch_set_dev2_ram(5, 1, &record), 0);
    ASSERT_EQ(cnu_rtk8306_switch_get_config_dev_ram1(&record, 5), 0);
    EXPECT_EQ(std::tuple(record.parent_id, record.ports[2].vlan_bitmap[0]), std::tuple(1, 9));
    // Three pairs of enable and level start at offset 552. Port 0's enables 0, 0, 1 reach port 2,
    // and its first level, 40 or 0x28, fills all three levels. The closing 01 is link_status,
    // copied along with the other changes.
    EXPECT_EQ(bytes(record.ports[2]).substr(552, 25),
              from_hex("00000000 28000000 00000000 28000000 01000000 28000000 01"));
    EXPECT_FALSE(exists(path));
}

TEST(SwitchList, EverySaveInRamIsLogged) {
    rtk8306_dev_elem record = record_of(5, 1);
    record.ports[3].vlan_mode = 2;
    // The second call brings nothing new and is logged all the same. A save writes eight matching
    // lines, hence 16 after two and 24 after the third below.
    for (int times = 0; times < 2; ++times) cnu_rtk8306_switch_set_dev2_ram(5, 1, &record);
    EXPECT_EQ(in_com_log("[1] tbl_data.tbl_header.tbl_version [cnu_rtk8306switch_derect_config"), 2);
    EXPECT_EQ(in_com_log(std::string("[2] ") + saved_line), 2);
    EXPECT_EQ(in_com_log(saved_line), 16);

    // Neither an unknown device nor an unchanged count leads to a save. A count of 300 is cut to
    // 256 and saved.
    cnu_rtk8306_switch_del_dev_ram(6, 0);
    cnu_rtk8306_switch_set_capacity_ram(1);
    EXPECT_EQ(in_com_log(saved_line), 16);
    cnu_rtk8306_switch_set_capacity_ram(300);
    EXPECT_EQ(in_com_log(saved_line), 24);
    EXPECT_EQ(rtk_8306_g_cnu_config.header.rows_in_use, 256);

    cnu_rtk8306_switch_create_empty_list_ram();
    EXPECT_EQ(std::tuple(in_ram.capacity(), in_ram.version(), in_com_log(saved_line)), std::tuple(1, 0, 24));
}

TEST(SwitchList, ThreadsThatStoreInRamAtOnceLoseNothing) {
    const auto add_under = [](uint32_t clt) {
        // The threads use different parent ids, so their 200 records are distinct and fit the 256
        // slots. If two stores could interleave, a lost row or version step would leave a number
        // below 200.
        for (uint32_t cnu = 1; cnu <= 100; ++cnu) EXPECT_EQ(in_ram.add(cnu, clt), 0);
    };
    std::thread other(add_under, 1);
    add_under(2);
    other.join();
    EXPECT_EQ(std::tuple(in_ram.capacity(), in_ram.version()), std::tuple(200, 200));
}

}  // namespace
