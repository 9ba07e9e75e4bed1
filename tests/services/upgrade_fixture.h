// A box whose upgrade service has a real FTP server to fetch from.
#pragma once

#include <eoc/control_queue.h>
#include <eoc/upgrade.h>

#include <filesystem>
#include <map>

#include "common/shell.h"
#include "tests/services/ftp_server.h"
#include "tests/support/support.h"

namespace test {

/// A request for a file of the FtpServer.
inline update_info upgrade_request(uint32_t type, const std::string& file, uint32_t cnu_index = 0) {
    update_info request{.server = "127.0.0.1", .port = FtpServer::port, .updatetype = type};
    put_text(request.user, FtpServer::user);
    put_text(request.password, FtpServer::password);
    put_text(request.record.mac, numbered_mac(1));
    put_text(request.record.file_names, file);
    request.record.id_b = cnu_index;
    return request;
}

/// Sends a request as the agent does, starting the service if need be.
inline void send_to_service(const update_info& request) {
    if (!_eoc_soft_thd_running()) sys_software_update();
    ASSERT_TRUE(eventually(_eoc_soft_thd_running));
    ASSERT_EQ(sys_software_info_send(&request, "first", "second"), 400);
}

/// The list of a CNU archive. "NO" names no file.
inline std::string upgrade_list(const std::string& firmware, const std::string& pib, const std::string& firmware_pib) {
    std::string list = "[upgrade]\r\n";
    for (int place = 0; place < 10; ++place) list += "key=value\r\n";
    return list + "nvm=" + firmware + "\r\nx=\r\npib= " + pib + "\r\nx=\r\nnvm_pib=" + firmware_pib + "\r\n";
}

class CnuUpgradeFixture : public testing::Test {
protected:
    using Files = std::map<std::string, std::string>;

    static constexpr char staging[] = "/syscfg/update/";
    static constexpr char archive[] = "cnu.tar.gz";

    CnuUpgradeFixture() { std::filesystem::create_directory(staging); }

    /// Offers `archive` with these files. `pack` runs in their folder and writes the archive to "$1".
    static void offer_archive(const Files& files, const std::string& pack = R"(tar czf "$1" *)") {
        const std::string folder = "/run/archive/";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directory(folder);
        for (const auto& [name, content] : files) write_file(folder + name, content);
        const std::string target = std::string(FtpServer::folder) + archive;
        ASSERT_EQ(eoc::run_shell(("cd " + folder + " && " + pack).c_str(), target.c_str()), 0);
    }

    /// Names the CNU in its row, as the agent must, and asks the service to upgrade it from `archive`.
    static void ask_for_upgrade(uint32_t index, const std::string& mac) {
        cnu_update_info named{};
        put_text(named.mac, mac);
        ASSERT_EQ(dev_set_cnu_update_info(index, &named), 0);
        send_to_service(upgrade_request(3, archive, index));
    }

    const FtpServer server;
};

}  // namespace test
