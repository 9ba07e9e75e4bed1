// Non-volatile memory: the block transfers of PIB and firmware, and the sessions that store modules.
#include "sim/plant/images.h"
#include "sim/plant/node.h"

namespace sim {
namespace {

using wire::Builder;
using wire::Cursor;

// The values are bits, so a commit can name both images with 3. A block request must name exactly
// one.
enum Image : uint8_t { firmware_image = 1, pib_image = 2, both_images = 3 };
constexpr size_t largest_block = 1024;

enum Operation : uint16_t { start_operation = 0x10, write_operation = 0x11, commit_operation = 0x12 };

// What an operation states as its length, without its modules or its chunk.
constexpr size_t start_length = 13;
constexpr size_t descriptor_length = 12;
constexpr size_t write_length = 23;
constexpr size_t commit_length = 36;

constexpr std::pair switch_commands{0x1000, 0};
constexpr std::pair switch_commands_cleared{0x1000, 1};  // when bit 0 is set

/// What begins a request that reads or writes a block.
struct Block {
    uint8_t image;
    uint8_t reserved;
    uint16_t length;
    uint32_t offset;

    // Members are initialised in the order of their declaration, so that order must stay the order
    // on the wire. The cursor is taken by reference and is left just after these 8 bytes, where
    // the caller reads on.
    explicit Block(Cursor& request)
        : image(request.u8()), reserved(request.u8()), length(request.u16()), offset(request.u32()) {}
    bool is_sound() const { return reserved == 0 && length > 0 && length <= largest_block; }
};

/// Puts `data` at `offset`, as the new end of `image`. False when that would leave a gap.
bool extend(Bytes& image, size_t offset, std::string_view data) {
    if (offset > image.size()) return false;
    // Everything from `offset` on is replaced, so blocks must arrive in ascending order. A block
    // at offset 0 starts the image afresh, and a repeated last block does no harm. Writing 100
    // bytes at 1024 into an image of 2048 leaves 1124.
    image.replace(offset, Bytes::npos, data);
    return true;
}

bool start_session(Node& node, uint32_t id, size_t length, Cursor request) {
    const uint8_t count = request.u8();
    Session session{id};
    for (int i = 0; i < count; ++i) {
        const std::pair<int, int> name{request.u16(), request.u16()};
        // A name that occurs twice keeps the later length and checksum.
        session.modules[name] = {request.u32(), request.u32()};
    }
    // Nothing has been stored yet, so a malformed start leaves an open session as it was, while a
    // good one replaces it. For two modules the stated length must be 13 + 2 * 12 = 37.
    if (count == 0 || request.overrun() || length != start_length + count * descriptor_length) return false;
    node.session = std::move(session);
    return true;
}

bool write_chunk(Session& session, size_t length, Cursor request) {
    request.u8();
    const auto found = session.modules.find({request.u16(), request.u16()});
    const size_t size = request.u16();
    const size_t offset = request.u32();
    const std::string_view chunk = request.take(size);
    // This must come before `found` is dereferenced, since the chunk may name a module that the
    // session did not announce.
    if (found == session.modules.end() || request.overrun() || length != write_length + size) return false;

    Session::Module& module = found->second;
    // A chunk may not go beyond the length announced at the start, nor leave a gap after the data
    // so far.
    return offset + size <= module.length && extend(module.data, offset, chunk);
}

bool commit_session(Node& node) {
    const Session session = std::move(*node.session);
    // The session ends here whatever the outcome. After a failed commit the sender has to start
    // again and write every module anew.
    node.session.reset();
    // All modules are checked before the first is stored, so one bad module keeps the whole
    // session out of non-volatile memory.
    for (const auto& [name, module] : session.modules) {
        if (module.data.size() != module.length || wire::checksum(module.data) != module.checksum) return false;
    }
    for (const auto& [name, module] : session.modules) {
        node.modules[name] = module.data;
        // New switch commands take effect at once, without waiting for a reset.
        if (name == switch_commands) node.ethernet.apply(module.data);
    }
    ++node.module_commits;
    return true;
}

bool carry_out_operation(Node& node, Cursor request) {
    request.u32();
    const uint8_t operations = request.u8();
    const uint16_t operation = request.u16();
    const uint16_t length = request.u16();
    request.u32();
    const uint32_t id = request.u32();
    if (operations != 1) return false;

    if (operation == start_operation) return start_session(node, id, length, request);
    // A start needs no open session, but writing and committing need the one with this id.
    if (!node.session || node.session->id != id) return false;
    if (operation == write_operation) return write_chunk(*node.session, length, request);
    // The length is tested before commit_session is called, so a commit with a wrong length leaves
    // the session open.
    return operation == commit_operation && length == commit_length && commit_session(node);
}

// The view points into the node's own module and lasts only until that module changes. It is empty
// when nothing is stored under the name.
std::string_view stored(const Node& node, std::pair<int, int> name) {
    const auto found = node.modules.find(name);
    return found == node.modules.end() ? std::string_view() : found->second;
}

}  // namespace

Answer read_block(Node& node, Cursor request) {
    const Block block(request);
    // Only the PIB can be read back. The offset must lie inside it, but the block may run past its
    // end.
    if (!block.is_sound() || block.image != pib_image || block.offset >= node.pib.size()) return {};

    // The last block is as long as asked, too.
    const Bytes data = Builder().field(wire::slice(node.pib, block.offset, block.length), block.length);
    Builder payload;
    payload.u8(success).zeros(3).u8(block.image).u8(0).u16(block.length).u32(block.offset);
    return payload.u32(wire::checksum(data)).bytes(data);
}

Answer write_block(Node& node, Cursor request) {
    const Block block(request);
    const uint32_t checksum = request.u32();
    const std::string_view data = request.take(block.length);
    if (!block.is_sound() || request.overrun() || checksum != wire::checksum(data)) return {};
    if (block.image != firmware_image && block.image != pib_image) return {};

    if (!extend(block.image == pib_image ? node.new_pib : node.new_firmware, block.offset, data)) return {};
    return Builder().u8(success).u8(block.image).u8(0).u16(block.length).u32(block.offset);
}

Answer commit(Node& node, Cursor request) {
    const uint8_t images = request.u8();
    // Both buffers are emptied before any check, so a refused commit discards what was written,
    // including an image that it did not name.
    Bytes firmware = std::exchange(node.new_firmware, {});
    Bytes pib = std::exchange(node.new_pib, {});
    const bool with_firmware = images & firmware_image && !firmware.empty();
    const bool with_pib = images & pib_image && !pib.empty();
    // Naming both images is fine when only one was written. With images 3 and just a PIB waiting,
    // the PIB is committed and the answer still says 3.
    if (images > both_images || (!with_firmware && !with_pib)) return {};
    // Both images are checked before either is stored, so a bad PIB also holds back good firmware.
    if ((with_firmware && !is_valid_firmware(firmware)) || (with_pib && !is_valid_pib(pib))) return {};

    if (with_firmware) {
        // The version must be read before the image is moved away.
        node.version = version_in(firmware);
        node.firmware = std::move(firmware);
        ++node.firmware_commits;
    }
    if (with_pib) {
        node.pib = std::move(pib);
        ++node.pib_commits;
    }
    return Builder().u8(success).u8(images);
}

Answer module_operation(Node& node, Cursor request) {
    if (!carry_out_operation(node, request)) return {};
    return Builder().u16(success);
}

void restart(Node& node) {
    node.new_pib.clear();
    node.new_firmware.clear();
    node.session.reset();
    // The switch has to return to its power-on values before the stored commands are replayed, or
    // the restart would wipe them out again.
    node.ethernet.restart();
    const bool cleared = Cursor(stored(node, switch_commands_cleared)).u16() & 1;
    if (!cleared) node.ethernet.apply(stored(node, switch_commands));
}

}  // namespace sim
