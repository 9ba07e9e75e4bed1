// Finding a host's address.
#pragma once

#include <netdb.h>
#include <netinet/in.h>

#include <optional>

#include "common/bytes.h"

namespace eoc {

/// The first IPv4 address of a name or of an address text.
inline std::optional<in_addr> look_up_host(const char* text) {
    const addrinfo wanted{.ai_family = AF_INET};
    addrinfo* found = nullptr;
    if (getaddrinfo(text, nullptr, &wanted, &found) != 0) return std::nullopt;
    const auto first = Reader(bytes_of(*found->ai_addr)).get<sockaddr_in>();
    freeaddrinfo(found);
    return first.sin_addr;
}

}  // namespace eoc
