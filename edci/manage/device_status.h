// Setting a device of the table online or offline.
#pragma once

#include <eoc/device_status.h>

#include "edci/manage/device_table.h"

namespace eoc {

/// As _set_di_elem_status, with no lock held while the agent is called.
int set_status(Device& device, uint8_t status);

/// The CNU's white-list row, added if need be, in `row`. Returns what _get_cnu_white_list_elem returns.
int register_cnu(const char* mac, cnu_WL_elem& row);

/// What is logged, with the MAC text, when that fails.
inline constexpr char no_white_list_row_message[] = "--ERR-- get CNU white list elem **ERROR** !";

}  // namespace eoc
