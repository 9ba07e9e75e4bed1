// What the sequences that program a CNU's switch share.
//
//     SwitchProgram program(session, mac);
//     if (!program) return program.result();
//     program.set(rtl8306_setAsicLoopen, 1);
//     program.set_each(user_ports, rtl8306_setAsicVlanTagInsertRemove, 1);
//     return program.store();
#pragma once

#include <eoc/cnu_programming.h>
#include <eoc/cnu_switch_ports.h>
#include <eoc/cnu_switch_qos.h>
#include <eoc/cnu_switch_vlan.h>

#include <functional>

#include "common/mac.h"
#include "common/text.h"
#include "edci/command/sequence.h"
#include "edci/switch/cnu_terms.h"

namespace eoc {

inline constexpr uint32_t loop_time_code = 3;

/// A rate limit in the records' unit, Mbit/s times 1,024, as SetPortSpeed takes it. Only whole Mbit/s count.
uint32_t rate_code(uint32_t rate);

/// Runs setters of the switch driver one after the other, and remembers the first that fails.
class Setters {
public:
    explicit Setters(Session* session) : session_(session) {}

    explicit operator bool() const { return result_ == EOC_OK; }
    int result() const { return result_; }

    /// Takes `code` as the result, unless there has been a failure.
    void note(int code) {
        if (result_ == EOC_OK) result_ = code;
    }

    /// Runs `setter(session, arguments...)` and returns its own result.
    int set(auto setter, auto... arguments) {
        const int code = setter(session_, arguments...);
        note(code);
        return code;
    }

    /// Runs `setter(session, port, arguments...)` for the first `ports` ports.
    void set_each(uint32_t ports, auto setter, auto... arguments) {
        for (uint32_t port = 0; port < ports; ++port) set(setter, port, arguments...);
    }

    /// Runs `setter(session, index, value)` for each of `rows`, whose value is a field or a function of the row.
    void set_from(const auto& rows, auto setter, auto value) {
        for (uint32_t index = 0; index < std::size(rows); ++index) set(setter, index, std::invoke(value, rows[index]));
    }

    void negotiate(uint32_t port) { set(SetPortMode, port, 0, 0, 0); }
    void filter_storm(StormFilter filter, bool on) { set(rtl8306_setAsicStormFilterEnable, filter, on); }
    void open_or_close(uint32_t port, bool open) { set(open ? OpenPort : ClosePort, port); }

    /// Gives the switch an address of its own, next to that of the CNU that is the peer.
    void set_bridging_mac() { set(rtl8306_setbridging_mac, session_->channel->peer); }

    /// Empties the VLAN table and sets up all queues.
    void clear_vlans_and_queues();

    /// Makes the table's last entry the up-link's VLAN.
    void set_uplink_entry(uint32_t vid, uint32_t members);

    /// Lets user port p use remarking priority p.
    void give_each_port_its_own_remark();

    /// The user ports send untagged; the up-link tags by VLAN when `tagged`, and else sends untagged too.
    void set_tag_modes(bool tagged);

    /// SetPortPvid, with every port in the up-link's VLAN unless `tagged`. Returns its own result; a failure is
    /// remembered as EOC_REFUSED.
    int set_pvids(int uplink_vid, const uint32_t* user_pvids, bool tagged);

protected:
    Session* session() const { return session_; }

private:
    Session* session_;
    int result_ = EOC_OK;
};

/// Makes the CNU the peer, for one who holds the command lock. Returns 0, CNU_BAD_MAC or EOC_BAD_ARGUMENT.
int address_cnu(Session* session, const char* mac);

/// One programming of one CNU. It holds the command lock for as long as it lives, and begins by seeding the block and
/// addressing the CNU. If that fails, with EOC_BUSY or CNU_NO_BASE_FILE (both logged) or with a code of address_cnu, no
/// setter may be run.
class SwitchProgram : public Setters {
public:
    SwitchProgram(Session* session, const char* mac);

    /// Stores the block unless something has failed, and logs why not. Returns 0, that failure, or EOC_REFUSED when the
    /// store itself fails.
    int store(const char* failure_text = "##ERR## Flush CNU's config setting to rtl8306 NVM(flash memory) **ERROR** !");

    /// The MAC text, terminated.
    const char* mac() const { return mac_.c_str(); }

private:
    CommandLock lock_;
    MacText mac_;
};

}  // namespace eoc
