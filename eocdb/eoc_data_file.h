// The container of every table file: a tagged header, then the table's image as it lies in memory.
#pragma once

#include <eoc/base.h>

#include "common/bytes.h"

namespace eoc {

struct edf_header {
    char tag[32];
    uint32_t file_version;  ///< counts saves
    uint32_t data_length;   ///< written, never checked
    uint32_t reserved;
};
EOC_SIZE(edf_header, 44);

// Each returns 0, or logs and returns EOC_CANNOT_OPEN, EOC_SHORT_IO or EOC_WRONG_TAG.

/// Reads only the head of the image.
int _edf_read_header(const char* path, const char* tag, tbl_header& out);

/// Fills `image`. A longer file is read only that far.
int _edf_read_data(const char* path, const char* tag, MutableBytes image, uint32_t* file_version);

/// Replaces the file, or leaves it as it was.
int _edf_save_data(const char* path, const char* tag, Bytes image, uint32_t file_version);

}  // namespace eoc
