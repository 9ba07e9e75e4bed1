// Discovery, the information commands and the control commands.
#include "sim/clock/clock.h"
#include "tests/support/powerline.h"

using namespace test;
namespace request = sim::request;

namespace {

class Information : public Powerline {
protected:
    std::vector<di_elem> discover() {
        di_node* list = nullptr;
        const int count = dcc_bdc_mac_sw_ver(session, &list);
        std::vector<di_elem> found;
        for (; list; free(std::exchange(list, list->next))) found.push_back(list->elem);
        EXPECT_EQ(count, found.size());
        return found;
    }
};

TEST_F(Information, DiscoveryListsEveryGoodAnswerInOrder) {
    sim::clock::freeze(1'700'000'000);
    const std::string newer = plant.add_cnu(clt, sim::Chip::int7400);
    plant.refuse({.mac = cnu});
    plant.edit({.mac = other_cnu}, [](std::string& frame) { frame[22] = '\xFF'; });  // more text than the frame has

    const std::vector<di_elem> found = discover();
    ASSERT_EQ(found.size(), 3u);
    di_elem expected{.mac = "02:C1:00:00:00:01",
                     .upgradeable = 1,
                     .chip_name = "INT6400",
                     .firmware_version = "INT6400-SIM-1.0",
                     .visit_time = 1'700'000'000};
    EXPECT_EQ(bytes(found[0]), bytes(expected));
    EXPECT_EQ(found[1].mac, other_cnu);
    EXPECT_STREQ(found[1].firmware_version, "INT6400-SIM-1.0");
    EXPECT_EQ(found[2].mac, newer);
    EXPECT_STREQ(found[2].chip_name, "UNKNOWN");
    EXPECT_EQ(plant.requests().at(0).mac, "00:B0:52:00:00:01");

    plant.unplug(clt);
    set_timeout(20);
    EXPECT_TRUE(discover().empty());
    EXPECT_FALSE(in_err_log("|"));
}

TEST_F(Information, DiscoveryHearsAFullPlant) {
    for (int i = 1; i < 4; ++i) plant.add_clt();
    for (int i = 2; i < 256; ++i) plant.add_cnu(sim::clt_mac(i % 4));
    EXPECT_EQ(discover().size(), 260u);
}

TEST_F(Information, NetworkInformationIsTheDecodedConfirmation) {
    mme_result result;
    ASSERT_EQ(dcc_get_net_info(session, clt.c_str(), &result, 5000), 0);
    std::string expected = from_hex(
        "03000000 02000000 39a0 00 00 020000000001 02c100000001 01000000 e1050000"
        "01 02c10000000100 01 01 02 02c100000001 01 02"
        "02ca00000001 02 ffffffffffff 96 8c   02ca00000002 03 ffffffffffff 96 8c");
    expected.resize(1548);
    EXPECT_EQ(bytes(result), expected);

    std::string part(101, '#');
    EXPECT_EQ(dcc_get_net_info(session, clt.c_str(), part.data(), 100), 0);
    EXPECT_EQ(part, expected.substr(0, 100) + '#');
    EXPECT_EQ(dcc_get_net_info(session, clt.c_str(), part.data(), 0), -1);

    // Nothing of the longer answers before shows through.
    plant.truncate({}, 54);
    EXPECT_EQ(dcc_get_net_info(session, clt.c_str(), &result, sizeof result), 0);
    EXPECT_EQ(bytes(result.data.network.stations[1]), std::string(15, '\0'));
}

TEST_F(Information, VersionFillsTheOutputsThatAreGiven) {
    std::string version(17, '#');
    char chip[8];
    uint32_t upgradeable = 9;
    uint32_t device_id = 9;
    EXPECT_EQ(dcc_get_ver_info(session, cnu.c_str(), version.data(), nullptr, &upgradeable, &device_id), 0);
    EXPECT_EQ(version, "INT6400-SIM-1.0##");
    EXPECT_EQ(upgradeable, 0u);
    EXPECT_EQ(device_id, 9u);

    for (const auto& [id, name] : {std::pair{1, "INT6000"}, {2, "INT6300"}, {3, "INT6400"}, {7, "UNKNOWN"}}) {
        plant.edit({}, [id = id](std::string& frame) { frame[21] = id; });
        EXPECT_EQ(dcc_get_ver_info(session, cnu.c_str(), nullptr, chip, nullptr, &device_id), 0);
        EXPECT_EQ(device_id, id);
        EXPECT_STREQ(chip, name);
    }
}

TEST_F(Information, AVersionTextPassesNeitherItsFieldNorItsFrame) {
    std::string version(129, '#');
    uint32_t upgradeable = 9;
    plant.edit({}, [](std::string& frame) { frame.replace(22, std::string::npos, '\xFF' + std::string(255, 'v')); });
    EXPECT_EQ(dcc_get_ver_info(session, cnu.c_str(), version.data(), nullptr, &upgradeable, nullptr), 0);
    EXPECT_EQ(version, std::string(128, 'v') + '#');
    EXPECT_EQ(upgradeable, 0u);

    plant.edit({}, [](std::string& frame) { frame[22] = '\xFF'; });
    EXPECT_EQ(dcc_get_ver_info(session, cnu.c_str(), version.data(), nullptr, nullptr, nullptr), -100);
}

TEST_F(Information, TheManufacturerTextIsCutAndTerminated) {
    char text[100];
    EXPECT_EQ(dcc_get_manf_str(session, cnu.c_str(), text, 10), 0);
    EXPECT_STREQ(text, "Simulated");

    plant.edit({}, [](std::string& frame) { frame.replace(22, std::string::npos, std::string(99, 'm')); });
    EXPECT_EQ(dcc_get_manf_str(session, cnu.c_str(), text, sizeof text), 0);
    EXPECT_EQ(text, std::string(64, 'm'));
}

using Control = Powerline;

TEST_F(Control, ResetsReachTheDeviceNamed) {
    EXPECT_EQ(dcc_reset_device(session, cnu.c_str()), 0);
    EXPECT_EQ(dcc_reset_factory(session, other_cnu.c_str()), 0);
    EXPECT_EQ(plant.device(cnu).resets, 1);
    EXPECT_EQ(plant.device(other_cnu).factory_resets, 1);
    EXPECT_EQ(in_com_log("--TRC-- TO reset one device ! [" + cnu + "("), 1);
}

TEST_F(Control, MembershipIsCheckedBeforeItIsSent) {
    EXPECT_EQ(dcc_set_membership(session, clt.c_str(), cnu.c_str(), 3, 0), -3);
    EXPECT_EQ(dcc_set_membership(session, clt.c_str(), cnu.c_str(), 1, 16), -3);
    EXPECT_EQ(in_err_log("**ERR** Intellon MME parameter **INVALID** !|Set Membership|1|"), 1);

    EXPECT_EQ(dcc_set_membership(session, clt.c_str(), cnu.c_str(), 0, 200), 0);
    EXPECT_EQ(plant.requests().at(0).frame.substr(20, 8), from_hex("02ca00000001 00 c8"));
    EXPECT_EQ(bytes(session->member_mac), from_hex(cnu));
}

TEST_F(Control, TheFixedRequestsAreTracedAlsoWithoutAnAnswer) {
    EXPECT_EQ(dcc_Close_OpenDevice(session, cnu.c_str(), 5), 0);
    EXPECT_EQ(plant.requests().at(0).frame.substr(20, 4), from_hex("00 01 06 02"));
    plant.drop({});
    set_timeout(20);
    EXPECT_EQ(dcc_Rev_AbdDevice(session, cnu.c_str()), -102);

    const std::string trace = read_file("/syscfg/net-snmp/kzt.log");
    for (const std::string label : {"mdio_req", "mdio_cormf"}) {
        EXPECT_EQ(occurrences(trace, label), 2);
        EXPECT_EQ(occurrences(trace, label + "__"), 1);
    }

    // What has no status is no answer, and is logged as too short.
    plant.truncate({}, 20);
    EXPECT_EQ(dcc_Close_OpenDevice(session, cnu.c_str(), 5), -102);
    EXPECT_EQ(in_err_log("|**ERR** response confirm **TOO SHORT** !|" + cnu + "|20|"), 1);
}

}  // namespace
