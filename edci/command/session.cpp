// The process's one session: its set-up, its lock, its peer, and the receiving of decoded confirmations.
#include <atomic>

#include "common/heap.h"
#include "common/text.h"
#include "edci/command/exchange.h"
#include "edci/platform/decoder.h"
#include "edci/platform/hex.h"
#include "edci/platform/interface.h"

using namespace eoc;
using namespace eoc::command;

namespace {

constexpr char setup_detail[] = "device control environmemt";

constinit Mutex dcc_cmd_lock(Mutex::recursive);
constinit std::atomic<bool> prepared;

/// The name is copied, for the environment may change.
const char* interface_name() {
    const char* chosen = getenv("PLC");
    return chosen ? strdup(chosen) : head_end_interface;
}

int prepare(Session& session) {
    const char* name = session.channel->ifname = interface_name();
    if (!name) return EOC_NO_RESOURCE;
    logger.common(Text<256>::format("==== INT6k >> Ethernet channel [ %s ] to open ...", name).c_str(), 0);
    if (const int refusal = check_eth_name(name)) {
        return logger.fail(EOC_NO_RESOURCE, "**ERR** eth_name INVALID !", name, refusal);
    }

    if (!session.frame) session.frame = allocate<uint8_t>(MME_FRAME_SIZE).release();
    if (!session.frame) {
        return logger.fail(EOC_NO_RESOURCE, "**ERR** Init intellon message buffer error !", setup_detail, errno);
    }
    if (!session.result) session.result = allocate<mme_result>().release();
    if (!session.result) {
        return logger.fail(EOC_NO_RESOURCE, "**ERR** Init intellon result buffer error !", setup_detail, errno);
    }
    prepared = true;
    return EOC_OK;
}

const char* why_undecoded(int error) {
    switch (error) {
        case EFAULT: return "invalid packet or result";
        case ENOSYS: return "wrong message response";
        case EBADMSG: return "wrong message version or vendor";
        case EPROTONOSUPPORT: return "wrong ethernet protocol";
        default: return "unknown RxFrame error";
    }
}

/// Returns the length of the decoded frame if it passes the checks, or the code for why not.
int judge(int length, const mme_result& result, uint32_t checks) {
    if (length == 0) return EOC_TIMEOUT;
    if (length < 0) return EOC_RECV_FAILED;
    if ((checks & MME_CHECK_VALID) && result.valid != 1) return EOC_MISMATCH;
    if ((checks & MME_CHECK_COMPLETE) && result.op_status != MME_COMPLETE) return EOC_REFUSED;
    return result.status == 0 ? length : EOC_REFUSED;
}

}  // namespace

constinit Channel channel = {.fd = -1,
                             .peer = {LMA[0], LMA[1], LMA[2], LMA[3], LMA[4], LMA[5]},
                             .ethertype = {homeplug_ethertype >> 8, homeplug_ethertype & 0xFF},
                             .timeout_ms = 50};

constinit struct int6k int6k = {.channel = &channel};

CommandLock::CommandLock(Quietly) : lock_(dcc_cmd_lock) {}

CommandLock::CommandLock(int line) : CommandLock(quietly) {
    if (!lock_) logger.error(lock_busy_message, "intellon device command", lock_.error(), line);
}

CommandLock::CommandLock(Elsewhere) : CommandLock(__LINE__) {}

int eoc::set_peer(Session* session, const char* mac) {
    const std::optional<Mac> peer = parse_mac(mac);
    if (!is_prepared(session) || !peer) return EOC_BAD_ARGUMENT;
    std::ranges::copy(*peer, session->channel->peer);
    return EOC_OK;
}

int dcc_init_env(Session* session) {
    if (prepared) return EOC_OK;
    if (!session || !session->channel) return EOC_BAD_ARGUMENT;
    const Lock lock(dcc_cmd_lock);
    return prepared ? EOC_OK : prepare(*session);
}

int check_eth_name(const char*) { return EOC_OK; }

int _readMME_result(Session* session, uint32_t checks) {
    if (!is_prepared(session)) return EOC_BAD_ARGUMENT;
    const int length = receive_until(*session, [session](Bytes frame) {
        if (ihpapi_RxFrame(frame, *session->result) == 0) return is_from_peer(*session->channel, frame);
        print_error(*session, why_undecoded(errno));
        return false;
    });
    const int outcome = judge(length, *session->result, checks);
    if (outcome < 0) print_error(*session);
    return outcome;
}
