// Settings by their numeric ids, and the two settings that hold lists.
#include <eoc/config.h>

#include "common/rows.h"
#include "eocdb/conf_file.h"

using namespace eoc;

namespace {

struct conf_index_elem {
    int id;
    const char* section;
    const char* key;
    const char* path;
};

constexpr conf_index_elem conf_index_table[] = {
    {EOC_CONF_IP_MODE, "IP", "IP_MODE", sysconfig_path},
    {EOC_CONF_LAN, "IP", "LAN", sysconfig_path},
    {EOC_CONF_LANMASK, "IP", "LANMASK", sysconfig_path},
    {EOC_CONF_GATEWAY, "IP", "GATEWAY", sysconfig_path},
    {EOC_CONF_LANMAC, "SWITCH", "LANMAC", sysconfig_path},
    {EOC_CONF_VLAN_ID, "SWITCH", "VLAN_ID", sysconfig_path},
    {EOC_CONF_TRAP_PRI_HOST, "TRAP", "PRI_HOST", snmp_conf_path},
    {EOC_CONF_TRAP_ENABLE, "TRAP", "ENABLE", snmp_conf_path},
    {EOC_CONF_TRAP_COMMUNITY, "TRAP", "COMMUNITY", snmp_conf_path},
    {EOC_CONF_TRAP_MAX_TIMES, "TRAP", "MAX_TIMES", snmp_conf_path},
    {EOC_CONF_TRAP_MIN_INTVL, "TRAP", "MIN_INTVL", snmp_conf_path},
    {EOC_CONF_TRAP_MAX_INTVL, "TRAP", "MAX_INTVL", snmp_conf_path},
    {EOC_CONF_LOGIC_ID, "TUVO", "LOGIC_ID", snmp_conf_path},
    {EOC_CONF_TECH_PRJ, "TUVO", "TECH_PRJ", snmp_conf_path},
    {EOC_CONF_MANUF_INFO, "TUVO", "MANUF_INFO", snmp_conf_path},
    {EOC_CONF_MODEL_ID, "TUVO", "MODEL_ID", snmp_conf_path},
    {EOC_CONF_DEV_SN, "TUVO", "DEV_SN", snmp_conf_path},
    {EOC_CONF_SOFT_VER, "TUVO", "SOFT_VER", snmp_conf_path},
    {EOC_CONF_HARD_VER, "TUVO", "HARD_VER", snmp_conf_path},
    {EOC_CONF_VEND_SPEC_INFO, "TUVO", "VEND_SPEC_INFO", snmp_conf_path},
    {EOC_CONF_ALARM_DECT, "TUVO", "ALARM_DECT", snmp_conf_path},
    {EOC_CONF_MAX_LINK, "TUVO_RF_DEF", "MAX_LINK", snmp_conf_path},
    {EOC_CONF_OUT_LEV, "TUVO_RF_DEF", "OUT_LEV", snmp_conf_path},
    {EOC_CONF_DOWN_BEGN_FREQ, "TUVO_RF_DEF", "DOWN_BEGN_FREQ", snmp_conf_path},
    {EOC_CONF_DOWN_END_FREQ, "TUVO_RF_DEF", "DOWN_END_FREQ", snmp_conf_path},
    {EOC_CONF_UP_BEGN_FREQ, "TUVO_RF_DEF", "UP_BEGN_FREQ", snmp_conf_path},
    {EOC_CONF_UP_END_FREQ, "TUVO_RF_DEF", "UP_END_FREQ", snmp_conf_path},
    {EOC_CONF_EMS_IP, "EOC_CONF", "EMS_IP", snmp_conf_path},
    {EOC_CONF_REG_CLT, "EOC_CONF", "REG_CLT", snmp_conf_path},
    {EOC_CONF_PROB_INTVL, "QLRS", "PROB_INTVL", snmp_conf_path},
    {EOC_CONF_AUTO_REBOOT, "QLRS", "AUTO_REBOOT", snmp_conf_path},
    {EOC_CONF_UP_ONU_MAC, "EOC_CONF", "UP_ONU_MAC", snmp_conf_path},
    {EOC_CONF_LINK_ONU_PORT, "EOC_CONF", "LINK_ONU_PORT", snmp_conf_path},
    {EOC_CONF_TRAP_VERSION, "TRAP", "VERSION", snmp_conf_path},
    {EOC_CONF_RAW, "SWITCH", "RAW", sysconfig_path},
    {EOC_CONF_SNR_LOW, "THRESHOLD", "SNR_LOW", snmp_conf_path},
    {EOC_CONF_ATT_HIGH, "THRESHOLD", "ATT_HIGH", snmp_conf_path},
    {EOC_CONF_FEC_HIGH, "THRESHOLD", "FEC_HIGH", snmp_conf_path},
};

const conf_index_elem* _get_conf_item_by_index(int id) {
    return find_row(std::span(conf_index_table), [id](const conf_index_elem& item) { return item.id == id; });
}

// A list is one value, with this character after each of its entries.
constexpr char entry_end = '|';
constexpr size_t list_size = 512;

}  // namespace

int get_eoc_conf(int id, char* out, int size, const char* fallback) {
    const conf_index_elem* item = _get_conf_item_by_index(id);
    const int result = item ? get_conf_value(item->path, item->section, item->key, out, size) : EOC_UNKNOWN_ID;
    if (result != EOC_OK) hand_out_value(fallback, out, size);
    return result;
}

int set_eoc_conf(int id, const char* value) {
    const conf_index_elem* item = _get_conf_item_by_index(id);
    return item ? set_conf_value(item->path, item->section, item->key, value) : EOC_NOT_FOUND;
}

int read_clt_reg_conf(char macs[][EOC_REG_CLT_TEXT_SIZE]) {
    if (!macs) return EOC_BAD_ARGUMENT;
    char list[list_size]{};
    if (const int result = get_eoc_conf(EOC_CONF_REG_CLT, list, sizeof list, "")) return result;

    std::string_view rest = list;
    const int count = std::min<int>(std::ranges::count(rest, entry_end), EOC_MAX_CLTS);
    for (int i = 0; i < count; ++i) set_text(macs[i], split_off(rest, entry_end));
    return count;
}

int save_clt_reg_conf(char macs[][EOC_REG_CLT_TEXT_SIZE], int count) {
    if (!macs && count > 0) return EOC_BAD_ARGUMENT;
    Text<list_size> list;
    for (int i = 0; i < count; ++i) {
        list.append(text_of(macs[i]));
        list.append({&entry_end, 1});
    }
    return set_eoc_conf(EOC_CONF_REG_CLT, list.c_str());
}

int get_trap_ip_conf(char hosts[][EOC_TRAP_HOST_SIZE]) {
    if (!hosts) return EOC_BAD_ARGUMENT;
    char list[list_size]{};
    if (const int result = get_eoc_conf(EOC_CONF_TRAP_PRI_HOST, list, sizeof list, "192.168.1.6")) return result;

    std::string_view rest = list;
    const int count = std::min<int>(std::ranges::count(rest, entry_end), EOC_TRAP_HOSTS);
    for (int i = 0; i < EOC_TRAP_HOSTS && !rest.empty(); ++i) set_text(hosts[i], split_off(rest, entry_end));
    return count;
}

int save_trap_ip_conf(const char* hosts, int /*unused*/) { return set_eoc_conf(EOC_CONF_TRAP_PRI_HOST, hosts); }
