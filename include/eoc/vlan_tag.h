/* Management-VLAN tagging: each frame that the box sends on eth1 is sent once more, with the management VLAN's tag. */
#pragma once

#include <eoc/base.h>

EOC_BEGIN_EXPORTS

/*
 * When the head-end switch table has a management VLAN, clamps the segment size of incoming TCP connections and starts
 * the tagging thread, which keeps that VLAN for good. Call it once. Returns 0, also without a VLAN; -1 when the table
 * cannot be read, the VLAN is above 4,096 or no thread can be made.
 */
int port_link_thread_create(void);

/* The thread's body; `vlan_id` points to an int. It returns only when it cannot capture frames. */
void* get_port_link(void* vlan_id);

/* Notes the interface's MAC address as that of the frames to tag: 0, or -1 without a socket. */
int get_iface_mac(const char* name);

/* Makes the sending socket unless it exists: 0, or 1 when it cannot. */
int create_mme_socket(void);

/* Sends a tagged frame on eth1. Returns 0 whatever becomes of it. */
int sw_send_packet(const uint8_t* frame, int length);

EOC_END_EXPORTS
