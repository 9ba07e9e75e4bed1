// The CLTs of the configuration, from which the probe round finds everything else.
#include <eoc/clt_list.h>
#include <eoc/config.h>
#include <eoc/device_status.h>
#include <eoc/text.h>
#include <eoc/upgrade_table.h>

#include "common/mac.h"
#include "edci/manage/device_table.h"
#include "edci/manage/loggers.h"
#include "edci/manage/probe_round.h"

using namespace eoc;
using prober::logger;

namespace {

// "读取头端注册配置信息出错！": the registered CLTs cannot be read
constexpr char registration_unreadable[] =
    "##ERR## \xB6\xC1\xC8\xA1\xCD\xB7\xB6\xCB\xD7\xA2\xB2\xE1\xC5\xE4\xD6\xC3\xD0\xC5\xCF\xA2\xB3\xF6\xB4\xED\xA3\xA1";
// "未读取到头端注册配置信息！": no CLT is registered
constexpr char registration_empty[] =
    "==ERR== \xCE\xB4\xB6\xC1\xC8\xA1\xB5\xBD\xCD\xB7\xB6\xCB\xD7\xA2\xB2\xE1\xC5\xE4\xD6\xC3\xD0\xC5\xCF\xA2\xA3\xA1";
// "保存头端配置信息出错！": the CLT's settings cannot be saved
constexpr char row_not_saved[] =
    "##ERR## \xB1\xA3\xB4\xE6\xCD\xB7\xB6\xCB\xC5\xE4\xD6\xC3\xD0\xC5\xCF\xA2\xB3\xF6\xB4\xED\xA3\xA1";
// "读取头端配置信息出错！": the CLT's settings cannot be read
constexpr char row_not_read[] =
    "##ERR## \xB6\xC1\xC8\xA1\xCD\xB7\xB6\xCB\xC5\xE4\xD6\xC3\xD0\xC5\xCF\xA2\xB3\xF6\xB4\xED\xA3\xA1";

int registered_count;

/// Finds the CLT's row in the CLT list, or adds it.
int _check_clt_list(const char* mac, clt_list_elem& row) {
    const int result = clt_list_get_elem_ram(mac, &row, nullptr);
    if (result != EOC_NOT_FOUND) return logger.check(result, row_not_read, "clt_list_get_elem");
    fill_field(row.mac, mac_text(mac));
    return logger.check(clt_list_set_elem_ram(&row), row_not_saved, "clt_list_set_elem");
}

void enter_clt(const char* mac, int position) {
    di_elem record{.role = DI_ROLE_CLT};
    set_text(record.mac, mac_text(mac));
    _set_di_elem_status(&record, DI_OFFLINE);

    clt_list_elem row{};
    record.id = record.parent_id = _check_clt_list(record.mac, row) == EOC_OK ? row.index : next_device_id();
    store_device(record, false);

    logger.common(record.mac, position);
    logger.check(swup_conf_add_elem(record.id, 0, record.mac, DI_ROLE_CLT),
                 "--ERR-- add a CLT to software upgrade config table **ERROR** !", record.mac);
}

}  // namespace

int eoc::_load_registered_clts() {
    if (registered_count != 0) return registered_count;

    char macs[EOC_MAX_CLTS + 1][EOC_REG_CLT_TEXT_SIZE]{};
    const int count = read_clt_reg_conf(macs);
    if (count < 0) {
        return logger.fail(EOC_NO_RESOURCE, registration_unreadable, "Read CLT registered entry FAILED !", count);
    }
    if (count == 0) return logger.fail(EOC_NO_RESOURCE, registration_empty, "NONE CLT registered entry found !", count);

    for (int i = 0; i < std::min<int>(count, EOC_MAX_CLTS); ++i) enter_clt(utl_str_trim(macs[i]), i);
    _set_probe_status(true, 1);
    logger.common("-->> --- LOAD REGISTERED CLT NODEs --- ", count);
    registered_count = count;
    _dump_di_tbl(0);
    return count;
}
