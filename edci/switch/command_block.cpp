#include "edci/switch/command_block.h"

#include "common/descriptor.h"
#include "edci/platform/channel.h"

namespace eoc {
namespace {

constexpr int block_capacity = 1400;

struct BaseCommandFile {
    uint8_t head[78];
    int16_t count;
    SmiCommand commands[block_capacity];
};
EOC_SIZE(BaseCommandFile, 8480);

BaseCommandFile g_conf_data_store;
SmiCommand g_cmd_buf_block[block_capacity];
uint32_t g_cmd_count;
bool command_lost;

/// The head of an IEEE 802.3 clause-22 write frame, its first bits lowest.
constexpr uint16_t write_frame_head(uint32_t phy, uint32_t reg) {
    constexpr uint32_t start = 1, write_opcode = 1, turnaround = 2;
    return start | write_opcode << 2 | phy % 32 << 4 | reg % 32 << 9 | turnaround << 14;
}

}  // namespace

Seeding seed_command_block() {
    const Descriptor file = open_file(base_command_file, O_RDONLY);
    if (!file) return Seeding::cannot_open;
    if (!file.read_all(mutable_bytes_of(g_conf_data_store))) return Seeding::cannot_read;
    if (g_conf_data_store.count < 0 || g_conf_data_store.count > block_capacity) return Seeding::cannot_read;

    g_cmd_count = g_conf_data_store.count;
    std::copy_n(g_conf_data_store.commands, g_cmd_count, g_cmd_buf_block);
    command_lost = false;
    return Seeding::done;
}

std::span<const SmiCommand> buffered_commands() { return {g_cmd_buf_block, g_cmd_count}; }

int command_block_status() { return command_lost ? EOC_TABLE_FULL : EOC_OK; }

}  // namespace eoc

using namespace eoc;

int smiWrite(Session* /*session*/, uint32_t phy, uint32_t reg, uint16_t data, uint16_t mask) {
    if (g_cmd_count < block_capacity) {
        g_cmd_buf_block[g_cmd_count++] = {write_frame_head(phy, reg), data, mask};
    } else {
        command_lost = true;
    }
    return command_block_status();
}
