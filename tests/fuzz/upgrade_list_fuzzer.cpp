// The list in a CNU's upgrade archive.
#include <eoc/upgrade.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/fuzz/fuzz.h"

using namespace fuzz;

namespace {

const std::string folder = "/syscfg/update/";
constexpr int firmware_place = 10;
constexpr int pib_place = 12;

Bytes list_of(const Bytes& firmware, const Bytes& pib) {
    Bytes list = "[upgrade]\n";
    for (int place = 0; place < UPGRADE_LIST_VALUES; ++place)
        list += "key=" + (place == firmware_place ? firmware : place == pib_place ? pib : "") + "\r\n";
    return list;
}

bool is_staged(const char* name) { return std::filesystem::canonical(folder + name).string().starts_with(folder); }

}  // namespace

Seeds fuzz::start() {
    mkdir(folder.c_str(), 0777);
    for (const char* name : {"a.nvm", "a.pib", "../outside"}) write_file(folder + name, "content");
    write_file(folder + "empty", "");
    return {list_of(" a.nvm", "./a.pib "), list_of("NO", "empty"), list_of("../outside", "/syscfg/outside"),
            list_of(Bytes(100, '='), ".")};
}

void fuzz::run(Input input) {
    write_file(folder + "update_file.txt", rest_of(input));
    char values[UPGRADE_LIST_VALUES][UPGRADE_LIST_VALUE_SIZE];
    int has_firmware = 0, has_pib = 0;
    prasing_update_file(values);
    update_nvm_pib_file(values, &has_firmware, &has_pib);

    for (const auto& value : values) require(value[sizeof value - 1] == '\0', "every value is terminated");
    require(!has_firmware || is_staged(values[firmware_place]), "the firmware lies in the staging folder");
    require(!has_pib || is_staged(values[pib_place]), "the PIB lies in the staging folder");
}
