// The switch flags.
#include <eoc/direct_switch.h>

#include "eocdb/table.h"

using namespace eoc;

namespace {

constexpr Logger logger{"eoc_cnu_switch_one_if"};

constexpr char flags_failed[] = "**get config flag **ERROR**!";

constexpr Table<eoc_switch_flag_tbl> file{
    .path = "/syscfg/eoc_dev_swtconfig_tbl.dat",
    .tag = "TORVANE.EOC.DEV.SWTCONFIG.TBL",
    .when_missing = Load::defaults_then_read,
    .defaults = [](eoc_switch_flag_tbl& table) { table.header.rows_in_use = 1; },
    .logger = logger,
    .load_failed = flags_failed,
    .save_failed = "**save config flag  fail **ERROR**!",
    .defaults_failed = flags_failed,
};

int write_flags(int selector, uint32_t value) {
    const int result = file.change([=](eoc_switch_flag_tbl& table) {
        const bool all = selector == EOC_SWITCH_ALL_FLAGS;
        if (all || selector == 1) table.flag1 = value;
        if (all || selector == 2) table.flag2 = value;
        if (all || selector == 3) table.flag3 = value;
        return Edit::uncounted();
    });
    return logger.check(result, flags_failed, file.path);
}

}  // namespace

int eoc_swtich_flag_create_empty_tbl(eoc_switch_flag_tbl* table) { return file.create(table); }

int eoc_swtich_flag_load_tbl(eoc_switch_flag_tbl* table, uint32_t* file_version) {
    return file.load(table, file_version);
}

int eoc_switch_flag_save_tbl(const eoc_switch_flag_tbl* table, uint32_t file_version) {
    return file.save(table, file_version);
}

int eoc_switch_flag_set_flag(int selector) { return write_flags(selector, 1); }

int eoc_switch_flag_clear_tbl(int selector) { return write_flags(selector, 0); }
