#include <arpa/inet.h>

#include "sim/box/box.h"
#include "sim/clock/clock.h"
#include "tests/services/upgrade_fixture.h"

using namespace test;

namespace {

constexpr char fetched[] = "/tmp/upgrade.bin";
constexpr char installed[] = "/syscfg/upgrade.bin";

/// The CRC is gzip's, which ends its output with the CRC and the length.
std::string image_of(const std::string& payload, const std::string& device_type = "6400") {
    write_file("/run/payload", payload);
    eoc::run_shell("gzip -f /run/payload");
    const std::string packed = read_file("/run/payload.gz");
    std::string header = std::string(90, 'h') + bytes(htonl(at<uint32_t>(packed, packed.size() - 8))) +
                         bytes(htonl(payload.size())) + "hh" + device_type;
    header.resize(256, 'h');
    return header + payload;
}

class HeadEndUpgrade : public testing::Test {
protected:
    HeadEndUpgrade() {
        sim::clock::set_speed(100);
        std::filesystem::create_directory("/syscfg/web");
        for (const char* path : old_files) write_file(path, "old");
    }

    static int old_files_left() {
        return std::ranges::count_if(old_files, [](const char* path) { return read_file(path) == "old"; });
    }

    static swup_conf_elem record() {
        swup_conf_elem stored{};
        EXPECT_EQ(swup_conf_get_elem(numbered_mac(1).c_str(), &stored, nullptr), 0);
        return stored;
    }

    static int upgrade_from(const std::string& file) {
        update_info request = upgrade_request(2, file);
        const FtpLoginInfo login = login_for(file);
        return UpdateTuvo(&request, &login);
    }

    static constexpr const char* old_files[] = {"/syscfg/web/index.html", installed, "/syscfg/kernel.bin",
                                                "/syscfg/web.tar.gz", "/syscfg/net-snmp/old.log"};
    const std::string image = image_of(sample_bytes(70'001));
};

TEST_F(HeadEndUpgrade, RunsFromTheRequestToTheReboot) {
    const FtpServer server;
    server.offer("image", image);
    write_file(fetched, "left by an earlier upgrade");
    type_in("a");

    send_to_service(upgrade_request(1, "image"));
    ASSERT_TRUE(eventually([] { return read_file(BOX_REBOOTS) == "reboot\n"; }));
    EXPECT_TRUE(read_file(installed) == image);
    EXPECT_EQ(old_files_left(), 0);
    EXPECT_EQ(std::tuple(record().status, record().set_count), std::tuple(6, 3));
    EXPECT_EQ(in_com_log("==>> syscfg/upgrade.bin exit,and valid ,start reboot system"), 1);
}

TEST_F(HeadEndUpgrade, FailedDownloadOrCheckEndsAtStatus2) {
    const FtpServer server;
    EXPECT_EQ(upgrade_from("absent"), -1);
    EXPECT_EQ(record().status, 2);
    EXPECT_FALSE(exists(fetched));
    EXPECT_EQ(in_com_log("[-1] ftp_get_file  ret = "), 1);

    server.offer("short", image.substr(0, image.size() - 1));
    EXPECT_EQ(upgrade_from("short"), 0);
    EXPECT_EQ(record().status, 2);
    EXPECT_FALSE(exists(fetched));
    EXPECT_EQ(in_com_log("[-1] *ERROR**checkUpgrade Failed  result"), 1);
    EXPECT_EQ(old_files_left(), 5);
    EXPECT_FALSE(exists(BOX_REBOOTS));
}

TEST_F(HeadEndUpgrade, ImageThatDoesNotFitEndsAtStatus5) {
    const FtpServer server;
    server.offer("large", image_of(std::string(5 << 20, 'x')));
    FullDisk{};  // leaves /syscfg with 4 MB
    EXPECT_EQ(upgrade_from("large"), -1);
    EXPECT_EQ(record().status, 5);
    EXPECT_FALSE(exists(installed));
    EXPECT_FALSE(exists(BOX_REBOOTS));
}

TEST_F(HeadEndUpgrade, OldSoftwareGoesOnlyForAValidImage) {
    EXPECT_EQ(web_upgrade_main(), -1);
    write_file(fetched, image + "x");
    EXPECT_EQ(web_upgrade_main(), -1);
    EXPECT_EQ(old_files_left(), 5);
    EXPECT_FALSE(exists(BOX_REBOOTS));

    write_file(fetched, image);
    EXPECT_EQ(web_upgrade_process(), 0);
    EXPECT_TRUE(eventually([] { return exists(BOX_REBOOTS); }));
}

TEST_F(HeadEndUpgrade, CheckSaysWhyAndRemovesOnlyThatFile) {
    const std::string path = "/tmp/a; reboot *";
    const std::string good = image_of("123456789", "6400-B");
    const std::pair<std::string, std::string> faults[] = {
        {image_of(""), "upgrade failed, download " + path + " failed, in_file_len= \n"},
        {good + "x", "\n[Error] " + path +
                         " length=266,  file length-256=10, fileHeader.FileLength = 9, not equal, upgrade file "
                         "invalid !\n"},
        {image_of("123456789", "6300"), "fileHeader.deviceType = 6300, not valid!\n"},
        {std::string(good).replace(90, 4, from_hex("00000102")),
         "fileHeader.CRC = 258 crc32Value = -873187034 , not valid!\n"},
    };
    const auto check = [&](int expected) {
        return printed_by([&] { EXPECT_EQ(checkUpgrade(path.c_str()), expected); });
    };
    for (const auto& [content, complaint] : faults) {
        write_file(path, content);
        EXPECT_EQ(check(-1), complaint + "\n---beginto delet file " + path + "---\n");
        EXPECT_FALSE(exists(path));
    }
    EXPECT_EQ(check(-1),
              "file " + path + " not existed , upgrade failed!\n\n[Error]---upgrade file " + path + " no exist ---\n");
    EXPECT_FALSE(exists(BOX_REBOOTS));

    write_file(path, good);
    EXPECT_EQ(check(0), "");
}

TEST(UpgradeCrc, IsThatOfEthernet) {
    EXPECT_EQ(Get_CRC("123456789", 9), 0xCBF43926);
    write_file("/tmp/file", "..123456789");
    EXPECT_EQ(GetFileCRC32("/tmp/file", 2), 0xCBF43926);
    EXPECT_EQ(GetFileCRC32("/tmp/file", 11), 0xFFFFFFFF);
    EXPECT_EQ(GetFileCRC32("/tmp/absent", 0), 0xFFFFFFFF);
}

}  // namespace
