// Ethernet frames and their 802.1Q tags.
#pragma once

#include <arpa/inet.h>
#include <net/ethernet.h>
#include <netpacket/packet.h>
#include <sys/socket.h>

#include "common/bytes.h"
#include "common/mac.h"
#include "common/vlan.h"

namespace eoc {

/// The longest frame that the services take in.
inline constexpr size_t frame_buffer_size = 2048;

/// Writes `frame` into `out` with a tag between its addresses and its type, and returns the tagged frame.
inline Bytes insert_vlan_tag(Bytes frame, uint16_t vlan, MutableBytes out) {
    Reader untagged(frame);
    Writer tagged(out);
    tagged.put_bytes(untagged.take(2 * sizeof(Mac)));
    tagged.put_big_endian<uint16_t>(ETHERTYPE_VLAN).put_big_endian(vlan);
    return tagged.put_bytes(untagged.rest()).written();
}

/// What a packet socket is bound or sends to.
class LinkAddress {
public:
    LinkAddress(uint16_t ethertype, int interface, uint8_t packet_type = PACKET_HOST, const Mac& mac = {})
        : address_{.sll_family = AF_PACKET,
                   .sll_protocol = htons(ethertype),
                   .sll_ifindex = interface,
                   .sll_pkttype = packet_type,
                   .sll_halen = sizeof mac} {
        std::ranges::copy(mac, address_.sll_addr);
    }

    bool bind_socket(int socket) const { return bind(socket, generic(), sizeof address_) == 0; }

    ssize_t send_from(int socket, Bytes frame) const {
        return sendto(socket, frame.data(), frame.size(), 0, generic(), sizeof address_);
    }

private:
    const sockaddr* generic() const { return reinterpret_cast<const sockaddr*>(&address_); }

    sockaddr_ll address_;
};

}  // namespace eoc
