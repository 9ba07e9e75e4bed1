#include "tests/services/ftp_server.h"

#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <random>

#include "sim/clock/clock.h"
#include "tests/support/support.h"

namespace test {
namespace {

constexpr char ready_mark[] = "/run/ftp.ready";

constexpr char program[] = R"(
import logging, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

folder, user, password, port, ready_mark = sys.argv[1:]
logging.basicConfig(level=logging.ERROR)
FTPHandler.authorizer = DummyAuthorizer()
FTPHandler.authorizer.add_user(user, password, folder)
FTPHandler.auth_failed_timeout = 0
server = FTPServer(("127.0.0.1", int(port)), FTPHandler)
open(ready_mark, "w").close()
server.serve_forever()
)";

}  // namespace

FtpServer::FtpServer() {
    mkdir(folder, 0755);
    const std::string port_text = std::to_string(port);
    const char* const arguments[] = {"/usr/bin/python3", "-c",       program, folder, user, password,
                                     port_text.c_str(),  ready_mark, nullptr};
    EXPECT_EQ(posix_spawn(&process_, arguments[0], nullptr, nullptr, const_cast<char**>(arguments), environ), 0);
    EXPECT_TRUE(eventually([] { return unlink(ready_mark) == 0; }, 60));
    sim::clock::make_allowance_for(process_);  // the client gives a reply only 0.3 s
}

FtpServer::~FtpServer() {
    if (process_ > 0) kill(process_, SIGKILL);
}

void FtpServer::offer(const std::string& name, std::string_view content) { write_file(folder + name, content); }

FtpLoginInfo login_for(const std::string& name, int port) {
    FtpLoginInfo login{.server = "127.0.0.1", .port = port};
    put_text(login.user, FtpServer::user);
    put_text(login.password, FtpServer::password);
    put_text(login.file_name, name);
    return login;
}

std::string sample_bytes(size_t size) {
    std::minstd_rand numbers;
    std::string content(size, '\0');
    for (char& byte : content) byte = static_cast<char>(numbers() >> 8);
    return content;
}

}  // namespace test
