#include "edci/platform/message.h"

#include <cstdio>

namespace eoc {
namespace {

/// The type of what a chip says unasked.
constexpr uint16_t indication = 0xA046;

}  // namespace

bool is_from_peer(const Channel& wire, Bytes frame) {
    const Mac peer = std::to_array(wire.peer);
    return peer == LMA || peer == broadcast_mac || peer == Reader(frame).get<EthernetHeader>().source;
}

int ReadMME(Session& session, uint16_t type) {
    std::ranges::fill(buffer_of(session), 0);
    return receive_until(session, [&](Bytes frame) {
        Reader reader(frame);
        const auto headers = reader.get<Headers>();
        if (!reader.ok() || !headers.is_vendor_message()) return false;
        if (headers.vendor.type == indication) {
            puts("vendor indication");
            dump_frame(frame);
        }
        return headers.vendor.type == type && is_from_peer(*session.channel, frame);
    });
}

}  // namespace eoc
