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

struct FactoryValues {
    std::array<uint8_t, 16> first;
    pib::Name manufacturer;
    std::array<uint8_t, 16> second;
};

/// Nothing when the image is too short for them.
std::optional<FactoryValues> get_pib_factory_val(const Image& image) {
    const auto first = image.get(pib::factory_value1);
    const auto manufacturer = image.get(pib::manufacturer);
    const auto second = image.get(pib::factory_value2);
    if (!first || !manufacturer || !second) return std::nullopt;
    return FactoryValues{*first, *manufacturer, *second};
}

void set_pib_factory_val(const Image& image, const FactoryValues& values) {
    image.set(pib::factory_value1, values.first);
    image.set(pib::manufacturer, values.manufacturer);
    image.set(pib::factory_value2, values.second);
}

void modify_pib_mac(const Image& image, const Mac& mac) { image.set(pib::mac, mac); }

}  // namespace

int update_dev_pib(Session& session, const char* path, const char* mac) {
    PibFile file;
    if (const int failure = load(path, file)) return failure;
    const auto address = parse_mac(mac);
    if (!address) return EOC_BAD_ARGUMENT;

    uint8_t* present = nullptr;
    const int present_size = dcc_get_pib_data(&session, mac, &present);
    const Heap<uint8_t> owner(present);
    if (present_size < 0) return present_size;
    const auto factory_values = get_pib_factory_val(Image(present, present_size));
    if (!factory_values) return EOC_MISMATCH;

    const Image image(file.bytes.get(), file.size);
    set_pib_factory_val(image, *factory_values);
    modify_pib_mac(image, *address);
    return dcc_write_pib_data(&session, mac, file.bytes.get(), file.size);
}

}  // namespace eoc
