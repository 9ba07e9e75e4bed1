/* The settings in /syscfg/sysconfig and /syscfg/eoc_snmp.conf, and the version record. */
#pragma once

#include <eoc/base.h>

EOC_BEGIN_EXPORTS

/* Configuration ids. Each is named after its key. */
enum eoc_conf_id {
    EOC_CONF_IP_MODE = 1,
    EOC_CONF_LAN = 2,
    EOC_CONF_LANMASK = 3,
    EOC_CONF_GATEWAY = 4,
    EOC_CONF_EMS_IP = 5,
    EOC_CONF_ALARM_DECT = 6,
    EOC_CONF_UP_ONU_MAC = 7,
    EOC_CONF_LINK_ONU_PORT = 8,
    EOC_CONF_TRAP_PRI_HOST = 20,
    EOC_CONF_TRAP_ENABLE = 21,
    EOC_CONF_TRAP_COMMUNITY = 22,
    EOC_CONF_TRAP_MAX_TIMES = 23,
    EOC_CONF_TRAP_MIN_INTVL = 24,
    EOC_CONF_TRAP_MAX_INTVL = 25,
    EOC_CONF_TRAP_VERSION = 26,
    EOC_CONF_LOGIC_ID = 50,
    EOC_CONF_TECH_PRJ = 51,
    EOC_CONF_MANUF_INFO = 52,
    EOC_CONF_MODEL_ID = 53,
    EOC_CONF_DEV_SN = 54,
    EOC_CONF_SOFT_VER = 55,
    EOC_CONF_HARD_VER = 56,
    EOC_CONF_VEND_SPEC_INFO = 57,
    EOC_CONF_LANMAC = 58,
    EOC_CONF_VLAN_ID = 59,
    EOC_CONF_MAX_LINK = 70,
    EOC_CONF_OUT_LEV = 71,
    EOC_CONF_DOWN_BEGN_FREQ = 72,
    EOC_CONF_DOWN_END_FREQ = 73,
    EOC_CONF_UP_BEGN_FREQ = 74,
    EOC_CONF_UP_END_FREQ = 75,
    EOC_CONF_SNR_LOW = 76,
    EOC_CONF_ATT_HIGH = 77,
    EOC_CONF_FEC_HIGH = 78,
    EOC_CONF_REG_CLT = 1000,
    EOC_CONF_PROB_INTVL = 1001,
    EOC_CONF_AUTO_REBOOT = 1002,
    EOC_CONF_RAW = 1003
};

enum { EOC_REG_CLT_TEXT_SIZE = 32, EOC_TRAP_HOSTS = 5, EOC_TRAP_HOST_SIZE = 36 };

typedef struct eoc_version_record {
    char software_version[20];
    uint8_t reserved[96];
} eoc_version_record;
EOC_SIZE(eoc_version_record, 116);

/*
 * Copies the value of `key` into the first size - 1 bytes of `out`, cut or padded with zeros; the last byte stays the
 * caller's. With `out` NULL it only looks. A section runs on past other sections' headers.
 * Returns 0, EOC_NOT_FOUND, EOC_BUSY, EOC_CANNOT_OPEN, EOC_NO_RESOURCE or EOC_BAD_ARGUMENT.
 */
int get_conf_value(const char* path, const char* section, const char* key, char* out, int size);

/*
 * Sets `key` (at most 255 characters are kept) in a file that exists. Returns 0, EOC_BUSY, EOC_CANNOT_OPEN when the
 * file cannot be read or written, EOC_NO_RESOURCE, or EOC_BAD_ARGUMENT for a missing text or one with a line break.
 */
int set_conf_value(const char* path, const char* section, const char* key, const char* value);

/* As get_conf_value, by id. On any failure, EOC_UNKNOWN_ID among them, `out` gets `fallback`. */
int get_eoc_conf(int id, char* out, int size, const char* fallback);

/* As set_conf_value, by id; EOC_NOT_FOUND for an unknown id. */
int set_eoc_conf(int id, const char* value);

/* Reads the MAC texts of up to four registered CLTs; returns how many, or the read's code. */
int read_clt_reg_conf(char macs[][EOC_REG_CLT_TEXT_SIZE]);

/* Stores `count` MAC texts as the registered CLTs. */
int save_clt_reg_conf(char macs[][EOC_REG_CLT_TEXT_SIZE], int count);

/*
 * Reads up to five trap hosts into zeroed texts. Returns how many were followed by "|" (text after the last one is
 * stored too), or the read's code with `hosts` untouched.
 */
int get_trap_ip_conf(char hosts[][EOC_TRAP_HOST_SIZE]);

/* Stores the trap hosts, each followed by "|". */
int save_trap_ip_conf(const char* hosts, int unused);

/* Read and replace the version record: 0, EOC_CANNOT_OPEN or EOC_SHORT_IO. */
int get_version(eoc_version_record* out);
int set_version(const eoc_version_record* record);

EOC_END_EXPORTS
