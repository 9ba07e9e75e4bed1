#include <eoc/direct_switch.h>

#include <eoc/log.h>

#include "tests/eocdb/tables/image.h"

using namespace test;

namespace {

constexpr char buffer_path[] = "/syscfg/eoc_cnu_switch_drect_buf.dat";
constexpr char buffer_tag[] = "TORVANE.CNU.SWITCH.BUF";
constexpr char flags_path[] = "/syscfg/eoc_dev_swtconfig_tbl.dat";

template <class Part>
Part filled(char with) {
    return at<Part>(std::string(sizeof(Part), with), 0);
}

template <class Part, size_t Count = 1>
std::string got(int (*get)(Part*)) {
    Part out[Count]{};
    EXPECT_EQ(get(out), 0);
    return bytes(out);
}

TEST(DirectSwitchBuffer, EachSetterWritesOnlyItsPart) {
    const auto global = filled<cnu_switch_port_g_elem>('g');
    const auto vlan = filled<cnu_switch_vlan_elem>('v');
    const auto info = filled<cnu_switch_port_info_elem>('i');
    const auto storm = filled<cnu_switch_storm_elem>('s');
    const auto snooping = filled<cnu_switch_snooping_elem>('n');
    EXPECT_EQ(eoc_cnu_switch_set_port_g_elem(&global), 0);
    EXPECT_EQ(eoc_cnu_switch_set_vlan_elem(&vlan, 2, 1), 0);
    EXPECT_EQ(eoc_cnu_switch_set_port_info_elem(&info, 0, 2), 0);
    EXPECT_EQ(eoc_cnu_switch_set_storm_elem(&storm, 3, 3), 0);
    EXPECT_EQ(eoc_cnu_switch_snooping_elem(&snooping), 0);
    for (const int index : {-1, 4}) {
        EXPECT_EQ(eoc_cnu_switch_set_vlan_elem(&vlan, index, 9), -1);
        EXPECT_EQ(eoc_cnu_switch_set_port_info_elem(&info, index, 9), -1);
        EXPECT_EQ(eoc_cnu_switch_set_storm_elem(&storm, index, 9), -1);
    }

    Image image(324);
    image.words(4, {1}).text(8, bytes(global)).words(32, {1, 2, 3}).text(76, bytes(vlan)).text(108, bytes(info));
    image.text(276, bytes(storm)).text(300, bytes(snooping));
    EXPECT_EQ(read_file(buffer_path), table_file(buffer_tag, 6, image.content));
    EXPECT_EQ(got(eoc_cnu_switch_get_port_g_elem), image.content.substr(8, 36));
    EXPECT_EQ((got<cnu_switch_vlan_elem, 4>(eoc_cnu_switch_get_vlan_elem)), image.content.substr(44, 64));
    EXPECT_EQ((got<cnu_switch_port_info_elem, 4>(eoc_cnu_switch_get_port_info_elem)), image.content.substr(108, 96));
    EXPECT_EQ((got<cnu_switch_storm_elem, 4>(eoc_cnu_switch_get_storm_elem)), image.content.substr(204, 96));
    EXPECT_EQ(got(eoc_cnu_switch_get_snooping_elem), image.content.substr(300));
}

TEST(DirectSwitchBuffer, ClearsWorkOnTheCallersBuffer) {
    const struct {
        int (*clear)(cnu_switch_drect_buf*);
        size_t flag, start, size;
    } cases[] = {{eoc_cnu_switch_buf_clear2, 32, 44, 64},
                 {eoc_cnu_switch_buf_clear2, 36, 108, 96},
                 {eoc_cnu_switch_buf_clear2, 40, 204, 96},
                 {eoc_cnu_switch_buf_clear, 32, 44, 280}};
    for (const auto& test : cases) {
        Image image(324);
        image.text(0, std::string(324, 'x')).words(32, {0, 0, 0}).words(test.flag, {5});
        auto buffer = at<cnu_switch_drect_buf>(image.content, 0);
        ASSERT_EQ(eoc_cnu_switch_drect_save_buf(&buffer, 9), 0);
        ASSERT_EQ(test.clear(&buffer), 0);
        image.text(8, std::string(36, '\0')).text(test.start, std::string(test.size, '\0'));
        EXPECT_EQ(bytes(buffer), image.content);
        EXPECT_EQ(read_file(buffer_path), table_file(buffer_tag, 1, image.content));
    }
}

TEST(DirectSwitchBuffer, UnsavedDefaultsAreReportedByTheRead) {
    const FullDisk full;
    cnu_switch_drect_buf buffer{};
    EXPECT_EQ(eoc_cnu_switch_drect_load_buf(&buffer, nullptr), -40);
}

TEST(SwitchFlags, SelectorNamesOneFlagOrAll) {
    const struct {
        int (*write)(int);
        int selector;
        uint32_t one, two, three;
    } steps[] = {{eoc_switch_flag_set_flag, 5, 0, 0, 0},  {eoc_switch_flag_set_flag, 1, 1, 0, 0},
                 {eoc_switch_flag_set_flag, 3, 1, 0, 1},  {eoc_switch_flag_set_flag, 4, 1, 1, 1},
                 {eoc_switch_flag_clear_tbl, 2, 1, 0, 1}, {eoc_switch_flag_clear_tbl, 0, 1, 0, 1},
                 {eoc_switch_flag_clear_tbl, 4, 0, 0, 0}};
    uint32_t version = 1;
    for (const auto& step : steps) {
        ASSERT_EQ(step.write(step.selector), 0);
        EXPECT_EQ(read_file(flags_path), table_file("TORVANE.EOC.DEV.SWTCONFIG.TBL", ++version,
                                                    Image(20).words(4, {1, step.one, step.two, step.three}).content));
    }
}

TEST(SwitchFlags, UnsavedDefaultsFailTheLoad) {
    err_log("gives the log a page to write in", "", "", 0, 0);
    const FullDisk full;
    eoc_switch_flag_tbl table{};
    EXPECT_EQ(eoc_swtich_flag_load_tbl(&table, nullptr), -41);
    EXPECT_EQ(in_err_log("**save config flag  fail **ERROR**!"), 1);
    EXPECT_EQ(in_err_log("**get config flag **ERROR**!|/syscfg/eoc_dev_swtconfig_tbl.dat|-41|"), 1);
    EXPECT_EQ(eoc_switch_flag_set_flag(1), -41);
    EXPECT_EQ(in_err_log("**get config flag **ERROR**!"), 3);
}

}  // namespace
