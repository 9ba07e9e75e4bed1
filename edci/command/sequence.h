// What the layers above need to run several commands as one.
#pragma once

#include <eoc/commands.h>

#include <span>

#include "common/lock.h"
#include "edci/platform/channel.h"

namespace eoc {

/// Holds the command lock to the end of a scope, and is false when another thread has it.
///
/// The lock guards the session, its channel and the CNU switch's command block. It is recursive, so the commands of
/// the thread that holds it go through.
class CommandLock {
public:
    enum Quietly { quietly };
    enum Elsewhere { elsewhere };

    /// A busy lock is logged with the caller's line, unless it is tried `quietly`. A caller in another module takes it
    /// `elsewhere`: the log names the commands' module, and so gives a line of its own, the lock's.
    explicit CommandLock(int line = __builtin_LINE());
    explicit CommandLock(Elsewhere);
    explicit CommandLock(Quietly);

    explicit operator bool() const { return static_cast<bool>(lock_); }

private:
    TryLock lock_;
};

/// Addresses the device, for one who holds the command lock. Returns 0, or EOC_BAD_ARGUMENT with the peer unchanged
/// when the session is missing or not prepared or the MAC text is missing or malformed.
int set_peer(Session* session, const char* mac);

/// Holds the command lock and addresses one device, so that nobody redirects what follows in the scope.
///
///     const Sequence sequence(session, mac);
///     if (!sequence) return sequence.result();
class Sequence {
public:
    Sequence(Session* session, const char* mac, int line = __builtin_LINE())
        : lock_(line), result_(lock_ ? set_peer(session, mac) : EOC_BUSY) {}
    Sequence(Session* session, const char* mac, CommandLock::Quietly quietly)
        : lock_(quietly), result_(lock_ ? set_peer(session, mac) : EOC_BUSY) {}

    explicit operator bool() const { return result_ == EOC_OK; }

    /// 0, EOC_BUSY or EOC_BAD_ARGUMENT.
    int result() const { return result_; }

private:
    CommandLock lock_;
    int result_;
};

/// dcc_get_net_info, which on success also tells which of the stations in `out` the frame really held.
int get_net_info(Session* session, const char* mac, mme_result& out, std::span<const mme_station>& stations);

/// Like dcc_mod_sess_start_0, but the module is announced as it stands: with its own sub-id and length.
int start_module_session(Session* session, uint32_t session_id, const mod_sess_module& module);

}  // namespace eoc
