// A head-end image, through its check.
#include <eoc/upgrade.h>
#include <unistd.h>

#include "tests/fuzz/fuzz.h"

using namespace fuzz;

namespace {

constexpr char path[] = "/tmp/upgrade.bin";
constexpr size_t header_size = 256;
constexpr size_t checked_fields_at = 90;

/// The CRC, the length and the device type, as a valid image with this payload has them.
Bytes checked_fields(const Bytes& payload) {
    const uint32_t crc = Get_CRC(payload.data(), static_cast<int>(payload.size()));
    return Builder().u32(__builtin_bswap32(crc)).u32(__builtin_bswap32(payload.size())).u16(0).bytes("6400");
}

bool is_valid(Bytes image) {
    if (image.size() <= header_size) return false;
    image[checked_fields_at + 8] = image[checked_fields_at + 9] = 0;  // between the length and the type
    return image.substr(checked_fields_at).starts_with(checked_fields(image.substr(header_size)));
}

}  // namespace

Seeds fuzz::start() {
    Seeds seeds;
    for (const Bytes& payload : {Bytes("x"), Bytes(1500, 'y')}) {
        const Bytes header = Builder().zeros(checked_fields_at).bytes(checked_fields(payload));
        seeds.push_back(Builder().field(header, header_size).bytes(payload));
    }
    return seeds;
}

void fuzz::run(Input input) {
    const Bytes image = rest_of(input);
    write_file(path, image);
    const bool accepted = checkUpgrade(path) == EOC_OK;
    require(accepted == is_valid(image), "only a valid image is accepted, and every one");
    require(accepted == (access(path, F_OK) == 0), "a refused image is removed");
}
