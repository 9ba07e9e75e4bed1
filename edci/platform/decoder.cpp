#include "edci/platform/decoder.h"

#include <cerrno>

#include "common/rows.h"
#include "edci/platform/message.h"

namespace eoc {
namespace {

/// The status of a result that was not decoded.
enum Undecoded : uint8_t { other_protocol = 1, bad_header = 14, other_message = 38 };

void read_status(Reader& payload, mme_result& result) { result.status = payload.get<uint8_t>(); }

void read_version(Reader& payload, mme_result& result) {
    read_status(payload, result);
    mme_version& version = result.data.version;
    version.device_id = payload.get<uint8_t>();
    version.text_length = payload.get<uint8_t>();
    const Bytes text = payload.take(version.text_length);
    std::copy_n(text.begin(), std::min(text.size(), sizeof version.text), version.text);
}

void read_manufacturer(Reader& payload, mme_result& result) {
    read_status(payload, result);
    result.data.manufacturer = payload.get<mme_manufacturer>();
}

void read_network(Reader& payload, mme_result& result) { Writer(result.data.bytes).put_bytes(payload.rest()); }

struct Layout {
    Message request;
    mme_opcode opcode;
    size_t min_frame_length;
    uint32_t data_length;
    void (*read)(Reader& payload, mme_result& result);
};

constexpr Layout layouts[] = {
    {Message::version, MME_OP_VERSION, 92, sizeof(mme_version), read_version},
    {Message::reset, MME_OP_RESET, 24, 0, read_status},
    {Message::network_info, MME_OP_NETWORK_INFO, 33, 1505, read_network},
    {Message::manufacturer, MME_OP_MANUFACTURER, 86, sizeof(mme_manufacturer), read_manufacturer},
    {Message::factory_defaults, MME_OP_FACTORY_DEFAULTS, 24, 0, read_status},
};

int reject(mme_result& result, Undecoded status, int error) {
    clear(result);
    result.type = MME_UNDECODED;
    result.status = status;
    errno = error;
    return -1;
}

}  // namespace

int ihpapi_RxFrame(Bytes frame, mme_result& result) {
    Reader reader(frame);
    const auto headers = reader.get<Headers>();
    if (!reader.ok()) return reject(result, bad_header, ERANGE);
    if (!headers.is_homeplug()) return reject(result, other_protocol, EPERM);
    if (!headers.is_vendor_message()) return reject(result, bad_header, EFAULT);

    const Layout* layout = find_row(
        std::span(layouts), [&](const Layout& known) { return confirmation_of(known.request) == headers.vendor.type; });
    if (!layout) return reject(result, other_message, ENOSYS);

    clear(result);
    layout->read(reader, result);
    if (frame.size() < layout->min_frame_length || !reader.ok()) return reject(result, other_message, ERANGE);

    result.opcode = layout->opcode;
    result.op_status = MME_COMPLETE;
    result.type = headers.vendor.type;
    std::ranges::copy(headers.ethernet.destination, result.destination);
    std::ranges::copy(headers.ethernet.source, result.source);
    result.valid = layout->data_length > 0;
    result.data_length = layout->data_length;
    return 0;
}

}  // namespace eoc
