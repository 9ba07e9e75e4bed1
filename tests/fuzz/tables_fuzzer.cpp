// Damaged table files, through each table's look-ups, changes and dumps, and through the work that is done from them.
//
// An input names a file and a row, and then the damage. That row of the damaged table serves as key and as new value.
#include <eoc/alarm_params.h>
#include <eoc/clt_list.h>
#include <eoc/cnu_programming.h>
#include <eoc/cnu_services.h>
#include <eoc/cnu_sync.h>
#include <eoc/device_control.h>
#include <eoc/device_history.h>
#include <eoc/device_status.h>
#include <eoc/device_table.h>
#include <eoc/headend_sync.h>
#include <eoc/headend_tables.h>
#include <eoc/upgrade_table.h>
#include <eoc/white_list_ram.h>
#include <sys/shm.h>

#include <thread>

#include "common/text.h"
#include "tests/fuzz/chips.h"
#include "tests/fuzz/sound_tables.h"

using namespace fuzz;
using eoc::set_text;
using eoc::terminated;

namespace {

constexpr size_t file_header_size = 44;

uint8_t chosen_row;

template <class Image>
std::unique_ptr<Image> loaded(int (*load)(Image*, uint32_t*)) {
    auto image = std::make_unique<Image>();
    uint32_t file_version = 0;
    load(image.get(), &file_version);
    return image;
}

auto& row_of(auto& rows) { return rows[chosen_row % std::size(rows)]; }

/// Synchronises the CNU as one to which nothing has been applied yet.
void synchronise() {
    cnu_WL_elem row{.auth_status = 1, .in_use = 1};
    set_text(row.mac, cnu_mac);
    cnu_list_set_elem_1(&row);
    uint32_t flags = 0;
    sync_cnu_conf(&int6k, cnu_mac, model_name, "", EOC_CNU_PORTS, &flags);
}

void probe() {
    forget_devices();
    run_full_round();
}

/// Only the device-control thread's start takes the white list's file into RAM.
void load_white_list() {
    dev_control_thd_startup(300);
    dev_control_thd_stop();
    while (dev_control_thd_running()) std::this_thread::yield();
}

void use_white_list() {
    cnu_WL_elem row = row_of(loaded(_cnu_list_load_tbl)->rows), out;
    const auto mac = terminated(row.mac);
    load_white_list();
    probe();
    uint32_t word = 0;
    cnu_list_get_reg_count(EOC_ANY);
    cnu_list_get_table_capacity();
    cnu_list_get_elem2(row.index, &out, &word);
    for (const auto get : {cnu_list_get_dev_auth, cnu_list_get_dev_auth_1, cnu_list_get_dev_auth_2})
        get(mac.c_str(), &word);
    for (const auto set : {cnu_list_set_elem, cnu_list_set_elem_1, cnu_list_set_elem_2, cnu_list_set_elem_snmp,
                           cnu_list_set_elem_snmp_mac})
        set(&(out = row));
    cnu_list_reset_elem_conf_sync_ver(mac.c_str(), 0);
    cnu_list_reset_table_conf_sync_ver(0);
    cnu_list_reset_table_conf_sync_ver_1(0);
    for (const auto remove : {cnu_list_del_elem, cnu_list_del_elem_1, cnu_list_del_elem_2}) remove(mac.c_str());
    for (const auto remove : {cnu_list_del_elem2, cnu_list_del_elem2_1, cnu_list_del_elem2_2}) remove(row.index + 1);
    delet_off_white_elem();
    cnu_list_set_table_capacity_1(0);
}

void use_clt_list() {
    const auto table = loaded(_clt_list_load_tbl);
    clt_list_elem row = row_of(table->rows), out;
    _clt_list_save_tbl_ram(table.get());
    for (const auto get : {clt_list_get_elem, clt_list_get_elem_ram}) get(clt_mac, &out, nullptr);
    for (const auto get : {clt_list_get_elem2, clt_list_get_elem2_ram}) get(row.index, &out, nullptr);
    for (const auto remove : {clt_list_del_elem, clt_list_del_elem_ram}) remove(clt_mac);
    for (const auto set : {clt_list_set_elem, clt_list_set_elem_ram}) set(&(out = row));
}

void use_analog_parameters() {
    epl_analog_elem row = row_of(loaded(_epl_load_analog_param_tbl)->rows), out;
    probe();
    for (int parameter = PAR_INDEX_CNU_LINK_SNR, raised = 0; parameter <= PAR_INDEX_FREE_MEMORY; ++parameter) {
        _get_alarm_level(parameter, &row, chosen_row);
        _get_alarm_level_to_qz(parameter, &row, chosen_row, &raised);
    }
    epl_get_analog_elem(row.oid, row.oid_len, &out, nullptr);
    epl_del_analog_elem(row.oid, row.oid_len);
    epl_set_analog_elem(&row);
}

void use_discrete_parameters() {
    epl_discrete_elem row = row_of(loaded(_epl_load_discrete_param_tbl)->rows), out;
    epl_get_discrete_elem(row.oid, row.oid_len, &out, nullptr);
    epl_get_discrete_elem2(chosen_row, &out, nullptr);
    epl_set_discrete_elem(&row);
    epl_del_discrete_elem(row.oid, row.oid_len);
}

void use_services() {
    cnu_svc_elem row = row_of(loaded(_cnu_svc_load_file)->rows);
    const cnu_pdt_elem ports[] = {{.svc_id = row.svc_id}, {.svc_id = 1}};
    cnu_svc_elem out[std::size(ports)];
    cnu_svc_get_elem(row.svc_id, out, nullptr);
    cnu_svc_get_services(ports, std::size(ports), out, nullptr);
    cnu_svc_set_elem(&row);
    cnu_svc_del_elem(row.svc_id);
}

void use_port_definitions() {
    cnu_pdt_elem row = row_of(loaded(_cnu_pdt_load_file)->rows), out[CNU_PDT_PORTS];
    cnu_pdt_get_elem(row.dev_index, row.port, out, nullptr);
    cnu_pdt_get_ports(row.dev_index, out, std::size(out), nullptr);
    cnu_pdt_get_ports2(terminated(row.mac).c_str(), out, std::size(out), nullptr);
    cnu_pdt_del_elem(row.dev_index, row.port);
    cnu_pdt_set_elem(&row);
}

void use_templates() {
    const auto table = loaded(_cnu_conf_tpl_table_load_file);
    cnu_conf_TPL_dump_elem(&row_of(table->rows));
    cnu_conf_TPL_dump_table(table.get());
    synchronise();
}

void use_bindings() {
    cnu_DTB_dump_table(loaded(_cnu_DTB_load_file).get());
    cnu_MTB_dump_table(loaded(_cnu_MTB_load_file).get());
    for (const char* dump : {"/syscfg/cnu_DTB_table.txt", "/syscfg/CNU_MODEL_TPL_BIND_TABLE.txt"}) remove(dump);
    cnu_MTB_elem out;
    cnu_MTB_get_elem(model_name, "", &out);
    synchronise();
}

void use_old_models() {
    const auto table = loaded(cnu_config_load_tbl);
    cnu_model_elem row = row_of(table->rows), out;
    update_old_model_to_new(table.get(), loaded(cnu_config_load_tbl_new).get());
    cnu_config_to_ram();
    for (const auto get : {cnu_config_get_model, cnu_config_get_model_ram}) {
        uint32_t version = 0;
        get(terminated(row.name).c_str(), chosen_row, &out, &version);
    }
    cnu_config_get_model2(row.index, &out, nullptr);
    cnu_config_set_model(&row);
    cnu_config_set_model_index(chosen_row, &row);
    cnu_config_add_model(chosen_row, &row);
    cnu_config_del_model(model_name, 6);
    cnu_config_del_model2(chosen_row);
}

void use_models() {
    cnu_model_elem_new row = row_of(loaded(cnu_config_load_tbl_new)->rows);
    cnu_list_set_table_capacity_1(0);
    probe();
    cnu_config_set_model_index_new(chosen_row, &row);
    cnu_config_del_model_new(chosen_row);
    cnu_config_add_model_new();
}

void use_switch_list() {
    const auto list = loaded(cnu_rtk8306_switch_load_list);
    rtk8306_dev_elem row = row_of(list->rows), out;
    uint8_t done = 0;
    set_one_cnu_config(&int6k, cnu_mac, &row);
    drect_option_cnu_rtk8306_switch(&int6k, &done, &row, cnu_mac);

    char text[sizeof rtk8306_g_config::cfg_text];
    cnu_rtk8306_switch_save_list_ram(list.get());
    for (const auto get : {cnu_rtk8306_switch_get_config_dev, cnu_rtk8306_switch_get_config_dev_ram}) get(&out, text);
    for (const auto set : {cnu_rtk8306_switch_set_dev, cnu_rtk8306_switch_set_dev_ram, cnu_rtk8306_switch_set_dev2,
                           cnu_rtk8306_switch_set_dev2_ram})
        set(1, 1, &row);
    for (const auto remove : {cnu_rtk8306_switch_del_dev, cnu_rtk8306_switch_del_dev_ram}) remove(row.dev_id, 0);
    cnu_rtk8306_switch_create_empty_list_ram();
}

void use_history() {
    const auto table = loaded(eoc_all_dev_history_load_tbl);
    di_elem row = row_of(table->rows), out;
    eoc_all_dev_history_save_tbl_ram(table.get());
    for (const auto get : {get_one_dev_history_info, get_one_dev_history_info_ram}) get(cnu_mac, &out);
    for (const auto get : {get_one_dev_history_info2, get_one_dev_history_info2_ram}) get(row.parent_id, row.id, &out);
    for (const auto count : {get_dev_history_count, get_dev_history_count_ram}) count(row.role, EOC_ANY);
    di_node* list = nullptr;
    get_dev_history_for_list(EOC_ANY, row.status, &list);
    dump_di_list(list);
    free_di_list(list);
}

void use_upgrades() {
    swup_conf_elem row = row_of(loaded(_swup_conf_load_tbl)->rows), out;
    synchronise();
    swup_conf_get_reg_count(EOC_ANY);
    swup_conf_get_elem2(row.id_a, row.id_b, &out, nullptr);
    swup_conf_add_elem(1, chosen_row, "02:CA:00:00:00:02", DI_ROLE_CNU);
    swup_conf_set_elem(&row);
    swup_conf_del_elem(terminated(row.mac).c_str());
}

void use_direct_buffer() {
    const auto buffer = loaded(eoc_cnu_switch_drect_load_buf);
    uint8_t done = 0;
    drect_option_cnu_switch(&int6k, &done, buffer.get());
    eoc_cnu_switch_set_vlan_elem(&row_of(buffer->settings.vlan), chosen_row, 1);
    eoc_cnu_switch_buf_clear2(buffer.get());
}

void use_switch_flags() {
    eoc_switch_flag_set_flag(chosen_row);
    eoc_switch_flag_clear_tbl(chosen_row);
}

void use_head_end_switch() {
    const auto table = loaded(tuvo_switch_ks8695_load_tbl);
    (chosen_row % 2 ? sync_tuvo_switch_port : sync_tuvo_switch_port2)();
    tuvo_switch_ks8695_set_g_elem(&table->global);
    tuvo_switch_ks8695_set_port_elem(TUVO_MANAGEMENT_PORT, &row_of(table->ports));
    tuvo_switch_ks8695_set_port_elem1(chosen_row, &row_of(table->ports));
}

void use_head_end_template() {
    const auto record = loaded(_tuvo_conf_tpl_load_file);
    tuvo_conf_TPL_dump(record.get());
    static int32_t never_applied;
    record->version = ++never_applied;
    _tuvo_conf_tpl_save_file(record.get(), 1);
    sync_tuvo_conf();
}

/// A process reads these files only once, so their images are put into the shared memory as another process would.
void share(const char* path, const char* key_file, int project, size_t size) {
    void* segment = shmat(shmget(ftok(key_file, project), size, 0), nullptr, 0);
    sim::wire::slice(read_file(path), file_header_size, size).copy(static_cast<char*>(segment), size);
    shmdt(segment);
}

void use_device_ports() {
    share("/syscfg/eoc_dpc_def.dat", "/syscfg/EOC_DPC_TPL_KEY_CTL", 190, sizeof(tpl_doc));
    share("/syscfg/eoc_dpc_conf.dat", "/syscfg/EOC_DPC_CONF_KEY_CTL", 191, sizeof(dpc_table));
    tpl_def def{};
    edp_get_tpl_def(chosen_row, &def);
    _dump_dpc_tpl(&def);
    uint32_t programmed = 0;
    _sync_cnu_switch_web_tpl_conf(&int6k, cnu_mac, &programmed);
    edp_add_dev_node(clt_mac);
    edp_del_dpc_item(cnu_mac);
}

const struct File {
    std::string path;
    void (*use)();
} files[] = {
    {"/syscfg/eoc_cnu_wl_list_tbl.dat", use_white_list},
    {"/syscfg/eoc_clt_list_tbl.dat", use_clt_list},
    {"/syscfg/eoc_analog_param_tbl.dat", use_analog_parameters},
    {"/syscfg/eoc_discrete_param_tbl.dat", use_discrete_parameters},
    {"/syscfg/eoc_cnu_svc_def_tbl.dat", use_services},
    {"/syscfg/eoc_cnu_ports_def_tbl.dat", use_port_definitions},
    {"/syscfg/eoc_cnu_conf_tpl_tbl.dat", use_templates},
    {"/syscfg/eoc_cnu_conf_dtb_tbl.dat", use_bindings},
    {"/syscfg/eoc_cnu_conf_mtb_tbl.dat", use_bindings},
    {"/syscfg/eoc_cnu_config_tbl.dat", use_old_models},
    {"/syscfg/eoc_cnu_config_tbl_new.dat", use_models},
    {"/syscfg/cnu_rtk8306_list_tbl.dat", use_switch_list},
    {"/syscfg/eoc_dev_history_tbl.dat", use_history},
    {"/syscfg/eoc_swup_conf_tbl.dat", use_upgrades},
    {"/syscfg/eoc_cnu_switch_drect_buf.dat", use_direct_buffer},
    {"/syscfg/eoc_dev_swtconfig_tbl.dat", use_switch_flags},
    {"/syscfg/eoc_tuvo_switch_tbl.dat", use_head_end_switch},
    {"/syscfg/eoc_tuvo_conf_tpl.dat", use_head_end_template},
    {"/syscfg/eoc_dpc_def.dat", use_device_ports},
    {"/syscfg/eoc_dpc_conf.dat", use_device_ports},
    {"/syscfg/etc/init.con", use_direct_buffer},
};

/// Puts every file back as it was at the first call. They are replaced, not written to, so a second name keeps them.
void restore_files() {
    for (const File& file : files) {
        const std::string kept = file.path + ".sound";
        if (link(file.path.c_str(), kept.c_str()) == 0) continue;
        unlink(file.path.c_str());
        require(link(kept.c_str(), file.path.c_str()) == 0, "every table has a sound file");
    }
}

}  // namespace

Seeds fuzz::start() {
    start_library();
    write_sound_tables();
    restore_files();

    constexpr size_t rows_in_use = file_header_size + offsetof(tbl_header, rows_in_use);
    constexpr size_t rows = file_header_size + sizeof(tbl_header);
    const Bytes harms[] = {"",
                           encoded(overwrite, rows_in_use, 0xFF, 2),
                           encoded(overwrite, rows + 200, 2, 16),
                           encoded(fill, rows_in_use, 1, UINT16_MAX),
                           encoded(fill, rows + 28, 'A', 1000),
                           encoded(fill, rows + 140, 0xFF, 3000),
                           encoded(resize, rows)};
    Seeds seeds;
    for (size_t file = 0; file < std::size(files); ++file) {
        for (const Bytes& harm : harms) seeds.push_back(Builder().u8(file).u8(0).bytes(harm));
    }
    return seeds;
}

void fuzz::run(Input input) {
    const File& file = files[input.u8() % std::size(files)];
    chosen_row = input.u8();
    const Bytes content = damaged(read_file(file.path), input);
    unlink(file.path.c_str());
    write_file(file.path, content);

    const Chips chips;
    file.use();
    restore_files();
}
