#include "tests/soak/agent_work.h"

#include <eoc/cnu_programming.h>
#include <eoc/cnu_state.h>
#include <eoc/cnu_sync.h>
#include <eoc/control_queue.h>
#include <eoc/device_commands.h>
#include <eoc/device_history.h>
#include <eoc/device_table.h>
#include <eoc/headend_sync.h>
#include <eoc/headend_tables.h>
#include <eoc/white_list_ram.h>

#include <fstream>
#include <random>

#include "common/text.h"
#include "tests/soak/marks.h"

namespace soak {
namespace {

using namespace std::chrono_literals;

/// The CNU that a piece of work is about, and a random number for its choices.
struct Target {
    int number;
    std::string mac = sim::cnu_mac(number);
    unsigned dice;

    bool one_in(unsigned count) const { return dice % count == 0; }
};

/// Tries again, as the agent does, while a lock is busy.
bool patiently(auto attempt) {
    constexpr int attempts = 2000;
    int result = attempt();
    for (int tried = 1; result == EOC_BUSY && tried < attempts; ++tried) {
        std::this_thread::sleep_for(50us);
        result = attempt();
    }
    return result >= 0;
}

bool look_up(const Target& cnu) {
    di_elem record{};
    if ((cnu.one_in(2) ? get_di_elem : get_one_dev_history_info_ram)(cnu.mac.c_str(), &record) != EOC_OK) return false;
    require(record.mac == cnu.mac, cnu.mac, "was answered with another's record");
    require_nothing_foreign(record);

    cnu_WL_elem row{};
    if (cnu_list_get_elem_2(cnu.mac.c_str(), &row, nullptr) == EOC_OK) require_nothing_foreign(row);
    return true;
}

bool list(const Target& cnu) {
    di_node* nodes = nullptr;
    const int count = (cnu.one_in(2) ? get_di_elem_list : get_dev_history_for_list_ram)(EOC_ANY, EOC_ANY, &nodes);
    for (const di_node* node = nodes; node; node = node->next) require_nothing_foreign(node->elem);
    free_di_list(nodes);
    get_dev_history_count_ram(DI_ROLE_CNU, DI_ONLINE);
    return count > 0;
}

bool change_white_list(const Target& cnu) {
    if (cnu.one_in(11)) return cnu_list_del_elem_1(cnu.mac.c_str()) == EOC_OK;
    if (cnu.one_in(13)) return del_di_one_elem(cnu.mac.c_str()) == EOC_OK;
    if (cnu.one_in(101)) return delet_off_white_elem() == EOC_OK;

    cnu_WL_elem row{};
    uint32_t version = 0;
    if (cnu_list_get_elem_1(cnu.mac.c_str(), &row, &version) != EOC_OK) return false;
    row.attr_word = marked_word(cnu.number);
    row.auth_status = !cnu.one_in(7);
    row.conf_status = cnu.one_in(3);
    return cnu_list_set_elem_1(&row) == EOC_OK;
}

bool queue_request(const Target& cnu) {
    di_elem record{};
    if (get_di_elem(cnu.mac.c_str(), &record) != EOC_OK) return false;
    const dcl_op op = cnu.one_in(2)   ? DCL_OP_SET_ONLINE_CONFIG
                      : cnu.one_in(3) ? DCL_OP_CLEAR_ONLINE_CONFIG
                                      : DCL_OP_RESET;
    if (op == DCL_OP_SET_ONLINE_CONFIG) {
        rtk8306_dev_elem settings = marked_settings(cnu.number);
        settings.dev_id = record.id;
        settings.parent_id = record.parent_id;
        if (cnu_rtk8306_switch_set_dev2_ram(record.id, record.parent_id, &settings) != EOC_OK) return false;
    }
    return patiently([&] { return add_dcl_node(record.mac, DI_ROLE_CNU, op, nullptr, 0, record.id); });
}

bool program_switch(const Target& cnu) {
    const rtk8306_dev_elem settings = marked_settings(cnu.number);
    uint8_t done = 0;
    return patiently([&] { return drect_option_cnu_rtk8306_switch(&int6k, &done, &settings, cnu.mac.c_str()); });
}

bool read_switch(const Target& cnu) {
    di_elem record{};
    eoc::set_text(record.mac, cnu.mac);
    const bool read = patiently([&] { return probe_dev_cnu_switch_info(&record); });
    require_nothing_foreign(record);
    return read;
}

bool synchronise(const Target& cnu) {
    uint32_t flags = 0;
    if (cnu.one_in(20)) cnu_list_reset_table_conf_sync_ver_1(0);
    sync_cnu_conf(&int6k, cnu.mac.c_str(), "any", "", EOC_CNU_PORTS, &flags);
    return flags != 0;
}

bool program_head_end(const Target& cnu) {
    ks8695_port_elem port{};
    tuvo_switch_ks8695_get_port_elem(0, &port);
    port.prio_level = cnu.dice % 8;
    return tuvo_switch_ks8695_set_port_elem(0, &port) == EOC_OK && sync_tuvo_switch_port2() == EOC_OK;
}

struct Work {
    const char* name;
    bool (*run)(const Target&);
    std::chrono::milliseconds pause;
    int tried = 0;
    int done = 0;
} works[] = {
    {"look-ups", look_up, 1ms},
    {"lists", list, 100ms},
    {"white-list changes", change_white_list, 30ms},
    {"queued requests", queue_request, 100ms},
    {"direct programming", program_switch, 200ms},
    {"switch reads", read_switch, 300ms},
    {"synchronisations", synchronise, 100ms},
    {"head-end switch", program_head_end, 500ms},
};

void keep_doing(const std::stop_token& stop, Work* work) {
    std::mt19937 random(work - works + work->tried);
    for (; !stop.stop_requested(); ++work->tried) {
        work->done += work->run({.number = int(random() % EOC_MAX_CNUS), .dice = unsigned(random())});
        std::this_thread::sleep_for(work->pause);
    }
}

}  // namespace

void prepare_templates() {
    for (const char* key_file : {"/syscfg/EOC_DPC_TPL_KEY_CTL", "/syscfg/EOC_DPC_CONF_KEY_CTL"})
        std::ofstream{key_file};

    const auto templates = std::make_unique<cnu_conf_tpl_table>(cnu_conf_tpl_table{{.rows_in_use = 1}});
    templates->rows[0].chip_part = {.flag = 1, .version = 1, .allowed_macs = 8};
    cnu_conf_tpl_switch& part = templates->rows[0].switch_part = {.flag = 1, .version = 1};
    for (uint8_t port = 0; port < EOC_CNU_PORTS; ++port, ++part.port_amount)
        part.ports[port] = {.port_index = port, .conf_flag = 1, .enable = 1, .pvid = 1};
    _cnu_conf_tpl_table_save_file(templates.get(), 1);

    const auto bindings = std::make_unique<cnu_MTB_table>(cnu_MTB_table{{.rows_in_use = 1}, {{.model_id = "any"}}});
    _cnu_MTB_save_file(bindings.get(), 1);
}

std::vector<std::jthread> start_agent_threads() {
    std::vector<std::jthread> threads;
    for (Work& work : works) threads.emplace_back(keep_doing, &work);
    return threads;
}

void report_agent_work() {
    for (const Work& work : works) {
        printf("%-20s %7d done of %7d\n", work.name, work.done, work.tried);
        require(work.done > 0, work.name, "never succeeded, so the soak says nothing about them");
    }
}

}  // namespace soak
