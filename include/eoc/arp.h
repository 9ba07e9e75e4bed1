/*
 * Announcing the management address on "eth1": a broadcast ARP reply, then an ARP request for the gateway. The probe
 * round does it once a minute. The management VLAN here is the one that init_dev_control_env found.
 */
#pragma once

#include <eoc/base.h>

EOC_BEGIN_EXPORTS

/*
 * Announces the configured address and MAC, tagged when there is a management VLAN. Returns 0, the code of a failed
 * read of the own or the gateway's address, EOC_BUSY when their file stays busy, or -1 when a frame cannot be built or
 * sent.
 */
int send_arp_packet(const char* unused);

/*
 * Broadcast the reply that binds `mac` to `own_ip`: arp_send untagged, arp_send1 tagged with the management VLAN.
 * They return 0, or -1 when the frame is not sent, as it is not when one of the three addresses is unusable.
 */
int arp_send(const char* gateway_ip, const char* own_ip, const char* mac, const char* unused);
int arp_send1(const char* gateway_ip, const char* own_ip, const char* mac, const char* unused);

/* Broadcasts the request for the gateway from the interface's own MAC: 0 or -1. */
int arp_send_req(const char* gateway_ip, const char* own_ip, const char* unused_mac, const char* unused);

/*
 * Writes that request, without padding, to `frame`. Returns its length, which also goes to `length`: 42, or 46 with a
 * management VLAN. Returns -1 and writes nothing when an address cannot be resolved.
 */
int CreatArpReqData(uint8_t* frame, int* length, const char* own_ip, const char* gateway_ip);

/* Turns a dotted address or a host name into 4 bytes in network order. Returns 0, or -11 with all ones in `out`. */
int get_ip_addr(void* out, const char* text);

/* Turns the six hexadecimal pairs that start `text`, with or without colons, into 6 bytes. Returns 0, or else -2. */
int get_hw_addr(uint8_t* out, const char* text);

/* Reads an interface's 6-byte hardware address. Returns 1, or -1. */
int swHWAddrGet(const char* interface, uint8_t* out);

EOC_END_EXPORTS
