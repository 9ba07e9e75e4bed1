// HXDP frames, from the socket to the settings, the shell commands and the next announce.
#include <eoc/hxdp.h>

#include "sim/box/box.h"
#include "tests/fuzz/fuzz.h"

using namespace fuzz;

namespace {

const Bytes own_mac = sim::wire::address(BOX_NEAR_MAC);
int raw_socket;

// The size is a single byte, so a value may have at most 255.
Bytes field(uint8_t type, const Bytes& value) { return Builder().u8(type).u8(value.size()).bytes(value); }

// Lists what is allowed, not what is forbidden: a quote, a semicolon, a dollar sign or a line
// break ends the run, even in a place where the shell would ignore it.
void check_command(std::string_view command) {
    require(command.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789 ./-") == command.npos,
            "a frame cannot change what a command does");
}

}  // namespace

Seeds fuzz::start() {
    shell = check_command;
    raw_socket = raw_socket_created(BOX_NEAR_END, HXDP_ETHERTYPE, nullptr);

    // The address fills the last 4 of 16 bytes, here 10.1.2.3.
    const Bytes address = Builder().zeros(12).bytes("\x0A\x01\x02\x03");
    const Bytes fields[] = {field(8, address),  field(13, "\x01\x02"), field(14, address),
                            field(15, address), field(16, "reader"),   field(17, "twenty-letter-writer")};
    Seeds seeds;
    // The tag needs its length spelled out, since its second byte is zero and would otherwise end
    // the text.
    for (const Bytes& tag : {Bytes(), Bytes("\x81\x00\x00\x05", 4)}) {
        Builder set_request = Builder().bytes(own_mac).zeros(6).bytes(tag).bytes("\x88\xB7").u16(0).u8(1);
        for (const Bytes& each : fields) seeds.push_back(set_request.bytes(each));
    }
    return seeds;
}

void fuzz::run(Input input) {
    // Written anew each time, since the frame before may have changed the settings.
    write_file("/syscfg/sysconfig", "[IP]\nLAN=10.0.0.2\nLANMASK=255.0.0.0\nGATEWAY=10.0.0.1\n");
    write_file("/syscfg/eoc_snmp.conf", "[TRAP]\nCOMMUNITY=old");

    deliver(raw_socket, rest_of(input));
    receiv_raw_packet(raw_socket, reinterpret_cast<const uint8_t*>(own_mac.data()));
    // The file began with one line break, between section and key. A value that brought its own
    // would make it two.
    require(std::ranges::count(read_file("/syscfg/eoc_snmp.conf"), '\n') == 1, "a frame cannot add a setting");

    uint8_t announce[HXDP_TAGGED_ANNOUNCE_SIZE];
    raw_ptk_create1(raw_socket, announce);
    init_hxdp_packet();
}
