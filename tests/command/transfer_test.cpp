// PIB and firmware transfers, MDIO and module sessions.
#include <unistd.h>

#include "tests/support/powerline.h"

using namespace test;
namespace request = sim::request;

namespace {

/// Something that goes wrong with one confirmation, and what it leads to.
struct Damage {
    int byte;  ///< that is changed; if negative, the frame is cut to so many
    int code;
    const char* logged;
};

class Transfer : public Powerline {
protected:
    void inflict(const sim::Match& match, const Damage& damage) {
        clear_logs();
        plant.edit(match, [byte = damage.byte](std::string& frame) {
            if (byte < 0) return frame.resize(-byte);
            frame[byte] ^= 8;
        });
    }

    int read_pib() {
        auto* image = reinterpret_cast<uint8_t*>(this);
        const int size = dcc_get_pib_data(session, cnu.c_str(), &image);
        EXPECT_EQ(image == nullptr, size < 0);
        if (size > 0) pib.assign(image, image + size);
        free(image);
        return size;
    }

    int write_pib(uint32_t length) {
        return dcc_write_pib_data(session, cnu.c_str(), reinterpret_cast<uint8_t*>(pib.data()), length);
    }

    /// A valid PIB in which no two blocks are alike.
    static std::string varied_pib(uint16_t length) {
        std::string image = sim::make_pib({.length = length});
        for (size_t i = 300; i < length; ++i) image[i] = i % 251;
        return sim::sealed_pib(image);
    }

    std::string pib = varied_pib(4464);
};

TEST_F(Transfer, APibIsReadInWholeBlocks) {
    for (const auto& [length, blocks] : {std::pair{12, 1u}, {1024, 1u}, {1500, 2u}, {65532, 64u}}) {
        const std::string stored = varied_pib(length);
        plant.change(cnu, [&](sim::Device& device) { device.pib = stored; });
        plant.forget_requests();
        EXPECT_EQ(read_pib(), length);
        EXPECT_TRUE(pib == stored);
        EXPECT_EQ(plant.requests().size(), blocks);
        EXPECT_EQ(at<uint16_t>(plant.requests().back().frame, 22), 1024);
    }
}

TEST_F(Transfer, ABadBlockEndsAPibRead) {
    for (const Damage& damage : {Damage{20, -104, "read PIB - Confirm **FAILED** !"},
                                 {27, -103, "read PIB - Data transfer bytes **ERROR** !"},
                                 {29, -103, "read PIB - Data transfer offset **ERROR** !"},
                                 {1059, -103, "read PIB - PIB checksum **ERROR** !"},
                                 {-1059, -103, "TOO SHORT"},
                                 {-20, -102, "**TOO SHORT** !|02:CA:00:00:00:01|20|"}}) {
        inflict({.nth = 2}, damage);
        EXPECT_EQ(read_pib(), damage.code);
        EXPECT_EQ(in_err_log(damage.logged), 1) << damage.logged;
    }

    plant.garble({});
    EXPECT_EQ(read_pib(), -103);

    plant.change(cnu, [](sim::Device& device) { device.pib.replace(4, 2, from_hex("0b00")); });
    EXPECT_EQ(read_pib(), -103);
}

TEST_F(Transfer, APibIsSealedWrittenAndCommitted) {
    pib[2000] ^= 1;
    const std::string sealed = sim::sealed_pib(pib);
    EXPECT_EQ(write_pib(70'000), 0);  // its low 16 bits are 4,464
    EXPECT_TRUE(pib == sealed);
    EXPECT_TRUE(plant.device(cnu).pib == sealed);
    EXPECT_EQ(plant.requests(request::commit).at(0).frame[20], 2);
}

TEST_F(Transfer, APibThatDidNotArriveWholeIsNotCommitted) {
    for (const uint32_t length : {0, 11, 0x10000}) EXPECT_EQ(write_pib(length), -1);
    for (const Damage& damage : {Damage{20, -104, "write PIB - Confirm **FAILED** !"},
                                 {24, -103, "write PIB - Data transfer bytes **ERROR** !"},
                                 {26, -103, "write PIB - Data transfer offset **ERROR** !"},
                                 {-27, -103, "write PIB - Data transfer bytes **ERROR** !"}}) {
        inflict({.nth = 3}, damage);
        EXPECT_EQ(write_pib(pib.size()), damage.code);
        EXPECT_EQ(in_err_log(damage.logged), 1) << damage.logged;
    }
    EXPECT_TRUE(plant.requests(request::commit).empty());

    plant.refuse({request::commit}, 5);
    EXPECT_EQ(write_pib(pib.size()), -104);
    EXPECT_EQ(in_err_log("**ERR** write PIB >> NVM - Confirm **FAILED** !|" + cnu + "|5|"), 1);
}

/// Both upgrades; the parameter is true for the INT7400's.
class Upgrade : public Transfer, public testing::WithParamInterface<bool> {
protected:
    Upgrade() {
        write_file("/tmp/firmware", firmware);
        write_file("/tmp/pib", pib);
    }

    int upgrade(std::string firmware_path = "/tmp/firmware", std::string pib_path = "/tmp/pib") {
        return (GetParam() ? dcc_upgrade_7400_firmware(session, cnu.c_str(), firmware_path.data(), pib_path.data())
                           : dcc_upgrade_firmware(session, cnu.c_str(), firmware_path.data(), pib_path.data()));
    }

    static int either(int streaming, int int7400) { return GetParam() ? int7400 : streaming; }

    const std::string firmware = sim::make_firmware("NEW-2.0", 2048);
};
INSTANTIATE_TEST_SUITE_P(Both, Upgrade, testing::Bool());

TEST_P(Upgrade, SendsBothFilesAndCommitsThemTogether) {
    EXPECT_EQ(upgrade(), 0);
    EXPECT_TRUE(plant.device(cnu).firmware == firmware);
    EXPECT_TRUE(plant.device(cnu).pib == pib);
    EXPECT_EQ(plant.requests(request::write_block).size(), 2u + 5);
    EXPECT_EQ(plant.requests(request::commit).at(0).frame[20], 3);

    write_file("/tmp/firmware", "");
    EXPECT_EQ(upgrade(), 0);
    EXPECT_EQ(plant.device(cnu).pib_commits, 2);
    EXPECT_EQ(upgrade(" /tmp/firmware\n", "\t/tmp/pib "), either(-40, 0));
}

TEST_P(Upgrade, SendsNothingWhenAFileIsUnfit) {
    write_file("/tmp/stub", pib.substr(0, 11));
    EXPECT_EQ(upgrade("/tmp/missing"), either(-40, -4));
    EXPECT_EQ(upgrade("/tmp/firmware", "/tmp/missing"), either(-40, -4));
    EXPECT_EQ(upgrade("/tmp/firmware", "/tmp/stub"), either(-41, -5));
    EXPECT_EQ(plant.request_count(), 0u);
    EXPECT_EQ(timeout(), either(900, 300));
}

TEST_P(Upgrade, CommitsNothingAfterAFailure) {
    inflict({.nth = 2}, {26});
    EXPECT_EQ(upgrade(), either(-103, -9));
    EXPECT_EQ(
        in_err_log("(1024)|**ERR** transfer request data offset **INCORRECT** !|write firmware data to module|3072|"),
        either(1, 0));

    inflict({.nth = 4}, {23});
    EXPECT_EQ(upgrade(), either(-103, -9));
    EXPECT_EQ(in_err_log("(1024)|**ERR** transfer request data length **INCORRECT** !|write PIB data to module|1032|"),
              either(1, 0));

    plant.on_request({}, [](const sim::Request&) { EXPECT_EQ(truncate("/tmp/pib", 2000), 0); });
    EXPECT_EQ(upgrade(), either(-41, -5));
    EXPECT_EQ(in_err_log("**ERR** read PIB image file **ERROR** !|/tmp/pib|"), either(1, 0));
    EXPECT_TRUE(plant.requests(request::commit).empty());
}

TEST_P(Upgrade, TakesAConfirmationWithoutStatusForNoAnswer) {
    inflict({.nth = 2}, {-20});
    EXPECT_EQ(upgrade(), either(-102, -8));
    const std::string logged = read_file("/syscfg/net-snmp/err.log");
    EXPECT_EQ(occurrences(logged, "|**ERR** response confirm **TOO SHORT** !|write firmware data to module|20|"),
              either(1, 0));
    if (GetParam()) {
        EXPECT_EQ(logged, "");  // the INT7400 upgrade logs nothing
    }
}

TEST_P(Upgrade, ReportsARefusedCommit) {
    plant.refuse({request::commit});
    EXPECT_EQ(upgrade(), either(-104, -10));
    EXPECT_EQ(in_err_log("**ERR** write to NVM - Confirm **FAILED** !|" + cnu), either(1, 0));
}

using PastTheChip = Transfer;

TEST_F(PastTheChip, MdioReadsBackWhatItWroteAndChecksTheEcho) {
    set_peer(cnu);
    uint16_t data = 0x1234;
    EXPECT_EQ(dcc_mdio_cmd(session, MDIO_WRITE, 2, 24, &data), 0);
    const auto read = [&] { return dcc_mdio_cmd(session, MDIO_READ, 2, 24, &(data = 0xEEEE)); };
    EXPECT_EQ(read(), 0);
    EXPECT_EQ(data, 0x1234);
    EXPECT_EQ(plant.requests().back().frame.substr(20, 5), from_hex("00 02 18 0000"));

    for (const int byte : {23, 24, -24}) {
        inflict({}, {byte});
        EXPECT_EQ(read(), -104);
        EXPECT_EQ(data, byte > 0 ? 0x1234 : 0xEEEE);
    }
    EXPECT_EQ(dcc_mdio_cmd(session, MDIO_READ, 2, 24, nullptr), -1);
}

TEST_F(PastTheChip, ASessionStoresAModuleInChunksThatFitAFrame) {
    set_peer(cnu);
    mod_sess_module module{.id = 0x2000, .checksum = 0};  // as it is for every sealed PIB
    const std::string data = varied_pib(1500);
    const auto write = [&](uint32_t length, uint32_t count, uint32_t offset) {
        module.length = length;
        return dcc_mod_sess_write(session, 7, &module, &data[offset], count, offset);
    };
    EXPECT_EQ(dcc_mod_sess_start_0(session, 7, &module, 1500), 0);
    EXPECT_EQ(write(1467, 4, 0), -1);
    EXPECT_EQ(write(4, 1467, 0), -1);
    EXPECT_EQ(write(1466, 1466, 0), 0);
    EXPECT_EQ(write(34, 34, 1466), 0);
    EXPECT_EQ(dcc_mod_sess_commit(session, 7), 0);
    EXPECT_TRUE(plant.device(cnu).modules.at({0x2000, 0}) == data);

    const std::string trace = read_file("/syscfg/net-snmp/wdlog.log");
    EXPECT_EQ(occurrences(trace, "mdio request"), 1);
    EXPECT_EQ(occurrences(trace, "mdio confirm"), 1);

    inflict({}, {21});  // the status has 16 bits
    EXPECT_EQ(dcc_mod_sess_start_0(session, 7, &module, 1500), -104);
    EXPECT_EQ(in_err_log("**ERR** module session start - Confirm **FAILED** !||2048|"), 1);
}

}  // namespace
