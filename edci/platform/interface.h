// Requests to a network interface by name. Each works on any socket, and leaves the reason for a failure in errno.
#pragma once

#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <optional>

#include "common/descriptor.h"
#include "common/mac.h"
#include "common/text.h"

namespace eoc {

/// The interface of the head-end's switch, behind which the CLTs and the management network lie.
inline constexpr char head_end_interface[] = "eth1";

/// A socket that is not handed on to shell commands.
inline Descriptor open_socket(int family, int type, int protocol) {
    return Descriptor(socket(family, type | SOCK_CLOEXEC, protocol));
}

/// An empty request that names the interface.
inline ifreq interface_request(const char* name) {
    ifreq request{};
    set_text(request.ifr_name, name);
    return request;
}

inline std::optional<int> interface_index(int socket, const char* name) {
    ifreq request = interface_request(name);
    if (ioctl(socket, SIOCGIFINDEX, &request) != 0) return std::nullopt;
    return request.ifr_ifindex;
}

inline std::optional<Mac> interface_mac(int socket, const char* name) {
    ifreq request = interface_request(name);
    if (ioctl(socket, SIOCGIFHWADDR, &request) != 0) return std::nullopt;
    return Reader(bytes_of(request.ifr_hwaddr.sa_data)).get<Mac>();
}

inline std::optional<in_addr> interface_address(int socket, const char* name) {
    ifreq request = interface_request(name);
    if (ioctl(socket, SIOCGIFADDR, &request) != 0) return std::nullopt;
    return Reader(bytes_of(request.ifr_addr)).get<sockaddr_in>().sin_addr;
}

/// The IFF_ bits.
inline std::optional<int> interface_flags(int socket, const char* name) {
    ifreq request = interface_request(name);
    if (ioctl(socket, SIOCGIFFLAGS, &request) != 0) return std::nullopt;
    return static_cast<uint16_t>(request.ifr_flags);
}

/// Makes the interface up, broadcast and multicast, but not all-multicast. Changes the flags only when they differ.
inline bool bring_interface_up(int socket, const char* name) {
    const std::optional<int> flags = interface_flags(socket, name);
    if (!flags) return false;
    ifreq request = interface_request(name);
    request.ifr_flags = static_cast<short>((*flags | IFF_UP | IFF_BROADCAST | IFF_MULTICAST) & ~IFF_ALLMULTI);
    return static_cast<uint16_t>(request.ifr_flags) == *flags || ioctl(socket, SIOCSIFFLAGS, &request) == 0;
}

}  // namespace eoc
