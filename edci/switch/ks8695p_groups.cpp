// Configuration groups: rows of words that the driver maps onto registers itself.
#include "common/text.h"
#include "edci/switch/ks8695p.h"

using namespace eoc;
using namespace eoc::ks8695p;

namespace {

using Request = Ks8695pIoctlRequest;

struct Group {
    uint32_t subId;
    const char* trace;
    bool per_port = false;            ///< the first word names the port
    bool may_lack_last_port = false;  ///< so a refused get of that port is no news
    bool reversed = false;            ///< the driver has the record's two words the other way round
    const char* null_record = "**ERR** ks8695p : _p_param NULL !";
    const char* not_read_back = "**ERR** ks8695p : get VLAN config **FAILED** !";
};

constexpr char null_pointer[] = "**ERR** ks8695p : ptr NULL !";
constexpr char priority_not_read_back[] = "**ERR** ks8695p : get port PRIORITY config **FAILED** !";

constexpr Group on_off{
    .subId = 0,
    .trace = "%%-TRC-%% SWITCH-ON/OFF-READ: D0=%d",
    .not_read_back = "**ERR** ks8695p : get switch On/Off config **FAILED** !",
};
constexpr Group basic{
    .subId = 12,
    .trace = "%%-TRC-%% SW-BAS-CONF-READ: D0=%d, D1=%d, D2=%d, D3=%d, D4=%d, D5=%d, D6=%d, D7=%d",
};
constexpr Group advanced{
    .subId = 4,
    .trace = "%%-TRC-%% SW-ADV-CTRL-READ: D0=%d, D1=%d, D2=%d, D3=%d, D4=%d",
};
constexpr Group mirroring{
    .subId = 5,
    .trace = "%%-TRC-%% VLAN-CONF-READ: D0=%d, D1=%d, D2=%d, D3=%d, D4=%d",
};
constexpr Group thresholds{
    .subId = 6,
    .trace = "%%-TRC-%% SW-ADV-THRESHOLD-READ: D0=%d, D1=%d",
    .reversed = true,
};
constexpr Group port_vlan{
    .subId = 1,
    .trace = "%%-TRC-%% VLAN-CONF-READ: D0=%d, D1=%d, D2=%d, D3=%d",
    .per_port = true,
    .may_lack_last_port = true,
};
constexpr Group port_priority{
    .subId = 2,
    .trace = "PORT-PRIORITY-READ: D0=%d, D1=%d, D2=%d, D3=%d, D4=%d, D5=%d, D6=%d",
    .per_port = true,
    .may_lack_last_port = true,
    .null_record = null_pointer,
    .not_read_back = priority_not_read_back,
};
constexpr Group port_rate{
    .subId = 14,
    .trace = "PORT-RATE-READ: D0=%d, D1=%d, D2=%d, D3=%d, D4=%d, D5=%d, D6=%d",
    .per_port = true,
    .null_record = null_pointer,
    .not_read_back = priority_not_read_back,
};

Request set_request(const Group& group, Bytes record) {
    Request request{.typeId = Request::set_group,
                    .length = static_cast<uint16_t>(sizeof group.subId + record.size()),
                    .subId = group.subId};
    std::memcpy(request.words, record.data(), record.size());
    if (group.reversed) std::swap(request.words[0], request.words[1]);
    return request;
}

Request get_request(const Group& group, Bytes record) {
    const Request set = set_request(group, record);
    return {.typeId = Request::get_group,
            .length = set.length,
            .subId = set.subId,
            .words = {group.per_port ? set.words[0] : 0}};
}

int set_group(const Group& group, Bytes record, const char* operation, int traced_value) {
    const Driver driver(Failures::logged);
    if (!driver) return failed;
    if (Request set = set_request(group, record); !driver.ask(set)) {
        log_refusal();
        return failed;
    }

    Request get = get_request(group, record);
    if (!driver.ask(get)) return logger.fail(failed, group.not_read_back, "", errno);
    const uint32_t* word = get.words;
    const auto trace =
        Text<192>::format(group.trace, word[0], word[1], word[2], word[3], word[4], word[5], word[6], word[7]);
    logger.error(trace.c_str(), operation, traced_value);
    return EOC_OK;
}

int get_group(const Group& group, MutableBytes record) {
    const Driver driver(Failures::logged);
    if (!driver) return failed;
    Request get = get_request(group, record);
    const uint32_t port = get.words[0];
    if (!driver.ask(get)) {
        if (!group.may_lack_last_port || port < outer_ports) log_refusal();
        return failed;
    }

    if (group.per_port) get.words[0] = port;
    if (group.reversed) std::swap(get.words[0], get.words[1]);
    std::memcpy(record.data(), get.words, record.size());
    return EOC_OK;
}

template <class Record>
int set(const Group& group, const Record* record, const char* operation) {
    if (!record) return logger.fail(EOC_BAD_ARGUMENT, group.null_record, operation, 0);
    const Bytes words = bytes_of(*record);
    return set_group(group, words, operation, group.per_port ? Reader(words).get<int>() : 0);
}

template <class Record>
int get(const Group& group, Record* record, const char* operation) {
    if (!record) return logger.fail(EOC_BAD_ARGUMENT, group.null_record, operation, 0);
    return get_group(group, mutable_bytes_of(*record));
}

}  // namespace

int gw_ks8695p_Set_SwitchOnOff(int on) {
    const int32_t flag = on != 0;
    return set_group(on_off, bytes_of(flag), "gw_ks8695p_Get_SwitchOnOff", flag);
}

int gw_ks8695p_Get_SwitchOnOff(uint8_t* on) {
    if (!on) return logger.fail(EOC_BAD_ARGUMENT, on_off.null_record, __func__, 0);
    uint32_t flag = 0;
    const int result = get_group(on_off, mutable_bytes_of(flag));
    if (result == EOC_OK) *on = flag;
    return result;
}

int gw_ks8695p_Set_SwitchBasConf(const ks8695p_basic_conf* conf) { return set(basic, conf, __func__); }
int gw_ks8695p_Get_SwitchBasConf(ks8695p_basic_conf* conf) { return get(basic, conf, __func__); }

int gw_ks8695p_Set_SwitchAdvCtrl(const ks8695p_adv_ctrl* conf) { return set(advanced, conf, __func__); }
int gw_ks8695p_Get_SwitchAdvCtrl(ks8695p_adv_ctrl* conf) { return get(advanced, conf, __func__); }

int gw_ks8695p_Set_SwitchSniffMirr(const ks8695p_mirroring* conf) { return set(mirroring, conf, __func__); }
int gw_ks8695p_Get_SwitchSniffMirr(ks8695p_mirroring* conf) { return get(mirroring, conf, __func__); }

int gw_ks8695p_Set_SwitchAdvThreshold(const ks8695p_thresholds* conf) { return set(thresholds, conf, __func__); }
int gw_ks8695p_Get_SwitchAdvThreshold(ks8695p_thresholds* conf) { return get(thresholds, conf, __func__); }

int gw_ks8695p_Set_PortVLAN(const ks8695p_port_vlan* conf) { return set(port_vlan, conf, __func__); }
int gw_ks8695p_Get_PortVLAN(ks8695p_port_vlan* conf) { return get(port_vlan, conf, __func__); }

int gw_ks8695p_Set_PortPriority(const ks8695p_port_priority* conf) { return set(port_priority, conf, __func__); }
int gw_ks8695p_Get_PortPriority(ks8695p_port_priority* conf) { return get(port_priority, conf, __func__); }

int gw_ks8695p_Set_PortRate(const ks8695p_port_rate* conf) { return set(port_rate, conf, __func__); }
int gw_ks8695p_Get_PortRate(ks8695p_port_rate* conf) { return get(port_rate, conf, __func__); }
