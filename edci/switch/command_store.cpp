// Storing the command block in a CNU's non-volatile memory.
#include "edci/command/sequence.h"
#include "edci/platform/checksum.h"
#include "edci/platform/wait.h"
#include "edci/switch/command_block.h"
#include "edci/switch/rtl8306.h"

using namespace eoc;
using rtl8306::logger;

namespace {

constexpr uint32_t session_id = 0x12345678;
constexpr uint16_t module_id = 0x1000;
enum SubId : uint16_t { commands_sub_id = 0, companion_sub_id = 1 };

constexpr size_t word_size = 4;
constexpr size_t chunk_size = 996;
constexpr int chunk_pause_ms = 10;

// A block begins with a flag, and a count of 10 bits.
constexpr uint16_t header_flag = 0x0001;
constexpr int header_count_shift = 6;
constexpr size_t max_stored_commands = UINT16_MAX >> header_count_shift;

struct SwitchCommandBlock {
    uint16_t header;
    SmiCommand commands[max_stored_commands];
};
static_assert(sizeof(SwitchCommandBlock) % word_size == 0, "the padding of a shorter block fits, too");

SwitchCommandBlock g_write_buf;

/// The companion is a block of no commands.
constexpr uint8_t companion_after_store[word_size] = {};
constexpr uint8_t companion_after_clear[word_size] = {header_flag};

struct Module {
    SubId sub_id;
    Bytes image;  ///< padded to whole words
    size_t command_count = 0;
    uint32_t checksum = 0;

    mod_sess_module descriptor(size_t length) const {
        return {module_id, sub_id, static_cast<uint32_t>(length), checksum};
    }
};

constexpr size_t unpadded_length(size_t command_count) {
    return offsetof(SwitchCommandBlock, commands) + command_count * sizeof(SmiCommand);
}

int fail_start(int result, int line = __builtin_LINE()) {
    return logger.fail_in_common(RTL8306_START_FAILED, "--RTL8036-- CalcCheckSum: dcc_mod_sess_start **ERROR** !",
                                 result, line);
}

/// Lays the buffered commands out in g_write_buf, unless the CNU would replay only a part of what was meant.
int stage_commands(Module& module) {
    const auto commands = buffered_commands();
    if (commands.size() > max_stored_commands || command_block_status() != EOC_OK) {
        return logger.fail_in_common(RTL8306_BLOCK_UNFIT,
                                     "--RTL8036-- too many commands in buffered block, not stored !", commands.size());
    }

    clear(g_write_buf);
    g_write_buf.header = header_flag | commands.size() << header_count_shift;
    std::ranges::copy(commands, g_write_buf.commands);
    const size_t length = (unpadded_length(commands.size()) + word_size - 1) / word_size * word_size;
    module = {commands_sub_id, bytes_of(g_write_buf).first(length), commands.size()};
    return EOC_OK;
}

int add_checksum(Module& module) {
    const int done = CalcCheckSum(module.image.data(), module.image.size(), mutable_bytes_of(module.checksum).data());
    return done ? EOC_OK
                : logger.fail_in_common(RTL8306_BLOCK_UNFIT, "--RTL8036-- CalcCheckSum: CalcCheckSum ERROR !", done);
}

/// The messages of a session that follow its start.
struct Transfer {
    Session* session;
    decltype(&dcc_mod_sess_write) write_message = dcc_mod_sess_write;

    int write_chunk(const Module& module, size_t offset, size_t length) const {
        const mod_sess_module chunk = module.descriptor(length);
        return write_message(session, session_id, &chunk, &module.image[offset], length, offset);
    }

    int write_full_chunks(const Module& module) const {
        for (size_t offset = 0; offset + chunk_size <= module.image.size(); offset += chunk_size) {
            if (const int result = write_chunk(module, offset, chunk_size)) {
                return logger.fail_in_common(RTL8306_CHUNK_FAILED,
                                             "--RTL8036-- CalcCheckSum: dcc_mod_sess_write **ERROR** !", result);
            }
            pause_ms(chunk_pause_ms);
        }
        return EOC_OK;
    }

    /// No block is a whole number of chunks long, so there is always a rest.
    int write_rest(const Module& module) const {
        const size_t rest = module.image.size() % chunk_size;
        const int result = write_chunk(module, module.image.size() - rest, rest);
        if (result == EOC_OK) return EOC_OK;
        return logger.fail_in_common(RTL8306_LAST_CHUNK_FAILED,
                                     "--RTL8036-- CalcCheckSum: dcc_mod_sess_write the last pack **ERROR** !", result);
    }

    int commit() const {
        const int result = dcc_mod_sess_commit(session, session_id);
        if (result == EOC_OK) return EOC_OK;
        return logger.fail_in_common(RTL8306_COMMIT_FAILED, "--RTL8036-- CalcCheckSum: dcc_mod_sess_commit **ERROR** !",
                                     result);
    }
};

/// A session for one module, with its progress in the log.
int store_alone(const Transfer& transfer, Module module) {
    const size_t length = module.image.size();
    const int padding = length - unpadded_length(module.command_count);
    logger.common("================ RTL8306 config to NVM --- BEGIN --- ================", module.command_count);
    logger.common("--RTL8036-- command count in buffered block !", module.command_count);
    logger.common("--RTL8036-- total size and pad size !", length, /*line=*/padding);
    if (const int result = add_checksum(module)) return result;
    logger.common("--RTL8036-- check sum of whole data pack !", module.checksum);

    if (const int result = start_module_session(transfer.session, session_id, module.descriptor(length))) {
        return fail_start(result);
    }
    logger.common("--RTL8036-- write count !", length / chunk_size);
    if (const int result = transfer.write_full_chunks(module)) return result;
    logger.common("--RTL8036-- last rest data bytes to write !", length % chunk_size);
    if (const int result = transfer.write_rest(module)) return result;
    logger.common("--RTL8036-- commit all wroten operations to NVM(flash memory) :", length % chunk_size);
    return transfer.commit();
}

int store_together(const Transfer& transfer, Module first, Module second) {
    for (Module* module : {&first, &second}) {
        if (const int result = add_checksum(*module)) return result;
    }
    const mod_sess_module modules[] = {first.descriptor(first.image.size()), second.descriptor(second.image.size())};
    const uint32_t lengths[] = {modules[0].length, modules[1].length};
    if (const int result = dcc_mod_sess_start(transfer.session, session_id, modules, lengths)) {
        return fail_start(result);
    }

    for (const Module* module : {&first, &second}) {
        if (const int result = transfer.write_full_chunks(*module)) return result;
        if (const int result = transfer.write_rest(*module)) return result;
    }
    return transfer.commit();
}

}  // namespace

int CalcCheckSum(const void* block, uint32_t length, uint8_t out[4]) {
    if (length % word_size != 0) {
        logger.common("--RTL8036-- CalcCheckSum: size not miltiple of 4 !", 0);
        return 0;
    }
    if (!block || !out) return 0;
    Writer({out, word_size}).put(checksum_32({static_cast<const uint8_t*>(block), length}));
    return 1;
}

// Each store holds the command lock throughout, so that all its messages reach the same CNU.

int rtl8306_WriteConfToFlash(Session* session) {
    const CommandLock lock(CommandLock::elsewhere);
    if (!lock) return fail_start(EOC_BUSY);
    Module commands{};
    if (const int result = stage_commands(commands)) return result;
    return store_together({session}, commands, {companion_sub_id, companion_after_store});
}

int rtl8306_WriteConfToFlash_0(Session* session) {
    const CommandLock lock(CommandLock::elsewhere);
    if (!lock) return fail_start(EOC_BUSY);
    Module commands{};
    if (const int result = stage_commands(commands)) return result;
    if (const int result = store_alone({session, dcc_mod_sess_write_0}, commands)) return result;
    logger.common("---------------- RTL8306 config to NVM <<< DONE >>>  ----------------", commands.command_count);
    return EOC_OK;
}

int rtl8306_ClearFlash(Session* session) {
    const CommandLock lock(CommandLock::elsewhere);
    if (!lock) return fail_start(EOC_BUSY);
    return store_alone({session}, {companion_sub_id, companion_after_clear});
}
