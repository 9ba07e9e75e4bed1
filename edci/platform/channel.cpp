#include "edci/platform/channel.h"

#include <arpa/inet.h>
#include <netpacket/packet.h>

#include "common/text.h"
#include "edci/platform/hex.h"
#include "edci/platform/interface.h"
#include "edci/platform/wait.h"

namespace eoc {
namespace {

/// Enough for the answers of all devices to one discovery, which come at once.
constexpr int receive_buffer_bytes = 256 * 1024;

/// With more frames waiting, a new socket is cheaper than reading them away, and a flood cannot hold us up.
constexpr int max_stale_frames = 32;

struct KeptSocket {
    int fd = -1;
    int ifindex = 0;
    char ifname[IFNAMSIZ]{};

    /// Sending or receiving failed. The kernel tells only once that the interface went down, and this may have been it.
    bool failed = false;
};
constinit KeptSocket kept;

/// Throws away what has come since the last command. False when the socket is not fit for another: the kernel reports
/// an interface that has been down or has gone as an error of this read.
bool drain(int fd) {
    for (int frames = 0; frames <= max_stale_frames; ++frames) {
        uint8_t first_byte = 0;
        if (recv(fd, &first_byte, sizeof first_byte, MSG_DONTWAIT) < 0) return errno == EAGAIN;
    }
    return false;
}

bool can_reuse(const char* ifname) {
    return kept.fd >= 0 && !kept.failed && text_of(kept.ifname) == ifname && drain(kept.fd);
}

bool renew_socket(const char* ifname) {
    if (kept.fd >= 0) close(kept.fd);
    kept = {};

    // Without a protocol it receives nothing, of any interface, until it is bound.
    Descriptor socket = open_socket(AF_PACKET, SOCK_RAW, 0);
    const std::optional<int> index = socket ? interface_index(socket.get(), ifname) : std::nullopt;

    // Up first: binding to an interface that is down leaves an error in the socket.
    if (!index || !bring_interface_up(socket.get(), ifname)) return false;
    const sockaddr_ll address{
        .sll_family = AF_PACKET, .sll_protocol = htons(homeplug_ethertype), .sll_ifindex = *index};
    if (bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return false;

    setsockopt(socket.get(), SOL_SOCKET, SO_RCVBUF, &receive_buffer_bytes, sizeof receive_buffer_bytes);
    kept = {.fd = socket.release(), .ifindex = *index};
    set_text(kept.ifname, ifname);
    return true;
}

int receive(int fd, MutableBytes buffer, int timeout_ms) {
    const int ready = wait_for(fd, POLLIN, timeout_ms);
    if (ready < 0) perror("poll");
    if (ready <= 0) return ready;

    std::ranges::fill(buffer, 0);
    const ssize_t length = recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (length < 0) perror("recvfrom");
    return static_cast<int>(length);
}

/// Takes note of how a frame of `length` bytes, or the attempt, went over the channel.
int passed(const Channel& wire, Bytes buffer, int length) {
    if (length < 0) kept.failed = true;
    if (length > 0 && (wire.flags & CHANNEL_DUMP_FRAMES)) dump_frame(buffer.first(length));
    return length;
}

}  // namespace

bool openchannel(Channel& wire) {
    const char* ifname = or_empty(wire.ifname);
    closechannel(wire);
    if (can_reuse(ifname)) {
        // Another program may have changed the interface's flags since the socket was made.
        if (!bring_interface_up(kept.fd, ifname)) return false;
    } else if (!renew_socket(ifname)) {
        return false;
    }

    // Asked for every time: a socket learns nothing when the address changes on a running interface.
    const std::optional<Mac> host = interface_mac(kept.fd, ifname);
    if (!host) return false;
    std::ranges::copy(*host, wire.host);
    wire.ifindex = kept.ifindex;
    wire.fd = kept.fd;
    return true;
}

void closechannel(Channel& wire) { wire.fd = -1; }

int sendpacket(const Channel& wire, Bytes frame) {
    return passed(wire, frame, TEMP_FAILURE_RETRY(send(wire.fd, frame.data(), frame.size(), 0)));
}

int readpacket(const Channel& wire, MutableBytes buffer, int timeout_ms) {
    return passed(wire, buffer, receive(wire.fd, buffer, timeout_ms));
}

void dump_frame(Bytes frame) {
    constexpr size_t bytes_per_line = 16;
    for (size_t offset = 0; offset < frame.size(); offset += bytes_per_line) {
        char line[bytes_per_line * 3];
        hexdecode(frame.subspan(offset), line);
        printf("%04zX %s\n", offset, line);
    }
}

}  // namespace eoc
