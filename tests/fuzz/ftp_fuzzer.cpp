// An FTP server's replies, through a whole download.
//
// An input is what the server says after each connection and each command, with a form feed between two turns.
#include <eoc/ftp.h>
#include <unistd.h>

#include "common/text.h"
#include "tests/fuzz/fuzz.h"

using namespace fuzz;

namespace {

constexpr char path[] = "/tmp/fetched";
constexpr char answer_path[] = "/tmp/operator";

}  // namespace

Seeds fuzz::start() {
    const Bytes login = "220-Hello\r\n there\r\n220 Ready\r\n\f331 Password\r\n\f230 In\r\n\f";
    const Bytes transfer = "227 Passive (127,0,0,1,19,137)\r\n\fcontent\f200 Binary\r\n\f150 Open\r\n226 Done\r\n";
    return {"-" + login + transfer, "r" + login + "213 1000\r\n\f350 Restart\r\n\f" + transfer,
            "d" + login + "550 " + Bytes(1100, 'x') + "\r\n\f" + transfer};
}

void fuzz::run(Input input) {
    // The first byte is the operator's answer about a file that exists; with "-" there is no such file.
    const std::string_view answer = input.take(1);
    write_file(path, "part");
    if (answer == "-") unlink(path);
    write_file(answer_path, answer);
    require(freopen(answer_path, "r", stdin), "the operator can answer");

    std::string_view turns = input.take(Bytes::npos);
    int connections = 0;
    peer = [&](int socket, std::string_view command) {
        deliver(socket, eoc::split_off(turns, '\f'));
        const bool is_data_connection = command.empty() && ++connections > 1;
        if (is_data_connection) hang_up(socket);
    };
    const FtpLoginInfo login{.server = "127.0.0.1", .port = 21, .user = "u", .password = "p", .file_name = "f"};
    ftp_get_file(&login, path);
    peer = nullptr;
}
