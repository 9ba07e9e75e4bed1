// Giving a chip new firmware, and the PIB that goes with it, from two files.
#include <eoc/pib.h>
#include <eoc/text.h>
#include <sys/stat.h>

#include "common/heap.h"
#include "edci/command/blocks.h"

using namespace eoc;
using namespace eoc::command;

namespace {

constexpr Texts block_texts{"**ERR** send MME request **ERROR** !", "**ERR** read MME confirm **ERROR** !",
                            "**ERR** MME confirm status **FAIL** !"};
constexpr Texts commit_texts{"**ERR** write to NVM - SendMME **ERROR** !", "**ERR** write to NVM - ReadMME **ERROR** !",
                             "**ERR** write to NVM - Confirm **FAILED** !"};

constexpr Report int7400_report{.texts = {nullptr, nullptr, nullptr}, .codes = chip_codes};
constexpr uint32_t int7400_timeout_ms = 300;

struct ImageFile {
    explicit ImageFile(const char* path) : file(open_file(path, O_RDONLY)) {
        struct stat status {};
        // A block's offset has 32 bits.
        if (file && (fstat(file.get(), &status) != 0 || status.st_size > INT32_MAX)) file = {};
        size = status.st_size;
    }
    explicit operator bool() const { return static_cast<bool>(file); }

    Descriptor file;
    size_t size;
};

/// Reads and sends the file block by block.
int stream(Exchange& exchange, Module module, const ImageFile& image, const char* detail) {
    const BlockReport how{.report = {detail, block_texts},
                          .wrong_length = "**ERR** transfer request data length **INCORRECT** !",
                          .wrong_offset = "**ERR** transfer request data offset **INCORRECT** !",
                          .expected_value_as_line = true};
    uint8_t buffer[block_size];
    for (size_t offset = 0; offset < image.size; offset += block_size) {
        const MutableBytes block(buffer, std::min(block_size, image.size - offset));
        if (!image.file.read_all(block)) return EOC_SHORT_IO;
        if (const int failure = write_blocks(exchange, module, offset, block, how)) return failure;
    }
    return EOC_OK;
}

int unreadable_pib(const char* path, int value) {
    return logger.fail(EOC_SHORT_IO, "**ERR** read PIB image file **ERROR** !", path, value);
}

/// Reads the whole file before it sends any of it.
int load_and_send(Exchange& exchange, Module module, const ImageFile& image) {
    if (image.size == 0) return EOC_OK;
    const Heap<uint8_t> copy = allocate<uint8_t>(image.size);
    if (!copy || !image.file.read_all({copy.get(), image.size})) return DCC_CHIP_CANNOT_READ;
    return write_blocks(exchange, module, 0, {copy.get(), image.size}, {int7400_report});
}

int upgrade_int7400(Session& session, char* firmware_path, char* pib_path) {
    const ImageFile firmware(str_trim(firmware_path));
    if (!firmware) return DCC_CHIP_CANNOT_OPEN;
    const ImageFile pib(str_trim(pib_path));
    if (!pib) return DCC_CHIP_CANNOT_OPEN;
    if (pib.size < sizeof(pib_header)) return DCC_CHIP_CANNOT_READ;

    Exchange exchange(session);
    if (const int failure = load_and_send(exchange, Module::firmware, firmware)) return failure;
    if (const int failure = load_and_send(exchange, Module::pib, pib)) return failure;
    session.channel->timeout_ms = int7400_timeout_ms;
    return commit_blocks(exchange, Module::firmware_and_pib, int7400_report);
}

}  // namespace

int dcc_upgrade_firmware(Session* session, const char* mac, const char* firmware_path, const char* pib_path) {
    const CommandLock lock;
    if (!lock) return EOC_BUSY;
    if (!firmware_path || !pib_path || set_peer(session, mac) != EOC_OK) return EOC_BAD_ARGUMENT;

    const ImageFile firmware(firmware_path);
    const ImageFile pib(pib_path);
    if (!firmware || !pib) return EOC_CANNOT_OPEN;
    if (pib.size < sizeof(pib_header)) return unreadable_pib(pib_path, pib.size);

    Exchange exchange(*session);
    if (const int failure = stream(exchange, Module::firmware, firmware, "write firmware data to module")) {
        return failure;
    }
    if (const int failure = stream(exchange, Module::pib, pib, "write PIB data to module")) {
        return failure == EOC_SHORT_IO ? unreadable_pib(pib_path, errno) : failure;
    }
    return commit_blocks(exchange, Module::firmware_and_pib, {mac, commit_texts});
}

int dcc_upgrade_7400_firmware(Session* session, const char* mac, char* firmware_path, char* pib_path) {
    if (!session || !mac || !firmware_path || !pib_path) return EOC_BAD_ARGUMENT;
    const Sequence sequence(session, mac, CommandLock::quietly);
    if (!sequence) return sequence.result() == EOC_BUSY ? DCC_CHIP_BUSY : sequence.result();

    const int result = upgrade_int7400(*session, firmware_path, pib_path);
    session->channel->timeout_ms = int7400_timeout_ms;
    return result;
}
