// The head-end's Ethernet driver with the five-port switch behind it. A program that links it answers ioctl 0x89FF on
// eth1 itself; every other ioctl goes to the kernel. It needs no set-up, and starts with everything zero.
//
// A request is known here by a line of text, with registers in hexadecimal and groups in decimal:
//
//   read E80C      write E85C 00313064      get 6      set 6: 74 2      get 1: 3      set 1: 3 100 0 31
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sim::driver {

using Words = std::vector<uint32_t>;
using Requests = std::vector<std::string>;

uint32_t reg(uint32_t offset);
void set_reg(uint32_t offset, uint32_t value);

/// Entry 0 to 15 of the VLAN table, as it was written.
uint32_t vlan_entry(uint32_t entry);

/// The words of a configuration group in the driver's order; a port's begin with its number. Groups and registers are
/// kept apart: how the real driver maps the one onto the other is its own affair.
Words group(uint32_t sub_id, uint32_t port = 0);

/// The well-formed requests since the last call, refused ones included.
Requests take_requests();

/// Fails, with EIO, the requests whose line begins with one of these texts, in place of those named before.
void refuse(const Requests& beginnings);

/// Runs `watcher` on the caller's thread before each request is carried out.
void watch(const std::function<void(const std::string& request)>& watcher);

}  // namespace sim::driver
