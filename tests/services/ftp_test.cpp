#include <arpa/inet.h>
#include <eoc/ftp.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <csignal>
#include <filesystem>
#include <future>
#include <map>
#include <thread>

#include "common/clock.h"
#include "common/descriptor.h"
#include "sim/clock/clock.h"
#include "tests/services/ftp_server.h"
#include "tests/support/support.h"

using namespace test;
using namespace std::chrono_literals;
using eoc::Descriptor;

namespace {

constexpr char local[] = "/syscfg/fetched";

int get(const FtpLoginInfo& login) {
    unlink(local);
    return ftp_get_file(&login, local);
}

void say(int socket, std::string_view text) { send(socket, text.data(), text.size(), MSG_NOSIGNAL); }

Descriptor listen_at(const char* host, int port) {
    Descriptor listener(socket(AF_INET, SOCK_STREAM, 0));
    const int yes = 1;
    setsockopt(listener.get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    const sockaddr_in address{AF_INET, htons(port), {inet_addr(host)}};
    EXPECT_EQ(bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    listen(listener.get(), 1);
    return listener;
}

long open_descriptors() { return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}); }

/// Serves one session, as well as a server should but for the replies in its script.
class ScriptedServer {
public:
    /// Replies by command; "hello" is the greeting, "data" the transfer's end and "done" the closing reply.
    using Script = std::map<std::string, std::string>;
    static constexpr int port = 2122;

    explicit ScriptedServer(Script script) : script_(std::move(script)) {
        script_.insert({{"hello", "220 hello\r\n"},
                        {"USER", "331 go on\r\n"},
                        {"PASS", "230 in\r\n"},
                        {"PASV", "227 Entering Passive Mode (127,0,0,2,19,137)\r\n"},
                        {"TYPE", "200 binary\r\n"},
                        {"RETR", "150 sending\r\n"},
                        {"data", "close"},
                        {"done", "226 sent\r\n"}});
        thread_ = std::jthread([this] { serve(); });
        sim::clock::make_allowance_for(thread_id_.get_future().get());
    }

    /// What the client sent, once it has hung up.
    std::string heard() {
        thread_.join();
        return heard_;
    }

private:
    void serve() {
        thread_id_.set_value(gettid());
        control_ = Descriptor(accept(listener_.get(), nullptr, nullptr));
        const int yes = 1;
        setsockopt(control_.get(), IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        reply("hello");
        std::string line;
        for (char next = 0; read(control_.get(), &next, 1) == 1;) {
            heard_ += next;
            line += next;
            if (next != '\n') continue;
            const std::string word = std::exchange(line, "").substr(0, 4);
            reply(word);
            if (word == "RETR" && script_[word].starts_with('1')) transfer();
        }
    }

    /// A "|" is a moment of work, which the client always sits out; a "~" is a silence longer than a reply may take.
    void reply(const std::string& occasion) {
        const std::string& text = script_[occasion];
        if (text == "hang up") shutdown(control_.get(), SHUT_RDWR);
        for (const char next : text) {
            if (next == '|') {
                for (const eoc::Deadline moment(10); !moment.passed();) std::this_thread::yield();
            } else if (next == '~') {
                std::this_thread::sleep_for(500ms);
            } else {
                say(control_.get(), {&next, 1});
            }
        }
    }

    void transfer() {
        data_ = Descriptor(accept(data_listener_.get(), nullptr, nullptr));
        say(data_.get(), "content");
        const linger abruptly{1, 0};
        if (script_["data"] == "reset") setsockopt(data_.get(), SOL_SOCKET, SO_LINGER, &abruptly, sizeof abruptly);
        if (script_["data"] != "silence") data_ = {};
        reply("done");
    }

    Script script_;
    std::string heard_;
    Descriptor listener_ = listen_at("127.0.0.1", port), data_listener_ = listen_at("127.0.0.2", 5001);
    Descriptor control_, data_;
    std::promise<pid_t> thread_id_;
    std::jthread thread_;
};

TEST(Ftp, FetchesAFileFromARealServer) {
    const FtpServer server;
    const std::string content = sample_bytes(300'001);
    server.offer("new image.bin", content);
    FtpLoginInfo login = login_for("new image.bin");
    put_text(login.server, "localhost");

    const long descriptors = open_descriptors();
    const std::string output = printed_by([&] { EXPECT_EQ(get(login), 0); });
    EXPECT_TRUE(read_file(local) == content);
    EXPECT_EQ(occurrences(output, "received with 300001 bytes\n"), 1);
    EXPECT_EQ(in_com_log("[0] -download---result [sys_ftp_client("), 1);
    EXPECT_EQ(open_descriptors(), descriptors);
}

TEST(Ftp, RealServerRefusesPasswordAndFile) {
    const FtpServer server;
    FtpLoginInfo login = login_for("absent");
    EXPECT_EQ(get(login), -1);
    EXPECT_EQ(in_com_log("[550] -ret_value "), 1);
    EXPECT_EQ(in_com_log("-download--forth-return "), 1);

    put_text(login.password, "wrong");
    EXPECT_EQ(occurrences(printed_by([&] { EXPECT_EQ(get(login), -2); }), "Password error!\n"), 1);
}

TEST(Ftp, FullDiskFailsTheDownload) {
    const FtpServer server;
    server.offer("image", sample_bytes(100'000));
    const FullDisk full;
    EXPECT_EQ(get(login_for("image")), -1);
}

TEST(Ftp, OperatorDecidesAboutAnExistingFile) {
    const FtpServer server;
    server.offer("file", "0123456789");
    const FtpLoginInfo login = login_for("file");
    sockaddr_in address{};
    ASSERT_EQ(fill_host_addr(login.server, &address, login.port), 1);
    const Descriptor control(xconnect(&address, 1));
    ASSERT_EQ(ftp_get_reply(control.get()), 220);
    ASSERT_EQ(ftp_login(control.get(), &login), 1);
    ASSERT_EQ(set_bin_mode(1, control.get()), 0);

    const struct {
        const char *before, *answer, *question, *after;
    } cases[] = {
        {"abcd", "a", "with 4 bytes is existed, abort(a)/delete(d)/resume(r)? enter for d:", "abcd"},
        {"abcd", "r", "get_remote_file_size: 10\n", "abcd456789"},
        {"abcd", "", "resume(r)", "0123456789"},
        {"abcdefghijkl", "r", "with 12 bytes is existed, abort(a)/delete(d)? enter for d:", "0123456789"},
    };
    for (const auto& [before, answer, question, after] : cases) {
        write_file(local, before);
        type_in(answer);
        const std::string output = printed_by([&] { EXPECT_EQ(download(control.get(), "file", local), 0); });
        EXPECT_EQ(occurrences(output, question), 1) << output;
        EXPECT_EQ(read_file(local), after);
    }

    EXPECT_EQ(download(control.get(), "file", "/syscfg"), -1);
    EXPECT_EQ(download(control.get(), "file", "/nowhere/file"), -1);
    mode = 0;
    EXPECT_EQ(download(control.get(), "file", "/tmp/file"), -1);
    for (const char* line : {"first", "second", "third"}) {
        EXPECT_EQ(in_com_log(std::string("-download--") + line + "-return "), 1);
    }
}

TEST(Ftp, ServerOutOfReachIsOnlyAFailure) {
    sockaddr_in address{};
    EXPECT_EQ(fill_host_addr("127.0.0.1", &address, 0), 254);
    EXPECT_EQ(fill_host_addr("127.0.0.1", &address, 70'000), 254);
    EXPECT_EQ(fill_host_addr("", &address, 21), 253);
    EXPECT_EQ(ftp_get_file(nullptr, local), -1);

    const long descriptors = open_descriptors();
    EXPECT_EQ(get(login_for("file", 70'000)), -2);
    EXPECT_EQ(get(login_for("file", 21)), -2);
    EXPECT_EQ(open_descriptors(), descriptors);

    without_descriptors([] { EXPECT_EQ(get(login_for("file", 21)), -2); });
}

struct Misbehaviour {
    const char* name;
    ScriptedServer::Script script;
    int result;
};

class FtpScript : public testing::TestWithParam<Misbehaviour> {};

TEST_P(FtpScript, GivesItsResultAndClosesEverything) {
    if (GetParam().result != 0) sim::clock::set_speed(20);
    const long descriptors = open_descriptors();
    {
        ScriptedServer server(GetParam().script);
        EXPECT_EQ(get(login_for("file", server.port)), GetParam().result);
        if (GetParam().result == 0) {
            EXPECT_EQ(read_file(local), "content");
            EXPECT_EQ(server.heard(), std::string("USER operator\r\nPASS ") + FtpServer::password +
                                          "\r\nPASV\r\nTYPE I\r\nRETR file\r\n");
        }
    }
    EXPECT_EQ(open_descriptors(), descriptors);
}

const Misbehaviour misbehaviours[] = {
    {"RepliesInPieces",
     {{"hello", "2|20-one\r\n|230 two\r\n220 three\r|\n"}, {"PASV", "227 (127,0,|0,2,19,137)\r\n"}},
     0},
    {"LateClosingReply", {{"done", "~226 sent\r\n"}}, 0},
    {"Busy", {{"hello", "421 busy\r\n"}}, -2},
    {"NoGreeting", {{"hello", ""}}, -2},
    {"NoPasswordWanted", {{"USER", "230 in\r\n"}}, -2},
    {"PassiveRefused", {{"PASV", "502 no\r\n"}}, -1},
    {"PassivePortClosed", {{"PASV", "227 (127,0,0,1,19,137)\r\n"}}, -1},
    {"HangsUp", {{"TYPE", "hang up"}}, -1},
    {"TransferReset", {{"data", "reset"}}, -1},
    {"TransferSilent", {{"data", "silence"}}, -1},
    {"TransferAborted", {{"done", "426 aborted\r\n"}}, -1},
    {"NoClosingReply", {{"done", ""}}, -1},
};
INSTANTIATE_TEST_SUITE_P(Server, FtpScript, testing::ValuesIn(misbehaviours),
                         [](auto& test) { return test.param.name; });

TEST(Ftp, ConnectorSetsTheTimeForAReply) {
    const Descriptor listener = listen_at("127.0.0.1", 5001);
    sockaddr_in address{};
    fill_host_addr("127.0.0.1", &address, 5001);
    for (const auto& [kind, milliseconds] : {std::pair(1, 300), {0, 5000}}) {
        timeval timeout{};
        socklen_t size = sizeof timeout;
        getsockopt(Descriptor(xconnect(&address, kind)).get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, &size);
        EXPECT_EQ(timeout.tv_sec * 1000 + timeout.tv_usec / 1000, milliseconds);
    }
}

TEST(Ftp, RepliesThatComeTogetherAreReadOneByOne) {
    const SocketPair pair(SOCK_STREAM);
    pair.say("150-" + std::string(3000, 'x') + "\r\n150-more\r\n 150 not yet\r\n150 now\r\n226 sent\r\n");
    char reply[1024];
    printed_by([&] { EXPECT_EQ(send_command(nullptr, reply, pair.ours.get()), 150); });
    EXPECT_EQ(strlen(reply), 1023);
    EXPECT_EQ(send_command(nullptr, reply, pair.ours.get()), 226);
    EXPECT_STREQ(reply, "226 sent\r\n");
    EXPECT_EQ(send_command(nullptr, nullptr, -1), -1);
}

TEST(Ftp, MalformedPassiveReplyOpensNothing) {
    const Descriptor listener = listen_at("127.0.0.1", 5001);
    const SocketPair pair(SOCK_STREAM);
    const auto connects = [&](const std::string& text) {
        pair.say("227 " + text + "\r\n");
        return static_cast<bool>(Descriptor(create_pasv_data_sock(pair.ours.get())));
    };
    EXPECT_TRUE(connects("(127, 0, 0, 1, 19, 137)."));
    for (const char* text : {"", "127,0,0,1,19,137", "(127,0,0,1,19,137", "(127,0,0,1,5001)", "(127,0,0,1,0,5001)",
                             "(127,0,0,1,275,137)", "(127,0,0,1,19,137,1)", "(127,0,,1,19,137)", ")("}) {
        EXPECT_FALSE(connects(text)) << text;
    }
}

TEST(Ftp, LineBreaksCannotAddCommands) {
    sim::clock::set_speed(100);
    const SocketPair pair(SOCK_STREAM);
    FtpLoginInfo login = login_for("file");
    put_text(login.user, "me\r\nDELE file");
    EXPECT_EQ(ftp_login(pair.ours.get(), &login), -2);
    EXPECT_EQ(download(pair.ours.get(), "file\nDELE file", local), -1);
    EXPECT_EQ(get_remote_file_size("file\rDELE file", pair.ours.get()), -1);
    EXPECT_EQ(pair.heard(), "");

    put_text(login.user, "me");
    put_text(login.password, "secret\nDELE file");
    pair.say("331 go on\r\n");
    EXPECT_EQ(ftp_login(pair.ours.get(), &login), -2);
    EXPECT_EQ(pair.heard(), "USER me\r\n");
}

TEST(Ftp, SendingToAClosedPeerRaisesNoSignal) {
    signal(SIGPIPE, SIG_DFL);
    SocketPair pair(SOCK_STREAM);
    EXPECT_EQ(ftp_send_cmd("NOOP", nullptr, pair.ours.get()), 6);
    pair.theirs = {};
    EXPECT_EQ(printed_by([&] { EXPECT_EQ(ftp_send_cmd("NOOP", nullptr, pair.ours.get()), -1); }), "send() error!\n");
    EXPECT_EQ(set_bin_mode(0, pair.ours.get()), -1);
}

TEST(Ftp, ActiveConnectionIsAcceptedAndTheListenerClosed) {
    const int listener = listen_at("127.0.0.1", 5001).release();
    sockaddr_in address{};
    fill_host_addr("127.0.0.1", &address, 5001);
    const Descriptor peer(xconnect(&address, 0));
    EXPECT_TRUE(Descriptor(get_port_data_connection(listener)));
    EXPECT_EQ(fcntl(listener, F_GETFD), -1);

    const std::string output = printed_by([] { EXPECT_EQ(get_port_data_connection(-1), -1); });
    EXPECT_EQ(occurrences(output, "accept return:"), 3);
}

}  // namespace
