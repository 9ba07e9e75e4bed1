// A real FTP server (pyftpdlib) on the box's loopback.
#pragma once

#include <eoc/ftp.h>
#include <sys/types.h>

#include <string>

namespace test {

class FtpServer {
public:
    static constexpr char folder[] = "/run/ftp/";
    static constexpr char user[] = "operator";
    static constexpr char password[] = "a password of all 32 characters!";
    static constexpr int port = 2121;

    /// Returns when the server answers.
    FtpServer();
    ~FtpServer();

    static void offer(const std::string& name, std::string_view content);

private:
    pid_t process_ = -1;
};

/// What fetches `name` from that server, or from another one on the loopback.
FtpLoginInfo login_for(const std::string& name, int port = FtpServer::port);

/// Bytes of every value, line ends among them, that do not repeat with the size of a buffer.
std::string sample_bytes(size_t size);

}  // namespace test
