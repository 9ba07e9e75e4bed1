/*
 * Copies between the records that hold a CNU's switch settings.
 *
 * A port's settings are its enable, PVID, VLAN mode, priority, 802.1p priority and both rate limits, and for a trunk
 * its VLAN bitmap. The storm settings are three enables and one level; records that have them for each port keep them
 * in port 0. A value that is too wide for its new field keeps its low bits, and a field that is not named keeps what it
 * held. Each function returns 0, or EOC_BAD_ARGUMENT for a missing record.
 */
#pragma once

#include <eoc/cnu_models.h>
#include <eoc/cnu_switch_list.h>
#include <eoc/device_info.h>
#include <eoc/direct_switch.h>

EOC_BEGIN_EXPORTS

/* Port and storm settings, the ids and the link states. */
int cnu_devinfo_to_rek8306(const di_elem* from, rtk8306_dev_elem* to);

/* Port and storm settings, but with every port disabled. */
int cnu_dev_to_one_info(rtk8306_dev_elem* to, const di_elem* from);

/* Port and storm settings. */
int cnu_switch_config_dev1(di_elem* to, const rtk8306_dev_elem* from);

/* Port settings, and the storm settings once for each port, with the one level beside each enable. */
int cnu_model_to_rek8306_new(const cnu_model_elem_new* from, rtk8306_dev_elem* to);
int cnu_model_to_dev_info_new(const cnu_model_elem_new* from, di_elem* to);

/* All that a read of the switch fills: both kinds of settings, every bitmap, link states, VLAN mode and port count. */
int update_cnu_node(di_elem* to, const di_elem* from);

/* The rest is for the agent alone, whose pages rely on pairings of their own. None copies a bitmap. */

/* Port and storm settings; every port gets the model's one VLAN mode. */
int cnu_model_to_rek8306(const cnu_model_elem* from, rtk8306_dev_elem* to);

/*
 * Port and storm settings with the two priorities swapped, and the two rate limits too. The VLAN mode (of a switch
 * record: port 0's) becomes that of the switch, not of its ports.
 */
int cnu_switch_config_dev(const rtk8306_dev_elem* from, di_elem* to);
int cnu_model_to_dev_info(const cnu_model_elem* from, di_elem* to);

/*
 * Each port's PVID, and its priority as the 802.1p priority. The first makes the ports untagged and disabled; the
 * second gives them the switch's VLAN mode as their tag flag and enables them.
 */
int get_cnu_config_to_dev(const di_elem* from, cnu_switch_drect_buf* to);
int get_cnu_config_to_dev1(const di_elem* from, cnu_switch_drect_buf* to);

/*
 * The port settings, without VLAN modes and with the two priorities swapped, and the storm settings of a device in the
 * first four slots of the device table, whose switch the next round then reads again. For any other MAC text it gives
 * EOC_NOT_FOUND and writes nothing.
 */
int _get_cnu_switch_argv(cnu_switch_settings* to, const char* mac);

/* Does nothing and returns 0. */
int _get_cnu_switch_item(void);

EOC_END_EXPORTS
