// This program is linked with neither library, and loads them as an agent may.
#include <eoc/device_history.h>
#include <eoc/white_list_ram.h>

#include <dlfcn.h>

#include <vector>

#include "tests/support/support.h"

using namespace test;

namespace {

void* load(const char* path, int flags) {
    void* library = dlopen(path, flags);
    EXPECT_NE(library, nullptr) << dlerror();
    return library;
}

#define FUNCTION(library, name) reinterpret_cast<decltype(&name)>(dlsym(library, #name))

void save_two_cnus(void* eocdb) {
    std::vector<di_elem> devices(260);
    for (const uint32_t id : {1, 2}) {
        devices[id - 1].id = id;
        put_text(devices[id - 1].mac, numbered_mac(id));
    }
    FUNCTION(eocdb, eoc_all_dev_history_save_tbl2_ram)(devices.data(), 1);
}

void authorise_one_in_the_mirror(void* edci) {
    cnu_WL_elem row{};
    put_text(row.mac, numbered_mac(2));
    EXPECT_EQ(FUNCTION(edci, cnu_list_set_elem_2)(&row), 0);
}

int count(void* eocdb) { return FUNCTION(eocdb, get_dev_history_count_ram)(255, 255); }

TEST(LoadOrder, HistoryCountsNothingUntilDeviceControlIsLoadedEvenLocally) {
    void* eocdb = load(EOCDB_PATH, RTLD_NOW | RTLD_GLOBAL);
    save_two_cnus(eocdb);
    EXPECT_EQ(count(eocdb), 0);
    authorise_one_in_the_mirror(load(EDCI_PATH, RTLD_LAZY | RTLD_LOCAL));
    EXPECT_EQ(count(eocdb), 1);
}

TEST(LoadOrder, HistoryFindsDeviceControlThatWasLoadedFirst) {
    authorise_one_in_the_mirror(load(EDCI_PATH, RTLD_LAZY | RTLD_GLOBAL));
    void* eocdb = load(EOCDB_PATH, RTLD_NOW | RTLD_GLOBAL);
    save_two_cnus(eocdb);
    EXPECT_EQ(count(eocdb), 1);
}

}  // namespace
