// The FTP client that fetches upgrades.
#include <arpa/inet.h>
#include <eoc/ftp.h>
#include <sys/stat.h>
#include <sys/time.h>

#include "common/descriptor.h"
#include "common/logger.h"
#include "edci/platform/host.h"
#include "edci/platform/interface.h"
#include "edci/platform/wait.h"
#include "edci/services/ftp_reply.h"

using namespace eoc;
using namespace eoc::ftp;

int mode = 1;

namespace {

constexpr Logger logger{"sys_ftp_client"};

constexpr int silence_limit_ms = 30'000;
constexpr int address_filled = 1;
constexpr int login_accepted = 1;
constexpr int login_refused = 0;

static_assert(Reply::kept_size == FTP_REPLY_SIZE);

int fail(const char* message, int line = __builtin_LINE()) {
    return logger.fail_in_common(FTP_FAILED, message, 0, line);
}

// Connections.

/// The socket does not block while it connects, so that the attempt can be given up.
int open_connection(const sockaddr_in& address) {
    Descriptor connection = open_socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (!connection) return fail_with_system_error(FTP_FAILED, "socket");

    if (connect(connection.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno == EINPROGRESS && wait_for(connection.get(), POLLOUT, silence_limit_ms) > 0) {
            socklen_t size = sizeof errno;
            getsockopt(connection.get(), SOL_SOCKET, SO_ERROR, &errno, &size);
        }
        if (errno != 0) return fail_with_system_error(FTP_FAILED, "connect");
    }
    fcntl(connection.get(), F_SETFL, 0);
    return connection.release();
}

/// Like read(), but fails after `patience_ms` of silence.
ssize_t read_within(int source, MutableBytes buffer, int patience_ms) {
    if (source < 0 || wait_for(source, POLLIN, patience_ms) <= 0) return -1;
    return TEMP_FAILURE_RETRY(read(source, buffer.data(), buffer.size()));
}

// The dialogue.

/// How long a reply may take: the socket's receive time-out, if it has one.
int reply_patience_ms(int control) {
    timeval timeout{};
    socklen_t size = sizeof timeout;
    getsockopt(control, SOL_SOCKET, SO_RCVTIMEO, &timeout, &size);
    return timerisset(&timeout) ? static_cast<int>(timeout.tv_sec * 1000 + timeout.tv_usec / 1000) : silence_limit_ms;
}

/// Reads and prints one reply, character by character, so that one that came with it stays in the socket.
Reply read_reply(int control, int patience_ms) {
    Reply reply;
    const Deadline deadline(silence_limit_ms);
    char next = 0;
    while (read_within(control, mutable_bytes_of(next), patience_ms) > 0) {
        reply.add(next);
        if (reply.complete() || deadline.passed()) break;
    }
    fputs(reply.text(), stdout);
    return reply;
}

bool send_text(int control, std::string_view text) {
    while (!text.empty()) {
        const ssize_t sent = TEMP_FAILURE_RETRY(send(control, text.data(), text.size(), MSG_NOSIGNAL));
        if (sent <= 0) return false;
        text = drop(text, sent);
    }
    return true;
}

/// Sends a command whose argument comes from outside, and returns the code of the reply.
int ask(int control, const char* word, const char* argument, char* reply = nullptr) {
    return ftp_send_cmd(word, argument, control) > 0 ? send_command(nullptr, reply, control) : FTP_FAILED;
}

// The download.

/// Asks the operator what is to become of a file that exists. Returns the flag to open it with; nothing to keep it.
std::optional<int> ask_about_existing_file(int control, const char* remote_name, const char* path, long size) {
    const bool can_resume = size < get_remote_file_size(remote_name, control);
    printf(can_resume ? "%s with %ld bytes is existed, abort(a)/delete(d)/resume(r)? enter for d:"
                      : "%s with %ld bytes is existed, abort(a)/delete(d)? enter for d:",
           path, size);
    fflush(stdout);

    const int answer = getchar();
    if (answer == 'a') return std::nullopt;
    if (answer != 'r' || !can_resume) return O_TRUNC;
    const auto restart = Text<32>::format("REST %ld\r\n", size);
    return send_command(restart.c_str(), nullptr, control) == restart_accepted ? O_APPEND : O_TRUNC;
}

int retrieve(int control, const char* remote_name, const Descriptor& file) {
    Descriptor data(create_data_sock(control));
    if (!data) return fail("-download--third-return ");
    set_bin_mode(1, control);

    const int code = ask(control, "RETR ", remote_name);
    if (code != opening_data_connection && code != transfer_starting) {
        logger.common("-ret_value ", code);
        fputc('\n', stderr);
        return fail("-download--forth-return ");
    }

    int count = 0;
    const bool copied = file_copy(data.get(), file.get(), &count) == EOC_OK;
    data = {};
    // Only the closing reply tells a whole file from a cut one, so it is worth a long wait.
    const Reply closing = read_reply(control, copied ? silence_limit_ms : reply_patience_ms(control));
    printf("received with %d bytes\n", count);
    return copied && reports_success(closing.code()) ? 0 : FTP_FAILED;
}

}  // namespace

int ftp_get_file(const FtpLoginInfo* login, const char* local_path) {
    if (!login) return FTP_FAILED;
    sockaddr_in address{};
    if (fill_host_addr(terminated(login->server).c_str(), &address, login->port) != address_filled) {
        return FTP_NO_SESSION;
    }
    const Descriptor control(xconnect(&address, FTP_SHORT_TIMEOUT));
    if (!control || ftp_get_reply(control.get()) != service_ready) return FTP_NO_SESSION;
    if (ftp_login(control.get(), login) != login_accepted) return FTP_NO_SESSION;

    const int result = download(control.get(), terminated(login->file_name).c_str(), local_path);
    logger.common("-download---result", result);
    return result;
}

int download(int control, const char* remote_name, const char* local_path) {
    if (!remote_name || !local_path || has_line_break(remote_name)) return FTP_FAILED;

    std::optional<int> open_flag = O_CREAT;
    if (struct stat local{}; stat(local_path, &local) == 0) {
        if (S_ISDIR(local.st_mode)) {
            printf("%s is existed and it is directory\n", local_path);
            return fail("-download--first-return ");
        }
        open_flag = ask_about_existing_file(control, remote_name, local_path, static_cast<long>(local.st_size));
        if (!open_flag) return EOC_OK;
    }

    const Descriptor file = open_file(local_path, O_WRONLY | *open_flag, 0644);
    if (!file) {
        perror("open");
        return fail("-download--second-return ");
    }
    return retrieve(control, remote_name, file);
}

int fill_host_addr(const char* server, sockaddr_in* out, int port) {
    if (port < 1 || port > UINT16_MAX) return FTP_BAD_PORT;
    if (!server || !out) return FTP_UNKNOWN_HOST;

    const std::optional<in_addr> host = look_up_host(server);
    if (!host) return FTP_UNKNOWN_HOST;
    *out = {.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = *host};
    return address_filled;
}

int xconnect(const sockaddr_in* address, int timeout_kind) {
    Descriptor connection(address ? open_connection(*address) : FTP_FAILED);
    if (!connection) return FTP_FAILED;

    const timeval timeout = timeout_kind == FTP_SHORT_TIMEOUT ? timeval{.tv_usec = 300'000} : timeval{.tv_sec = 5};
    if (setsockopt(connection.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0) {
        printf("set socket %s errno:%d\n", strerror(errno), errno);
        return FTP_FAILED;
    }
    return connection.release();
}

int ftp_get_reply(int control) {
    const int patience_ms = reply_patience_ms(control);
    const Deadline deadline(silence_limit_ms);
    Reply reply = read_reply(control, patience_ms);
    const int code = reply.code();
    while (reply.complete() && !deadline.passed()) reply = read_reply(control, patience_ms);
    return code;
}

int ftp_send_cmd(const char* word, const char* argument, int control) {
    if (!word) return 0;
    if (!argument) argument = "";
    if (has_line_break(argument)) return FTP_FAILED;

    const auto line = Text<1024>::format("%s%s\r\n", word, argument);
    const bool whole = line.view().ends_with("\r\n");
    if (whole && send_text(control, line.view())) return static_cast<int>(line.view().size());
    printf("send() error!\n");
    return FTP_FAILED;
}

int send_command(const char* command, char* reply, int control) {
    if (reply) *reply = '\0';
    if (command && !send_text(control, command)) return FTP_FAILED;
    const Reply answer = read_reply(control, reply_patience_ms(control));
    if (reply) std::memcpy(reply, answer.text(), strlen(answer.text()) + 1);
    return answer.empty() ? FTP_FAILED : answer.code();
}

int ftp_login(int control, const FtpLoginInfo* login) {
    if (!login) return FTP_FAILED;
    const auto user = terminated(login->user);
    const auto password = terminated(login->password);
    const struct {
        const char* word;
        const char* argument;
        int expected;
        const char* complaint;
    } steps[] = {{"USER ", user.c_str(), need_password, "User error!\n"},
                 {"PASS ", password.c_str(), logged_in, "Password error!\n"}};

    for (const auto& step : steps) {
        if (ftp_send_cmd(step.word, step.argument, control) < 0) return FTP_NO_SESSION;
        if (ftp_get_reply(control) != step.expected) {
            fputs(step.complaint, stdout);
            return login_refused;
        }
    }
    return login_accepted;
}

int set_bin_mode(int binary, int control) {
    char reply[FTP_REPLY_SIZE];
    if (send_command(binary ? "TYPE I\r\n" : "TYPE A\r\n", reply, control) == command_okay) return EOC_OK;
    fputs(reply, stdout);
    return FTP_FAILED;
}

int get_remote_file_size(const char* remote_name, int control) {
    char reply[FTP_REPLY_SIZE]{};
    if (remote_name) ask(control, "SIZE ", remote_name, reply);
    const std::optional<int> size = decode_size(reply);
    if (size) printf("get_remote_file_size: %d\n", *size);
    return size.value_or(FTP_FAILED);
}

int create_data_sock(int control) { return mode != 0 ? create_pasv_data_sock(control) : FTP_FAILED; }

int create_pasv_data_sock(int control) {
    char reply[FTP_REPLY_SIZE];
    if (send_command("PASV\r\n", reply, control) != entering_passive_mode) {
        fputs("connection is closed by remote server\n", stderr);
        return FTP_FAILED;
    }
    const std::optional<Endpoint> endpoint = decode_passive_endpoint(reply);
    if (!endpoint) return FTP_FAILED;

    const sockaddr_in address{AF_INET, htons(endpoint->port), Reader(endpoint->host).get<in_addr>()};
    char host[INET_ADDRSTRLEN];
    printf("connect to %s:%d\n", inet_ntop(AF_INET, &address.sin_addr, host, sizeof host), endpoint->port);
    return open_connection(address);
}

int get_port_data_connection(int listener) {
    constexpr int tries = 3;
    const Descriptor closed_on_return(listener);
    for (int attempt = 0; attempt < tries; ++attempt) {
        const int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) return connection;
        printf("accept return:%s errno: %d\n", strerror(errno), errno);
    }
    printf("Sorry, you can't use PORT mode. There is something wrong when the server connect to you.\n");
    return FTP_FAILED;
}

int file_copy(int in, int out, int* count) {
    if (in < 0 || out < 0) {
        fputs("fd error", stderr);
        return FTP_FAILED;
    }
    give(count, 0);
    uint8_t piece[1024];
    ssize_t length = 0;
    while ((length = read_within(in, piece, silence_limit_ms)) > 0) {
        for (Bytes rest(piece, length); !rest.empty();) {
            const ssize_t written = TEMP_FAILURE_RETRY(write(out, rest.data(), rest.size()));
            if (written <= 0) return FTP_FAILED;
            if (count) *count += static_cast<int>(written);
            rest = rest.subspan(written);
        }
    }
    return length == 0 ? 0 : FTP_FAILED;
}
