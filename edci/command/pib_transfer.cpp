// Reading a chip's PIB, and giving it a new one.
#include "common/heap.h"
#include "edci/command/blocks.h"
#include "edci/command/pib_image.h"
#include "edci/platform/checksum.h"

using namespace eoc;
using namespace eoc::command;

namespace {

constexpr uint32_t read_timeout_ms = 500;

constexpr Texts read_texts{"**ERR** read PIB - SendMME **ERROR** !", "**ERR** read PIB - ReadMME **ERROR** !",
                           "**ERR** read PIB - Confirm **FAILED** !"};
constexpr Texts write_texts{"**ERR** write PIB - SendMME **ERROR** !", "**ERR** write PIB - ReadMME **ERROR** !",
                            "**ERR** write PIB - Confirm **FAILED** !"};
constexpr Texts commit_texts{"**ERR** write PIB >> NVM - SendMME **ERROR** !",
                             "**ERR** write PIB >> NVM - ReadMME **ERROR** !",
                             "**ERR** write PIB >> NVM - Confirm **FAILED** !"};

/// The block follows it.
struct ReadConfirmation {
    uint8_t status;
    uint8_t unused[5];
    uint16_t length;
    uint32_t offset;
    uint32_t checksum;
};

/// Fetches a whole block, also at the PIB's end. `block` lies in the frame buffer and lasts until the next request.
int read_block(Exchange& exchange, uint32_t offset, const BlockReport& how, Bytes& block) {
    const BlockRequest request{.module = Module::pib, .length = block_size, .offset = offset};
    exchange.request(Message::read_block).put(request);
    if (const int failure = exchange.run(how.report)) return failure;

    Reader payload = exchange.payload();
    const auto confirmed = payload.get<ReadConfirmation>();
    if (const int failure = how.check(request, confirmed.length, confirmed.offset)) return failure;
    block = payload.take(confirmed.length);
    if (!payload.ok()) return how.report.fail(EOC_MISMATCH, cut_short_message, exchange.frame().size());
    if (checksum_32(block, confirmed.checksum) == 0) return EOC_OK;
    return how.report.fail(EOC_MISMATCH, "**ERR** read PIB - PIB checksum **ERROR** !", confirmed.checksum);
}

int read_pib(Exchange& exchange, const BlockReport& how, uint8_t*& out) {
    Bytes block;
    if (const int failure = read_block(exchange, 0, how, block)) return failure;
    const uint16_t size = Reader(block).get<pib_header>().length;
    if (size < sizeof(pib_header)) return how.report.fail(EOC_MISMATCH, how.wrong_length, size);

    Heap<uint8_t> image = allocate<uint8_t>(size);
    if (!image) {
        return how.report.fail(EOC_NO_RESOURCE, "**ERR** read PIB - PIB data memory allocate **ERROR**(malloc)!", size);
    }
    for (size_t offset = 0; offset < size; offset += block_size) {
        if (const int failure = offset == 0 ? EOC_OK : read_block(exchange, offset, how, block)) return failure;
        std::copy_n(block.begin(), std::min(block_size, size - offset), image.get() + offset);
    }
    out = image.release();
    return size;
}

void renew_checksum(MutableBytes bytes) {
    const pib::Image image(bytes.data(), bytes.size());
    image.set(pib::checksum, 0);
    image.set(pib::checksum, checksum_32(bytes));
}

}  // namespace

int dcc_get_pib_data(Session* session, const char* mac, uint8_t** image) {
    give(image, nullptr);
    if (!session || !mac || !image) return EOC_BAD_ARGUMENT;
    const Sequence sequence(session, mac);
    if (!sequence) return sequence.result();

    const BlockReport how{{mac, read_texts},
                          "**ERR** read PIB - Data transfer bytes **ERROR** !",
                          "**ERR** read PIB - Data transfer offset **ERROR** !"};
    Exchange exchange(*session, read_timeout_ms);
    return read_pib(exchange, how, *image);
}

int dcc_write_pib_data(Session* session, const char* mac, uint8_t* image, uint32_t length) {
    const CommandLock lock;
    if (!lock) return EOC_BUSY;
    const uint16_t size = length;
    if (!image || size < sizeof(pib_header) || set_peer(session, mac) != EOC_OK) return EOC_BAD_ARGUMENT;
    renew_checksum({image, size});

    const BlockReport how{{mac, write_texts},
                          "**ERR** write PIB - Data transfer bytes **ERROR** !",
                          "**ERR** write PIB - Data transfer offset **ERROR** !"};
    Exchange exchange(*session);
    if (const int failure = write_blocks(exchange, Module::pib, 0, {image, size}, how)) return failure;
    return commit_blocks(exchange, Module::pib, {mac, commit_texts});
}
