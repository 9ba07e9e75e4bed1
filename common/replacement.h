// Replacing a file so that a crash or a full disk leaves either the old one or the new one, whole.
#pragma once

#include <sys/stat.h>

#include <climits>
#include <cstdlib>

#include "common/descriptor.h"
#include "common/text.h"

namespace eoc {

/// Writes a sibling of the file, which takes its place on commit() and is removed otherwise.
///
/// The sibling's name is fixed, so interrupted writers leave one between them, which the next one takes away. For the
/// same reason the caller must keep other writers of the file out.
class Replacement {
public:
    /// `new_mode` is for a file that does not exist yet; one that does keeps its mode and its owner.
    explicit Replacement(const char* path, mode_t new_mode = 0666) {
        // A link stays a link: it is the file behind it that is replaced.
        if (!realpath(path, target_)) set_text(target_, path);
        sibling_ = Path::format("%s.new", target_);

        struct stat old {};
        const bool exists = stat(target_, &old) == 0;
        if (exists && !open_file(target_, O_WRONLY | O_NONBLOCK)) {
            fail();
            return;
        }

        unlink(sibling_.c_str());
        file_ = open_file(sibling_.c_str(), O_WRONLY | O_CREAT | O_EXCL, exists ? 0600 : new_mode);
        if (!file_) {
            fail();
        } else if (exists) {
            [[maybe_unused]] const int only_root_may = fchown(file_.get(), old.st_uid, old.st_gid);
            fchmod(file_.get(), old.st_mode & ALLPERMS);
        }
    }
    Replacement(const Replacement&) = delete;
    ~Replacement() {
        if (file_) unlink(sibling_.c_str());
    }

    /// False, with errno set, when the file cannot be opened for writing.
    explicit operator bool() const { return static_cast<bool>(file_); }

    /// False, with errno set, when this or any step before it failed.
    bool write(Bytes bytes) {
        if (!error_ && !file_.write_all(bytes)) fail();
        return succeeded();
    }
    bool write(std::string_view text) { return write({reinterpret_cast<const uint8_t*>(text.data()), text.size()}); }

    /// False, with the old file untouched, when this or any step before it failed. Then errno tells why the first
    /// step that failed did, and not what a later one met for want of a file.
    bool commit() {
        if (!error_ && (fsync(file_.get()) != 0 || rename(sibling_.c_str(), target_) != 0)) fail();
        if (!succeeded()) return false;
        file_ = {};
        sync_folder();
        return true;
    }

private:
    using Path = Text<PATH_MAX + sizeof ".new">;

    void fail() { error_ = errno != 0 ? errno : EIO; }

    bool succeeded() const {
        if (error_) errno = error_;
        return !error_;
    }

    void sync_folder() const {
        const std::string_view target = target_;
        const auto folder_path = Path::format("%.*s.", static_cast<int>(target.rfind('/') + 1), target_);
        if (const Descriptor folder = open_file(folder_path.c_str(), O_RDONLY)) fsync(folder.get());
    }

    char target_[PATH_MAX]{};
    Path sibling_;
    Descriptor file_;
    int error_ = 0;  ///< errno of the first step that failed
};

}  // namespace eoc
