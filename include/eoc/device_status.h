/* A device's status with its line alarms, and the thresholds of the other alarms. */
#pragma once

#include <eoc/alarm_params.h>
#include <eoc/device_info.h>
#include <eoc/white_list.h>

EOC_BEGIN_EXPORTS

enum { EOC_NO_ALARM = -1 };

/*
 * Sets the status of the caller's record as the probe round does: keeps its times, updates a CNU's white-list row and
 * raises the line alarms. Returns 1 when the status changed, else 0. For the thread that runs the rounds.
 */
int _set_di_elem_status(di_elem* record, uint8_t status);

/*
 * Fill `row` from the working copy's row with the MAC text that it holds. When there is none, the first adds it as
 * authorised and online (0, EOC_BUSY or EOC_TABLE_FULL) and the second gives EOC_NOT_FOUND.
 */
int _get_cnu_white_list_elem(cnu_WL_elem* row, uint32_t unused);
int _get_cnu_white_list_elem1(cnu_WL_elem* row, uint32_t unused);

/* Reloads the nine analog alarm parameters, as every round does. One that cannot be read gets built-in thresholds. */
void _read_alarm_threshold(void);

/*
 * The severity, from 2 (worst) to 5, of `value` for an enum epl_analog_param; EOC_NO_ALARM when it is within the
 * thresholds or the severity is below the record's level. A value within the thresholds clears `raised` for the
 * attenuation, the CNU rates, the CPU and the memory.
 */
int _get_alarm_level_to_qz(int32_t parameter, const epl_analog_elem* record, int32_t value, int* raised);

/* The older scale: a class from 1 to 4 (worst), or EOC_NO_ALARM. */
int _get_alarm_level(int32_t parameter, const epl_analog_elem* record, int32_t value);

/*
 * Reboots the box when it is between 02:00 and 04:59, `memory` lies between 0 and the memory parameter's second
 * threshold, and configuration id 1002 is not 0.
 */
void _reboot_check(int32_t memory);

/* Returns the attenuation unchanged: this hardware needs no correction. */
double _attenuation_revise(double attenuation);

EOC_END_EXPORTS
