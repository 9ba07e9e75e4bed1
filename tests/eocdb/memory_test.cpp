// The store on a box whose memory has run out.
#include <eoc/cnu_models.h>
#include <eoc/cnu_switch_list.h>
#include <eoc/cnu_templates.h>
#include <eoc/config.h>
#include <eoc/device_history.h>
#include <eoc/white_list.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "tests/support/support.h"

using namespace test;

namespace {

constexpr int plenty = -1;
thread_local int blocks_left = plenty;

/// Runs `work` with only so many blocks of memory to be had.
int with_blocks(int blocks, const std::function<int()>& work) {
    blocks_left = blocks;
    const int result = work();
    blocks_left = plenty;
    return result;
}

}  // namespace

// The store takes its images and nodes from calloc(). A limit on the process would not do: the emulator ignores it and
// the sanitizers die of it. They call this before they are ready themselves, so it is not instrumented.
extern "C" [[gnu::no_sanitize("address", "thread", "undefined")]] void* calloc(size_t count, size_t size) noexcept {
    if (blocks_left == 0) {
        errno = ENOMEM;
        return nullptr;
    }
    if (blocks_left != plenty) --blocks_left;
    void* block = malloc(count * size);
    return block ? std::memset(block, 0, count * size) : nullptr;
}

namespace {

TEST(NoMemory, FileOperationsFailAndChangeNothing) {
    constexpr char white_list[] = "/syscfg/eoc_cnu_wl_list_tbl.dat";
    ASSERT_EQ(cnu_list_set_white_limit_number(64), 0);
    const std::string before = read_file(white_list);
    const std::vector<di_elem> devices(260);
    const rtk8306_dev_elem record{5, 1};

    const std::function<int()> calls[] = {
        [] { return cnu_list_get_elem2(1, nullptr, nullptr); },
        [] { return cnu_list_set_table_capacity(7); },
        [] { return cnu_conf_tpl_get_table_capacity(); },
        [] { return cnu_config_to_ram_new(); },
        [] { return cnu_rtk8306_switch_clear_the_file(); },
        [&] { return cnu_rtk8306_switch_set_dev2(5, 1, &record); },
        [] { return get_one_dev_history_info("", nullptr); },
        [&] { return eoc_all_dev_history_save_tbl2(devices.data(), 1, 1); },
    };
    for (const auto& call : calls) {
        clear_logs();
        EXPECT_EQ(with_blocks(0, call), -2) << "call " << &call - calls;
        EXPECT_EQ(in_err_log("|**ERR** No memory for table image !|/syscfg/"), 1) << "call " << &call - calls;
    }
    EXPECT_EQ(with_blocks(0, [] { return get_dev_history_count(255, 255); }), 0);
    EXPECT_EQ(read_file(white_list), before);

    EXPECT_EQ(with_blocks(1, cnu_config_to_ram_new), -2);
    EXPECT_EQ(cnu_config_to_ram_new(), 0);
    EXPECT_EQ(cnu_config_taber_version_new(), 1);
}

TEST(NoMemory, RamImagesNeedNoneAndAListEndsEarly) {
    rtk8306_dev_elem record{5, 1};
    EXPECT_EQ(with_blocks(0, [&] { return cnu_rtk8306_switch_set_dev2_ram(5, 1, &record); }), 0);
    EXPECT_EQ(with_blocks(0, [&] { return cnu_rtk8306_switch_get_dev_ram(5, 1, &record); }), 0);

    std::vector<di_elem> devices(260);
    for (const uint32_t id : {1, 2, 3}) devices[id - 1].id = id;
    EXPECT_EQ(with_blocks(0, [&] { return eoc_all_dev_history_save_tbl2_ram(devices.data(), 1); }), 0);
    di_elem found{};
    EXPECT_EQ(with_blocks(0, [&] { return get_one_dev_history_info2_ram(0, 3, &found); }), 0);

    di_node* list = nullptr;
    ASSERT_EQ(with_blocks(2, [&] { return get_dev_history_for_list_ram(255, 255, &list); }), 2);
    EXPECT_EQ(list->next->next, nullptr);
    while (list) free(std::exchange(list, list->next));
}

TEST(NoMemory, HalfReadConfigurationIsNotWrittenBack) {
    constexpr char path[] = "/syscfg/sysconfig", content[] = "[S]\nA=1\nB=2";
    write_file(path, content);
    for (const int blocks : {2, 4}) {  // too few for its lines, and for the two new ones
        EXPECT_EQ(with_blocks(blocks, [&] { return set_conf_value(path, "T", "K", "v"); }), -2);
        EXPECT_EQ(read_file(path), content);
    }
    EXPECT_EQ(in_err_log("|**ERR** No memory for sys config data !|/syscfg/sysconfig|12|"), 2);
}

}  // namespace
