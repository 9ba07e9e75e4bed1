// The analog and the discrete alarm parameters.
#include <eoc/alarm_params.h>

#include "eocdb/table.h"

using namespace eoc;

namespace {

constexpr Logger logger{"eoc_param_list_if"};

constexpr uint16_t eoc_param_BASE_OID_len = 11;
constexpr uint16_t param_oid_len = eoc_param_BASE_OID_len + 1;
constexpr uint8_t first_sub_id = 101;

using BaseOid = std::array<uint32_t, eoc_param_BASE_OID_len>;
constexpr BaseOid eoc_analog_param_BASE_OID{1, 3, 6, 1, 4, 1, 17409, 2, 1, 1, 1};
constexpr BaseOid eoc_discrete_param_BASE_OID{1, 3, 6, 1, 4, 1, 17409, 2, 1, 2, 1};

constexpr struct {
    epl_analog_param param;
    int32_t threshold1, threshold2, threshold3, threshold4;
} default_thresholds[] = {
    {PAR_INDEX_CNU_LINK_SNR, 40, 30, 20, 10},
    {PAR_INDEX_CNU_LINK_ATTENUATION, 70, 60, 50, 40},
    {PAR_INDEX_CNU_LINK_UP_RATE, 90, 80, 70, 50},
    {PAR_INDEX_CNU_LINK_DOWN_RATE, 80, 90, 70, 50},  // 80 before 90, unlike its neighbours
    {PAR_INDEX_CLT_LINK_UP_RATE, 90, 80, 70, 50},
    {PAR_INDEX_CLT_LINK_DOWN_RATE, 90, 80, 70, 50},
    {PAR_INDEX_DEV_FEC, 100, 10, 5, 1},
    {PAR_INDEX_CPU_LOAD, 90, 80, 70, 60},
    {PAR_INDEX_FREE_MEMORY, 6000, 4000, 2000, 1000},
};

std::array<uint32_t, param_oid_len> oid_of(const BaseOid& base, uint8_t sub_id) {
    std::array<uint32_t, param_oid_len> oid{};
    std::ranges::copy(base, oid.begin());
    oid.back() = sub_id;
    return oid;
}

/// Gives every slot its OID, also those beyond the rows in use.
void number_slots(auto& table, const BaseOid& base) {
    uint8_t sub_id = first_sub_id;
    for (auto& row : table.rows) {
        std::ranges::copy(oid_of(base, sub_id++), row.oid);
        row.oid_len = param_oid_len;
    }
}

void fill_analog_defaults(epl_analog_table& table) {
    number_slots(table, eoc_analog_param_BASE_OID);
    table.header.rows_in_use = std::size(default_thresholds);
    for (const auto& defaults : default_thresholds) {
        epl_analog_elem& row = table.rows[defaults.param - first_sub_id];
        row.alarm_level = '1';
        row.row_flag = 1;
        row.threshold1 = defaults.threshold1;
        row.threshold2 = defaults.threshold2;
        row.threshold3 = defaults.threshold3;
        row.threshold4 = defaults.threshold4;
    }
}

void fill_discrete_defaults(epl_discrete_table& table) {
    number_slots(table, eoc_discrete_param_BASE_OID);
    table.header.rows_in_use = 2;
}

constexpr Table<epl_analog_table> analog{
    .path = "/syscfg/eoc_analog_param_tbl.dat",
    .tag = "TORVANE.EOC.ANALOG.PARAM.TBL",
    .when_missing = Load::defaults,
    .defaults = fill_analog_defaults,
    .logger = logger,
    .load_failed = "**EoC-ANALOG-PARAM** Load data **ERROR**!",
    .save_failed = "**EoC-ANALOG-PARAM** Save parameters **ERROR**!",
};

constexpr Table<epl_discrete_table> discrete{
    .path = "/syscfg/eoc_discrete_param_tbl.dat",
    .tag = "TORVANE.EOC.DISCRETE.PARAM.TBL",
    .when_missing = Load::defaults_when_unreadable,
    .defaults = fill_discrete_defaults,
    .logger = logger,
    .load_failed = "**EoC-DISCRETE-PARAM** Load data **ERROR**!",
    .save_failed = "**EoC-PARAM-FILE** Save discrete parameters **ERROR**!",
};

auto has_oid(const uint32_t* oid, uint16_t length) {
    return [=](const auto& row) { return epl_utl_oid_compare(row.oid, row.oid_len, oid, length) == 0; };
}

// Each of these works on either table.

int get_param(const auto& file, const uint32_t* oid, uint16_t length, auto* out, uint32_t* version) {
    if (!oid) return EOC_BAD_ARGUMENT;
    return file.read([=](const auto& table) { return get_row(table, has_oid(oid, length), out, version); });
}

int set_param(const auto& file, const auto* row) {
    if (!row) return EOC_BAD_ARGUMENT;
    return file.change([=](auto& table) { return set_whole_row(table, has_oid(row->oid, row->oid_len), *row); });
}

int delete_param(const auto& file, const uint32_t* oid, uint16_t length) {
    if (!oid) return EOC_BAD_ARGUMENT;
    return file.change([=](auto& table) { return delete_row(table, has_oid(oid, length)); });
}

int ask_selected(int selector, auto question) {
    switch (selector) {
        case EPL_ANALOG: return question(analog);
        case EPL_DISCRETE: return question(discrete);
        default: return EPL_NO_SUCH_TABLE;
    }
}

}  // namespace

int _epl_create_empty_analog_param_table(epl_analog_table* table) { return analog.create(table); }

int _epl_create_empty_discrete_param_table(epl_discrete_table* table) { return discrete.create(table); }

int _epl_load_analog_param_tbl(epl_analog_table* table, uint32_t* file_version) {
    return analog.load(table, file_version);
}

int _epl_load_discrete_param_tbl(epl_discrete_table* table, uint32_t* file_version) {
    return discrete.load(table, file_version);
}

int _epl_save_analog_param_tbl(const epl_analog_table* table, uint32_t file_version) {
    return analog.save(table, file_version);
}

int _epl_save_discrete_param_tbl(const epl_discrete_table* table, uint32_t file_version) {
    return discrete.save(table, file_version);
}

int epl_get_analog_param_table_data(epl_analog_table* table) { return analog.load(table); }

int epl_get_discrete_param_table_data(epl_discrete_table* table) { return discrete.load(table); }

int epl_get_table_capacity(int selector) {
    return ask_selected(selector, [](const auto& file) { return file.rows_in_use(); });
}

int epl_get_table_version(int selector) {
    return ask_selected(selector, [](const auto& file) { return file.version(); });
}

int epl_utl_oid_compare(const uint32_t* a, uint16_t a_len, const uint32_t* b, uint16_t b_len) {
    if (!a || !b) return EOC_BAD_ARGUMENT;
    const size_t compared = std::min<size_t>({a_len, b_len, EPL_MAX_OID_LEN});
    for (size_t i = 0; i < compared; ++i) {
        if (a[i] != b[i]) return static_cast<int>(a[i] - b[i]);
    }
    return a_len - b_len;
}

int epl_get_analog_elem(const uint32_t* oid, uint16_t oid_len, epl_analog_elem* out, uint32_t* version) {
    return get_param(analog, oid, oid_len, out, version);
}

int epl_get_discrete_elem(const uint32_t* oid, uint16_t oid_len, epl_discrete_elem* out, uint32_t* version) {
    return get_param(discrete, oid, oid_len, out, version);
}

int epl_get_analog_elem2(uint32_t sub_id, epl_analog_elem* out, uint32_t* version) {
    return get_param(analog, oid_of(eoc_analog_param_BASE_OID, sub_id).data(), param_oid_len, out, version);
}

int epl_get_discrete_elem2(uint32_t sub_id, epl_discrete_elem* out, uint32_t* version) {
    return get_param(discrete, oid_of(eoc_discrete_param_BASE_OID, sub_id).data(), param_oid_len, out, version);
}

int epl_set_analog_elem(const epl_analog_elem* row) { return set_param(analog, row); }

int epl_set_discrete_elem(const epl_discrete_elem* row) { return set_param(discrete, row); }

int epl_del_analog_elem(const uint32_t* oid, uint16_t oid_len) { return delete_param(analog, oid, oid_len); }

int epl_del_discrete_elem(const uint32_t* oid, uint16_t oid_len) { return delete_param(discrete, oid, oid_len); }
