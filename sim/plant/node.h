// A device in its network, and how it answers each request.
#pragma once

#include <optional>

#include "sim/plant/device.h"
#include "sim/plant/wire.h"

namespace sim {

/// Modules on their way into non-volatile memory.
struct Session {
    struct Module {
        uint32_t length;
        uint32_t checksum;
        Bytes data;
    };
    uint32_t id;
    std::map<std::pair<int, int>, Module> modules;
};

struct Node : Device {
    Node* coordinator = nullptr;  ///< a CLT's is itself
    std::vector<Node*> stations;  ///< a CLT's CNUs
    Bytes factory_pib;

    // Written, but not committed.
    Bytes new_pib;
    Bytes new_firmware;
    std::optional<Session> session;

    bool reachable() const { return plugged && (!coordinator || coordinator->plugged); }
};

/// The payload of a confirmation; nothing for a request that the device refuses.
using Answer = std::optional<Bytes>;

constexpr uint8_t success = 0;

/// Carries a request out and gives the payload of its confirmation; empty for a type that no chip knows.
Bytes answer(Node& node, uint16_t type, wire::Cursor request);

/// The payload that refuses a request.
Bytes refusal(uint16_t type, uint8_t status);

// link_quality.cpp
Answer link_statistics(Node& node, wire::Cursor request);
Answer tone_map(Node& node, wire::Cursor request);

// memory.cpp
Answer read_block(Node& node, wire::Cursor request);
Answer write_block(Node& node, wire::Cursor request);
Answer commit(Node& node, wire::Cursor request);
Answer module_operation(Node& node, wire::Cursor request);

/// Starts the device again from its non-volatile memory.
void restart(Node& node);

}  // namespace sim
