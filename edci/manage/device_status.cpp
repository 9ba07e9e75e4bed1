#include "edci/manage/device_status.h"

#include <eoc/agent.h>

#include "edci/manage/alarms.h"
#include "edci/manage/loggers.h"
#include "edci/manage/white_list_ram.h"

using namespace eoc;
using prober::logger;

namespace {

void raise_clt_line_alarm(const Device& clt, uint32_t seq) {
    remember_online_clt(clt.mac());
    logger.check(qz_est_add_clt_line_alarm(clt.mac(), seq, 1), "**ERR** add CLT **line** alarm trap **FAIL** !",
                 "CLT ONLINE");
}

/// Once in a process, after its first three status updates, a CLT that is found offline is reported.
/// That alarm takes no sequence number of its own.
void raise_start_up_alarm(const Device& device, uint8_t status) {
    constexpr int quiet_updates = 3;
    static int updates;
    if (updates < quiet_updates) {
        ++updates;
    } else if (updates == quiet_updates && device.role() == DI_ROLE_CLT && status == DI_OFFLINE) {
        ++updates;
        raise_clt_line_alarm(device, alarm_seq);
    }
}

void mark_in_white_list(const char* mac, uint8_t status) {
    const auto mark = [=](cnu_WL_elem& row) { row.online = status; };
    int result = white_list::change_row(mac, mark);
    if (result == EOC_NOT_FOUND) {
        cnu_WL_elem added{};
        if (status == DI_OFFLINE || logger.check(register_cnu(mac, added), no_white_list_row_message, mac) != 0) return;
        result = white_list::change_row(mac, mark);
    }
    logger.check(result, "--ERR-- update CNU white list elem status **ERROR** !", mac);
}

/// Returns whether the status has changed.
bool store_status(di_elem& record, uint8_t status) {
    const uint32_t time = now();
    if (record.status == DI_ONLINE && status == DI_ONLINE && time > record.status_update_time) {
        record.online_seconds += time - record.status_update_time;
    }
    record.status_update_time = time;
    if (record.status == status) return false;

    record.status = status;
    record.status_change_time = time;
    if (record.role == DI_ROLE_CNU && status == DI_ONLINE) record.switch_read_count = 0;
    return true;
}

void raise_line_alarm(const Device& device, uint8_t status) {
    const int online = status == DI_ONLINE;
    if (device.role() == DI_ROLE_CLT && online) {
        logger.common("---CLT-onlie-trap", status);
        logger.common(device.mac(), status);
        raise_clt_line_alarm(device, ++alarm_seq);
    } else if (device.role() == DI_ROLE_CNU) {
        logger.common("CNU---on--off---", status);
        logger.check(qz_est_add_cnu_line_alarm(device.cco_mac(), device.mac(), online, ++alarm_seq, online),
                     "**ERR** Add CNU new status change trap **FAIL** !", "CNU STATUS");
    }
}

/// `with_record` runs a function on the device's record, wherever that lives.
int update_status(const Device& device, uint8_t status, auto with_record) {
    raise_start_up_alarm(device, status);
    if (device.role() == DI_ROLE_CNU && status <= DI_ONLINE) mark_in_white_list(device.mac(), status);

    bool changed = false;
    with_record([&](di_elem& record) { changed = store_status(record, status); });
    if (changed) raise_line_alarm(device, status);
    return changed;
}

}  // namespace

namespace eoc {

int set_status(Device& device, uint8_t status) {
    return update_status(device, status, [&](auto edit) { device.change(edit); });
}

int register_cnu(const char* mac, cnu_WL_elem& row) {
    fill_field(row.mac, mac_text(mac));
    return _get_cnu_white_list_elem(&row, 0);
}

}  // namespace eoc

int _set_di_elem_status(di_elem* record, uint8_t status) {
    if (!record) return 0;
    return update_status(Device(Device::not_in_table, *record), status, [=](auto edit) { edit(*record); });
}

int _get_cnu_white_list_elem(cnu_WL_elem* row, uint32_t /*unused*/) {
    if (!row) return EOC_BAD_ARGUMENT;
    return logger.check(white_list::find_or_register(*row), "--ERR-- set CNU white list elem **ERROR** !",
                        terminated(row->mac).c_str());
}

int _get_cnu_white_list_elem1(cnu_WL_elem* row, uint32_t /*unused*/) {
    if (!row) return EOC_BAD_ARGUMENT;
    uint32_t version = 0;
    return cnu_list_get_elem_1(row->mac, row, &version);
}
