// Vendor management messages: their headers, and the wait for a confirmation.
#pragma once

#include <climits>

#include "common/clock.h"
#include "common/mac.h"
#include "edci/platform/channel.h"

namespace eoc {

/// The local management address, to which every chip answers.
inline constexpr Mac LMA{0x00, 0xB0, 0x52, 0x00, 0x00, 0x01};
inline constexpr char lma_text[] = "00:B0:52:00:00:01";

using Oui = std::array<uint8_t, 3>;
inline constexpr Oui vendor_oui{LMA[0], LMA[1], LMA[2]};

/// The message types of the requests.
enum class Message : uint16_t {
    version = 0xA000,
    reset = 0xA01C,
    write_block = 0xA020,
    read_block = 0xA024,
    commit_blocks = 0xA028,
    link_statistics = 0xA030,
    network_info = 0xA038,
    manufacturer = 0xA054,
    membership = 0xA078,
    factory_defaults = 0xA07C,
    open_close = 0xA088,
    tone_map = 0xA090,
    mdio = 0xA09C,
    module_operation = 0xA0B0,
};

constexpr uint16_t confirmation_of(Message request) { return static_cast<uint16_t>(request) + 1; }

struct EthernetHeader {
    Mac destination;
    Mac source;
    uint16_t ethertype = __builtin_bswap16(homeplug_ethertype);
};

struct [[gnu::packed]] IntellonHeader {
    uint8_t version = 0;
    uint16_t type;
    Oui oui = vendor_oui;
};

/// What every message starts with. Its payload follows.
struct Headers {
    EthernetHeader ethernet;
    IntellonHeader vendor;

    bool is_homeplug() const { return ethernet.ethertype == EthernetHeader{}.ethertype; }
    bool is_vendor_message() const { return vendor.version == 0 && vendor.oui == vendor_oui; }
};
EOC_SIZE(Headers, 20);

/// The frame in the session's buffer: the request that was built there, or the last one received.
inline Bytes frame_of(const Session& session) {
    return {session.frame, static_cast<size_t>(std::clamp<int>(session.frame_length, 0, MME_FRAME_SIZE))};
}

inline MutableBytes buffer_of(const Session& session) { return {session.frame, MME_FRAME_SIZE}; }

/// Whether the frame is from the channel's peer. Any device may answer for an address that is not one device's own.
bool is_from_peer(const Channel& wire, Bytes frame);

/// Receives frames into the session's buffer until one is `wanted`. Returns its length, 0 when none came in time, or
/// -1.
///
/// Each frame starts the channel's time-out anew, but only up to ten times its length in all.
int receive_until(Session& session, auto wanted) {
    // Widened first: the field lies at an unaligned address, to which no reference may be bound.
    const int64_t timeout_ms = std::min<int64_t>(session.channel->timeout_ms, INT_MAX);
    const Deadline end(10 * timeout_ms);
    for (int64_t wait_ms = timeout_ms;;) {
        session.frame_length = readpacket(*session.channel, buffer_of(session), static_cast<int>(wait_ms));
        if (session.frame_length <= 0 || wanted(frame_of(session))) return session.frame_length;
        wait_ms = std::min(timeout_ms, end.remaining_ms());
        if (wait_ms == 0) return session.frame_length = 0;
    }
}

/// Sends the session's frame. Returns the number of bytes sent, or -1.
inline int SendMME(const Session& session) { return sendpacket(*session.channel, frame_of(session)); }

/// Clears the session's buffer and waits for the peer's message of this type, as receive_until() does.
int ReadMME(Session& session, uint16_t type);

}  // namespace eoc
