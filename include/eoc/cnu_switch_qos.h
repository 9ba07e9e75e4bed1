/*
 * Quality of service in a CNU's switch. Several sources offer a frame a priority of 0 to 3; the source with the highest
 * level wins, and the priority chooses one of up to four queues. Ports are 0 to 5. See cnu_switch.h for what all
 * setters and getters share.
 */
#pragma once

#include <eoc/cnu_switch.h>

EOC_BEGIN_EXPORTS

/* Sets up 1 to 4 queues and spreads the priorities over them; four queues also get flow control. Needs a session. */
int rtl8306_qos_init(struct int6k* session, uint32_t queues);

/* Sets the number of queues, 1 to 4, and appends a soft reset. Needs a session. */
int rtl8306_setAsicQosPortQueueNum(struct int6k* session, uint32_t queues);

/* Appends the soft reset by which the switch takes up its queue settings. */
int rtl8306e_qos_softReset_set(struct int6k* session);

/* Both set the queue of a priority. The second needs a session and gives RTL8306_OUT_OF_RANGE for a bad value. */
int rtl8306_setAsicQosPrioritytoQIDMapping(struct int6k* session, uint32_t priority, uint32_t queue);
int Func_SetInterPrioToQueue(struct int6k* session, uint32_t priority, uint32_t queue);

/*
 * Sets the weighted round-robin of set 0 or 1: the four queues' weights (up to 127; only the last two may be 0), then
 * two little-endian values of 11 bits. Needs a session; RTL8306_OUT_OF_RANGE for a bad set or weight.
 */
int Func_SetWRR(struct int6k* session, uint32_t set, const uint8_t settings[8]);

/* Sets a queue's flow-control threshold (0 to 127) of type 0 or 1, for switching off (0) or on (1), in set 0 or 1. */
int rtl8306e_qos_queFlcThr_set(struct int6k* session, uint32_t queue, uint32_t type, uint32_t on, uint32_t set,
                               uint32_t value);

/* Sets a port's flow-control thresholds, a byte each, for direction 0 or 1. */
int rtl8306e_qos_portFlcThr_set(struct int6k* session, uint32_t port, uint32_t on_threshold, uint32_t off_threshold,
                                uint32_t direction);

/* Switches flow control for one queue of a port. */
int rtl8306e_qos_queFlcEnable_set(struct int6k* session, uint32_t port, uint32_t queue, uint32_t on);

/* The priority that a port gives its frames. */
int rtl8306_setAsicQosPortBasedPriority(struct int6k* session, uint32_t port, uint32_t priority);
int SetPortQoS(struct int6k* session, uint32_t port, uint32_t priority);
int rtl8306_getAsicQosPortBasedPriority(struct int6k* session, uint32_t port, uint32_t* priority);

/* A port's 802.1Q-based priority. */
int rtl8306_setAsicQos1QBasedPriority(struct int6k* session, uint32_t port, uint32_t priority);
int rtl8306_getAsicQos1QBasedPriority2(struct int6k* session, uint32_t port, uint32_t* priority);

/* Sets that of port `port` + 1. It reads the register first, but does not depend on the answer. */
int rtl8306_setAsicQos1QBasedPriority2(struct int6k* session, uint32_t port, uint32_t priority);

/* Both set the priority of frames whose 802.1Q tag has `tag_priority`, 0 to 7. */
int rtl8306_setAsicQos1QtagPriorityto2bitPriority(struct int6k* session, uint32_t tag_priority, uint32_t priority);
int rtl8306e_qos_1pPriRemap_set(struct int6k* session, uint32_t tag_priority, uint32_t priority);

/* The priority of DSCP class 0 to 15. */
int rtl8306_setAsicQosDSCPBasedPriority(struct int6k* session, uint32_t dscp_class, uint32_t priority);
int rtl8306_getAsicQosDSCPBasedPriority(struct int6k* session, uint32_t dscp_class, uint32_t* priority);

/* Sets a port's priority (source 0), its 802.1Q-based one (1), that of a tag priority (2) or of a DSCP class (3). */
int rtl8306_setPrioritySourcePriority(struct int6k* session, uint32_t source, uint32_t index, uint32_t priority);

/* Whether a port heeds source 1 to 4. The setter needs a session. */
int rtl8306_setAsicQosPriorityEnable(struct int6k* session, uint32_t port, uint32_t source, uint32_t on);
int rtl8306_getAsicQosPriorityEnable(struct int6k* session, uint32_t port, uint32_t source, uint32_t* on);

/*
 * The level, 0 to 4, of source 0 to 3, or those of all four. The setters need a session; the getters give
 * EOC_BAD_ARGUMENT when the switch holds more than one level for a source.
 */
int rtl8306_setAsicQosPktPriorityAssign(struct int6k* session, uint32_t source, uint32_t level);
int rtl8306_getAsicQosPktPriorityAssign(struct int6k* session, uint32_t source, uint32_t* level);
int rtl8306_setPrioritySourceArbit(struct int6k* session, const uint32_t levels[4]);
int rtl8306_getPrioritySourceArbit(struct int6k* session, uint32_t levels[4]);

/* Sets the levels, 0 to 5, of sources 0 to 4; RTL8306_OUT_OF_RANGE for a higher one. */
int Func_SetPriSrcArbit(struct int6k* session, const uint32_t levels[5]);

/* Whether a port remarks the 802.1p priority; it does when `on` is 1. The setter needs a session. */
int rtl8306_setAsic1pRemarkingVlan(struct int6k* session, uint32_t port, uint32_t on);
int rtl8306_getAsic1pRemarkingVlan(struct int6k* session, uint32_t port, uint32_t* on);

/* The 802.1p priority, 0 to 7, that remarking uses for index 0 to 3. Both need a session. */
int rtl8306_setAsic1pRemarkingPriority(struct int6k* session, uint32_t index, uint32_t tag_priority);
int rtl8306_getAsic1pRemarkingPriority(struct int6k* session, uint32_t index, uint32_t* tag_priority);

EOC_END_EXPORTS
