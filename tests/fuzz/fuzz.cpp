/*
 * Puts the fuzzer in the place of the network and the shell. A socket made here is one end of a
 * local pair, whose far end is kept in a shared map. What a library sends goes to the `peer` hook
 * within the same call, and what the hook delivers waits in the pair until the library reads it.
 * The damage functions and their encoder share one byte layout, by which an input says how to
 * spoil good content. libFuzzer calls the initializer once, before the first input.
 */
#undef _FORTIFY_SOURCE
#include "tests/fuzz/fuzz.h"

#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include <map>

#include "common/descriptor.h"
#include "sim/box/box.h"
#include "sim/clock/clock.h"
#include "sim/driver/driver.h"
#include "tests/agent/agent.h"

namespace {

constexpr size_t longest_overwrite = 16;
constexpr size_t fill_unit = 4;

// The key is the library's end. An entry outlasts the library's close() until the system hands out
// the same number again and socket() replaces it.
std::map<int, eoc::Descriptor> far_ends;

}  // namespace

namespace fuzz {

std::function<void(int, std::string_view)> peer;
std::function<void(std::string_view)> shell;

void require(bool holds, const char* promise) {
    if (holds) return;
    fprintf(stderr, "Broken promise: %s\n", promise);
    abort();
}

Bytes rest_of(Input& input) { return Bytes(input.take(Bytes::npos)); }

Bytes read_file(const std::string& path) {
    const eoc::Descriptor file = eoc::open_file(path.c_str(), O_RDONLY);
    struct stat status {};
    // A file that cannot be opened has no status either, and so reads as empty.
    Bytes content(fstat(file.get(), &status) == 0 ? status.st_size : 0, '\0');
    file.read_all({reinterpret_cast<uint8_t*>(content.data()), content.size()});
    return content;
}

void write_file(const std::string& path, std::string_view content) {
    const eoc::Descriptor file = eoc::open_file(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
    require(file && file.write_all({reinterpret_cast<const uint8_t*>(content.data()), content.size()}),
            "the fuzzer can write its files");
}

void damage(Bytes& content, Input& input) {
    const int kind = input.u8() % kinds_of_damage;
    const uint16_t place = input.u16();
    // Checked after both reads, so that a damage cut off in its first three bytes changes nothing.
    if (input.overrun()) return;
    if (kind == resize) return content.resize(place);

    // The added 1 allows the place just behind the content and avoids a division by zero when it
    // is empty. With 10 bytes and place 25 the distance is 25 % 11 = 3: offset 3 from the start,
    // or 7 from the end.
    const size_t distance = place % (content.size() + 1);
    const size_t offset = kind == overwrite_from_end ? content.size() - distance : distance;
    const size_t room = content.size() - offset;
    if (kind == fill) {
        const size_t length = std::min(room, input.u16() * fill_unit);
        std::fill_n(content.begin() + offset, length, input.u8());
    } else {
        // Takes 1 to 16 bytes from the input, even where less room is left; the copy then stops at
        // the end, so this never lengthens the content.
        input.take(1 + input.u8() % longest_overwrite).copy(&content[offset], room);
    }
}

Bytes damaged(Bytes content, Input& input) {
    while (!input.overrun()) damage(content, input);
    return content;
}

// The inverse of damage(), and to be changed together with it. For a resize, `offset` is the new
// size. A fill's length is rounded down to units of 4, so 8300 becomes 2075; an overwrite of 16 is
// stored as 15, which reads back as 1 + 15 % 16.
Bytes encoded(Damage kind, uint16_t offset, uint8_t byte, uint16_t length) {
    Builder input = Builder().u8(kind).u16(offset);
    if (kind == resize) return input;
    if (kind == fill) return input.u16(length / fill_unit).u8(byte);
    return input.u8(length - 1).bytes(Bytes(length, static_cast<char>(byte)));
}

void deliver(int socket, std::string_view bytes) {
    // Uses sendto(), since send() is replaced below and would call the peer again. Bytes that do
    // not fit are dropped: waiting would last forever, as the reader is on this same thread.
    sendto(far_ends.at(socket).get(), bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL, nullptr, 0);
}

// The library still reads what was delivered before, and only then meets the end of the stream.
void hang_up(int socket) { shutdown(far_ends.at(socket).get(), SHUT_WR); }

}  // namespace fuzz

// The libraries' calls that end here. The socket for requests to the Ethernet driver stays real.

extern "C" int socket(int family, int type, int protocol) noexcept {
    // The type may carry flags, which must not hide that it is a stream. Other kinds become
    // datagram pairs, which keep each frame apart.
    const bool is_stream = (type & ~(SOCK_CLOEXEC | SOCK_NONBLOCK)) == SOCK_STREAM;
    if (family == AF_INET && !is_stream) return static_cast<int>(syscall(SYS_socket, family, type, protocol));

    int ends[2];
    fuzz::require(socketpair(AF_UNIX, is_stream ? SOCK_STREAM : SOCK_DGRAM, 0, ends) == 0, "sockets are closed");
    far_ends[ends[0]] = eoc::Descriptor(ends[1]);
    return ends[0];
}

extern "C" int bind(int /*socket*/, const sockaddr* /*address*/, socklen_t /*size*/) noexcept { return 0; }

// The answer is already waiting when this returns, so the library finds it at its first look. The
// whole size is reported as sent, with or without a peer.
extern "C" ssize_t send(int socket, const void* bytes, size_t size, int /*flags*/) {
    if (fuzz::peer) fuzz::peer(socket, {static_cast<const char*>(bytes), size});
    return static_cast<ssize_t>(size);
}

extern "C" int connect(int socket, const sockaddr* /*address*/, socklen_t /*size*/) {
    return static_cast<int>(send(socket, "", 0, 0));
}

extern "C" int posix_spawn(pid_t* /*shell*/, const char* /*path*/, const posix_spawn_file_actions_t* /*actions*/,
                           const posix_spawnattr_t* /*attributes*/, char* const arguments[], char* const[]) {
    constexpr int command = 4;  // after "sh", "-c", the script that reports its status, and that script's name
    if (fuzz::shell) fuzz::shell(arguments[command]);
    // posix_spawn() returns its error instead of setting errno. The caller learns that no shell
    // has started, so there is no child to wait for.
    return EAGAIN;
}

// libFuzzer's calls.

extern "C" int LLVMFuzzerInitialize(int* /*count*/, char*** arguments) {
    box_require(**arguments);
    sim::clock::set_speed(INT32_MAX);
    sim::clock::shorten_waits_for_answers(INT32_MAX);
    sim::clock::freeze(1'700'000'000);

    const char* corpus = getenv("FUZZ_SEEDS");
    int number = 0;
    // start() has to run even when no seeds are wanted, because it also prepares the libraries.
    // FUZZ_SEEDS names a directory that must exist.
    for (const fuzz::Bytes& seed : fuzz::start()) {
        if (corpus) fuzz::write_file(corpus + ("/seed-" + std::to_string(++number)), seed);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::run(fuzz::Input({reinterpret_cast<const char*>(data), size}));
    // The records of calls and requests are taken and dropped, so that they do not pile up over
    // many inputs.
    test::agent::take_calls();
    sim::driver::take_requests();
    return 0;
}
