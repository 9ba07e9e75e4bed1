// A table image that lives in this process. It is read and changed like a table file, but in place.
#pragma once

#include "common/lock.h"
#include "common/rows.h"

namespace eoc {

/// The function given runs under the image's lock, so it must not wait, nor call out of the library.
template <class Image>
class RamTable {
public:
    constexpr explicit RamTable(Image& image) : image_(image) {}

    /// Returns what `look(const Image&)` returns.
    auto read(auto look) {
        const Lock lock(mutex_);
        return look(std::as_const(image_));
    }

    /// Applies `edit(Image&)`, which returns an Edit.
    int change(auto edit) {
        const Lock lock(mutex_);
        const Edit done = edit(image_);
        done.settle(image_);
        return done.result;
    }

    int copy_to(Image* out) {
        if (!out) return EOC_BAD_ARGUMENT;
        const Lock lock(mutex_);
        *out = image_;
        return EOC_OK;
    }

    int replace(const Image* image) {
        if (!image) return EOC_BAD_ARGUMENT;
        const Lock lock(mutex_);
        image_ = *image;
        return EOC_OK;
    }

    int rows_in_use() {
        return read([](const Image& image) { return image.header.rows_in_use; });
    }

    uint32_t version() {
        return read([](const Image& image) { return image.header.tbl_version; });
    }

private:
    Image& image_;
    Mutex mutex_;
};

}  // namespace eoc
