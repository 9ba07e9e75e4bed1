// The software-upgrade table: the FTP server, and each device's upgrade.
#include <eoc/upgrade_table.h>

#include <build_settings.h>
#include <eoc/device_info.h>

#include "common/clock.h"
#include "common/mac.h"
#include "common/text.h"
#include "eocdb/table.h"

using namespace eoc;

namespace {

constexpr Logger logger{"eoc_software_upgrade_conf_if"};

void fill_defaults(swup_conf_table& table) {
    set_text(table.info.server, "192.168.1.252");
    table.info.port = 7756;
    set_text(table.info.user, "torvane.upgrade");
    set_text(table.info.password, build_settings::ftp_password);
}

constexpr Table<swup_conf_table> file{
    .path = "/syscfg/eoc_swup_conf_tbl.dat",
    .tag = "TORVANE.EOC.SWUP.CONF.TBL",
    .when_missing = Load::defaults,
    .defaults = fill_defaults,
    .logger = logger,
    .load_failed = "**EoC-SWUP-CONF-FILE** load software-upgrade-config table **ERROR**!",
    .save_failed = "**EoC-SWUP-CONF-FILE** save software-upgrade-config **ERROR**!",
};

// A set logs the given and the stored file names before and after it compares them.

// "比较.dat文件和snmp软表之前snmp软表中的filename为": the given names before the comparison
constexpr char given_before[] =
    "==>> \xB1\xC8\xBD\xCF.dat\xCE\xC4\xBC\xFE\xBA\xCDsnmp\xC8\xED\xB1\xED\xD6\xAE\xC7\xB0"
    "snmp\xC8\xED\xB1\xED\xD6\xD0\xB5\xC4"
    "filename\xCE\xAA";
// "比较.dat文件和snmp软表之前.dat中的filename为": the stored names before the comparison
constexpr char stored_before[] =
    "==>> \xB1\xC8\xBD\xCF.dat\xCE\xC4\xBC\xFE\xBA\xCDsnmp\xC8\xED\xB1\xED\xD6\xAE\xC7\xB0.dat\xD6\xD0\xB5\xC4"
    "filename\xCE\xAA";
// "比较.dat文件和snmp软表之后snmp软表中的filename为": the given names after the comparison
constexpr char given_after[] =
    "==>> \xB1\xC8\xBD\xCF.dat\xCE\xC4\xBC\xFE\xBA\xCDsnmp\xC8\xED\xB1\xED\xD6\xAE\xBA\xF3"
    "snmp\xC8\xED\xB1\xED\xD6\xD0\xB5\xC4"
    "filename\xCE\xAA";
// "比较.dat文件和snmp软表之后.dat中的filename为": the stored names after the comparison
constexpr char stored_after[] =
    "==>> \xB1\xC8\xBD\xCF.dat\xCE\xC4\xBC\xFE\xBA\xCDsnmp\xC8\xED\xB1\xED\xD6\xAE\xBA\xF3.dat\xD6\xD0\xB5\xC4"
    "filename\xCE\xAA";

auto has_ids(uint32_t id_a, uint32_t id_b) {
    return [=](const swup_conf_elem& record) { return record.id_a == id_a && record.id_b == id_b; };
}

std::string_view file_names(const swup_conf_elem& record) {
    return take(text_of(record.file_names), sizeof record.file_names - 1);
}

void log_file_names(const char* heading, const swup_conf_elem& record, int line = __builtin_LINE()) {
    Text<sizeof given_before + sizeof record.file_names> message(heading);
    message.append(file_names(record));
    logger.common(message.c_str(), 0, line);
}

/// Makes a free slot the record of the given device. The change count goes on from what the slot holds.
void register_device(swup_conf_elem& slot, swup_conf_elem& given) {
    Fields<&swup_conf_elem::id_a, &swup_conf_elem::id_b, &swup_conf_elem::dev_type>::copy(slot, given);
    std::memcpy(slot.mac, given.mac, mac_text_size);
    slot.create_time = now();
    slot.registered = given.registered = 1;
    ++slot.change_count;
}

void store_upgrade(swup_conf_elem& slot, swup_conf_elem& given) {
    log_file_names(given_before, given);
    log_file_names(stored_before, slot);
    if (file_names(slot) != file_names(given) || slot.kind != given.kind) ++slot.change_count;
    set_text(slot.file_names, file_names(given));
    log_file_names(given_after, given);
    log_file_names(stored_after, slot);

    slot.kind = given.kind;
    slot.status = given.status;
    ++slot.set_count;
    slot.set_time = now();
    Fields<&swup_conf_elem::change_count, &swup_conf_elem::set_count>::copy(given, slot);
}

bool is_free(const swup_conf_elem& slot) { return !slot.mac[0] || !slot.registered; }

Edit set_record(swup_conf_table& table, swup_conf_elem& given) {
    // The search goes on past a free slot, since an add puts its record behind those that removals have left.
    swup_conf_elem* slot = find_row(rows(table), has_mac(given.mac));
    if (!slot || is_free(*slot)) {
        slot = claim_slot(table, rows_until(rows(table), is_free).size());
        if (!slot) return Edit::none(EOC_TABLE_FULL);
        register_device(*slot, given);
    }
    store_upgrade(*slot, given);
    return Edit::changed();
}

Edit add_record(swup_conf_table& table, uint32_t id_a, uint32_t id_b, const char* mac, uint8_t role) {
    if (find_row(rows(table), has_mac(mac)) || find_row(rows(table), has_ids(id_a, id_b))) return Edit::none();
    swup_conf_elem* slot = claim_slot(table, rows(table).size());
    if (!slot) return Edit::none(EOC_TABLE_FULL);
    slot->id_a = id_a;
    slot->id_b = id_b;
    fill_field(slot->mac, mac_text(mac));
    slot->dev_type = swup_dev_role_2_type(role);
    clear(slot->file_names);
    slot->kind = 0;
    slot->status = 0;
    slot->registered = 1;
    slot->set_count = 0;
    slot->set_time = now();
    return Edit::changed();
}

}  // namespace

int _swup_conf_create_empty_tbl(swup_conf_table* table) { return file.create(table); }

int _swup_conf_load_tbl(swup_conf_table* table, uint32_t* file_version) { return file.load(table, file_version); }

int _swup_conf_save_tbl(const swup_conf_table* table, uint32_t file_version) { return file.save(table, file_version); }

int swup_conf_get_table_data(swup_conf_table* table) { return file.load(table); }

int swup_conf_get_table_capacity() { return file.rows_in_use(); }

int swup_conf_get_table_version() { return file.version(); }

int swup_conf_set_table_capacity(uint16_t count) {
    return file.change([=](swup_conf_table& table) { return set_rows_in_use(table, count); });
}

int swup_conf_get_reg_count(uint8_t registered) {
    return file.read([=](const swup_conf_table& table) -> int {
        const auto named = rows_until(std::span(table.rows), [](const swup_conf_elem& slot) { return !slot.mac[0]; });
        return registered == EOC_ANY ? named.size()
                                     : std::ranges::count(named, registered, &swup_conf_elem::registered);
    });
}

int swup_conf_get_table_info(swup_conf_info* out, uint32_t* version) {
    if (!out) return EOC_BAD_ARGUMENT;
    return file.read([=](const swup_conf_table& table) {
        give(version, table.header.tbl_version);
        return give_row(&table.info, out);
    });
}

int swup_conf_set_table_info(const swup_conf_info* info) {
    if (!info) return EOC_BAD_ARGUMENT;
    return file.change([=](swup_conf_table& table) {
        table.info = *info;
        return Edit::changed();
    });
}

int swup_conf_get_elem(const char* mac, swup_conf_elem* out, uint32_t* version) {
    if (!mac) return EOC_BAD_ARGUMENT;
    return file.read([=](const swup_conf_table& table) { return get_row(table, has_mac(mac), out, version); });
}

int swup_conf_get_elem2(uint32_t id_a, uint32_t id_b, swup_conf_elem* out, uint32_t* version) {
    return file.read([=](const swup_conf_table& table) { return get_row(table, has_ids(id_a, id_b), out, version); });
}

int swup_conf_set_elem(swup_conf_elem* record) {
    if (!record) return EOC_BAD_ARGUMENT;
    return file.change([=](swup_conf_table& table) { return set_record(table, *record); });
}

int swup_conf_add_elem(uint32_t id_a, uint32_t id_b, const char* mac, uint8_t role) {
    if (!mac) return EOC_BAD_ARGUMENT;
    return file.change([=](swup_conf_table& table) { return add_record(table, id_a, id_b, mac, role); });
}

int swup_conf_del_elem(const char* mac) {
    if (!mac) return EOC_BAD_ARGUMENT;
    return file.change([=](swup_conf_table& table) { return delete_row(table, has_mac(mac)); });
}

int swup_dev_role_2_type(uint8_t role) {
    switch (role) {
        case DI_ROLE_CLT: return SWUP_DEV_CLT;
        case DI_ROLE_CNU: return SWUP_DEV_CNU;
        default: return SWUP_DEV_OTHER;
    }
}

uint8_t swup_dev_type_2_role(int type) {
    switch (type) {
        case SWUP_DEV_CLT: return DI_ROLE_CLT;
        case SWUP_DEV_CNU: return DI_ROLE_CNU;
        default: return DI_ROLE_UNKNOWN;
    }
}
