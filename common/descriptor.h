// Descriptors and streams that close themselves and are not handed on to shell commands.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <utility>

#include "common/bytes.h"

namespace eoc {

class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int number) : number_(number) {}
    Descriptor(Descriptor&& other) noexcept : number_(other.release()) {}
    Descriptor& operator=(Descriptor other) noexcept {
        std::swap(number_, other.number_);
        return *this;
    }
    ~Descriptor() {
        const int error = errno;  // whoever logs a failure still finds its reason
        if (number_ >= 0) close(number_);
        errno = error;
    }

    explicit operator bool() const { return number_ >= 0; }
    int get() const { return number_; }
    int release() { return std::exchange(number_, -1); }

    /// Reads until the buffer is full; false when the file ends or fails before that.
    bool read_all(MutableBytes bytes) const { return transfer_all(::read, bytes); }
    bool write_all(Bytes bytes) const { return transfer_all(::write, bytes); }

private:
    bool transfer_all(auto transfer, auto bytes) const {
        while (!bytes.empty()) {
            const ssize_t count = TEMP_FAILURE_RETRY(transfer(number_, bytes.data(), bytes.size()));
            if (count <= 0) return false;
            bytes = bytes.subspan(count);
        }
        return true;
    }

    int number_ = -1;
};

inline bool file_exists(const char* path) { return access(path, F_OK) == 0; }

inline Descriptor open_file(const char* path, int flags, mode_t permissions = 0666) {
    return Descriptor(open(path, flags | O_CLOEXEC, permissions));
}

struct CloseStream {
    void operator()(FILE* stream) const { fclose(stream); }
};
using Stream = std::unique_ptr<FILE, CloseStream>;

/// `purpose` is "r", "w" or "a".
inline Stream open_stream(const char* path, const char* purpose) {
    const char close_on_exec[] = {purpose[0], 'e', '\0'};
    return Stream(fopen(path, close_on_exec));
}

}  // namespace eoc
