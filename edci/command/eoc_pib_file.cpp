// PIB image files.
#include <eoc/pib.h>

#include "common/descriptor.h"
#include "common/heap.h"
#include "common/logger.h"
#include "edci/platform/checksum.h"

using namespace eoc;

namespace {

constexpr Logger logger{"eoc_pib_file"};
constexpr char cannot_open_message[] = "**EoC-PIB** Open file **ERROR**!";

}  // namespace

int epf_load_pib_data(const char* path, uint8_t** image) {
    give(image, nullptr);
    if (!path || !image) return EOC_BAD_ARGUMENT;
    const Descriptor file = open_file(path, O_RDONLY);
    if (!file) return logger.fail(EOC_CANNOT_OPEN, cannot_open_message, path, errno);

    pib_header header{};
    if (!file.read_all(mutable_bytes_of(header)) || header.length < sizeof header) {
        return logger.fail(EOC_SHORT_IO, "**EoC-PIB** Read file version & header **ERROR**(read)!", path, errno);
    }
    Heap<uint8_t> memory = allocate<uint8_t>(header.length);
    if (!memory) {
        return logger.fail(EOC_NO_RESOURCE, "**EoC-PIB** PIB data memory allocate **ERROR**(malloc)!", path,
                           header.length);
    }

    const MutableBytes whole(memory.get(), header.length);
    Writer(whole).put(header);
    if (!file.read_all(whole.subspan(sizeof header))) {
        return logger.fail(EOC_SHORT_IO, "**EoC-PIB** Load whole PIB file data **ERROR**(fread)!", path, errno);
    }
    if (checksum_32(whole) != 0) {
        return logger.fail(EOC_NO_RESOURCE, "**EoC-PIB** PIB data checksum **ERROR**(checksum32)!", path,
                           header.length);
    }
    *image = memory.release();
    return header.length;
}

int epf_save_pib_data(const char* path, const uint8_t* image, uint32_t size) {
    if (!path || !image || size == 0) return EOC_BAD_ARGUMENT;
    const Descriptor file = open_file(path, O_WRONLY | O_CREAT | O_TRUNC);
    if (!file) return logger.fail(EOC_CANNOT_OPEN, cannot_open_message, path, errno);
    if (file.write_all({image, size})) return EOC_OK;
    return logger.fail(EOC_SHORT_IO, "**EoC-PIB** Write PIB data to file **ERROR**(fwrite)!", path, errno);
}
