// Every CNU, known by its number from 0, carries data that tells it from all others.
//
// A garbled answer has one byte changed or is cut short, and outside a PIB nothing can notice that. So a record may
// hold nonsense while the line is noisy. But any two marks differ in two bytes or more, and nonsense is never another's
// mark.
#pragma once

#include <eoc/cnu_switch_list.h>
#include <eoc/device_info.h>
#include <eoc/white_list.h>

#include "sim/plant/plant.h"

namespace soak {

/// Ends the soak unless `holds`.
void require(bool holds, std::string_view mac, const char* promise);

void mark(sim::Device& cnu, int number);

/// What the agent writes: the CNU's VLANs, and a word of its white-list row.
rtk8306_dev_elem marked_settings(int number);
uint32_t marked_word(int number);

/// These hold at any time.
void require_nothing_foreign(const di_elem& record);
void require_nothing_foreign(const cnu_WL_elem& row);
void require_own_pib(const sim::Device& cnu, int number);

/// Holds after some rounds on a quiet line: what each round reads anew is right again.
void require_recovered(const di_elem& record, int number);

}  // namespace soak
