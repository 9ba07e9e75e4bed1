/*
 * Programming the head-end's own switch from its table and its template. The functions run on the caller's thread, one
 * pass at a time, and log what fails in err.log.
 */
#pragma once

#include <eoc/base.h>

EOC_BEGIN_EXPORTS

/*
 * What the device-control thread does at its start: all ports in VLAN 1 with 802.1Q off, and the table's priorities and
 * storm protection, but not its management VLAN. After its first success it acts only on a table with changes pending.
 * A table that never had its storm defaults gets them, and counts as applied.
 * Returns 0, the code of a failed save, or -1 when the table cannot be loaded or a step fails.
 */
int sync_tuvo_switch_port(void);

/*
 * Applies the table, with 802.1Q on and the management VLAN, if it has changes pending. A change made meanwhile stays
 * pending. A VLAN entry or a port that fails is only logged, since the driver may refuse its fifth port.
 * Returns 0, the code of a failed save, or -1 when the table cannot be loaded or a setting of the whole switch fails.
 */
int sync_tuvo_switch_port2(void);

/*
 * Applies the template if it is marked and this process has not applied that id and version last; failures count as
 * above. The switch is dumped to /syscfg/ks8695p_{config,registers}_{before,after}_sync.txt.
 */
void sync_tuvo_conf(void);

/* Does nothing: a CLT has no configuration to apply. */
void sync_clt_conf(int unused1, int unused2);

enum { EOC_VLAN_LIST_SIZE = 16 };

/*
 * Lists the first 16 VLANs of a bitmap, of which bytes 0 to highest / 8 are read, but no more than 512. With `list`
 * NULL it only counts them. Returns 0 or EOC_BAD_ARGUMENT.
 */
int vlan_list_resolving(const uint8_t* bitmap, uint32_t list[EOC_VLAN_LIST_SIZE], uint32_t highest, uint32_t* count);

/* Sets `found` to 1 when the id is among the first `length` of the list, else to 0. Returns 0 or EOC_BAD_ARGUMENT. */
int vlan_menber_resolving(uint32_t vlan_id, const uint32_t* list, uint8_t* found, int length);

EOC_END_EXPORTS
