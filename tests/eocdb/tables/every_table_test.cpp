// The functions that hand a whole table over: those of one table must all mean the same file.
#include <eoc/alarm_params.h>
#include <eoc/clt_list.h>
#include <eoc/cnu_models.h>
#include <eoc/cnu_services.h>
#include <eoc/cnu_switch_list.h>
#include <eoc/cnu_templates.h>
#include <eoc/device_history.h>
#include <eoc/direct_switch.h>
#include <eoc/headend_tables.h>
#include <eoc/upgrade_table.h>
#include <eoc/white_list.h>

#include "tests/support/support.h"

using namespace test;

namespace {

/// Those that a table lacks, or that its own tests cover, are left out.
template <class Image>
struct Readers {
    int (*data)(Image*);
    int (*version)();
    int (*rows_in_use)();
};

template <class Image>
void expect_one_file(int (*create)(Image*), int (*load)(Image*, uint32_t*), auto save, Readers<Image> readers = {}) {
    SCOPED_TRACE(typeid(Image).name());
    constexpr uint32_t version = 7, file_version = 9;
    const auto image = make<Image>(), loaded = make<Image>();
    uint32_t loaded_version = 0;

    ASSERT_EQ(create(image.get()), 0);
    EXPECT_EQ(load(loaded.get(), &loaded_version), 0);
    EXPECT_TRUE(bytes(*loaded) == bytes(*image));
    EXPECT_LE(loaded_version, 1);

    const tbl_header header{.tbl_version = version, .rows_in_use = 3};
    std::memcpy(image.get(), &header, sizeof header);
    ASSERT_EQ(save(image.get(), file_version), 0);
    EXPECT_EQ(load(loaded.get(), &loaded_version), 0);
    EXPECT_TRUE(bytes(*loaded) == bytes(*image));
    EXPECT_EQ(loaded_version, file_version);

    if (const auto data = make<Image>(); readers.data) {
        EXPECT_EQ(readers.data(data.get()), 0);
        EXPECT_TRUE(bytes(*data) == bytes(*image));
    }
    if (readers.version) {
        EXPECT_EQ(readers.version(), version);
    }
    if (readers.rows_in_use) {
        EXPECT_EQ(readers.rows_in_use(), 3);
    }
}

TEST(EveryTable, ReadsBackWhatWasCreatedOrSaved) {
    expect_one_file(_cnu_list_create_empty_tbl, _cnu_list_load_tbl, _cnu_list_save_tbl, {cnu_list_get_table_data});
    expect_one_file(_clt_list_create_empty_tbl, _clt_list_load_tbl, _clt_list_save_tbl,
                    {clt_list_get_table_data, clt_list_get_table_version});
    expect_one_file(_cnu_DTB_create_empty_tbl, _cnu_DTB_load_file, _cnu_DTB_save_file,
                    {cnu_DTB_get_table_data, cnu_DTB_get_table_version, cnu_DTB_get_table_capacity});
    expect_one_file(_cnu_MTB_create_empty_tbl, _cnu_MTB_load_file, _cnu_MTB_save_file,
                    {cnu_MTB_get_table_data, cnu_MTB_get_table_version, cnu_MTB_get_table_capacity});
    expect_one_file(_cnu_conf_tpl_create_empty_tbl, _cnu_conf_tpl_table_load_file, _cnu_conf_tpl_table_save_file,
                    {cnu_conf_tpl_get_table_data, cnu_conf_tpl_get_table_version, cnu_conf_tpl_get_table_capacity});
    expect_one_file(_cnu_pdt_create_empty_tbl, _cnu_pdt_load_file, _cnu_pdt_save_file);
    expect_one_file(_cnu_svc_create_empty_tbl, _cnu_svc_load_file, _cnu_svc_save_file);
    expect_one_file(_epl_create_empty_analog_param_table, _epl_load_analog_param_tbl, _epl_save_analog_param_tbl,
                    {epl_get_analog_param_table_data});
    expect_one_file(_epl_create_empty_discrete_param_table, _epl_load_discrete_param_tbl, _epl_save_discrete_param_tbl,
                    {epl_get_discrete_param_table_data});
    expect_one_file(_swup_conf_create_empty_tbl, _swup_conf_load_tbl, _swup_conf_save_tbl, {swup_conf_get_table_data});
    expect_one_file(_tuvo_conf_tpl_create_empty_tpl, _tuvo_conf_tpl_load_file, _tuvo_conf_tpl_save_file);
    expect_one_file(tuvo_switch_ks8695_create_empty_tbl, tuvo_switch_ks8695_load_tbl, tuvo_switch_ks8695_save_tbl);
    expect_one_file(cnu_config_create_empty_tbl, cnu_config_load_tbl, cnu_config_save_tbl,
                    {cnu_config_get_model_tbl_data, cnu_config_taber_version, cnu_config_get_tbl_capacity});
    expect_one_file(cnu_rtk8306_switch_create_empty_list, cnu_rtk8306_switch_load_list, cnu_rtk8306_switch_save_list);
    expect_one_file(eoc_all_dev_history_create_empty_tbl, eoc_all_dev_history_load_tbl, eoc_all_dev_history_save_tbl);
    expect_one_file(eoc_cnu_switch_drect_create_empty_buf, eoc_cnu_switch_drect_load_buf, eoc_cnu_switch_drect_save_buf,
                    {.version = eoc_cnu_switch_get_buf_wersion});
    expect_one_file(eoc_swtich_flag_create_empty_tbl, eoc_swtich_flag_load_tbl, eoc_switch_flag_save_tbl);

    EXPECT_EQ(cnu_pdt_set_table_capacity(2), 0);
    EXPECT_EQ(cnu_pdt_get_table_capacity(), 2);
}

}  // namespace
