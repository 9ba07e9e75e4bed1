#include "edci/command/blocks.h"

#include "edci/platform/checksum.h"

namespace eoc::command {
namespace {

/// The chip wants a whole frame also for a short block.
constexpr size_t write_request_length = sizeof(Headers) + sizeof(BlockRequest) + sizeof(uint32_t) + block_size;

struct [[gnu::packed]] WriteConfirmation {
    uint8_t status;
    uint8_t unused[2];
    uint16_t length;
    uint32_t offset;
};

int write_block(Exchange& exchange, Module module, uint32_t offset, Bytes block, const BlockReport& how) {
    const BlockRequest request{.module = module, .length = static_cast<uint16_t>(block.size()), .offset = offset};
    exchange.request(Message::write_block, write_request_length).put(request).put(checksum_32(block)).put_bytes(block);
    if (const int failure = exchange.run(how.report)) return failure;

    // One that is cut short reads as a length of 0, which no block has.
    const auto confirmed = exchange.payload().get<WriteConfirmation>();
    return how.check(request, confirmed.length, confirmed.offset);
}

}  // namespace

int BlockReport::check(const BlockRequest& asked, uint16_t length, uint32_t offset) const {
    const auto mismatch = [this](const char* text, int expected, int received) {
        return report.fail(report.codes.mismatch, text, received, expected_value_as_line ? expected : __LINE__);
    };
    if (length != asked.length) return mismatch(wrong_length, asked.length, length);
    if (offset != asked.offset) return mismatch(wrong_offset, asked.offset, offset);
    return EOC_OK;
}

int write_blocks(Exchange& exchange, Module module, uint32_t offset, Bytes data, const BlockReport& report) {
    for (size_t done = 0; done < data.size(); done += block_size) {
        const Bytes block = data.subspan(done, std::min(block_size, data.size() - done));
        if (const int failure = write_block(exchange, module, offset + done, block, report)) return failure;
    }
    return EOC_OK;
}

int commit_blocks(Exchange& exchange, Module module, const Report& report) {
    exchange.request(Message::commit_blocks).put(module);
    return exchange.run(report);
}

}  // namespace eoc::command
