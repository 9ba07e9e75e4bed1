// The head-end switch's table.
#include <eoc/headend_tables.h>

#include <strings.h>

#include "eocdb/table.h"

using namespace eoc;

namespace {

constexpr Logger logger{"eoc_tuvo_switch_config_if"};

constexpr uint32_t dot1q_tpid = 0x8100;

void fill_defaults(tuvo_switch_table& table) {
    table.header.rows_in_use = 1;
    table.global.change_ver = 1;  // ahead of applied_ver, so that the first synchronisation programs the switch
    table.global.g_param1 = 1;
    for (ks8695_port_elem& port : table.ports) port = {.pvid = 1, .tpid = dot1q_tpid, .vlan_map = {1}};
}

constexpr Table<tuvo_switch_table> file{
    .path = "/syscfg/eoc_tuvo_switch_tbl.dat",
    .tag = "TORVANE.TUVO.SWITCH.TBL",
    .when_missing = Load::defaults,
    .defaults = fill_defaults,
    .logger = logger,
    .load_failed = "**EOC_TUVO_SWITCH_FILE** Load TUVO SWITCHtable **ERROR**!",
    .save_failed = "**EOC_TUVO_SWITCH_FILE** Save CNU config table **ERROR**!",
};

using GlobalSettings = Fields<&ks8695_g_elem::g_param1, &ks8695_g_elem::g_param2, &ks8695_g_elem::g_param3>;
using PortSettings = Fields<&ks8695_port_elem::vlan_id, &ks8695_port_elem::pvid, &ks8695_port_elem::tpid,
                            &ks8695_port_elem::prio_level, &ks8695_port_elem::vlan_mode>;
using StormSettings = Fields<&ks8695_port_elem::broadcastt_en, &ks8695_port_elem::broadcastt_threshold,
                             &ks8695_port_elem::multicast_en, &ks8695_port_elem::multicast_threshold,
                             &ks8695_port_elem::unkonwcast_en, &ks8695_port_elem::unkonwcast_threshold>;

bool is_port(int port) { return port >= 0 && port < TUVO_SWITCH_PORTS; }

template <size_t Size>
bool differ_as_texts(const uint8_t (&a)[Size], const uint8_t (&b)[Size]) {
    return strncasecmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b), Size) != 0;
}

bool differ(const ks8695_g_elem& a, const ks8695_g_elem& b) {
    return GlobalSettings::differ(a, b) || differ_as_texts(a.g_map, b.g_map);
}

bool differ(const ks8695_port_elem& a, const ks8695_port_elem& b) {
    return PortSettings::differ(a, b) || StormSettings::differ(a, b) ||
           std::memcmp(a.vlan_map, b.vlan_map, EOC_VLAN_BITMAP_BYTES) != 0 || differ_as_texts(a.vlan_map2, b.vlan_map2);
}

Edit count_change(tuvo_switch_table& table) {
    ++table.global.change_ver;
    return Edit::changed();
}

Edit count_port_change(tuvo_switch_table& table) {
    ++table.port_change_count;
    return count_change(table);
}

void log_storm_settings(const ks8695_port_elem& port) {
    // "写后同步到...中": written through to the file
    logger.common("\xD0\xB4\xBA\xF3\xCD\xAC\xB2\xBD\xB5\xBD/syscfg/eoc_tuvo_switch_tbl.dat\xD6\xD0", 0);
    logger.common("tbl_data.broadcastt_en==", port.broadcastt_en);
    logger.common("tbl_data.broadcastt_threshold==", port.broadcastt_threshold);
    logger.common("tbl_data.multicast_en==", port.multicast_en);
    logger.common("tbl_data.multicast_threshold==", port.multicast_threshold);
    logger.common("tbl_data.unkonwcast_en==", port.unkonwcast_en);
    logger.common("tbl_data.unkonwcast_threshold==", port.unkonwcast_threshold);
}

}  // namespace

int tuvo_switch_ks8695_create_empty_tbl(tuvo_switch_table* table) { return file.create(table); }

int tuvo_switch_ks8695_load_tbl(tuvo_switch_table* table, uint32_t* file_version) {
    return file.load(table, file_version);
}

int tuvo_switch_ks8695_save_tbl(const tuvo_switch_table* table, uint32_t file_version) {
    return file.save(table, file_version);
}

int tuvo_switch_ks8695_get_head_vervion(int /*unused*/) { return file.version(); }

int tuvo_switch_ks8695_get_g_elem(ks8695_g_elem* out) {
    if (!out) return EOC_BAD_ARGUMENT;
    return file.read([=](const tuvo_switch_table& table) { return give_row(&table.global, out); });
}

int tuvo_switch_ks8695_get_port_elem(int port, ks8695_port_elem* out) {
    if (!out || !is_port(port)) return EOC_BAD_ARGUMENT;
    return file.read([=](const tuvo_switch_table& table) { return give_row(&table.ports[port], out); });
}

int tuvo_switch_ks8695_set_g_elem(const ks8695_g_elem* global) {
    if (!global) return EOC_BAD_ARGUMENT;
    return file.change([=](tuvo_switch_table& table) {
        if (!differ(table.global, *global)) return Edit::uncounted();
        table.global = *global;
        return count_change(table);
    });
}

int tuvo_switch_ks8695_set_port_elem(int port, const ks8695_port_elem* record) {
    if (!record || !is_port(port)) return EOC_BAD_ARGUMENT;
    return file.change([=](tuvo_switch_table& table) {
        if (!differ(table.ports[port], *record)) return Edit::uncounted();
        table.ports[port] = *record;
        return count_port_change(table);
    });
}

int tuvo_switch_ks8695_set_port_elem1(int port, const ks8695_port_elem* record) {
    if (!record || !is_port(port)) return EOC_BAD_ARGUMENT;
    return file.change([=](tuvo_switch_table& table) {
        StormSettings::copy(table.ports[port], *record);
        log_storm_settings(table.ports[port]);
        return count_port_change(table);
    });
}

int tuvo_switch_ks8695_change(int (*edit)(tuvo_switch_table* table, void* context), void* context) {
    if (!edit) return EOC_BAD_ARGUMENT;
    return file.change([=](tuvo_switch_table& table) {
        const int result = edit(&table, context);
        return result == TUVO_SWITCH_SAVE ? Edit::uncounted() : Edit::none(result);
    });
}
