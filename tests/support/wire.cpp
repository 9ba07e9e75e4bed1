#include "tests/support/wire.h"

#include <arpa/inet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <sys/socket.h>

#include "sim/box/box.h"
#include "tests/support/support.h"

namespace test {
namespace {

eoc::Descriptor packet_socket(const char* interface, uint16_t protocol) {
    eoc::Descriptor opened(socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, 0));
    const sockaddr_ll address{.sll_family = AF_PACKET,
                              .sll_protocol = htons(protocol),
                              .sll_ifindex = static_cast<int>(if_nametoindex(interface))};
    EXPECT_EQ(bind(opened.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << strerror(errno);
    return opened;
}

}  // namespace

// Frames are copied as they enter the cable. At its far end the kernel moves their tags into side data, which an
// emulator does not pass on.
Wire::Wire() : tap_(packet_socket(BOX_NEAR_END, ETH_P_ALL)), far_end_(packet_socket(BOX_FAR_END, 0)) {
    const int room = 4 << 20;
    setsockopt(tap_.get(), SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
}

void Wire::send(std::string_view frame) const {
    EXPECT_EQ(::send(far_end_.get(), frame.data(), frame.size(), 0), std::ssize(frame)) << strerror(errno);
}

std::string Wire::next(const Filter& wanted, int seconds) const {
    std::string frame;
    eventually(
        [&] {
            do frame = take();
            while (!frame.empty() && !wanted(frame));
            return !frame.empty();
        },
        seconds);
    return frame;
}

std::vector<std::string> Wire::drain(const Filter& wanted) const {
    std::vector<std::string> frames;
    for (std::string frame = take(); !frame.empty(); frame = take()) {
        if (wanted(frame)) frames.push_back(frame);
    }
    return frames;
}

std::string Wire::take() const {
    while (true) {
        char frame[4096];
        sockaddr_ll source{};
        socklen_t size = sizeof source;
        const ssize_t length =
            recvfrom(tap_.get(), frame, sizeof frame, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&source), &size);
        if (length < 0 && errno != ENETDOWN) return {};
        if (length > 0 && source.sll_pkttype == PACKET_OUTGOING) return {frame, static_cast<size_t>(length)};
    }
}

Wire::Filter of_type(uint16_t ethertype) {
    return [ethertype](const std::string& frame) {
        const uint16_t outer = ntohs(at<uint16_t>(frame, 12));
        return outer == ethertype || (outer == ETHERTYPE_VLAN && ntohs(at<uint16_t>(frame, 16)) == ethertype);
    };
}

}  // namespace test
