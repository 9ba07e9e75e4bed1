// What all commands have in common, and the request, the time-out and the codes that are each one's own.
#include <eoc/pib.h>

#include <future>
#include <thread>

#include "common/shell.h"
#include "tests/support/powerline.h"

using namespace test;
namespace request = sim::request;

namespace {

struct Codes {
    int busy, not_sent, silent, refused;
};
constexpr Codes raw{-20, -101, -102, -104};
constexpr Codes decoded{-20, -101, -100, -104};
constexpr Codes one_chip{-20, -7, -8, -10};

constexpr uint32_t found = 777;  // the time-out in the channel before a command
constexpr uint32_t id = 0x12345678;

struct Command {
    const char* name;
    std::function<int(struct int6k*, const char* mac)> call;
    uint16_t type;
    const char* payload;  ///< of its first request; the rest of the frame is zero
    uint32_t leaves_timeout;
    Codes codes;
    const char* logs_for_silence;
    size_t frame_length = 64;
};

const char* const clt_text = "02:C1:00:00:00:01";
const mod_sess_module modules[] = {{0x1000, 1, 4, 0xAABBCCDD}, {0x1001, 2, 0, 0x11223344}};
const uint32_t lengths[] = {8400, 4};
uint8_t chunk[] = {1, 2, 3, 4};
uint8_t small_pib[12] = {3, 3, 0, 0, 12, 0, 0, 0};
char firmware_path[] = "/tmp/firmware";
char pib_path[] = "/tmp/pib";
mme_result result;
link_stats_info tx, rx;
rx_tone_map_summary summary;
uint16_t word = 0xBEEF;

int read_pib(struct int6k* session, const char* mac) {
    uint8_t* image = nullptr;
    const int size = dcc_get_pib_data(session, mac, &image);
    free(image);
    return std::min(size, 0);
}

#define CALL(function, ...) \
#function, [](struct int6k * s, [[maybe_unused]] const char* mac) { return function(s, __VA_ARGS__); }

// clang-format off
const std::vector<Command> addressed = {
    {CALL(dcc_get_net_info, mac, &result, sizeof result), 0xA038, "", 300, decoded,
     "_readMME_result ERROR !|Network Info|-100|"},
    {CALL(dcc_get_ver_info, mac, nullptr, nullptr, nullptr, nullptr), 0xA000, "", 900, decoded, "|Version Info|"},
    {CALL(dcc_get_manf_str, mac, nullptr, 0), 0xA054, "", 300, decoded, "|Manufactory String|"},
    {CALL(dcc_reset_device, mac), 0xA01C, "", found, decoded, "|Reset device|"},
    {CALL(dcc_reset_factory, mac), 0xA07C, "", found, decoded, "|Reset factory|"},
    {CALL(dcc_set_membership, mac, "0a:0B:0c:0d:0e:0f", 2, 15), 0xA078, "0a0b0c0d0e0f 02 0f", found,
     {-20, -101, -100, -103}, "**ERR** Intellon : ReadMME ERROR !|Set Membership|"},
    {CALL(dcc_Rev_AbdDevice, mac), 0xA088, "00 01 04 01 01 e3 00 99 88", found, raw, "ReadMME ERROR !"},
    {CALL(dcc_Close_OpenDevice, mac, 0), 0xA088, "01 01 06 02", found, raw, "ReadMME ERROR !"},
    {CALL(dcc_get_link_statistics, mac, 0, &tx, &rx), 0xA030, "00 02 fc", 300, raw, "|Get - Link Statistics|"},
    {CALL(dcc_clear_link_statistics, mac, 7), 0xA030, "01 02 fc", found, raw, "|Clear - Link Statistics|"},
    {CALL(dcc_get_rx_tone_map, mac, clt_text, &summary), 0xA090, "02c100000001", 300, raw, "ReadMME ERROR !"},
    {CALL(dcc_get_rx_tone_map_6400, mac, clt_text, &summary), 0xA090, "02c100000001", 900, one_chip, "ReadMME ERROR !"},
    {CALL(dcc_get_rx_tone_map_7400, mac, clt_text, &summary), 0xA090, "00000000 02c100000001", 900, one_chip,
     "ReadMME ERROR !"},
    {CALL(read_pib, mac), 0xA024, "02 00 0004 00000000", 500, raw, "read PIB - ReadMME **ERROR** !|02:CA:00:00:00:01|"},
    {CALL(dcc_write_pib_data, mac, small_pib, 12), 0xA020, "02 00 0c00 00000000 00000000 03030000 0c000000 f0fcffff",
     found, raw, "write PIB - ReadMME **ERROR** !|02:CA:00:00:00:01|", 1056},
    {CALL(dcc_upgrade_firmware, mac, firmware_path, pib_path), 0xA020, "01 00 0400 00000000 00000000 ffffffff", found,
     raw, "read MME confirm **ERROR** !|write firmware data to module|", 1056},
    {CALL(dcc_upgrade_7400_firmware, mac, firmware_path, pib_path), 0xA020, "01 00 0400 00000000 00000000 ffffffff",
     300, {-3, -7, -8, -10}, nullptr, 1056},
};

const std::vector<Command> to_the_peer = {
    {CALL(dcc_mdio_cmd, 1, 3, 17, &word), 0xA09C, "01 03 11 efbe", found, raw, "MDIO command - ReadMME **ERROR** !||"},
    {CALL(dcc_mod_sess_start, id, modules, lengths), 0xA0B0,
     "00000000 01 1000 2500 00000000 78563412 02  0010 0100 d0200000 ddccbbaa  0110 0200 04000000 44332211", found, raw,
     "module session start - ReadMME **ERROR** !||"},
    {CALL(dcc_mod_sess_start_0, id, modules, 8), 0xA0B0,
     "00000000 01 1000 1900 00000000 78563412 01  0010 0000 08000000 ddccbbaa", found, raw, "session start - ReadMME"},
    {CALL(dcc_mod_sess_write, id, modules, chunk, 4, 1992), 0xA0B0,
     "00000000 01 1100 1b00 00000000 78563412 00  0010 0100 0400 c8070000 01020304", found, raw,
     "module session write data - ReadMME **ERROR** !||", 52},
    {CALL(dcc_mod_sess_write_0, id, modules, chunk, 4, 0), 0xA0B0,
     "00000000 01 1100 1b00 00000000 78563412 00  0010 0000 0400 00000000 01020304", found, raw, "write data - ReadMME", 52},
    {CALL(dcc_mod_sess_write_1, id, modules, chunk), 0xA0B0,
     "00000000 01 1100 3800 00000000 78563412 00  0010 0100 0800 00000000 01", found, raw, "write data - ReadMME", 52},
    {CALL(dcc_mod_sess_commit, id), 0xA0B0, "00000000 01 1200 2400 00000000 78563412", found, raw, "write data - ReadMME"},
};
// clang-format on

class EveryCommand : public Powerline {
protected:
    EveryCommand() {
        write_file(firmware_path, from_hex("ffffffff"));
        write_file(pib_path, sim::make_pib());
        plant.change(cnu, [](sim::Device& device) { device.chip = sim::Chip::int7400; });
    }

    void for_each(const std::function<void(const Command&)>& check) {
        for (const auto* commands : {&addressed, &to_the_peer}) {
            for (const Command& command : *commands) {
                SCOPED_TRACE(command.name);
                check(command);
            }
        }
    }

    int run(const Command& command, uint32_t timeout_ms = found) {
        clear_logs();
        plant.forget_requests();
        set_timeout(timeout_ms);
        set_peer(command.type == request::mdio || command.type == request::module_operation ? cnu : other_cnu);
        return command.call(session, cnu.c_str());
    }
};

TEST_F(EveryCommand, SendsItsRequestAndLeavesItsTimeOut) {
    // The module operations of the table are no whole session.
    plant.edit({.type = request::module_operation, .times = sim::always}, [](std::string& frame) { frame[20] = 0; });
    for_each([&](const Command& command) {
        EXPECT_EQ(run(command), 0);
        std::string expected = from_hex("02ca00000001 020000000001 88e1 00") + bytes(command.type) +
                               from_hex("00b052") + from_hex(command.payload);
        expected.resize(command.frame_length);
        EXPECT_EQ(plant.requests().at(0).frame, expected);
        EXPECT_EQ(timeout(), command.leaves_timeout);
        EXPECT_EQ(int{session->channel->fd}, -1);
    });
}

TEST_F(EveryCommand, ReportsARefusal) {
    plant.refuse({.times = sim::always});
    for_each([&](const Command& command) {
        if (command.type == request::network_info) return;  // it has no status
        EXPECT_EQ(run(command), command.codes.refused);
        EXPECT_EQ(plant.requests().size(), 1u);
    });
}

TEST_F(EveryCommand, ReportsSilenceAndTakesNoOtherDevicesAnswerInstead) {
    plant.edit({.times = sim::always}, [](std::string& frame) { frame[11] ^= 0x40; });
    for_each([&](const Command& command) {
        EXPECT_EQ(run(command, 20), command.codes.silent);
        if (command.logs_for_silence) {
            EXPECT_EQ(in_err_log(command.logs_for_silence), 1) << read_file("/syscfg/net-snmp/err.log");
        } else {
            EXPECT_EQ(in_err_log("|"), 0);
        }
    });
}

TEST_F(EveryCommand, FailsToSendOnAChannelThatCannotBeOpened) {
    const char* interface = session->channel->ifname;
    session->channel->ifname = "missing0";
    for_each([&](const Command& command) {
        EXPECT_EQ(run(command), command.codes.not_sent);
        EXPECT_EQ(in_err_log("|missing0|19|"), 1);
    });
    di_node* list = nullptr;
    EXPECT_EQ(dcc_bdc_mac_sw_ver(session, &list), -101);

    session->channel->ifname = interface;
    EXPECT_EQ(dcc_reset_device(session, cnu.c_str()), 0);
}

TEST_F(EveryCommand, SendsNothingWithoutASessionOrToAMalformedAddress) {
    struct int6k unprepared {};
    for_each([&](const Command& command) {
        EXPECT_EQ(command.call(nullptr, cnu.c_str()), -1);
        EXPECT_EQ(command.call(&unprepared, cnu.c_str()), -1);
    });
    set_peer(other_cnu);
    for (const char* mac : {"", "02:CA:00:00:00", "02:CA:00:00:00:0", "02:CA:00:00:00:0G", "02:CA:00:00:00:01:02",
                            ":02:CA:00:00:00:01", "02-CA-00-00-00-01", static_cast<const char*>(nullptr)}) {
        for (const Command& command : addressed) EXPECT_EQ(command.call(session, mac), -1) << command.name;
        EXPECT_EQ(dcc_set_membership(session, cnu.c_str(), mac, 0, 0), -1);
        EXPECT_EQ(dcc_get_rx_tone_map_6400(session, cnu.c_str(), mac, &summary), -1);
    }
    EXPECT_EQ(bytes(session->channel->peer), from_hex(other_cnu));

    EXPECT_EQ(dcc_reset_device(session, "02ca00000001"), 0);  // colons and case are free
    EXPECT_EQ(plant.request_count(), 1u);
}

TEST_F(EveryCommand, GivesUpAtOnceWhileAnotherThreadsCommandRuns) {
    std::promise<void> started;
    std::promise<void> tried;
    plant.on_request({}, [&](const sim::Request&) {
        started.set_value();
        tried.get_future().wait();
    });
    std::thread holder([&] { EXPECT_EQ(dcc_reset_device(session, other_cnu.c_str()), 0); });
    started.get_future().wait();

    for_each([&](const Command& command) {
        clear_logs();
        EXPECT_EQ(command.call(session, cnu.c_str()), command.codes.busy);
        EXPECT_EQ(in_err_log("##ERR## wait mutex fail !|intellon device command|"), command.codes.busy == -20);
    });
    di_node* list = nullptr;
    EXPECT_EQ(dcc_bdc_mac_sw_ver(session, &list), -20);
    tried.set_value();
    holder.join();
    EXPECT_EQ(plant.request_count(), 1u);
}

/// A capture file of Ethernet frames.
std::string capture_of(const std::vector<sim::Request>& requests) {
    std::string file = from_hex("d4c3b2a1 0200 0400 00000000 00000000 ffff0000 01000000");
    for (const sim::Request& request : requests) {
        const std::string length = bytes(static_cast<uint32_t>(request.frame.size()));
        file += std::string(8, '\0') + length + length + request.frame;
    }
    return file;
}

TEST_F(EveryCommand, IsUnderstoodByWireshark) {
    for (const Command& command : addressed) EXPECT_EQ(command.call(session, cnu.c_str()), 0) << command.name;
    EXPECT_EQ(dcc_get_link_statistics(session, cnu.c_str(), 1, &tx, &rx), 0);
    write_file("/tmp/capture", capture_of(plant.requests()));

    ASSERT_EQ(eoc::run_shell("HOME=/tmp tshark -n -r /tmp/capture -O homeplug-av | tr -s ' \\n' ' ' > /tmp/decoded"),
              0);
    const std::string seen = read_file("/tmp/decoded");
    EXPECT_EQ(occurrences(seen, "Malformed"), 0);
    EXPECT_EQ(occurrences(seen, "(0x00b052)"), plant.requests().size());
    for (const char* text :
         {"NW_INFO.REQ", "GET_SW.REQ", "MFG_STRING.REQ", "RS_DEV.REQ",
          "Read (0x0) .... ..10 = Direction: Tx/Rx (0x2) Link ID: Sum of all CSMA stats (0xfc)",
          "Clear (0x1) .... ..10 = Direction: Tx/Rx (0x2) Link ID: Sum of all CSMA stats (0xfc)",
          "Direction: Tx (0x0) Link ID: Sum of all CSMA stats for Peer Node (0xf8) Peer Node: ff:ff:ff:ff:ff:ff",
          "Rx Characteristics Request Peer address: 02:c1:00:00:00:01 Tone Map slot: 0",
          "Read Module Data Request Module ID: PIB (0x02) Reserved Length: 0x0400 Offset: 0x00002000",
          "Write Module Data Request Module ID: MAC Software Image (0x01) Reserved Length: 0x0004",
          "PIB (0x02) Reserved Length: 0x00d0 Offset: 0x00002000 Checksum: 0xffffffff",
          "to NVM Request Module ID: PIB (0x02)"}) {
        EXPECT_GE(occurrences(seen, text), 1) << text << " is not in " << seen;
    }
}

}  // namespace
