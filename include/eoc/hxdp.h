/*
 * HXDP, by which a management station finds the box and sets its address, management VLAN and communities: raw
 * Ethernet frames on eth1. It has no authentication, and its announce carries both communities.
 */
#pragma once

#include <eoc/base.h>

EOC_BEGIN_EXPORTS

struct ifreq;

enum {
    HXDP_ETHERTYPE = 0x88B7,
    HXDP_ANNOUNCE_SIZE = 285,
    HXDP_TAGGED_ANNOUNCE_SIZE = 289,
    HXDP_SETTING_SIZE = 256,
};

enum hxdp_result { HXDP_FAILED = -1, HXDP_NO_INTERFACE = -2 };

/* For the agent. */

/* Starts the thread that announces the box every 61 s and applies set requests: 0 or HXDP_FAILED. Call it once. */
int hxdp_pthread(void);

/*
 * Puts `community` into the first or second (`which`: 1, 2) community line of the agent's configuration, replacing the
 * file atomically. 0, also when there is no such line; HXDP_FAILED, also for a community that holds a line break, and
 * for an empty or blank one that would replace a line.
 */
int write_public(const char* community, int which);

/* Writes the address of eth1 as a dotted text into 16 bytes: 0 or HXDP_FAILED. Any socket will do. */
int get_tuvo_ip(int socket, char* out);

/* Prints the MAC address of eth1: 0 or HXDP_FAILED. */
int get_tuvo_mac(int socket, struct ifreq unused);

/* These change nothing and return their last argument. */
int set_tuvo_ip(int first, int second, int third, int result);
int set_tuvo_mac(int first, int second, int third, int result);

/* A datagram packet socket for HXDP on eth1; HXDP_FAILED when sys_check_device objects, else HXDP_NO_INTERFACE. */
int raw_socket_init(void);

/* The index of an interface that is up, uses ARP and is not the loopback; else HXDP_NO_INTERFACE. */
int sys_check_device(const char* name, int socket);

/* The steps of the thread. They share its state without a lock, so they are not for use while it runs. */

/* The thread's body. It returns, with HXDP_FAILED, only when it gets no socket. */
int hxdp_main(void);

/* Reloads the state file, takes addresses and management VLAN afresh, and resets both communities. Returns 0. */
int init_hxdp_packet(void);

/* Brings the interface up and gives its MAC address. A raw socket, HXDP_FAILED without a name, or HXDP_NO_INTERFACE. */
int raw_socket_created(const char* name, uint16_t ethertype, uint8_t* own_mac);

/* Build the untagged and the tagged announce. They return its length field, 269, or HXDP_FAILED. */
int raw_ptk_create(int socket, uint8_t frame[HXDP_ANNOUNCE_SIZE]);
int raw_ptk_create1(int socket, uint8_t frame[HXDP_TAGGED_ANNOUNCE_SIZE]);

/* Broadcasts a frame on eth1; returns the bytes sent, HXDP_FAILED or HXDP_NO_INTERFACE. */
int sendto_raw_packet(int socket, const uint8_t* frame, int length);

/* Takes one frame, if there is one, and processes it if it is HXDP to `own_mac`: 0, or HXDP_FAILED without a socket. */
int receiv_raw_packet(int socket, const uint8_t* own_mac);

/* Applies a set request and saves the state file; other messages are ignored. HXDP_FAILED for 2 bytes or fewer. */
int HXDPProcessPacket(const uint8_t* message, int length);

/* Reads a configuration id into HXDP_SETTING_SIZE bytes: 0, or HXDP_FAILED with `out` untouched. */
int get_conf_vale(int id, char* out);

EOC_END_EXPORTS
