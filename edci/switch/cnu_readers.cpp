// Single values from the switch of a named CNU.
#include <eoc/cnu_switch_ports.h>
#include <eoc/cnu_switch_qos.h>
#include <eoc/cnu_switch_readers.h>
#include <eoc/cnu_switch_vlan.h>

#include "common/bytes.h"
#include "edci/command/exchange.h"

using namespace eoc;
using command::logger;

namespace {

/// Runs `work` with the CNU addressed and the command lock held.
int with_cnu(Session* session, const char* mac, auto work) {
    const Sequence sequence(session, mac);
    return sequence ? work() : sequence.result();
}

/// Asks a getter of the form (session, arguments..., uint32_t* value), and narrows its value to what `out` takes.
template <class Value>
int ask(Session* session, const char* mac, Value* out, auto getter, auto... arguments) {
    return with_cnu(session, mac, [&]() -> int {
        if (!out) return EOC_BAD_ARGUMENT;
        uint32_t value = 0;
        const int result = getter(session, arguments..., &value);
        if (result == EOC_OK) *out = value;
        return result;
    });
}

/// Asks for a flag that is returned in place of a code.
int ask_flag(Session* session, const char* mac, int (*getter)(Session*, uint32_t*)) {
    return with_cnu(session, mac, [&]() -> int {
        uint32_t flag = 0;
        if (getter(session, &flag) != EOC_OK) return RTL8306_READ_FAILED;
        return flag;
    });
}

/// A rate limit in Mbit/s, rounded half up; 0 for none. Direction 1 lets one unit more pass than its register says.
bool read_megabits(Session* session, uint32_t port, uint32_t direction, uint32_t& megabits) {
    constexpr uint32_t bits_per_unit = 65'536, bits_per_megabit = 1'000'000;
    uint32_t rate = 0, on = 0;
    if (rtl8306_getAsicQosPortRate(session, port, &rate, direction, &on) != EOC_OK) return false;

    const uint32_t bits = (rate + direction) * bits_per_unit;
    megabits = on && rate < RTL8306_RATE_UNLIMITED ? (bits + bits_per_megabit / 2) / bits_per_megabit : 0;
    return true;
}

rtl8306_port_mode forced_mode(uint32_t speed, uint32_t full_duplex) {
    if (speed == 100) return full_duplex ? RTL8306_MODE_100_FULL : RTL8306_MODE_100_HALF;
    return full_duplex ? RTL8306_MODE_10_FULL : RTL8306_MODE_10_HALF;
}

}  // namespace

int dcc_rtl8306_get_VLAN_tag_flag(Session* session, const char* mac) {
    return ask_flag(session, mac, rtl8306_getAsicVlanTagAware);
}

int dcc_get_cnu_switch_vlan_ingressfilter(Session* session, const char* mac) {
    return ask_flag(session, mac, rtl8306_getAsicVlanIngressFilter);
}

int dcc_rtl8306_get_VLAN_mode_tag(Session* session, const char* mac, uint32_t* off) {
    return ask(session, mac, off, rtl8306_getVlanTagAware);
}

int dcc_rtl8306_get_multi_port_stat(Session* session, const char* mac, uint32_t* ports) {
    if (!session || !mac || !ports) return EOC_BAD_ARGUMENT;
    return with_cnu(session, mac, [&] {
        const int result = rtl8306_getAsicPHYPortsAmount(session, ports);
        return logger.check(result, "##ERR## Check multi-port status **ERROR** !", mac);
    });
}

int dcc_rtl8306_get_PVID(Session* session, const char* mac, uint8_t port, uint16_t* pvid) {
    return ask(session, mac, pvid, rtl8306_getPvid, port);
}

int dcc_rtl8306_get_port_link_stat(Session* session, const char* mac, uint8_t port, uint8_t* up) {
    return ask(session, mac, up, rtl8306_getAsicPHYLinkStatus, port);
}

int dcc_get_port_status_openoroff(Session* session, const char* mac, uint8_t port, uint8_t* powered) {
    return with_cnu(session, mac, [&] { return GetPortStateNow(session, port, powered); });
}

int dcc_rtl8306_get_port_prio(Session* session, const char* mac, uint8_t port, uint8_t* priority) {
    return ask(session, mac, priority, rtl8306_getAsicQosPortBasedPriority, port);
}

int dcc_rtl8306_get_port_rate_limit(Session* session, const char* mac, uint8_t port, uint32_t* direction0,
                                    uint32_t* direction1) {
    return with_cnu(session, mac, [&] {
        const bool read = direction0 && direction1 && read_megabits(session, port, 0, *direction0) &&
                          read_megabits(session, port, 1, *direction1);
        return read ? EOC_OK : EOC_BAD_ARGUMENT;
    });
}

int dcc_rtl8306_get_auto_full(Session* session, const char* mac, uint32_t phy, uint8_t* mode) {
    if (!session || !mac || !mode) return EOC_BAD_ARGUMENT;
    const Sequence sequence(session, mac, CommandLock::quietly);
    if (!sequence) return sequence.result() == EOC_BUSY ? RTL8306_PORT_MODE_BUSY : sequence.result();

    uint32_t negotiate = 0, capability = 0, speed = 0, full_duplex = 0;
    const int result = rtl8306_getAsicEthernetPHY(session, phy, &negotiate, &capability, &speed, &full_duplex);
    if (result == EOC_OK) *mode = negotiate ? RTL8306_MODE_AUTO : forced_mode(speed, full_duplex);
    return result;
}

int dcc_rtl8306_get_loop_detection(Session* session, const char* mac, uint32_t port, uint32_t* loop) {
    return with_cnu(session, mac, [&] {
        give(loop, 0);
        return rtl8306_getAsicLoopDetection(session, port, loop);
    });
}

int dcc_rtl8306_get_map_8021p(Session* session, const char* mac, uint32_t index, uint32_t* tag_priority) {
    return ask(session, mac, tag_priority, rtl8306_getAsic1pRemarkingPriority, index);
}

int dcc_rtl8306_get_8021p_qos(Session* session, const char* mac, uint32_t index, uint32_t* tag_priority) {
    return with_cnu(session, mac, [&]() -> int {
        if (!tag_priority) return EOC_BAD_ARGUMENT;
        if (rtl8306_getAsic1pRemarkingPriority(session, index, tag_priority) != EOC_OK) return RTL8306_READ_FAILED;
        return EOC_OK;
    });
}

int dcc_get_cnu_switch_storm_lever(Session* session, const char* mac, uint32_t* level) {
    return ask(session, mac, level, rtl8306_get_storm_lever);
}

int dcc_get_cnu_switch_strom_en(Session* session, const char* mac, uint32_t type, uint32_t* on) {
    return ask(session, mac, on, rtl8306_getAsicStormFilterEnable, type);
}

int dcc_get_cnu_switch_clear_flash(Session* session, const char* mac) {
    return with_cnu(session, mac, [&] { return rtl8306_ClearFlash(session); });
}
