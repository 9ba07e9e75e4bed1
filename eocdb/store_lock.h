// The lock between the writers of the store's files.
#pragma once

#include <optional>

#include "common/lock.h"

namespace eoc {

/// Keeps every other thread and process from changing the store's files until the end of the scope.
///
/// One lock serves all files. It is on the folder /syscfg, because the files themselves are replaced, and so it needs
/// no space and leaves nothing behind. Its holder may take it again. Readers need none: they see a whole file.
class StoreLock {
public:
    StoreLock() {
        if (depth_++ == 0) processes_.emplace(open_file("/syscfg", O_RDONLY | O_DIRECTORY));
    }
    ~StoreLock() { --depth_; }

private:
    static inline constinit Mutex mutex_{Mutex::recursive};
    static inline int depth_ = 0;

    Lock threads_{mutex_};
    std::optional<FileLock> processes_;
};

}  // namespace eoc
