/*
 * A chip's parameter block (PIB) as an image in the caller's memory, and as a file.
 *
 * An image is as long as its header says. A field that lies beyond that length, or that came with a later version of
 * the PIB, is neither read nor written, and a NULL image is left alone. The editors do not renew the checksum:
 * dcc_write_pib_data does.
 */
#pragma once

#include <eoc/device_info.h>

typedef struct pib_header {
    uint8_t major_version;
    uint8_t minor_version;
    uint16_t reserved0;
    uint16_t length; /* of the image, with this header */
    uint16_t reserved1;
    uint32_t checksum; /* the complement of the exclusive-or of the image's other 32-bit words */
} pib_header;
EOC_SIZE(pib_header, 12);

EOC_BEGIN_EXPORTS

/*
 * Returns the length of the PIB in a file and an image that the caller frees. Or it gives NULL and EOC_BAD_ARGUMENT,
 * EOC_CANNOT_OPEN, EOC_SHORT_IO or, also for a wrong checksum, EOC_NO_RESOURCE.
 */
int epf_load_pib_data(const char* path, uint8_t** image);

/* Writes `size` bytes as they stand. Returns 0, EOC_BAD_ARGUMENT, EOC_CANNOT_OPEN or EOC_SHORT_IO. */
int epf_save_pib_data(const char* path, const uint8_t* image, uint32_t size);

/* Fills in the device's role, PIB version, texts and VLAN rule; from version 3.3 also rates, power and MAC limit. */
void pib_extract_dev_info(const uint8_t* image, di_elem* device);

/*
 * Splits "first&&second&&third". Each output, unless NULL, gets up to 64 characters and no terminator. With one
 * separator only the first is written, and with none nothing is.
 */
void pib_extract_model_id(const char* text, char* first, char* second, char* third);

/* Has the cable port tag its frames with this priority (3 bits) and VLAN id (12 bits), or removes the rule. */
void pib_set_cable_port_vlan(uint8_t* image, uint32_t enable, uint32_t priority, uint32_t vlan_id);

/* Sets the priorities of four kinds of traffic. */
void pib_set_priority_options(uint8_t* image, uint8_t igmp, uint8_t unicast, uint8_t igmp_multicast,
                              uint8_t multicast_broadcast);

/* Allows or forbids automatic upgrades. */
void pib_set_auto_upgradable(uint8_t* image, uint32_t allowed);

/* Switches the IGMP options on or off; the last three exist from version 3.0. */
void pib_set_override_default_options(uint8_t* image, uint32_t override_defaults, uint32_t group_specific_queries,
                                      uint32_t all_system_queries, uint32_t forward_unknown_stream,
                                      uint32_t group_membership_interval, uint32_t report_to_nonquerier_host,
                                      uint32_t ignore_t_bit_in_group_id);

/* Set what exists from version 3.3. Of the limit and of `mitigate` the low byte is kept. */
void pib_set_cable_rate(uint8_t* image, uint32_t up_link, uint32_t down_link);
void pib_set_mac_addr_limit(uint8_t* image, uint32_t limit);
void pib_set_output_level(uint8_t* image, uint32_t level);
void pib_set_power_options(uint8_t* image, uint32_t mitigate, uint32_t correlation_threshold, uint32_t output_level);

/* The PIB holds neither setting: the first changes nothing, and the second returns 1. */
void pib_set_flow_control(uint8_t* image, uint32_t transmit, uint32_t receive);
int _pib_extract_cnu_port_amount(void);

EOC_END_EXPORTS
