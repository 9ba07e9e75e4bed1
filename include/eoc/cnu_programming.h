/*
 * Programming a CNU's switch from a record.
 *
 * Each sequence holds the command lock throughout, starts from the commands in /syscfg/etc/init.con and stores one
 * block in the CNU. When a setting is refused, nothing is stored and the first refusal is the result. Besides the codes
 * that it names, a sequence returns 0, EOC_BAD_ARGUMENT, EOC_BUSY or CNU_BAD_MAC.
 */
#pragma once

#include <eoc/cnu_models.h>
#include <eoc/cnu_switch_list.h>
#include <eoc/device_info.h>
#include <eoc/direct_switch.h>

EOC_BEGIN_EXPORTS

struct int6k;

enum cnu_programming_result {
    CNU_BAD_MAC = -2,      /* the text is not the address of one device */
    CNU_BAD_VLANS = -2,    /* a VLAN mode or id that cannot be programmed */
    CNU_NO_BASE_FILE = -2, /* init.con is missing, short or damaged */
    CNU_MODEL_NO_BASE_FILE = -11
};

/* 0; EOC_BAD_ARGUMENT; or CNU_BAD_MAC for an empty text, all zeros, all ones and the local management address. */
int judge_dev_mac_illegal(const char* mac);

/*
 * Programs the CNU that the model's MAC text names. It first sets the model's apply flag and queue weights to 1, each
 * port's byte11 to 0, and the PVID of a port without VLANs to 1. Also returns CNU_MODEL_NO_BASE_FILE, CNU_BAD_VLANS, or
 * the code of rtl8306_WriteConfToFlash.
 */
int sync_cnu_switch_config(struct int6k* session, cnu_model_elem_new* model);

/* The same from a switch record. */
int set_one_cnu_config(struct int6k* session, const char* mac, const rtk8306_dev_elem* settings);

/* Does so for the device's CNU unless `device` shows these settings already, and then copies them into it. */
int compare_the_cnu_to_config(const rtk8306_dev_elem* settings, di_elem* device);

/*
 * The direct roads, which know one VLAN a port and no trunks. `done` becomes 1 when the block has been stored, else 0.
 * They also return CNU_NO_BASE_FILE, and EOC_REFUSED when the PVIDs were refused or the store failed.
 */
int drect_option_cnu_switch(struct int6k* session, uint8_t* done, const cnu_switch_drect_buf* buffer);
int drect_option_cnu_rtk8306_switch(struct int6k* session, uint8_t* done, const rtk8306_dev_elem* settings,
                                    const char* mac);

/* 0 when no port uses VLANs, or all do and have a PVID of 1 to 4,094; else CNU_BAD_VLANS. */
int Func_JudgePortModeAndVlan(const cnu_model_elem_new* model);

/*
 * Lists the lowest `most` VLAN ids of a bitmap, looking no further than byte `highest` / 8. With `ids` NULL it only
 * counts them.
 */
int vlan_list_resolving_n_vlan(const uint8_t* bitmap, uint32_t* ids, uint32_t highest, uint32_t* count, uint32_t most);

/*
 * Append a VLAN table to the command block, lowest id first: one entry for each PVID; or entry 15 for the up-link's id
 * (below 4,095) and the lowest 16 of the PVIDs and the VLANs in the ports' bitmaps. A PVID of 0 or above 4,096 gives
 * CNU_BAD_VLANS and appends nothing.
 */
int Func_SetPvidOnly(struct int6k* session, const cnu_model_elem_new* model);
int Func_SetVlanAndPvid(struct int6k* session, uint32_t uplink_vid, const cnu_model_elem_new* model);

EOC_END_EXPORTS
