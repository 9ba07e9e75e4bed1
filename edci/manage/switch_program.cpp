#include "edci/manage/switch_program.h"

#include <cerrno>

#include "edci/manage/loggers.h"
#include "edci/manage/switch_records.h"
#include "edci/platform/hex.h"
#include "edci/platform/message.h"
#include "edci/switch/command_block.h"

namespace eoc {
namespace {

using conf_sync::logger;

int seed_or_log() {
    const Seeding outcome = seed_command_block();
    if (outcome == Seeding::done) return EOC_OK;
    const char* message = outcome == Seeding::cannot_open ? "##ERR## Open rtl8306 switch config file **ERROR** !"
                                                          : "##ERR## Read rtl8306 switch config file **ERROR** !";
    return logger.fail(CNU_NO_BASE_FILE, message, base_command_file, errno);
}

}  // namespace

uint32_t rate_code(uint32_t rate) {
    // 64 bits, so that a huge rate stays above the switch's range and means no limit.
    const uint64_t tenths = uint64_t{rate / rate_units_per_megabit} * 156'250 / 1024;
    return (tenths + 5) / 10;
}

void Setters::clear_vlans_and_queues() {
    set(rtl8306_initVlan);
    set(rtl8306_qos_init, queue_count);
}

void Setters::set_uplink_entry(uint32_t vid, uint32_t members) {
    constexpr uint32_t entry = RTL8306_VLAN_ENTRIES - 1;
    set(rtl8306_setAsicVlan, entry, vid, members);
    set(rtl8306_setAsicPortVlanIndex, uplink_port, entry);
}

void Setters::give_each_port_its_own_remark() {
    for (uint32_t port = 0; port < user_ports; ++port) set(rtl8306_setAsicQos1QBasedPriority, port, port);
}

void Setters::set_tag_modes(bool tagged) {
    set_each(user_ports, rtl8306_setAsicVlanTagInsertRemove, tag_remove);
    set(rtl8306_setAsicVlanTagInsertRemove, uplink_port, tagged ? tag_replace : tag_remove);
}

int Setters::set_pvids(int uplink_vid, const uint32_t* user_pvids, bool tagged) {
    const int code = SetPortPvid(session_, uplink_vid, user_pvids, !tagged);
    if (code != EOC_OK) note(EOC_REFUSED);
    return code;
}

int address_cnu(Session* session, const char* mac) {
    if (const int result = judge_dev_mac_illegal(mac)) return result;
    const MacText text(mac_text(mac));
    if (!parse_mac(text.c_str())) return CNU_BAD_MAC;
    return set_peer(session, text.c_str());
}

SwitchProgram::SwitchProgram(Session* session, const char* mac)
    : Setters(session), lock_(CommandLock::elsewhere), mac_(mac_text(mac)) {
    note(lock_ ? seed_or_log() : EOC_BUSY);
    if (*this) note(address_cnu(session, mac));
}

int SwitchProgram::store(const char* failure_text) {
    if (!*this) {
        return logger.check(
            result(), "##ERR## error occured before, need not to write CNU's config to NVM(flash memory) **ERROR** !",
            mac());
    }
    const int code = logger.check(rtl8306_WriteConfToFlash(session()), failure_text, mac());
    return code == EOC_OK ? EOC_OK : EOC_REFUSED;
}

}  // namespace eoc

int judge_dev_mac_illegal(const char* mac) {
    if (!mac) return EOC_BAD_ARGUMENT;
    for (const char* reserved : {"", "00:00:00:00:00:00", "FF:FF:FF:FF:FF:FF", eoc::lma_text}) {
        if (eoc::same_mac(mac, reserved)) return CNU_BAD_MAC;
    }
    return EOC_OK;
}
