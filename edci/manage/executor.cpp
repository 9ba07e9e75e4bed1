// Executing the queued control requests, and the commands that do not wait in the queue.
#include <eoc/cnu_switch_list.h>
#include <eoc/commands.h>
#include <eoc/device_commands.h>
#include <eoc/switch_records.h>

#include "common/clock.h"
#include "edci/manage/control_queue.h"
#include "edci/manage/device_table.h"
#include "edci/manage/loggers.h"
#include "edci/manage/pib_update.h"

using namespace eoc;
using device_control::logger;

namespace {

constexpr uint8_t int7400_device_type = 4;
constexpr uint16_t tolerated_failures = 5;

/// Notes how a request went.
void settle(dcl_node& request, int result) {
    request.result = result;
    if (result != EOC_OK) ++request.failures;
}

// Resets.

void reset_one(dcl_node& request) {
    request.execution_time = now();
    settle(request, ddc_reset_device(request.mac));
    logger.common("Rest eoc device", 0);
    logger.common(request.mac, request.result);
}

void reset_all(dcl_node& request) {
    request.execution_time = now();
    for_each_device([&](const Device& device) {
        if (!device.is_online() || (request.type != EOC_ANY && device.role() != request.type)) return;
        const int result = ddc_reset_device(device.mac());
        logger.error(">>> RESET(ALL) EoC-DEVICE - RESULT -", request.mac, result);
        if (result != EOC_OK) ++request.failures;
    });
}

// The mark that has the probe round program a CNU's switch from its stored record.

void set_one_cnu_onlie_cfg(const char* mac) {
    auto device = find_device(mac);
    if (!device) return;
    logger.common(mac, 555);
    device->change([](di_elem& record) { record.online_config_pending = 1; });
}

void set_one_cnu_onlie_cfg_clean(const char* mac) {
    auto device = find_device(mac);
    rtk8306_dev_elem present{};
    const auto withdraw = [&](di_elem& record) {
        record.online_config_pending = 0;
        cnu_devinfo_to_rek8306(&record, &present);
    };
    if (device && device->change(withdraw)) {
        cnu_rtk8306_switch_set_dev2_ram(device->id(), device->parent_id(), &present);
    }
}

// Upgrades.

/// Whether the CNU with that id has an INT7400. CLTs count their ids apart from CNUs, so a CLT may have the same.
bool get_one_if_7400(uint32_t id) {
    for (auto device = first_device(); device; device = device->next()) {
        if (device->id() != id || device->role() != DI_ROLE_CNU) continue;
        if (device->get(&di_elem::device_type) == int7400_device_type) return true;
    }
    return false;
}

/// The path of a file in the staging folder; false for a name that would lead out of it.
class StagedFile {
public:
    explicit StagedFile(std::span<const char> name) {
        snprintf(path_, sizeof path_, "%s%.*s", staging_folder, static_cast<int>(name.size()), name.data());
    }

    explicit operator bool() const { return !climbs_out(trimmed(path_)); }
    char* path() { return path_; }

private:
    char path_[sizeof staging_folder + sizeof cnu_update_info::nvm_file];
};

int send_firmware(const cnu_update_info& row) {
    StagedFile firmware(row.nvm_file);
    StagedFile pib(row.pib_file);
    if (!firmware || !pib) return EOC_BAD_ARGUMENT;
    return dcc_upgrade_7400_firmware(&int6k, terminated(row.mac).c_str(), firmware.path(), pib.path());
}

int send_pib(const cnu_update_info& row) {
    StagedFile pib(row.pib_file);
    return pib ? update_dev_pib(int6k, pib.path(), terminated(row.mac).c_str()) : EOC_BAD_ARGUMENT;
}

struct Upgrade {
    int (*send)(const cnu_update_info& row);
    const char* result_message;
    const char* wrong_chip_message;
};

constexpr Upgrade firmware_upgrade{send_firmware, "UPdate the NVM--", "Can not update the 6400 NVM--"};
constexpr Upgrade pib_upgrade{send_pib, "UPdate the PIB--", "Can not update the 6400 PIB--"};

/// For each upgrade row, whether the firmware has failed in this pass. An upgrade of firmware and PIB is two requests
/// with one status, and the success of the second must not hide the failure of the first.
using FailedFirmware = std::array<bool, CNU_UPDATE_ROWS>;

void upgrade(dcl_node& request, const Upgrade& kind, FailedFirmware& failed_firmware) {
    const uint32_t index = request.key;
    const auto row = update_info_of(index);
    if (!row) {
        logger.error("**ERR** CNU index has no upgrade row !", request.mac, index);
        return settle(request, EOC_BAD_ARGUMENT);
    }
    if (!get_one_if_7400(index)) {
        set_update_status(index, CNU_UPDATE_FAILED);
        logger.common(kind.wrong_chip_message, 0);
        return settle(request, EOC_OK);
    }
    const int result = kind.send(*row);
    logger.common(kind.result_message, result);
    if (request.op == DCL_OP_UPGRADE_FIRMWARE) failed_firmware[index] = result != EOC_OK;
    set_update_status(index, result != EOC_OK || failed_firmware[index] ? CNU_UPDATE_FAILED : CNU_UPDATE_DONE);
    settle(request, result);
}

void execute(dcl_node& request, FailedFirmware& failed_firmware) {
    switch (request.op) {
        case DCL_OP_RESET: return reset_one(request);
        case DCL_OP_RESET_ALL: return reset_all(request);
        case DCL_OP_SET_ONLINE_CONFIG: set_one_cnu_onlie_cfg(request.mac); return settle(request, EOC_OK);
        case DCL_OP_CLEAR_ONLINE_CONFIG: set_one_cnu_onlie_cfg_clean(request.mac); return settle(request, EOC_OK);
        case DCL_OP_UPGRADE_FIRMWARE: return upgrade(request, firmware_upgrade, failed_firmware);
        case DCL_OP_UPDATE_PIB: return upgrade(request, pib_upgrade, failed_firmware);
        default: return;
    }
}

}  // namespace

int do_dev_ctrl_list() {
    HeldQueue queue("probe_dev_control");
    if (!queue) return EOC_BUSY;
    FailedFirmware failed_firmware{};
    int failures = 0;
    while (const auto request = queue.take_oldest()) {
        execute(*request, failed_firmware);
        failures += request->failures;
        if (request->failures > tolerated_failures) {
            logger.error("*** REMOVE UNSUCCEC OP COTROL NODE - RESULT -", request->mac, request->result);
        }
    }
    return failures;
}

int ddc_reset_device(const char* mac) { return dcc_reset_device(&int6k, mac); }

int ddc_reset_factory(const char* mac) { return dcc_reset_factory(&int6k, mac); }

int ddc_clear_link_statistis(const char* mac) { return dcc_clear_link_statistics(&int6k, mac, LINK_BOTH); }

int probe_dev_broadcast(di_node** list) {
    if (!list) return EOC_BAD_ARGUMENT;
    *list = nullptr;
    const int result = dcc_bdc_mac_sw_ver(&int6k, list);
    logger.common("--TRC-- BROADCAST MAC & SOFTWARE VERSION result.", result);
    return result;
}
