// A request and its confirmation: the steps that all commands share.
#pragma once

#include "common/logger.h"
#include "edci/command/sequence.h"
#include "edci/platform/message.h"

namespace eoc::command {

inline constexpr Logger logger{"dev_control_cmd"};

/// What a command logs when a step fails. A null text is not logged.
struct Texts {
    const char* not_sent = "**ERR** Intellon : SendMME ERROR !";
    const char* not_answered = "**ERR** Intellon : ReadMME ERROR !";
    const char* refused = "**ERR** response confirm **FAIL** !";
};

/// Logged, with the frame's length, for a confirmation that lacks some of what it announces.
inline constexpr char cut_short_message[] = "**ERR** response confirm **TOO SHORT** !";

/// What a command returns when a step fails.
struct Codes {
    int not_sent = EOC_SEND_FAILED;
    int not_answered = EOC_RECV_FAILED;
    int mismatch = EOC_MISMATCH;
    int refused = EOC_REFUSED;
};

/// Of the commands that are made for one kind of chip.
inline constexpr Codes chip_codes{DCC_CHIP_SEND_FAILED, DCC_CHIP_NO_ANSWER, DCC_CHIP_MISMATCH, DCC_CHIP_REFUSED};

/// How a command reports its failures.
struct Report {
    const char* detail = "";
    Texts texts;
    Codes codes;
    bool prints_send_failure = false;

    /// Logs the text, if there is one, and returns `code`.
    int fail(int code, const char* text, int value, int line = __builtin_LINE()) const {
        return text ? logger.fail(code, text, detail, value, line) : code;
    }
};

/// A command whose confirmation is decoded into the session's result.
struct Query {
    Message request;
    mme_opcode opcode;
    mme_check check;

    /// The detail in the log when sending fails, when receiving fails, and when another request is confirmed.
    const char* send_label;
    const char* receive_label = send_label;
    const char* mismatch_label = send_label;
    bool prints_send_failure = true;
};

/// The length of a request that carries no block of data.
inline constexpr size_t short_request = 64;

/// Whether commands can run on it.
inline bool is_prepared(const Session* session) {
    return session && session->channel && session->frame && session->result;
}

/// Prints on standard error, and ends the process if the session's flags ask for that.
void print_error(const Session& session, const char* text = "Send timeout or network error");

/// The open channel to the session's peer, for one request or several. The caller holds the command lock.
///
/// A channel that cannot be opened is logged, and shows as a failure to send.
class Exchange {
public:
    explicit Exchange(Session& session);
    /// The time-out stays in the channel.
    Exchange(Session& session, uint32_t timeout_ms);
    Exchange(const Exchange&) = delete;
    ~Exchange() { closechannel(*session_.channel); }

    /// Begins a request of `length` bytes, all zero after the headers, and returns the place for its payload.
    Writer request(Message type, size_t length = short_request);

    /// The steps after that. Each returns 0, or reports its failure and returns the code for it.
    int send(const Report& report);
    int receive(const Report& report);
    template <class Status = uint8_t>
    int check_status(const Report& report, int line = __builtin_LINE()) const {
        Reader reader = payload();
        const auto status = reader.get<Status>();
        if (!reader.ok()) {
            // What has no status is no answer, and is logged as cut short where no answer is logged.
            const char* text = report.texts.not_answered ? cut_short_message : nullptr;
            return report.fail(report.codes.not_answered, text, static_cast<int>(frame().size()), line);
        }
        return status == 0 ? EOC_OK : report.fail(report.codes.refused, report.texts.refused, status, line);
    }

    /// All three, up to the first that fails.
    int run(const Report& report);

    /// A whole exchange of the decoded kind.
    int run(const Query& query);

    /// The request until it is answered, and then the confirmation.
    Bytes frame() const { return frame_of(session_); }
    Reader payload() const { return Reader(frame()).skip(sizeof(Headers)); }

    /// Dumps the first bytes of the frame buffer into a hex trace file.
    void trace(const char* file, const char* label, int length = short_request) const {
        hex_trace_log(file, label, session_.frame, length);
    }

private:
    Session& session_;
    Message type_{};
};

}  // namespace eoc::command
