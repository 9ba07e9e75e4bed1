#include "eocdb/eoc_data_file.h"

#include "common/logger.h"
#include "common/replacement.h"
#include "eocdb/store_lock.h"

namespace eoc {
namespace {

constexpr Logger logger{"eoc_data_file"};

constexpr size_t whole_tag = sizeof(edf_header::tag) - 1;
constexpr size_t tag_start = 3;  // all that a query of the head compares, so any of our files passes

int read_file_header(const Descriptor& file, const char* path, const char* tag, size_t compared, edf_header& header) {
    if (!file) return logger.fail(EOC_CANNOT_OPEN, "**EoC-FILE** Open file **ERROR**!", path, errno);
    if (!file.read_all(mutable_bytes_of(header))) {
        return logger.fail(EOC_SHORT_IO, "**EoC-FILE** Read file header **ERROR**(read)!", path, errno);
    }
    if (strncmp(header.tag, tag, compared) != 0) {
        return logger.fail(EOC_WRONG_TAG, "**EoC-FILE** file header tag **INVALID** !", path, -1);
    }
    return EOC_OK;
}

}  // namespace

int _edf_read_header(const char* path, const char* tag, tbl_header& out) {
    const Descriptor file = open_file(path, O_RDONLY);
    edf_header header{};
    if (const int result = read_file_header(file, path, tag, tag_start, header)) return result;
    if (!file.read_all(mutable_bytes_of(out))) {
        return logger.fail(EOC_SHORT_IO, "**EoC-FILE** Read file data(table header) **ERROR**!", path, errno);
    }
    return EOC_OK;
}

int _edf_read_data(const char* path, const char* tag, MutableBytes image, uint32_t* file_version) {
    const Descriptor file = open_file(path, O_RDONLY);
    edf_header header{};
    if (const int result = read_file_header(file, path, tag, whole_tag, header)) return result;
    give(file_version, header.file_version);
    if (!file.read_all(image)) return logger.fail(EOC_SHORT_IO, "**EoC-FILE** Read file data **ERROR**!", path, errno);
    return EOC_OK;
}

int _edf_save_data(const char* path, const char* tag, Bytes image, uint32_t file_version) {
    edf_header header{.file_version = file_version, .data_length = static_cast<uint32_t>(image.size())};
    set_text(header.tag, tag);

    const StoreLock lock;
    Replacement file(path, 0777);
    if (!file) return logger.fail(EOC_CANNOT_OPEN, "**EoC-FILE** Open data file **ERROR**(write)!", path, errno);
    if (!file.write(bytes_of(header))) {
        return logger.fail(EOC_SHORT_IO, "**EoC-FILE** Write file header **ERROR**!", path, errno);
    }
    if (!file.write(image)) return logger.fail(EOC_SHORT_IO, "**EoC-FILE** Write file data **ERROR**!", path, errno);
    if (!file.commit()) {
        return logger.fail(EOC_SHORT_IO, "**EoC-FILE** Sync or rename of written file **ERROR**!", path, errno);
    }
    return EOC_OK;
}

}  // namespace eoc
