// The chips' confirmations, through the commands and through a whole probe round.
//
// An input names an action, and then, again and again, how many answers pass unharmed and what befalls the next.
#include <eoc/cnu_programming.h>
#include <eoc/cnu_state.h>
#include <eoc/cnu_switch_readers.h>
#include <eoc/device_commands.h>
#include <eoc/device_table.h>
#include <eoc/white_list_ram.h>

#include "tests/fuzz/chips.h"

using namespace fuzz;

namespace {

constexpr char firmware_path[] = "/tmp/firmware";
constexpr char pib_path[] = "/tmp/pib";

void read_texts() {
    // The arrays are exactly as long as the longest text expected, so one character too many is
    // already outside them.
    char version[sizeof mme_version::text], chip[sizeof "INT6400"], manufacturer[sizeof mme_manufacturer::text];
    uint32_t upgradeable = 0, device_id = 0;
    dcc_get_ver_info(&int6k, cnu_mac, version, chip, &upgradeable, &device_id);
    dcc_get_manf_str(&int6k, cnu_mac, manufacturer, sizeof manufacturer);
}

void discover() {
    // Starts as null, so that the dump and the release have a defined value even if the probe
    // finds nothing. The list belongs to the caller.
    di_node* list = nullptr;
    probe_dev_broadcast(&list);
    dump_di_list(list);
    free_di_list(list);
}

void give_orders() {
    ddc_reset_device(cnu_mac);
    ddc_reset_factory(cnu_mac);
    ddc_clear_link_statistis(cnu_mac);
    dcc_set_membership(&int6k, clt_mac, cnu_mac, 1, 1);
    dcc_Rev_AbdDevice(&int6k, cnu_mac);
    dcc_Close_OpenDevice(&int6k, cnu_mac, 1);
}

void read_link_statistics() {
    di_elem record{};
    for (const link_stats_mode mode : {LINK_STATS_BOTH, LINK_STATS_TRANSMIT_BROADCAST, LINK_STATS_TRANSMIT}) {
        link_stats_info transmit, receive;
        dcc_get_link_statistics(&int6k, cnu_mac, mode, &transmit, &receive);
        utl_link_statistics_calc(&transmit, &receive, mode, &record);
        _dump_LSI(cnu_mac, &receive);
    }
}

void read_tone_maps() {
    rx_tone_map_summary summary;
    for (const auto read : {dcc_get_rx_tone_map, dcc_get_rx_tone_map_6400, dcc_get_rx_tone_map_7400})
        read(&int6k, cnu_mac, clt_mac, &summary);
}

void rewrite_pib() {
    uint8_t* image = nullptr;
    const int size = dcc_get_pib_data(&int6k, cnu_mac, &image);
    // A size of zero or less means that there is nothing to write back. The image is the caller's
    // to free, and freeing null does nothing.
    if (size > 0) dcc_write_pib_data(&int6k, cnu_mac, image, size);
    free(image);
}

void upgrade() {
    dcc_upgrade_firmware(&int6k, cnu_mac, firmware_path, pib_path);
    // These parameters are not const, so they get temporary copies, which live until the call has
    // returned.
    dcc_upgrade_7400_firmware(&int6k, cnu_mac, std::string(firmware_path).data(), std::string(pib_path).data());
}

void read_switch() {
    di_elem record{};
    std::ranges::copy(cnu_mac, record.mac);
    uint8_t port_mode = 0;
    dcc_rtl8306_get_auto_full(&int6k, cnu_mac, 0, &port_mode);
    probe_dev_cnu_switch_info(&record);
}

void program_switch() {
    cnu_switch_drect_buf buffer{};
    std::ranges::copy(cnu_mac, buffer.global.mac);
    for (cnu_switch_vlan_elem& port : buffer.settings.vlan) port.pvid = 1;
    uint8_t done = 0;
    drect_option_cnu_switch(&int6k, &done, &buffer);
    dcc_get_cnu_switch_clear_flash(&int6k, cnu_mac);
}

// Starts from a table with the CLT alone, so that what a round finds does not depend on the inputs
// before it.
void probe() {
    forget_devices();
    cnu_list_set_table_capacity_1(0);
    run_full_round();
}

// The order is part of the input format: the first byte modulo 10 is the index, so 13 picks
// `read_link_statistics`. Inserting an action changes what stored inputs do; the seeds follow the
// table's size by themselves.
constexpr void (*actions[])() = {read_texts,  discover, give_orders, read_link_statistics, read_tone_maps,
                                 rewrite_pib, upgrade,  read_switch, program_switch,       probe};

// `fates` is their number and must stay last. The values are read from inputs, so a new order
// changes the meaning of stored ones.
enum Fate : uint8_t { harmed, harmed_twice, preceded_by_harmed_copy, lost, fates };

// Applies the input to the answers as they pass: a count of unharmed ones, then a fate, its damage
// and the next count, over and over. It keeps its own cursor, so its place in the input lasts from
// one answer to the next.
class Line {
public:
    explicit Line(Input input) : input_(input), unharmed_(input_.u8()) {}

    void operator()(int socket, const Bytes& frame) {
        // A count of 2 lets two answers through; the third finds 0 and is harmed. Once the input
        // has run out, the rest pass unharmed, so that an action can still come to its end.
        if (input_.overrun() || unharmed_-- > 0) return deliver(socket, frame);
        const int fate = input_.u8() % fates;
        Bytes copy = frame;
        if (fate == harmed_twice) damage(copy, input_);
        // Read for a lost answer too, although its copy is dropped, so that the next count is
        // found at the same place whatever the fate.
        damage(copy, input_);
        if (fate != lost) deliver(socket, copy);
        if (fate == preceded_by_harmed_copy) deliver(socket, frame);
        unharmed_ = input_.u8();
    }

private:
    Input input_;
    int unharmed_;
};

}  // namespace

Seeds fuzz::start() {
    start_library();
    write_file(firmware_path, sim::make_firmware("INT7400-SIM-2.0", 2000));
    write_file(pib_path, sim::make_pib({.length = 2000}));

    // The status is the first byte after the header. The harms change it, change a byte two
    // further on, cut the frame four bytes after the header, and put sixteen bytes of 2 from the
    // station count onwards.
    constexpr size_t status = sim::wire::header_size;
    constexpr size_t station_count = status + offsetof(mme_network, station_count);
    const Bytes harms[] = {encoded(overwrite, status), encoded(overwrite, status + 2), encoded(resize, status + 4),
                           encoded(overwrite, station_count, 2, 16)};
    Seeds seeds;
    for (size_t action = 0; action < std::size(actions); ++action) {
        // Harm at different depths lets an action get past its first answers before one goes
        // wrong. This makes 10 actions * 8 counts * 4 harms = 320 seeds.
        for (const int unharmed : {0, 1, 2, 5, 9, 10, 21, 40}) {
            for (const Bytes& harm : harms) seeds.push_back(Builder().u8(action).u8(unharmed).u8(harmed).bytes(harm));
        }
    }
    return seeds;
}

void fuzz::run(Input input) {
    const auto action = actions[input.u8() % std::size(actions)];
    Chips chips;
    // The action byte has been read by now, so the line begins with its first count. `transmit`
    // owns the line, and its state lasts as long as the chips.
    chips.transmit = Line(input);
    action();
}
