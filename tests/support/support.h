// What most tests need. Each test is a process of its own in a new box, so none has to clean up.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/descriptor.h"

namespace test {

// Files, as strings of bytes.

std::string read_file(const std::string& path);  ///< empty when it is missing
void write_file(const std::string& path, std::string_view content);
bool exists(const std::string& path);

/// The bytes of "00 b0 52"; anything but digits is skipped.
std::string from_hex(std::string_view digits);

/// Filled up with zeros, or cut.
std::string padded(std::string text, size_t size);

template <class Record>
std::string bytes(const Record& record) {
    return {reinterpret_cast<const char*>(&record), sizeof record};
}

/// The little-endian value at an offset.
template <class Value>
Value at(const std::string& content, size_t offset) {
    Value value{};
    EXPECT_LE(offset + sizeof value, content.size());
    if (offset + sizeof value <= content.size()) std::memcpy(&value, content.data() + offset, sizeof value);
    return value;
}

/// Lets /syscfg grow no further while it lives.
class FullDisk {
public:
    FullDisk();
    ~FullDisk();
};

/// Shows `content` in place of a file that cannot be written, such as /proc/meminfo.
void cover_file(const std::string& path, std::string_view content);

// Table files.

std::string table_file(std::string_view tag, uint32_t file_version, std::string_view image);
std::string table_image(const std::string& path);
uint32_t file_version(const std::string& path);

/// A zeroed record that is too large for the stack.
template <class Record>
std::unique_ptr<Record> make() {
    return std::make_unique<Record>();
}

// Logs and output.

int occurrences(std::string_view text, std::string_view part);

/// How often `text` stands in err.log, com.log or trc.log.
int in_err_log(std::string_view text);
int in_com_log(std::string_view text);
int in_trc_log(std::string_view text);

/// The "module(line)" that each line of err.log with `message` names, in order.
std::vector<std::string> err_log_places(std::string_view message);

/// Empties those three.
void clear_logs();

/// What `work` prints on standard output.
std::string printed_by(const std::function<void()>& work);

/// Makes `text` all that standard input has to give.
void type_in(std::string_view text);

// Descriptors and rights.

/// A local connection whose other end the test plays.
struct SocketPair {
    explicit SocketPair(int type);

    void say(std::string_view text) const;
    std::string heard() const;  ///< what has come so far

    eoc::Descriptor ours, theirs;
};

/// Runs `work` while the process can open nothing.
void without_descriptors(const std::function<void()>& work);

/// Takes from this thread all capabilities but those of the mask.
void keep_only_capabilities(uint32_t mask);

// Time and processes.

/// Waits until `condition` holds; false when it still does not after `seconds` of real time.
bool eventually(const std::function<bool()>& condition, int seconds = 30);

/// Runs `work` in a child process, which fails when an expectation in it does.
pid_t start_process(const std::function<void()>& work);
bool succeeded(pid_t process);

/// A MAC text that differs for each number.
std::string numbered_mac(int number);

template <size_t Size>
void put_text(char (&field)[Size], std::string_view text) {
    std::memset(field, 0, Size);
    text.copy(field, Size);
}

}  // namespace test
