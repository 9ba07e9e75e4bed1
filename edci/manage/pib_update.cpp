#include "edci/manage/pib_update.h"

#include <sys/stat.h>

#include "common/descriptor.h"
#include "common/heap.h"
#include "edci/command/pib_image.h"
#include "edci/platform/hex.h"

namespace eoc {
namespace {

using Image = pib::Image<uint8_t>;

/// The factory fields end with this one.
constexpr off_t shortest_pib = pib::factory_value2.end();
constexpr off_t longest_pib = UINT16_MAX;

struct PibFile {
    Heap<uint8_t> bytes;
    size_t size = 0;
};

int load(const char* path, PibFile& out) {
    const Descriptor file = open_file(path, O_RDONLY);
    struct stat status {};
    if (!file || fstat(file.get(), &status) != 0) return pib_file_unusable;
    if (status.st_size < shortest_pib || status.st_size > longest_pib) return pib_file_unusable;

    out.size = status.st_size;
    out.bytes = allocate<uint8_t>(out.size);
    if (!out.bytes) return EOC_NO_RESOURCE;
    errno = 0;
    if (file.read_all({out.bytes.get(), out.size})) return EOC_OK;
    return errno != 0 ? pib_file_read_error : pib_file_unusable;
}

bool copy_factory_fields(const Image& from, const Image& to) {
    const auto copy = [&](auto field) {
        const auto value = from.get(field);
        return value && to.set(field, *value);
    };
    return copy(pib::factory_value1) && copy(pib::manufacturer) && copy(pib::factory_value2);
}

}  // namespace

int update_dev_pib(struct int6k& session, const char* path, const char* mac) {
    PibFile file;
    if (const int failure = load(path, file)) return failure;
    const auto address = parse_mac(mac);
    if (!address) return EOC_BAD_ARGUMENT;

    uint8_t* present = nullptr;
    const int present_size = dcc_get_pib_data(&session, mac, &present);
    const Heap<uint8_t> owner(present);
    if (present_size < 0) return present_size;

    const Image image(file.bytes.get(), file.size);
    if (!copy_factory_fields(Image(present, present_size), image)) return EOC_MISMATCH;
    image.set(pib::mac, *address);
    return dcc_write_pib_data(&session, mac, file.bytes.get(), file.size);
}

}  // namespace eoc
