// The raw Ethernet channel to the chips.
//
// Making a socket costs several times as much as an exchange, so one is kept underneath: opening a channel lends it,
// emptied of earlier frames, and closing takes it back. Only the holder of the command lock may do either.
#pragma once

#include <eoc/session.h>

#include "common/bytes.h"

namespace eoc {

using Session = struct int6k;
using Channel = struct channel;

inline constexpr uint16_t homeplug_ethertype = 0x88E1;

/// Brings the interface up and fills in the channel's socket, interface index and host address. False, with errno set
/// and no socket in the channel, when it cannot.
bool openchannel(Channel& wire);
void closechannel(Channel& wire);

/// Returns the number of bytes sent, or -1.
int sendpacket(const Channel& wire, Bytes frame);

/// Clears the buffer and receives one frame into it. Returns its length, 0 when none came in time, or -1.
int readpacket(const Channel& wire, MutableBytes buffer, int timeout_ms);

/// Prints a frame on standard output.
void dump_frame(Bytes frame);

}  // namespace eoc
