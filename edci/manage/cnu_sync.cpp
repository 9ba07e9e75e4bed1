// The synchronisation of one CNU: which steps are due, and what they record.
#include <eoc/cnu_sync.h>
#include <eoc/commands.h>

#include "common/heap.h"
#include "edci/manage/loggers.h"
#include "edci/manage/white_list_ram.h"
#include "edci/platform/channel.h"

using namespace eoc;
using conf_sync::logger;

namespace {

using Detail = Text<256>;
using Version = uint32_t cnu_applied_versions::*;

constexpr Version synchronised_versions[] = {
    &cnu_applied_versions::applied_wl_ver, &cnu_applied_versions::applied_dtb_ver,
    &cnu_applied_versions::applied_mtb_ver, &cnu_applied_versions::applied_chip_ver,
    &cnu_applied_versions::applied_switch_ver};

/// The steps that follow the firmware's. They work on a copy of the CNU's white-list row.
class Synchronisation {
public:
    Synchronisation(Session* session, const char* mac, const char* model_id, uint8_t port_amount, uint32_t& flags)
        : session_(session),
          mac_(mac),
          model_id_(model_id),
          port_amount_(std::min<int>(port_amount, CNU_TPL_PORTS)),
          flags_(flags) {}

    void run(const char* second_id) {
        if (!read_row()) return;
        find_template(second_id);
        sync_chip();
        sync_switch();
        if (changed_) record_versions();
        sync_ports();
        logger.error("--TRC-- SYNC CNU CONFIG <<------ FINISHED ------>>", summary().c_str(), 0);
    }

private:
    bool read_row();
    void find_template(const char* second_id);
    bool follow_device_binding();
    void follow_model_binding(const char* second_id);
    void follow(uint8_t template_id, uint32_t version, uint32_t& applied_version);
    void sync_chip();
    bool rewrite_pib(bool row_due, bool template_due);
    void sync_switch();
    void dump_templates() const;
    void record_versions() const;
    void sync_ports();

    Detail summary() const {
        return Detail::format("%s, %s, [ETH: %d, TPL: %d ]", mac_, or_empty(model_id_), port_amount_, has_template_);
    }

    Session* session_;
    const char* mac_;
    const char* model_id_;
    int port_amount_;
    uint32_t& flags_;

    cnu_WL_elem row_{};
    cnu_applied_versions as_read_{};
    bool changed_ = false;  ///< whether the row's applied versions are worth storing

    cnu_DTB_elem device_binding_{};
    cnu_MTB_elem model_binding_{};
    cnu_conf_tpl_elem template_{};  ///< without one all zero, so that neither of its parts is due
    bool has_template_ = false;
};

bool Synchronisation::read_row() {
    uint32_t table_version = 0;
    const int result = cnu_list_get_elem_1(mac_, &row_, &table_version);
    as_read_ = row_.applied;
    return logger.check(result, "**SYNC-CNU-CONF** get CNU white list elem **ERROR** !", mac_) == EOC_OK;
}

void Synchronisation::find_template(const char* second_id) {
    if (!follow_device_binding()) follow_model_binding(second_id);
    const auto detail =
        Detail::format("%s, %s, [ETH: %d, TPL: %d ] >> TB: %d(D), %d(M), SYNC: %d(CP), %d(SW)", mac_,
                       or_empty(model_id_), port_amount_, has_template_, device_binding_.version,
                       model_binding_.version, template_.chip_part.version, template_.switch_part.version);
    logger.error("==TRC== CONFIG VERSION", detail.c_str(), 0);
}

bool Synchronisation::follow_device_binding() {
    const int result = cnu_DTB_get_elem(mac_, &device_binding_);
    if (result == EOC_OK) follow(device_binding_.template_id, device_binding_.version, row_.applied.applied_dtb_ver);
    if (result == EOC_NOT_FOUND) row_.applied.applied_dtb_ver = 0;
    return logger.check(result,
                        "--SYNC-CNU-CONF-- get CNU dev-tpl-bind(DTB) config -- FAILED --, try to read "
                        "model-tpl-bind(MTB) config !",
                        mac_) == EOC_OK;
}

void Synchronisation::follow_model_binding(const char* second_id) {
    const int result = cnu_MTB_get_elem(model_id_, second_id, &model_binding_);
    if (result == EOC_OK) {
        follow(model_binding_.template_id, model_binding_.version, row_.applied.applied_mtb_ver);
    } else if (result == EOC_NOT_FOUND) {
        row_.applied.applied_mtb_ver = 0;
    } else {
        logger.error("**SYNC-CNU-CONF** get CNU model-tpl-bind **ERROR** !", or_empty(model_id_), result);
    }
}

void Synchronisation::follow(uint8_t template_id, uint32_t version, uint32_t& applied_version) {
    if (version > applied_version) {
        // The binding may name another template now, whose versions count for themselves.
        row_.applied.applied_chip_ver = row_.applied.applied_switch_ver = 0;
        applied_version = version;
        changed_ = true;
    }
    const int result = cnu_conf_tpl_get_elem(template_id, &template_);
    has_template_ = logger.check(result, "**SYNC-CNU-CONF** get CNU config template **ERROR** !", mac_) == EOC_OK;
}

void Synchronisation::sync_chip() {
    cnu_applied_versions& applied = row_.applied;
    const uint32_t version = template_.chip_part.version;
    const bool row_due = row_.change_count > applied.applied_wl_ver;
    const bool template_due = version > applied.applied_chip_ver;
    if (!row_due && !template_due) {
        const auto detail =
            Detail::format("Whitelist Version: %d, %d, TPL flag: %d, Chip Version: %d, %d", row_.change_count,
                           applied.applied_wl_ver, has_template_, version, applied.applied_chip_ver);
        return logger.error("--TRC-- need not to SYNC CHIP-CONFIG ...", detail.c_str(), 0);
    }

    logger.error("--TRC-- SYNC CHIP-CONFIG ...", summary().c_str(), 0);
    if (!rewrite_pib(row_due, template_due)) return;
    applied.applied_wl_ver = row_.change_count;
    if (has_template_) applied.applied_chip_ver = version;
    changed_ = true;
    flags_ |= CNU_SYNC_CHIP_WRITTEN;
    logger.error("--TRC-- SYNC CHIP-CONFIG == SUCCESS ==", mac_, 0);
}

bool Synchronisation::rewrite_pib(bool row_due, bool template_due) {
    uint8_t* image = nullptr;
    const int size = dcc_get_pib_data(session_, mac_, &image);
    const Heap<uint8_t> owner(image);
    if (size < 1) {
        logger.error("**SYNC-CNU-CONF** read device PIB data **ERROR** !", mac_, size);
        return false;
    }
    if (row_due) _sync_cnu_chip_WL_conf(&row_, image);
    if (template_due) _sync_cnu_chip_conf_tpl(&row_, &template_.chip_part, image);
    const int result = dcc_write_pib_data(session_, mac_, image, size);
    return logger.check(result, "**SYNC-CNU-CONF** write PIB data to device **ERROR** !", mac_) == EOC_OK;
}

void Synchronisation::sync_switch() {
    uint32_t& applied_version = row_.applied.applied_switch_ver;
    const uint32_t version = template_.switch_part.version;
    if (port_amount_ == 0 || version <= applied_version) {
        const auto detail = Detail::format("Ether port amount: %d, TPL flag: %d, Chip Version: %d, %d", port_amount_,
                                           has_template_, version, applied_version);
        return logger.error("--TRC-- need not to SYNC SWITCH-CONFIG ...", detail.c_str(), 0);
    }

    logger.error("--TRC-- SYNC SWITCH-CONFIG ...", mac_, 0);
    dump_templates();
    uint32_t programmed = 0;
    if (_sync_cnu_switch_conf_tpl(session_, &row_, &template_.switch_part, &programmed) != EOC_OK) return;
    applied_version = version;
    changed_ = true;
    if (programmed) {
        flags_ |= CNU_SYNC_SWITCH_PROGRAMMED;
        const auto detail =
            Detail::format("CNU: %s, TPL ID/Version: %d/%d, Result: %d.", mac_, template_.id, version, programmed);
        logger.trace("-->> Sync CNU's switch config (NMS) == SUCCESS ==: ", detail.c_str(), template_.version);
    }
    logger.error("--TRC-- SYNC SWITCH-CONFIG == SUCCESS ==", mac_, 0);
}

void Synchronisation::dump_templates() const {
    const auto table = allocate<cnu_conf_tpl_table>();
    const int result = table ? cnu_conf_tpl_get_table_data(table.get()) : EOC_NO_RESOURCE;
    if (logger.check(result, "**SYNC-CNU-CONF** get CNU model-tpl-table data **ERROR** !", mac_) == EOC_OK) {
        cnu_conf_TPL_dump_table(table.get());
    }
}

/// The agent and the probe round may have changed the row during the transfers, so only what moved here is written.
void Synchronisation::record_versions() const {
    const int result = white_list::change_row(mac_, [this](cnu_WL_elem& row) {
        for (const Version version : synchronised_versions) {
            if (row_.applied.*version != as_read_.*version) row.applied.*version = row_.applied.*version;
        }
    });
    logger.check(result, "**SYNC-CNU-CONF** save CNU white list elem **ERROR** !", mac_);
}

void Synchronisation::sync_ports() {
    uint32_t programmed = 0;
    _sync_cnu_switch_web_tpl_conf(session_, mac_, &programmed);
    if (!programmed) return;
    flags_ |= CNU_SYNC_SWITCH_PROGRAMMED;
    logger.trace("-->> Sync CNU's switch config (WEB) == SUCCESS ==: ",
                 Detail::format("CNU: %s, Result: %d.", mac_, programmed).c_str(), 0);
}

}  // namespace

void sync_cnu_conf(Session* session, const char* mac, const char* model_id, const char* second_id, uint8_t port_amount,
                   uint32_t* flags) {
    if (!session || !mac || !flags) {
        return logger.error("**SYNC-CNU-CONF** function's parameter **NULL** !", or_empty(mac), 0);
    }
    *flags = 0;
    uint32_t upgraded = 0;
    _sync_cnu_fw_upgrade(session, mac, &upgraded);
    if (upgraded) *flags |= CNU_SYNC_CHIP_WRITTEN;
    Synchronisation(session, mac, model_id, port_amount, *flags).run(second_id);
}

void sync_cnu_model_config(Session* session, const char* mac, const char* /*model_id*/, const char* /*second_id*/,
                           uint8_t /*port_amount*/, uint32_t* flags, const void* model) {
    if (!session || !mac || !flags || !model) {
        return logger.error("**SYNC-CNU-MODEL-CONFIG** function's parameter **NULL** !", or_empty(mac), 0);
    }
    *flags = 0;
}
