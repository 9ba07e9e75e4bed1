// The device history, in a file and in RAM.
#include <eoc/device_history.h>
#include <eoc/white_list.h>

#include <dlfcn.h>

#include "common/device_rows.h"
#include "common/mac.h"
#include "common/ram_table.h"
#include "common/text.h"
#include "eocdb/table.h"

using namespace eoc;

dev_history_table all_eoc_dev_elem_list;

namespace {

void fill_defaults(dev_history_table& table) { table.header = {.tbl_version = 1, .rows_in_use = 1}; }

constexpr Table<dev_history_table> file{
    .path = "/syscfg/eoc_dev_history_tbl.dat",
    .tag = "TORVANE.EOC.DEV.DEVHISTORY.TBL",
    .when_missing = Load::try_defaults_then_read,
    .defaults = fill_defaults,
    .logger = {"eoc_dev_history_info_if"},
    .load_failed = "**get all eoc dev history **ERROR**!",
    .save_failed = "**save all eoc info fail **ERROR**!",
};

constinit RamTable ram{all_eoc_dev_elem_list};

using Devices = std::span<const di_elem>;

// The two sources of a query. Each returns what `look(Devices)` returns.

constexpr auto in_file = [](auto look) {
    bool loaded = false;
    const int result = file.read([&](const dev_history_table& table) {
        loaded = true;
        return look(devices_in(table.rows));
    });
    return loaded ? result : file.logger.check(result, "**get all eoc info fail **ERROR**!", file.path);
};

constexpr auto in_ram = [](auto look) {
    return ram.read([&](const dev_history_table& table) { return look(devices_in(table.rows)); });
};

int get_by_mac(auto source, const char* mac, di_elem* out) {
    if (!mac) return EOC_BAD_ARGUMENT;
    return source([=](Devices devices) { return give_row(find_row(devices, has_mac(mac)), out); });
}

int get_by_ids(auto source, uint32_t parent_id, uint32_t id, di_elem* out) {
    if (!out) return EOC_BAD_ARGUMENT;
    return source([=](Devices devices) { return give_row(find_row(devices, has_ids(parent_id, id)), out); });
}

int list(auto source, uint8_t role, uint8_t status, di_node** head) {
    return source([=](Devices devices) {
        return head ? list_devices(devices, has_role_and_status(role, status), *head) : EOC_BAD_ARGUMENT;
    });
}

using AskWhiteList = decltype(&cnu_list_get_dev_auth);

/// The white list is asked only after the history has been let go of, since it has locks of its own.
int count_authorised(auto source, uint8_t role, uint8_t status, AskWhiteList ask) {
    MacText macs[EOC_MAX_DEVICES];
    size_t matching = 0;
    source([&](Devices devices) {
        for (const di_elem& device : devices) {
            if (has_role_and_status(role, status)(device)) macs[matching++].append(mac_text(device.mac));
        }
        return EOC_OK;
    });
    return std::ranges::count_if(std::span(macs, matching), [=](const auto& mac) {
        uint32_t authorised = 0;
        ask(mac.c_str(), &authorised);
        return authorised != 0;
    });
}

struct CloseLibrary {
    void operator()(void* library) const { dlclose(library); }
};

void fill_records(dev_history_table& table, const di_elem* records, uint32_t version) {
    table.header.tbl_version = version;
    std::memcpy(table.rows, records, sizeof table.rows);
}

}  // namespace

int eoc_all_dev_history_create_empty_tbl(dev_history_table* table) { return file.create(table); }

void eoc_all_dev_history_create_empty_tbl_ram() {
    ram.change([](dev_history_table& table) {
        clear(table);
        table.header.rows_in_use = 1;
        return Edit::uncounted();
    });
}

int eoc_all_dev_history_load_tbl(dev_history_table* table, uint32_t* file_version) {
    return file.load(table, file_version);
}

int eoc_all_dev_history_load_tbl_ram(dev_history_table* table) { return ram.copy_to(table); }

int eoc_all_dev_history_save_tbl(dev_history_table* table, uint32_t file_version) {
    if (table) ++table->header.tbl_version;
    return file.save(table, file_version);
}

int eoc_all_dev_history_save_tbl_ram(dev_history_table* table) {
    if (table) ++table->header.tbl_version;
    return ram.replace(table);
}

int eoc_all_dev_history_save_tbl2(const di_elem* records, uint32_t file_version, uint32_t version) {
    if (!records) return EOC_BAD_ARGUMENT;
    const Heap<dev_history_table> table = file.new_image();
    if (!table) return EOC_NO_RESOURCE;
    fill_records(*table, records, version);
    return file.save(table.get(), file_version);
}

int eoc_all_dev_history_save_tbl2_ram(const di_elem* records, uint32_t version) {
    if (!records) return EOC_BAD_ARGUMENT;
    return ram.change([=](dev_history_table& table) {
        fill_records(table, records, version);
        return Edit::uncounted();
    });
}

int eoc_all_dev_history_version() { return ram.version(); }

int get_one_dev_history_info(const char* mac, di_elem* out) { return get_by_mac(in_file, mac, out); }

int get_one_dev_history_info_ram(const char* mac, di_elem* out) { return get_by_mac(in_ram, mac, out); }

int get_one_dev_history_info2(uint32_t parent_id, uint32_t id, di_elem* out) {
    return get_by_ids(in_file, parent_id, id, out);
}

int get_one_dev_history_info2_ram(uint32_t parent_id, uint32_t id, di_elem* out) {
    return get_by_ids(in_ram, parent_id, id, out);
}

int get_dev_history_for_list(uint8_t role, uint8_t status, di_node** head) { return list(in_file, role, status, head); }

int get_dev_history_for_list_ram(uint8_t role, uint8_t status, di_node** head) {
    return list(in_ram, role, status, head);
}

int get_dev_history_count(uint8_t role, uint8_t status) {
    return count_authorised(in_file, role, status, cnu_list_get_dev_auth);
}

int get_dev_history_count_ram(uint8_t role, uint8_t status) {
    // Looked up now, because the device-control library may be loaded after this one or never. Its own handle finds it
    // even when it was loaded with RTLD_LOCAL, and keeps it loaded while it is asked.
    const std::unique_ptr<void, CloseLibrary> edci(dlopen("libedci.so", RTLD_LAZY | RTLD_NOLOAD));
    void* ask_mirror = dlsym(edci ? edci.get() : RTLD_DEFAULT, "cnu_list_get_dev_auth_2");
    return ask_mirror ? count_authorised(in_ram, role, status, reinterpret_cast<AskWhiteList>(ask_mirror)) : 0;
}
