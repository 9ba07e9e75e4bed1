// The probe round's pass over every device: who it is, whether it answers, and which CNUs a CLT sees.
#include <eoc/cnu_programming.h>
#include <eoc/config.h>
#include <eoc/white_list_ram.h>

#include "common/heap.h"
#include "edci/command/pib_image.h"
#include "edci/command/sequence.h"
#include "edci/manage/device_status.h"
#include "edci/manage/loggers.h"
#include "edci/manage/probe_round.h"
#include "edci/platform/hex.h"

using namespace eoc;
using prober::logger;

namespace {

constexpr uint32_t rounds_between_parent_checks = 10;
constexpr int traced_answer_bytes = 512;
constexpr int snid_mask = 0x0F;

// Boxes in the field keep the short network id under the id that also allows the reboot at night.
constexpr int snid_setting = EOC_CONF_AUTO_REBOOT;

/// A device's PIB; `size` is the command's result.
struct Pib {
    explicit Pib(const Device& device) {
        uint8_t* bytes = nullptr;
        size = dcc_get_pib_data(&int6k, device.mac(), &bytes);
        image.reset(bytes);
    }

    Heap<uint8_t> image;
    int size;
};

void read_pib_once(Device& device) {
    if (!device.is([](const di_elem& record) { return record.pib_read_count == 0; })) return;
    const Pib pib(device);
    if (pib.size < 1) return logger.error("**ERR** get device's PIB data *FAIL* !", device.mac(), pib.size);
    device.change([&](di_elem& record) {
        pib_extract_dev_info(pib.image.get(), &record);
        ++record.pib_read_count;
    });
}

void read_version_once(Device& device) {
    if (!device.is([](const di_elem& record) { return record.firmware_version[0] == '\0'; })) return;

    char version[sizeof di_elem::firmware_version]{};
    char chip_name[sizeof di_elem::chip_name]{};
    uint32_t upgradeable = 0;
    uint32_t device_type = 0;
    if (const int result = dcc_get_ver_info(&int6k, device.mac(), version, chip_name, &upgradeable, &device_type)) {
        return logger.error("==NTF== query device node version *FAIL* !", device.mac(), result);
    }

    device.change([&](di_elem& record) {
        set_text(record.firmware_version, text_of(version));
        set_text(record.chip_name, text_of(chip_name));
        record.upgradeable = upgradeable;
        record.device_type = device_type;
    });
    logger.common("CNU--type---", device_type);
}

di_role conv_dev_role(uint8_t station_role) {
    if (station_role == 0) return DI_ROLE_CNU;
    return station_role <= 2 ? DI_ROLE_CLT : DI_ROLE_UNKNOWN;
}

/// Whether the device plays a role that exists and that is its own. An answer that says otherwise is traced.
bool has_plausible_role(const Device& device, const mme_result& answer) {
    const di_role role = conv_dev_role(answer.data.network.role);
    if (role != DI_ROLE_UNKNOWN && (device.role() == role || device.role() == DI_ROLE_UNKNOWN)) return true;
    hex_trace_log("nwi_mme_trc.log", role == DI_ROLE_UNKNOWN ? "DEV NET ROLE CODE UNDEFINED" : "DEV NET ROLE CHANGED",
                  answer.data.bytes, traced_answer_bytes);
    return false;
}

void store_network(di_elem& record, const mme_network& network) {
    record.station_count = network.station_count;
    record.tei = network.tei;
    record.cco_tei = network.cco_tei;
    record.snid = network.snid;
    hexdecode(network.nid, record.nid);
    hexdecode(network.cco_mac, record.cco_mac);
}

/// Nothing when the setting may exist but cannot be read now: the default must not replace it in the CLT.
std::optional<uint8_t> wanted_snid() {
    char text[32]{};
    const int result = get_eoc_conf(snid_setting, text, sizeof text, "1");
    if (result != EOC_OK && result != EOC_NOT_FOUND) return std::nullopt;
    return atoi(text) & snid_mask;
}

void program_snid(const Device& clt, uint8_t present) {
    const auto wanted = wanted_snid();
    if (!wanted || *wanted == present) return;
    const Pib pib(clt);
    if (pib.size < 1) return;
    const pib::Image fields(pib.image.get(), pib.size);
    const auto stored = fields.get(pib::snid);
    if (!stored) return;

    logger.common("Set  Clt  snid----", *stored);
    fields.set(pib::snid, *wanted);
    if (dcc_write_pib_data(&int6k, clt.mac(), pib.image.get(), pib.size) != EOC_OK) {
        logger.common(" set---snid fail>>>>>", *wanted);
    }
}

void adopt_coordinator_as_parent(Device& device) {
    if (const auto parent = find_device(device.cco_mac(), EOC_MAX_CLTS)) {
        device.change([&](di_elem& record) { record.parent_id = parent->id(); });
    }
}

/// An id of 0 would mark the end of the table. Two CNUs with one id would share their record in the switch list, and
/// the white list gives an index out again as soon as its row is deleted.
bool is_free_cnu_id(uint32_t id) {
    bool taken = id == 0;
    for_each_device(
        [&](const Device& device) { taken = taken || (device.id() == id && device.role() == DI_ROLE_CNU); });
    return !taken;
}

uint32_t id_for_new_cnu(const char* mac) {
    cnu_WL_elem row{};
    const int result = logger.check(register_cnu(mac, row), no_white_list_row_message, mac);
    uint32_t id = result == EOC_OK ? row.index : 0;
    while (!is_free_cnu_id(id)) id = next_device_id();
    return id;
}

/// What the switch list holds under the id, for any CLT, may be an earlier CNU's, and must not be programmed into this.
void forget_switch_records(uint32_t id) {
    for (int clt = 0; clt < EOC_MAX_CLTS; ++clt) cnu_rtk8306_switch_del_dev_ram(id, 0);
}

/// The CNU starts offline, until it answers for itself later in this pass.
std::optional<Device> enter_cnu(const char* mac, const Device& clt, Round& round) {
    if (device_table_is_full()) {
        logger.error("##ERR## new device node found, but the device info table is FULL - skip - !", mac,
                     EOC_MAX_DEVICES);
        return std::nullopt;
    }
    di_elem record{.id = id_for_new_cnu(mac), .parent_id = clt.id(), .role = DI_ROLE_CNU};
    set_text(record.mac, mac);
    set_text(record.cco_mac, clt.mac());
    forget_switch_records(record.id);
    if (store_device(record, false) == EOC_OK) ++round.changes;
    return find_device(mac);
}

void note_station(const mme_station& station, int position, const Device& clt, Round& round) {
    char mac[sizeof di_elem::mac]{};
    hexdecode(station.mac, mac);
    if (judge_dev_mac_illegal(mac) != EOC_OK) {
        return logger.error("==ERR== DA hold a invaid EMPTY/BROADCAST MAC address - skip - !", mac, position);
    }

    auto cnu = find_device(mac);
    if (!cnu) cnu = enter_cnu(mac, clt, round);
    if (!cnu) return;
    cnu->change([&](di_elem& record) {
        record.tei = station.tei;
        record.phy_rate_to = station.phy_rate_to;
        record.phy_rate_from = station.phy_rate_from;
        hexdecode(station.bridged_mac, record.bridged_mac);
    });
}

void note_network(Device& device, const mme_network& network, std::span<const mme_station> stations, Round& round) {
    device.change([&](di_elem& record) {
        record.role = conv_dev_role(network.role);
        record.last_answer_round = round.count;
    });
    round.changes += set_status(device, DI_ONLINE);
    device.change([&](di_elem& record) { store_network(record, network); });

    const bool is_clt = device.role() == DI_ROLE_CLT;
    if (is_clt) program_snid(device, network.snid);
    if (device.parent_id() == 0 || (!is_clt && round.is_every(rounds_between_parent_checks))) {
        adopt_coordinator_as_parent(device);
    }
    if (is_clt) {
        for (int position = 0; const mme_station& station : stations) note_station(station, position++, device, round);
    }
    mem_cpy_white_1();
}

void read_network(Device& device, Round& round) {
    mme_result answer{};
    std::span<const mme_station> stations;
    const int result = get_net_info(&int6k, device.mac(), answer, stations);
    if (result == EOC_BUSY) return;  // the command has logged it; the device was not asked, so nothing is known

    if (result != EOC_OK) {
        round.changes += set_status(device, DI_OFFLINE);
    } else if (answer.data.network.network_count == 0) {
        round.changes += set_status(device, DI_OFFLINE);
        logger.error("**ERR** NONE network found for the device node - skip - !", device.mac(), device.role());
    } else if (has_plausible_role(device, answer)) {
        note_network(device, answer.data.network, stations, round);
    }
}

}  // namespace

void eoc::discover_devices(Round& round) {
    for_each_device([&](Device& device) {
        device.change([](di_elem& record) { _time_stamp(&record.visit_time); });
        read_pib_once(device);
        read_version_once(device);
        read_network(device, round);
    });
}
