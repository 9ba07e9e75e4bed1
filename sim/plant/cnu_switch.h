// A CNU's Ethernet switch, as far as its registers go: 7 PHYs of 32 registers on 4 pages.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace sim {

/// At power-on it has four user ports, all open, linked, auto-negotiating and in VLAN 1 (entry 0, the only one). VLANs,
/// tag awareness, rate limits and storm filters are off, and the storm level and all priorities are 0.
class CnuSwitch {
public:
    static constexpr int phys = 7;
    static constexpr int registers = 32;
    static constexpr int pages = 4;

    CnuSwitch();

    /// A register, whichever page is selected. PHY 0 register 16 selects the page, and is the same on all of them.
    uint16_t get(int phy, int reg, int page) const;
    void set(int phy, int reg, int page, uint16_t data, uint16_t mask = 0xFFFF);

    /// What the switch senses on a port.
    void set_link(int port, bool up);
    void set_loop(int port, bool looped);

    /// What the registers mean for a user port: its VLAN, 0 while tags are ignored, and its rate limit in direction 0.
    bool port_is_open(int port) const;
    int port_vlan(int port) const;
    int port_megabits(int port) const;

    /// The page that the management bus reaches now.
    int page() const;

    /// Carries out a stored command block. False, and nothing done, when it is malformed.
    bool apply(std::string_view block);

    /// Back to the power-on values, but for what it senses.
    void restart();

private:
    std::array<uint16_t, phys * registers * pages> values_{};
};

}  // namespace sim
