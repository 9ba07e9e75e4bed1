#include "edci/manage/probe_round.h"

#include <eoc/agent.h>
#include <eoc/cnu_models.h>
#include <eoc/device_history.h>
#include <sys/stat.h>

#include "common/heap.h"
#include "common/replacement.h"
#include "edci/manage/alarms.h"
#include "edci/manage/arp.h"
#include "edci/manage/device_table.h"
#include "edci/manage/loggers.h"
#include "edci/manage/white_list_ram.h"
#include "edci/platform/interface.h"

using namespace eoc;
using prober::logger;

namespace {

constexpr int seconds_between_announcements = 60;
constexpr uint32_t rounds_between_load_checks = 2;
constexpr uint32_t rounds_between_ageing = 20;
constexpr uint32_t settling_rounds = 3;
constexpr off_t g_wl_file_size = 24'644;

uint32_t g_elem_flag_index;  ///< counts saves of the history
bool init_mib_table_flag;    ///< the first round is over, and the agent has built its tables

void announce_address_when_due() {
    if (!is_due(tm_last_arp, seconds_between_announcements)) return;
    send_arp_packet(head_end_interface);
    tm_last_arp = now();
}

void save_history() {
    const auto save = [](const di_elem* slots) {
        return eoc_all_dev_history_save_tbl2_ram(slots, ++g_elem_flag_index);
    };
    logger.check(read_device_table(save), "**save all eoc info fail **ERROR**!", "eoc_all_dev_history_save_tbl2");
}

void show_clts_to_agent() {
    save_history();
    refresh_eoconlinecltentry(0, nullptr);
}

/// A damaged file is restored from this copy, so only a whole file replaces it, and in one step.
void back_up_white_list() {
    struct stat status {};
    const Descriptor file = open_file(white_list::path, O_RDONLY);
    if (!file || fstat(file.get(), &status) != 0 || status.st_size != g_wl_file_size) return;
    cnu_list_tbl_info info{};
    if (cnu_list_get_table_info(&info, nullptr) != EOC_OK) return;

    const auto content = allocate<std::array<uint8_t, g_wl_file_size>>();
    if (!content || !file.read_all(*content)) return;
    // The permissions are those that "cp -f" leaves: the old copy's if it can be written, else the file's.
    if (!open_file(white_list::backup_path, O_WRONLY | O_NONBLOCK) && errno == EACCES) unlink(white_list::backup_path);
    Replacement backup(white_list::backup_path, status.st_mode & ACCESSPERMS);
    if (backup.write(*content)) backup.commit();
}

void begin(const Round& round) {
    _load_registered_clts();
    announce_address_when_due();
    _read_alarm_threshold();
    if (g_elem_flag_index == 0) show_clts_to_agent();
    if (round.is_every(rounds_between_load_checks)) check_cpu_and_memory();
    back_up_white_list();
}

void refresh_tables(const Round& round) {
    mem_cpy_white_1();
    save_history();
    if (round.count < settling_rounds) {
        refresh_EoCCNUWhiteList(0, nullptr);
        reflash_online_cnu_table_init();
    }
    logger.check(cnu_config_to_ram_new(), "**get all eoc info fail **ERROR**!", "cnu_config_to_ram");
    if (!init_mib_table_flag) reflash_online_cnu_table_init();
}

void tend_switches(const Round& round) {
    if (round.count != 0) read_new_switches();
    provision_switches();
    if (init_mib_table_flag) return;
    reflesh_port_info_from_file();
    refresh_vlan_from_file();
    refresh_port_broadcast_to_entry();
}

void finish(const Round& round) {
    if (!init_mib_table_flag) init_statistic_table_tuvo_cnu();
    init_mib_table_flag = true;
    if (round.is_every(rounds_between_ageing)) _check_di_table(0);
    _set_probe_status(true, round.changes);
    logger.check(white_list::save_working_copy(), "_cnu_list_save_tbl failured", "SAVE FILE");
}

}  // namespace

int probe_all_dev_status() {
    Round round{.count = _get_probe_count()};
    begin(round);
    discover_devices(round);
    refresh_tables(round);
    tend_switches(round);
    gather_statistics(round);
    finish(round);
    return EOC_OK;
}
