// What the code of the old and of the new model table share.
#pragma once

#include <eoc/cnu_models.h>

#include <strings.h>

#include "common/text.h"
#include "eocdb/table.h"

namespace eoc::models {

inline constexpr uint32_t default_rate_dir0 = 8 * 1024;
inline constexpr uint32_t default_rate_dir1 = 16 * 1024;
inline constexpr uint8_t default_storm_level = 80;

inline constexpr char old_models_path[] = "/syscfg/eoc_cnu_config_tbl.dat";

template <class Image>
constexpr Table<Image> model_file(const char* path, const char* tag, Load when_missing, void (*defaults)(Image&)) {
    return {.path = path,
            .tag = tag,
            .when_missing = when_missing,
            .defaults = defaults,
            .logger = {"eoc_cnu_config_tpl_if"},
            .load_failed = "**EOC_CNU_CONFIG_FILE** Load CNU config table **ERROR**!",
            .save_failed = "**EOC_CNU_CONFIG_FILE** Save CNU config table **ERROR**!"};
}

/// Matches the models whose name has the same first `length` characters, in either case.
inline auto named_like(const char* name, size_t length) {
    length = std::min<size_t>(length, CNU_MODEL_NAME_SIZE);
    return [=](const auto& model) { return strncasecmp(model.name, name, length) == 0; };
}

/// Gives `slot` the name of `model`, and tells whether it had another.
bool take_name(auto& slot, const auto& model) {
    if (text_of(slot.name) == text_of(model.name)) return false;
    fill_field(slot.name, text_of(model.name));
    return true;
}

/// Removes `rows[row]`, which is in use.
Edit remove_row(auto& table, size_t row) {
    erase_row(rows(table), [&](const auto& model) { return &model == &table.rows[row]; });
    --table.header.rows_in_use;
    return Edit::changed();
}

/// Loads the old table into `table` and into its RAM image.
int load_old_models(cnu_model_table& table, uint32_t* file_version);

}  // namespace eoc::models
