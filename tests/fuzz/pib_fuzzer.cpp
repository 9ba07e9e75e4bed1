// A damaged PIB: as a file, through every reader and editor, and as what a chip holds or is upgraded with.
#include <eoc/cnu_sync.h>
#include <eoc/control_queue.h>
#include <eoc/device_commands.h>
#include <eoc/pib.h>
#include <sys/stat.h>

#include "tests/fuzz/chips.h"

using namespace fuzz;

namespace {

constexpr char path[] = "/syscfg/update/pib";

// The first byte of an input modulo `uses` picks one of these, so their order is part of the input
// format.
enum Use : uint8_t { as_file, from_chip, in_round, for_upgrade, uses };

void read_and_edit(uint8_t* image) {
    di_elem device{};
    pib_extract_dev_info(image, &device);
    char first[64], second[64], third[64];
    // Takes the model that the extraction above has just read out of the damaged image.
    pib_extract_model_id(device.model, first, second, third);

    const cnu_WL_elem row{};
    const cnu_conf_tpl_chip part{.flag = 1, .port_vlan = 7, .allowed_macs = 3, .qos_enable = 1, .power_enable = 1};
    _sync_cnu_chip_conf_tpl(&row, &part, image);
    pib_set_auto_upgradable(image, 1);
    pib_set_output_level(image, 1);
}

void queue_upgrade() {
    constexpr uint32_t index = 1;
    cnu_update_info row{.pib_file = "pib"};
    std::ranges::copy(cnu_mac, row.mac);
    // The row is stored before the order that refers to it by index. Its file name is the last
    // part of `path`, so the upgrade reads the damaged PIB.
    dev_set_cnu_update_info(index, &row);
    add_dcl_node(cnu_mac, DI_ROLE_CNU, DCL_OP_UPDATE_PIB, nullptr, 0, index);
}

/// A wrong checksum would keep nearly every input from all but the first check.
Bytes with_right_checksum(Bytes pib) {
    // The length comes from the damaged header and may exceed the content; substr() then stops at
    // the end. Only the counted part is sealed and put back, and bytes behind it stay as they are.
    const size_t length = Input(sim::wire::slice(pib, offsetof(pib_header, length), 2)).u16();
    const Bytes counted = sim::sealed_pib(pib.substr(0, length));
    return pib.replace(0, counted.size(), counted);
}

}  // namespace

Seeds fuzz::start() {
    start_library();
    mkdir("/syscfg/update", 0777);
    Seeds seeds;
    for (int use = 0; use < uses; ++use) {
        // The fill puts 8300 bytes of '&' from offset 12 on, as far as the content reaches, so
        // that texts in the image lose their terminators. The resize leaves 100 bytes.
        for (const Bytes& harm : {encoded(overwrite, 0, 2), encoded(overwrite, offsetof(pib_header, length) + 1, 0),
                                  encoded(fill, 12, '&', 8300), encoded(resize, 100)})
            seeds.push_back(Builder().u8(use).u8(true).bytes(harm));
    }
    return seeds;
}

// An input is a use, a byte that tells whether to seal, and then damage up to its end.
void fuzz::run(Input input) {
    const int use = input.u8() % uses;
    const bool sealed = input.u8() != 0;
    Chips chips;
    Bytes pib = damaged(chips.cnu.pib, input);
    if (sealed) pib = with_right_checksum(pib);
    write_file(path, pib);

    uint8_t* image = nullptr;
    if (use == as_file) {
        epf_load_pib_data(path, &image);
    } else if (use == from_chip) {
        chips.cnu.pib = pib;
        dcc_get_pib_data(&int6k, cnu_mac, &image);
    } else if (use == in_round) {
        chips.clt.pib = chips.cnu.pib = pib;
        forget_devices();
        run_full_round();
    } else {
        forget_devices();
        // This round still meets the good PIB, so the CNU is known before its order is queued.
        // Only then does the chip get the damaged one, which is also the file to upgrade with.
        run_full_round();
        chips.cnu.pib = pib;
        queue_upgrade();
        do_dev_ctrl_list();
    }
    // Stays null if the PIB was refused, and for the two uses that run a round, where the library
    // does its own reading.
    if (image) read_and_edit(image);
    free(image);
}
