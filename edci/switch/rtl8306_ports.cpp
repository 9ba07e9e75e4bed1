// The ports of a CNU's switch: power, link, speed, rate limits and loop detection.
#include <eoc/cnu_switch_ports.h>

#include <initializer_list>

#include "edci/switch/rtl8306.h"

using namespace eoc;
using namespace eoc::rtl8306;

namespace {

// The standard registers of a PHY (IEEE 802.3 clause 22).

constexpr Field control(uint32_t phy) { return whole_register(phy, 0, 0); }
constexpr uint32_t control_full_duplex = 0x0100;
constexpr uint32_t control_restart = 0x0200;
constexpr uint32_t control_negotiate = 0x1000;
constexpr uint32_t control_speed_100 = 0x2000;

constexpr Field port_power(uint32_t port) { return {.phy = port, .reg = 0, .page = 0, .bit = 11, .off = true}; }
constexpr Field link_up(uint32_t phy) { return {.phy = phy, .reg = 1, .page = 0, .bit = 2}; }

constexpr Field advertisement(uint32_t phy) { return whole_register(phy, 4, 0); }
constexpr Field partner_ability(uint32_t phy) { return whole_register(phy, 5, 0); }
constexpr uint32_t selector_bits = 0x001F;
constexpr uint32_t selector_ethernet = 0x0001;
constexpr uint32_t ability_pause = 0x0400;
constexpr uint32_t ability_of(uint32_t capability) { return 0x0200 >> capability; }

/// A PHY advertises its capability and all lesser ones.
constexpr uint32_t advertised(uint32_t capability) {
    uint32_t abilities = ability_pause | selector_ethernet;
    for (; capability <= RTL8306_10_HALF; ++capability) abilities |= ability_of(capability);
    return abilities;
}

// The switch's own registers.

struct RateLimit {
    Field on;
    Field rate;
};

constexpr RateLimit rate_limit(uint32_t port, uint32_t direction) {
    if (direction == 0) {
        return {.on = {.phy = 0, .reg = 21, .page = 3, .bit = 15, .off = true},
                .rate = {.phy = phy_of(port), .reg = 21, .page = 2, .width = 11}};
    }
    return {.on = {.phy = phy_of(port), .reg = 18, .page = 2, .bit = 15},
            .rate = {.phy = phy_of(port), .reg = 18, .page = 2, .width = 11}};
}

constexpr Field rate_control_on(uint32_t port) { return {.phy = phy_of(port), .reg = 18, .page = 2, .bit = 11}; }
constexpr Field rate_control_value(uint32_t port) {
    return {.phy = phy_of(port), .reg = 18, .page = 2, .bit = 13, .width = 2};
}

constexpr Field flow_control_auto_off{.phy = 3, .reg = 23, .page = 0, .bit = 0};

constexpr Field loop_detection{.phy = 0, .reg = 16, .page = 0, .bit = 2};
constexpr Field loop_time(uint32_t page) { return {.phy = 4, .reg = 23, .page = page, .bit = 13, .width = 2}; }
constexpr Field loop_found(uint32_t port) { return {.phy = port, .reg = 24, .page = 0, .bit = 8}; }

constexpr Field bridging_mac(uint32_t pair) { return whole_register(3, 16 + pair, 0); }

}  // namespace

// Power and link.

int OpenPort(Session* session, uint32_t port) {
    return port > uplink_port ? EOC_BAD_ARGUMENT : append_among_ones(session, port_power(port), 1);
}

int ClosePort(Session* session, uint32_t port) {
    return port > uplink_port ? EOC_BAD_ARGUMENT : append(session, port_power(port), 0);
}

int GetPortStateNow(Session* session, uint32_t port, uint8_t* powered) {
    if (port > uplink_port || !powered) return EOC_BAD_ARGUMENT;
    uint32_t on = 0;
    if (const int result = read(session, port_power(port), &on)) return result;
    *powered = on;
    return EOC_OK;
}

int SetPortState(Session* session, uint32_t port, uint32_t state) {
    if (port == 0 || port > uplink_port) return EOC_BAD_ARGUMENT;
    return state == 1 ? ClosePort(session, port) : EOC_OK;
}

int rtl8306_getAsicPHYLinkStatus(Session* session, uint32_t phy, uint32_t* up) {
    return read(session, link_up(phy), up);
}

int rtl8306_getAsicPHYPortsAmount(Session* session, uint32_t* ports) {
    static constexpr Field witnesses[] = {partner_ability(0), partner_ability(5), advertisement(5), advertisement(6),
                                          partner_ability(6)};
    constexpr int witnesses_needed = 4;
    if (!ports) return EOC_BAD_ARGUMENT;

    int ethernet = 0;
    for (const Field& witness : witnesses) {
        uint32_t abilities = 0;
        if (const int result = read(session, witness, &abilities)) return result;
        ethernet += (abilities & selector_bits) == selector_ethernet;
    }
    *ports = ethernet >= witnesses_needed ? EOC_CNU_PORTS : 0;
    return EOC_OK;
}

// Speed and duplex.

int rtl8306_setAsicEthernetPHY(Session* session, uint32_t phy, uint32_t negotiate, uint32_t capability, uint32_t speed,
                               uint32_t full_duplex) {
    if (phy > last_phy || capability < RTL8306_100_FULL || capability > RTL8306_10_HALF) return EOC_BAD_ARGUMENT;
    if (speed != 10 && speed != 100) return EOC_BAD_ARGUMENT;

    uint32_t settings = 0;
    if (negotiate == 1) settings |= control_negotiate | control_restart;
    if (speed == 100) settings |= control_speed_100;
    if (full_duplex == 1) settings |= control_full_duplex;
    append(session, advertisement(phy), advertised(capability));
    return append(session, control(phy), settings);
}

int rtl8306_getAsicEthernetPHY(Session* session, uint32_t phy, uint32_t* negotiate, uint32_t* capability,
                               uint32_t* speed, uint32_t* full_duplex) {
    if (!session || !negotiate || !capability || !speed || !full_duplex) return EOC_BAD_ARGUMENT;
    if (phy > last_phy) return RTL8306_OUT_OF_RANGE;

    uint32_t settings = 0;
    if (const int result = read(session, control(phy), &settings)) return result;
    *negotiate = (settings & control_negotiate) != 0;
    *speed = settings & control_speed_100 ? 100 : 10;
    *full_duplex = (settings & control_full_duplex) != 0;

    uint32_t abilities = 0;
    if (const int result = read(session, advertisement(phy), &abilities)) return result;
    for (const uint32_t better : {RTL8306_10_HALF, RTL8306_10_FULL, RTL8306_100_HALF, RTL8306_100_FULL}) {
        if (abilities & ability_of(better)) *capability = better;
    }
    return EOC_OK;
}

int SetPortMode(Session* session, uint32_t phy, int speed_code, int duplex_code, int forced) {
    uint32_t capability = RTL8306_10_HALF;
    if (speed_code == 0 && duplex_code == 0) capability = RTL8306_100_FULL;
    if (speed_code == 0 && duplex_code == 1) capability = RTL8306_100_HALF;
    if (speed_code == 1 && duplex_code == 0) capability = RTL8306_10_FULL;

    const uint32_t speed = capability <= RTL8306_100_HALF ? 100 : 10;
    const bool full_duplex = !forced || capability == RTL8306_100_FULL || capability == RTL8306_10_FULL;
    return rtl8306_setAsicEthernetPHY(session, phy, !forced, capability, speed, full_duplex);
}

// Rates.

int rtl8306_setAsicQosPortRate(Session* session, uint32_t port, uint32_t rate, uint32_t direction, uint32_t on) {
    if (port > last_port || rate > RTL8306_RATE_UNLIMITED || direction > 1) return EOC_BAD_ARGUMENT;
    const RateLimit limit = rate_limit(port, direction);
    const int result = append(session, limit.on, on != 0);
    return on ? append(session, limit.rate, rate) : result;
}

int rtl8306_getAsicQosPortRate(Session* session, uint32_t port, uint32_t* rate, uint32_t direction, uint32_t* on) {
    if (port > last_port || direction > 1 || !rate || !on) return EOC_BAD_ARGUMENT;
    const RateLimit limit = rate_limit(port, direction);
    if (const int result = read(session, limit.on, on)) return result;
    return read(session, limit.rate, rate);
}

int SetPortSpeed(Session* session, uint32_t port, uint32_t rate, uint32_t direction) {
    if (!session) return EOC_BAD_ARGUMENT;
    if (port > last_port || direction > 1) return RTL8306_OUT_OF_RANGE;
    if (rate != 0 && rate < RTL8306_RATE_UNLIMITED) {
        return rtl8306_setAsicQosPortRate(session, port, rate, direction, 1);
    }

    // Switching direction 0 off would lift the other ports' limits too, so it stays on with the top rate.
    return rtl8306_setAsicQosPortRate(session, port, RTL8306_RATE_UNLIMITED, direction, direction == 0);
}

int Func_SetPortRateCtrlEnable(Session* session, uint32_t port, uint32_t on, uint32_t value) {
    if (!session) return EOC_BAD_ARGUMENT;
    if (port > last_port || on > 1) return RTL8306_OUT_OF_RANGE;

    // One command sets both fields, with ones around them.
    const Field flag = rate_control_on(port);
    const Field bits = rate_control_value(port);
    const uint16_t mask = flag.mask() | bits.mask();
    return rtl8306_setAsicPhyReg(session, flag.phy, flag.reg, flag.page, flag.encode(on) | bits.encode(value) | ~mask,
                                 mask);
}

int rtl8306_setAsicQosAutoTurnOffFlowControl(Session* session, uint32_t on) {
    return append(session, flow_control_auto_off, on != 0);
}

// Loop detection.

int rtl8306_setAsicLoopen(Session* session, uint32_t on) {
    return !session || on > 1 ? EOC_BAD_ARGUMENT : append(session, loop_detection, on);
}

int rtl8306_set_loop_time(Session* session, uint32_t code) {
    if (!session) return EOC_BAD_ARGUMENT;
    append(session, loop_time(0), code);
    return append(session, loop_time(1), code);
}

int rtl8306_loop_detect_time(Session* session, uint32_t code) { return rtl8306_set_loop_time(session, code); }

int rtl8306_getAsicLoopDetection(Session* session, uint32_t port, uint32_t* loop) {
    return port >= EOC_CNU_PORTS ? EOC_BAD_ARGUMENT : read(session, loop_found(port), loop);
}

int rtl8306_setbridging_mac(Session* session, const uint8_t mac[6]) {
    if (!session || !mac) return EOC_BAD_ARGUMENT;
    const uint8_t last_byte = mac[5] + 1;
    append(session, bridging_mac(0), mac[0] | mac[1] << 8);
    append(session, bridging_mac(1), mac[2] | mac[3] << 8);
    return append(session, bridging_mac(2), mac[4] | last_byte << 8);
}
