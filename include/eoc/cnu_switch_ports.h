/*
 * The ports of a CNU's switch: power, speed, rate limits, storm filters and loop detection. See cnu_switch.h for what
 * all setters and getters share.
 */
#pragma once

#include <eoc/cnu_switch.h>

EOC_BEGIN_EXPORTS

/* Rates count units of 65,536 bit/s. */
enum { RTL8306_RATE_UNLIMITED = 1526 };

/* The best that a port advertises. */
enum rtl8306_capability { RTL8306_100_FULL = 1, RTL8306_100_HALF = 2, RTL8306_10_FULL = 3, RTL8306_10_HALF = 4 };

/* Power port 0 to 4 up or down, and read whether it is up. */
int OpenPort(struct int6k* session, uint32_t port);
int ClosePort(struct int6k* session, uint32_t port);
int GetPortStateNow(struct int6k* session, uint32_t port, uint8_t* powered);

/* Closes port 1 to 4 when `state` is 1, and does nothing for another state. */
int SetPortState(struct int6k* session, uint32_t port, uint32_t state);

/* Reads whether a PHY has a link. */
int rtl8306_getAsicPHYLinkStatus(struct int6k* session, uint32_t phy, uint32_t* up);

/* Reads the number of user ports: 4 when the PHYs answer like those of a switch, else 0. */
int rtl8306_getAsicPHYPortsAmount(struct int6k* session, uint32_t* ports);

/*
 * Write and read how a PHY links: `negotiate` and `full_duplex` are on when 1, `speed` is 10 or 100. The getter gives
 * RTL8306_OUT_OF_RANGE for a bad PHY, and leaves `capability` as it is when nothing is advertised.
 */
int rtl8306_setAsicEthernetPHY(struct int6k* session, uint32_t phy, uint32_t negotiate, uint32_t capability,
                               uint32_t speed, uint32_t full_duplex);
int rtl8306_getAsicEthernetPHY(struct int6k* session, uint32_t phy, uint32_t* negotiate, uint32_t* capability,
                               uint32_t* speed, uint32_t* full_duplex);

/* Forces a PHY to a speed (0: 100, 1: 10) and duplex (0: full, 1: half), or has it negotiate up to them. */
int SetPortMode(struct int6k* session, uint32_t phy, int speed_code, int duplex_code, int forced);

/* The rate limit of port 0 to 5 in direction 0 or 1. Direction 0 is switched on and off for all ports together. */
int rtl8306_setAsicQosPortRate(struct int6k* session, uint32_t port, uint32_t rate, uint32_t direction, uint32_t on);
int rtl8306_getAsicQosPortRate(struct int6k* session, uint32_t port, uint32_t* rate, uint32_t direction, uint32_t* on);

/*
 * Limits one port's rate without touching the others; 0 and rates above 1,525 lift the limit. Needs a session;
 * RTL8306_OUT_OF_RANGE for a bad port or direction.
 */
int SetPortSpeed(struct int6k* session, uint32_t port, uint32_t rate, uint32_t direction);

/* Sets a port's rate-control flag and 2-bit value. Needs a session; RTL8306_OUT_OF_RANGE for a bad port or flag. */
int Func_SetPortRateCtrlEnable(struct int6k* session, uint32_t port, uint32_t on, uint32_t value);

/* Whether flow control turns itself off. */
int rtl8306_setAsicQosAutoTurnOffFlowControl(struct int6k* session, uint32_t on);

/* The storm filter of type 1 (broadcast), 2 or 3; it is on when `on` is 1. */
int rtl8306_setAsicStormFilterEnable(struct int6k* session, uint32_t type, uint32_t on);
int rtl8306_getAsicStormFilterEnable(struct int6k* session, uint32_t type, uint32_t* on);

/* Sets the storm level 0, 10, 20, 40, 80, 160, 320 or 640. Needs a session; RTL8306_OUT_OF_RANGE for another level. */
int rtl8306_set_stormfilter(struct int6k* session, uint32_t level);

/* Both read the storm level; settings that are no level read as 0. */
int rtl8306_getAsicStormFilter(struct int6k* session, uint32_t* level);
int rtl8306_get_storm_lever(struct int6k* session, uint32_t* level);

/* Sets what a level is made of. Needs a session; RTL8306_OUT_OF_RANGE for a count or time above 3. */
int rtl8306_setAsicStormFilter1(struct int6k* session, uint32_t trigger_count, uint32_t filter_time, uint32_t flag_a,
                                uint32_t flag_b, uint32_t flag_c);

/* The same with flag c cleared. Writes its settings to err.log. */
int rtl8306_setAsicStormFilter(struct int6k* session, uint32_t trigger_count, uint32_t filter_time, uint32_t flag_a,
                               uint32_t flag_b);

/* Switches loop detection off (0) or on (1). Needs a session. */
int rtl8306_setAsicLoopen(struct int6k* session, uint32_t on);

/* Both set the loop detection's time code, cut to 2 bits. They need a session. */
int rtl8306_loop_detect_time(struct int6k* session, uint32_t code);
int rtl8306_set_loop_time(struct int6k* session, uint32_t code);

/* Reads whether user port 0 to 3 has a loop. */
int rtl8306_getAsicLoopDetection(struct int6k* session, uint32_t port, uint32_t* loop);

/* Gives the switch its own address: the CNU's `mac` with the last byte raised by one, without carry. */
int rtl8306_setbridging_mac(struct int6k* session, const uint8_t mac[6]);

EOC_END_EXPORTS
