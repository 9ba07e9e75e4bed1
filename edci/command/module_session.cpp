// The messages that reach past a CNU's chip: to the switch on its MDIO bus, and to the modules in its flash memory.
#include "edci/command/exchange.h"

using namespace eoc;
using namespace eoc::command;

namespace {

constexpr Report mdio_report{.texts = {"**ERR** MDIO command - SendMME **ERROR** !",
                                       "**ERR** MDIO command - ReadMME **ERROR** !",
                                       "**ERR** MDIO command - Confirm **FAILED** !"}};
constexpr Report start_report{.texts = {"**ERR** module session start - SendMME **ERROR** !",
                                        "**ERR** module session start - ReadMME **ERROR** !",
                                        "**ERR** module session start - Confirm **FAILED** !"}};
constexpr Report write_report{.texts = {"**ERR** module session write data - SendMME **ERROR** !",
                                        "**ERR** module session write data - ReadMME **ERROR** !",
                                        "**ERR** module session write data - Confirm **FAILED** !"}};

constexpr char trace_file[] = "wdlog.log";

enum class Wait { own_timeout, channel_timeout };
constexpr uint32_t own_timeout_ms = 300;

/// Runs `work(Exchange&)` with the peer that the caller chose, and puts the channel's time-out back afterwards.
int to_peer(Session* session, bool arguments_valid, Wait wait, auto work) {
    const CommandLock lock;
    if (!lock) return EOC_BUSY;
    if (!is_prepared(session) || !arguments_valid) return EOC_BAD_ARGUMENT;

    const uint32_t found_timeout_ms = session->channel->timeout_ms;
    Exchange exchange(*session, wait == Wait::own_timeout ? own_timeout_ms : found_timeout_ms);
    const int result = work(exchange);
    session->channel->timeout_ms = found_timeout_ms;
    return result;
}

struct [[gnu::packed]] MdioConfirmation {
    uint8_t status;
    uint16_t data;
    uint8_t phy;
    uint8_t reg;
};

enum class Operation : uint16_t { start = 0x10, write = 0x11, commit = 0x12 };

struct [[gnu::packed]] OperationHead {
    uint32_t zero0 = 0;
    uint8_t operation_count = 1;
    Operation operation;
    uint16_t data_length;  ///< counted from `operation` on
    uint32_t zero1 = 0;
    uint32_t session_id;
    uint8_t module_count = 0;
};
constexpr size_t head_data_length = sizeof(OperationHead) - offsetof(OperationHead, operation);
constexpr uint16_t commit_data_length = 36;

/// The chunk follows it.
struct [[gnu::packed]] ChunkHead {
    uint16_t module_id;
    uint16_t sub_id;
    uint16_t length;
    uint32_t offset;
};
constexpr size_t write_overhead = sizeof(Headers) + sizeof(OperationHead) + sizeof(ChunkHead);
static_assert(write_overhead + MOD_SESS_MAX_CHUNK == MME_FRAME_SIZE);

/// Sends the request and checks the confirmation, whose status is 16 bits wide.
int run_operation(Exchange& exchange, const Report& report, bool trace_confirmation = false) {
    if (const int failure = exchange.send(report)) return failure;
    if (const int failure = exchange.receive(report)) return failure;
    if (trace_confirmation) exchange.trace(trace_file, "mdio confirm");
    return exchange.check_status<uint16_t>(report);
}

int start(Exchange& exchange, uint32_t session_id, std::initializer_list<mod_sess_module> modules) {
    Writer request = exchange.request(Message::module_operation);
    request.put(
        OperationHead{.operation = Operation::start,
                      .data_length = static_cast<uint16_t>(head_data_length + modules.size() * sizeof(mod_sess_module)),
                      .session_id = session_id,
                      .module_count = static_cast<uint8_t>(modules.size())});
    for (const mod_sess_module& module : modules) request.put(module);

    exchange.trace(trace_file, "mdio request", sizeof(Headers) + offsetof(OperationHead, zero1));
    return run_operation(exchange, start_report, true);
}

bool fits_a_frame(const mod_sess_module* module, const void* data, uint32_t count) {
    return module && data && module->length <= MOD_SESS_MAX_CHUNK && count <= MOD_SESS_MAX_CHUNK;
}

int write_chunk(Exchange& exchange, uint32_t session_id, const mod_sess_module& module, const void* data,
                uint32_t count, uint32_t offset) {
    const uint16_t length = module.length;
    exchange.request(Message::module_operation, write_overhead + length)
        .put(OperationHead{.operation = Operation::write,
                           .data_length = static_cast<uint16_t>(head_data_length + sizeof(ChunkHead) + length),
                           .session_id = session_id})
        .put(ChunkHead{module.id, module.sub_id, length, offset})
        .put_bytes({static_cast<const uint8_t*>(data), count});
    return run_operation(exchange, write_report);
}

}  // namespace

int dcc_mdio_cmd(Session* session, uint8_t operation, uint8_t phy, uint8_t reg, uint16_t* data) {
    return to_peer(session, data != nullptr, Wait::own_timeout, [=](Exchange& exchange) -> int {
        const uint16_t written = operation == MDIO_WRITE ? *data : 0;
        exchange.request(Message::mdio).put(operation).put(phy).put(reg).put(written);
        const int failure = exchange.run(mdio_report);
        if (failure || operation != MDIO_READ) return failure;

        Reader payload = exchange.payload();
        const auto confirmed = payload.get<MdioConfirmation>();
        if (!payload.ok()) return mdio_report.fail(EOC_REFUSED, cut_short_message, session->frame_length);
        *data = confirmed.data;
        return confirmed.phy == phy && confirmed.reg == reg ? EOC_OK : EOC_REFUSED;
    });
}

int dcc_mod_sess_start(Session* session, uint32_t session_id, const mod_sess_module modules[2],
                       const uint32_t lengths[2]) {
    return to_peer(session, modules && lengths, Wait::own_timeout, [=](Exchange& exchange) {
        return start(exchange, session_id,
                     {{modules[0].id, modules[0].sub_id, lengths[0], modules[0].checksum},
                      {modules[1].id, modules[1].sub_id, lengths[1], modules[1].checksum}});
    });
}

int dcc_mod_sess_start_0(Session* session, uint32_t session_id, const mod_sess_module* module, uint32_t length) {
    return to_peer(session, module != nullptr, Wait::own_timeout, [=](Exchange& exchange) {
        return start(exchange, session_id, {{.id = module->id, .length = length, .checksum = module->checksum}});
    });
}

int eoc::start_module_session(Session* session, uint32_t session_id, const mod_sess_module& module) {
    return to_peer(session, true, Wait::own_timeout,
                   [&](Exchange& exchange) { return start(exchange, session_id, {module}); });
}

int dcc_mod_sess_write(Session* session, uint32_t session_id, const mod_sess_module* module, const void* data,
                       uint32_t count, uint32_t offset) {
    return to_peer(session, fits_a_frame(module, data, count), Wait::own_timeout,
                   [=](Exchange& exchange) { return write_chunk(exchange, session_id, *module, data, count, offset); });
}

int dcc_mod_sess_write_0(Session* session, uint32_t session_id, const mod_sess_module* module, const void* data,
                         uint32_t count, uint32_t offset) {
    return to_peer(session, fits_a_frame(module, data, count), Wait::channel_timeout, [=](Exchange& exchange) {
        return write_chunk(exchange, session_id, {.id = module->id, .length = module->length}, data, count, offset);
    });
}

int dcc_mod_sess_write_1(Session* session, uint32_t session_id, const mod_sess_module* module, const void* data) {
    return to_peer(session, fits_a_frame(module, data, 0), Wait::channel_timeout, [=](Exchange& exchange) {
        exchange.request(Message::module_operation, write_overhead + module->length)
            .put(OperationHead{.operation = Operation::write, .data_length = 56, .session_id = session_id})
            .put(ChunkHead{.module_id = module->id, .sub_id = 1, .length = 8, .offset = 0})
            .put(uint8_t{1});
        logger.error("--TRC-- module session test write - request", "", exchange.frame().size());
        exchange.trace(trace_file, "mdio request", exchange.frame().size());

        const int result = run_operation(exchange, write_report, true);
        logger.error("--TRC-- module session test write - result", "", result);
        return result;
    });
}

int dcc_mod_sess_commit(Session* session, uint32_t session_id) {
    return to_peer(session, true, Wait::own_timeout, [=](Exchange& exchange) {
        exchange.request(Message::module_operation)
            .put(OperationHead{
                .operation = Operation::commit, .data_length = commit_data_length, .session_id = session_id});
        return run_operation(exchange, write_report);
    });
}
