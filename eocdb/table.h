// The table engine. A table is a description of its file; loading, locking, counting and saving happen here.
#pragma once

#include <eoc/system.h>

#include <sys/stat.h>

#include "common/heap.h"
#include "common/logger.h"
#include "common/rows.h"
#include "eocdb/eoc_data_file.h"
#include "eocdb/store_lock.h"

namespace eoc {

/// What a load does when there is no file to read.
enum class Load {
    defaults,                  ///< missing or empty: save the defaults and return them
    defaults_when_unreadable,  ///< the same, but an empty file is read, and fails
    defaults_then_read,        ///< missing or empty: save the defaults and read them back
    try_defaults_then_read,    ///< the same, but a failed save is left for the read to report
    fail,                      ///< missing or empty: EOC_CANNOT_OPEN
};

inline constexpr char no_memory_for_image[] = "**ERR** No memory for table image !";

template <class Image>
struct Table {
    const char* path;
    const char* tag;
    Load when_missing;
    void (*defaults)(Image&) = nullptr;  ///< is given a zeroed image
    uint32_t first_file_version = 1;
    bool opens_permissions = false;  ///< creating it makes all of /syscfg writable for everybody

    Logger logger;
    const char* load_failed;
    const char* save_failed;
    const char* is_missing = nullptr;       ///< for Load::fail
    const char* defaults_failed = nullptr;  ///< what a load logs, if anything, when it cannot save the defaults

    // Each function that logs takes the line of the module's own call, which the log names under the module's name.

    /// Builds the default image and saves it.
    int create(Image* image, int line = __builtin_LINE()) const {
        if (!image) return EOC_BAD_ARGUMENT;
        clear(*image);
        if (defaults) defaults(*image);
        const int result = save(image, first_file_version, line);
        if (opens_permissions) utl_run_system_cmd("chmod 777 /syscfg/*");
        return result;
    }

    /// `file_version` is written only when the file is read.
    int load(Image* image, uint32_t* file_version = nullptr, int line = __builtin_LINE()) const {
        if (!image) return EOC_BAD_ARGUMENT;
        if (lacks_file()) {
            if (when_missing == Load::fail) return report_missing(line);
            const StoreLock lock;
            if (lacks_file()) {  // unless somebody made it, and perhaps changed it, while we waited
                const int result = create(image, line);
                if (defaults_failed) logger.check(result, defaults_failed, path, line);
                if (!reads_back_after(result)) return result;
            }
        }
        clear(*image);
        const int result = _edf_read_data(path, tag, mutable_bytes_of(*image), file_version);
        return logger.check(result, load_failed, path, line);
    }

    int save(const Image* image, uint32_t file_version, int line = __builtin_LINE()) const {
        if (!image) return EOC_BAD_ARGUMENT;
        return logger.check(_edf_save_data(path, tag, bytes_of(*image), file_version), save_failed, path, line);
    }

    /// A zeroed image off the stack, or null after a line in the log when memory has run out.
    Heap<Image> new_image(int line = __builtin_LINE()) const {
        Heap<Image> image = allocate<Image>();
        if (!image) logger.error(no_memory_for_image, path, ENOMEM, line);
        return image;
    }

    /// Loads the table and returns what `look(const Image&)` returns, or the load's code.
    int read(auto look, int line = __builtin_LINE()) const {
        const Heap<Image> image = new_image(line);
        if (!image) return EOC_NO_RESOURCE;
        if (const int result = load(image.get(), nullptr, line)) return result;
        return look(std::as_const(*image));
    }

    /// Loads the table, applies `edit(Image&)`, which returns an Edit, and saves with the next file version.
    int change(auto edit, int line = __builtin_LINE()) const {
        const Heap<Image> image = new_image(line);
        if (!image) return EOC_NO_RESOURCE;
        const StoreLock lock;
        uint32_t file_version = 0;
        if (const int result = load(image.get(), &file_version, line)) return result;
        const Edit done = edit(*image);
        return done.settle(*image) ? save(image.get(), file_version + 1, line) : done.result;
    }

    /// These two read only the head of the file, and create none.
    int rows_in_use() const { return from_head(&tbl_header::rows_in_use); }
    int version() const { return from_head(&tbl_header::tbl_version); }

private:
    bool lacks_file() const {
        if (when_missing == Load::defaults_when_unreadable) return access(path, R_OK) != 0;
        struct stat status {};
        return stat(path, &status) == 0 ? status.st_size == 0 : errno == ENOENT;
    }

    bool reads_back_after(int saved) const {
        return when_missing == Load::try_defaults_then_read ||
               (when_missing == Load::defaults_then_read && saved == EOC_OK);
    }

    int report_missing(int line) const {
        struct stat status {};
        return logger.fail(EOC_CANNOT_OPEN, is_missing, path, stat(path, &status), line);
    }

    int from_head(auto field) const {
        tbl_header header{};
        const int result = _edf_read_header(path, tag, header);
        return result == EOC_OK ? static_cast<int>(header.*field) : result;
    }
};

}  // namespace eoc
