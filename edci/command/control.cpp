// Commands that tell a chip to do something, and are only confirmed.
#include "edci/command/exchange.h"
#include "edci/platform/hex.h"

using namespace eoc;
using namespace eoc::command;

namespace {

constexpr Query reset_query{.request = Message::reset,
                            .opcode = MME_OP_RESET,
                            .check = MME_CHECK_COMPLETE,
                            .send_label = "Reset Dev",
                            .receive_label = "Reset device",
                            .mismatch_label = "Reset Device",
                            .prints_send_failure = false};
constexpr Query factory_defaults_query{.request = Message::factory_defaults,
                                       .opcode = MME_OP_FACTORY_DEFAULTS,
                                       .check = MME_CHECK_COMPLETE,
                                       .send_label = "Reset Factory",
                                       .receive_label = "Reset factory",
                                       .mismatch_label = "Reset Factory Default"};

constexpr uint32_t max_membership = 2;
constexpr uint32_t max_membership_value = 15;
constexpr Report membership_report{.detail = "Set Membership",
                                   .codes = {.not_answered = EOC_TIMEOUT, .refused = EOC_MISMATCH},
                                   .prints_send_failure = true};

int order(Session* session, const char* mac, const Query& query) {
    const Sequence sequence(session, mac);
    return sequence ? Exchange(*session).run(query) : sequence.result();
}

struct OpenCloseTrace {
    const char* request_label;
    const char* confirmation_label;
    bool prints_send_failure;
};

int open_close(Session* session, const char* mac, Bytes payload, const OpenCloseTrace& trace) {
    constexpr char trace_file[] = "kzt.log";
    if (!session || !mac) return EOC_BAD_ARGUMENT;
    const Sequence sequence(session, mac);
    if (!sequence) return sequence.result();
    clear(*session->result);

    const Report report{.detail = mac, .prints_send_failure = trace.prints_send_failure};
    Exchange exchange(*session);
    exchange.request(Message::open_close).put_bytes(payload);
    const int not_sent = exchange.send(report);
    exchange.trace(trace_file, trace.request_label);
    if (not_sent) return not_sent;

    const int not_answered = exchange.receive(report);
    exchange.trace(trace_file, trace.confirmation_label);
    return not_answered ? not_answered : exchange.check_status(report);
}

}  // namespace

int dcc_reset_device(Session* session, const char* mac) {
    if (!session || !mac) return EOC_BAD_ARGUMENT;
    Logger{mac}.common("--TRC-- TO reset one device !", 0);
    return order(session, mac, reset_query);
}

int dcc_reset_factory(Session* session, const char* mac) {
    if (!session || !mac) return EOC_BAD_ARGUMENT;
    return order(session, mac, factory_defaults_query);
}

int dcc_set_membership(Session* session, const char* mac, const char* member_mac, uint32_t membership, uint32_t value) {
    const CommandLock lock;
    if (!lock) return EOC_BUSY;
    const std::optional<Mac> member = parse_mac(member_mac);
    if (!session || !mac || !member) return EOC_BAD_ARGUMENT;
    if (membership > max_membership || (membership != 0 && value > max_membership_value)) {
        return membership_report.fail(DCC_BAD_MEMBERSHIP, "**ERR** Intellon MME parameter **INVALID** !", membership);
    }
    if (const int failure = set_peer(session, mac)) return failure;

    std::ranges::copy(*member, session->member_mac);
    session->membership_kind = membership;
    session->membership_value = value;
    Exchange exchange(*session);
    exchange.request(Message::membership).put(*member).put(session->membership_kind).put(session->membership_value);
    return exchange.run(membership_report);
}

int dcc_Rev_AbdDevice(Session* session, const char* mac) {
    constexpr uint8_t payload[] = {0x00, 0x01, 0x04, 0x01, 0x01, 0xE3, 0x00, 0x99, 0x88};
    return open_close(session, mac, payload, {"mdio_req__", "mdio_cormf__", false});
}

int dcc_Close_OpenDevice(Session* session, const char* mac, int open) {
    const uint8_t payload[] = {open == 0, 0x01, 0x06, 0x02};
    return open_close(session, mac, payload, {"mdio_req", "mdio_cormf", true});
}
