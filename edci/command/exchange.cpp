#include "edci/command/exchange.h"

#include <error.h>

namespace eoc::command {

void print_error(const Session& session, const char* text) {
    error(static_cast<int>(session.flags & SESSION_EXIT_ON_ERROR), 0, "%s", text);
}

Exchange::Exchange(Session& session) : session_(session) {
    if (!openchannel(*session.channel)) {
        logger.error("**ERR** Intellon : openchannel ERROR !", session.channel->ifname, errno);
    }
}

Exchange::Exchange(Session& session, uint32_t timeout_ms) : Exchange(session) {
    session.channel->timeout_ms = timeout_ms;
}

Writer Exchange::request(Message type, size_t length) {
    type_ = type;
    session_.frame_length = static_cast<int32_t>(length);
    std::ranges::fill(buffer_of(session_), 0);

    const Channel& wire = *session_.channel;
    return Writer(buffer_of(session_))
        .put(EthernetHeader{.destination = std::to_array(wire.peer), .source = std::to_array(wire.host)})
        .put(IntellonHeader{.type = static_cast<uint16_t>(type)});
}

int Exchange::send(const Report& report) {
    const int sent = SendMME(session_);
    if (sent > 0) return EOC_OK;
    const int code = report.fail(report.codes.not_sent, report.texts.not_sent, sent);
    if (report.prints_send_failure) print_error(session_);
    return code;
}

int Exchange::receive(const Report& report) {
    const int length = ReadMME(session_, confirmation_of(type_));
    return length > 0 ? EOC_OK : report.fail(report.codes.not_answered, report.texts.not_answered, length);
}

int Exchange::run(const Report& report) {
    if (const int failure = send(report)) return failure;
    if (const int failure = receive(report)) return failure;
    return check_status(report);
}

int Exchange::run(const Query& query) {
    clear(*session_.result);
    request(query.request);
    if (const int failure = send({.detail = query.send_label, .prints_send_failure = query.prints_send_failure})) {
        return failure;
    }

    const int length = _readMME_result(&session_, query.check);
    if (length < 0) return logger.check(length, "**ERR** Intellon : _readMME_result ERROR !", query.receive_label);

    const int opcode = static_cast<int>(session_.result->opcode);
    if (opcode == query.opcode) return EOC_OK;
    return logger.fail(EOC_MISMATCH, "**ERR** response confirm data opCode **MISMATCH** !", query.mismatch_label,
                       opcode);
}

}  // namespace eoc::command
