/*
 * Writes tables with plausible contents through the library's own functions, so that their layout
 * on disk is the library's. One template takes a table's defaults, lets a lambda change a few
 * fields and saves the result; other tables are set by calls for single rows. The rows carry the
 * addresses and the model of the simulated chips, so that a lookup for those finds an entry.
 */
#include "tests/fuzz/sound_tables.h"

#include <eoc/alarm_params.h>
#include <eoc/clt_list.h>
#include <eoc/cnu_programming.h>
#include <eoc/cnu_services.h>
#include <eoc/cnu_sync.h>
#include <eoc/device_history.h>
#include <eoc/device_table.h>
#include <eoc/headend_tables.h>
#include <eoc/upgrade_table.h>

#include <memory>

#include "common/text.h"
#include "tests/fuzz/chips.h"

namespace fuzz {
namespace {

using eoc::set_text;

/// Saves a table's defaults as `edit` leaves them.
template <class Image>
void write_table(int (*create)(Image*), int (*save)(const Image*, uint32_t), auto edit) {
    // On the heap, since a whole table may be too large for the stack. The defaults must come
    // before the edit, which they would otherwise overwrite.
    const auto image = std::make_unique<Image>();
    create(image.get());
    edit(*image);
    save(image.get(), 1);
}

void write_templates() {
    write_table(_cnu_conf_tpl_create_empty_tbl, _cnu_conf_tpl_table_save_file, [](cnu_conf_tpl_table& table) {
        table.header.rows_in_use = 2;
        table.rows[0].chip_part = {.flag = 1, .version = 1, .port_vlan = 5, .qos_enable = 1, .power_enable = 1};
        // Assigns the whole part first and then refers to it in the table, so the changes below
        // reach the row itself and not a copy.
        cnu_conf_tpl_switch& part = table.rows[0].switch_part = {.flag = 1, .version = 1, .vlan_mode = 1};
        // The bound is inclusive: the entry after the last CNU port is the uplink. `port_amount`
        // grows with the loop and ends at EOC_CNU_PORTS + 1.
        for (uint8_t port = 0; port <= EOC_CNU_PORTS; ++port, ++part.port_amount) {
            part.ports[port] = {.port_index = port, .conf_flag = 1, .enable = 1, .vlan_belongs = {7}, .pvid = 7};
        }
        // Has to follow the loop, which replaces each port as a whole.
        part.ports[EOC_CNU_PORTS].type = CNU_TPL_PORT_TYPE_UPLINK;
    });
    // The CNU is entered by its address in this table and by its model in the next.
    write_table(_cnu_DTB_create_empty_tbl, _cnu_DTB_save_file,
                [](cnu_DTB_table& table) { set_text(table.rows[0].mac, cnu_mac); });
    write_table(_cnu_MTB_create_empty_tbl, _cnu_MTB_save_file,
                [](cnu_MTB_table& table) { set_text(table.rows[0].model_id, model_name); });
}

void write_switch_settings() {
    // VLAN n is bit n - 1, so 0b111 stands for 1, 2 and 3, and the ports' own VLAN 2 is among
    // them.
    constexpr uint8_t vlans_1_to_3 = 0b111;
    write_table(cnu_config_create_empty_new_tbl, cnu_config_save_new_tbl, [](cnu_model_table_new& table) {
        for (cnu_model_port& port : table.rows[0].ports) port.vlan_mode = 1;
        // Replaces the first port as a whole, so it must come after the loop that gives each port
        // mode 1.
        table.rows[0].ports[0] = {.pvid = 2, .vlan_mode = DI_VLAN_MODE_TRUNK, .vlan_bitmap = {vlans_1_to_3}};
    });
    write_table(cnu_rtk8306_switch_create_empty_list, cnu_rtk8306_switch_save_list, [](rtk8306_list& list) {
        // The general part and the first row carry the same two ids, so the settings name a device
        // that the list contains.
        list.g_config = {.cfg_dev_id = 1, .cfg_parent_id = 1};
        list.rows[0].dev_id = list.rows[0].parent_id = 1;
        for (rtk8306_port& port : list.rows[0].ports)
            port = {.pvid = 2, .vlan_mode = DI_VLAN_MODE_TRUNK, .vlan_bitmap = {vlans_1_to_3}, .port_enable = 1};
    });
    write_table(eoc_cnu_switch_drect_create_empty_buf, eoc_cnu_switch_drect_save_buf, [](cnu_switch_drect_buf& buffer) {
        set_text(buffer.global.mac, cnu_mac);
        for (cnu_switch_vlan_elem& port : buffer.settings.vlan) port.pvid = 2;
    });
    // Raising the change version makes the saved table differ from its defaults.
    write_table(tuvo_switch_ks8695_create_empty_tbl, tuvo_switch_ks8695_save_tbl,
                [](tuvo_switch_table& table) { ++table.global.change_ver; });
    write_table(_tuvo_conf_tpl_create_empty_tpl, _tuvo_conf_tpl_save_file, [](tuvo_conf_tpl_rec& record) {
        record.flag = record.vlan_8021q_mode = record.ports[0].active = 1;
        record.vlans[0] = {.valid = 1, .members = {1, 1}, .vid = 2};
    });
}

void write_device_ports() {
    write_file("/syscfg/EOC_DPC_TPL_KEY_CTL", "");
    write_file("/syscfg/EOC_DPC_CONF_KEY_CTL", "");
    tpl_def def{.flag = 1, .ver = 1, .mode = 1};
    // Inclusive here too, so the uplink's entry is filled like the others.
    for (uint8_t port = 0; port <= EOC_CNU_PORTS; ++port)
        def.ports[port] = {.index = port, .def = 1, .en = 1, .vl_en = 1, .vl_id = 2, .pvid = 2};
    dpc_item item{.it_ver = 1};
    set_text(item.mac, cnu_mac);
    edp_set_tpl_def(&def);
    // The node is added before its item is set; both carry the CNU's address.
    edp_add_dev_node(cnu_mac);
    edp_set_dpc_item(&item);
}

void write_lists_of_devices() {
    clt_list_elem clt{};
    set_text(clt.mac, clt_mac);
    clt_list_set_elem(&clt);

    // Both files are in place before the row that names them, joined by a bar, is set.
    write_file("/syscfg/a.nvm", sim::make_firmware("INT7400-SIM-2.0", 100));
    write_file("/syscfg/a.pib", sim::make_pib());
    swup_conf_elem upgrade{.id_b = 1, .file_names = "a.nvm|a.pib"};
    set_text(upgrade.mac, cnu_mac);
    swup_conf_set_elem(&upgrade);

    const auto history = std::make_unique<dev_history_table>();
    // Saves just what loading has given, with no edit between. The table is on the heap because of
    // its size.
    eoc_all_dev_history_load_tbl_ram(history.get());
    eoc_all_dev_history_save_tbl(history.get(), 1);
}

}  // namespace

void write_sound_tables() {
    write_templates();
    write_switch_settings();
    write_device_ports();
    write_lists_of_devices();

    // The first use of each of these writes its defaults.
    epl_get_discrete_elem2(0, nullptr, nullptr);
    // The outputs are null because only the effect on the files is wanted, not the row.
    cnu_svc_get_elem(0, nullptr, nullptr);
    cnu_pdt_get_elem(0, 0, nullptr, nullptr);
    eoc_switch_flag_clear_tbl(EOC_SWITCH_ALL_FLAGS);
}

}  // namespace fuzz
