/*
 * Helpers with which tests set up the system around the library and look at what it did. Some
 * write and read files, tables and logs in the store, others feed input, capture output or hold
 * both ends of a socket. The rest take something away, such as disk space, descriptors or
 * capabilities, or run work in a child process whose exit status carries the test result.
 */
#include "tests/support/support.h"

#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

namespace test {
namespace {

// The 32 bytes of tag and three 32-bit words that table_file writes: 32 + 3 * 4.
constexpr size_t file_header_size = 44;
constexpr char filler[] = "/syscfg/filler";

}  // namespace

std::string read_file(const std::string& path) {
    std::ostringstream content;
    // A missing file reads as empty, with no failure reported.
    content << std::ifstream(path, std::ios::binary).rdbuf();
    return content.str();
}

void write_file(const std::string& path, std::string_view content) {
    // The flush comes before the stream is tested, so that a failed write shows here.
    EXPECT_TRUE(std::ofstream(path, std::ios::binary) << content << std::flush) << path;
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

std::string from_hex(std::string_view digits) {
    std::string result, pair;
    for (const char digit : digits) {
        if (isxdigit(digit)) pair += digit;
        // Other characters are skipped and an odd last digit is dropped: "0A 1f 3" gives two
        // bytes.
        if (pair.size() == 2) result += static_cast<char>(std::stoi(std::exchange(pair, ""), nullptr, 16));
    }
    return result;
}

std::string padded(std::string text, size_t size) {
    // Fills up with zero bytes, and cuts a text that is longer.
    text.resize(size);
    return text;
}

FullDisk::FullDisk() {
    EXPECT_EQ(mount("", "/syscfg", "", MS_REMOUNT | MS_NOSUID | MS_NODEV, "size=4m"), 0) << strerror(errno);
    // The result is not checked, since the filler is meant to run into the limit. The destructor
    // removes the filler, but the 4 MB limit stays.
    std::ofstream(filler) << std::string(4 << 20, 'x');
}

FullDisk::~FullDisk() { unlink(filler); }

void cover_file(const std::string& path, std::string_view content) {
    static int count = 0;
    const std::string cover = "/run/cover" + std::to_string(++count);
    write_file(cover, content);
    // The bind mount hides the file without changing it, and needs it to exist. Each cover has its
    // own name, so an earlier one that is still mounted keeps its content.
    EXPECT_EQ(mount(cover.c_str(), path.c_str(), "", MS_BIND, nullptr), 0) << strerror(errno);
}

std::string table_file(std::string_view tag, uint32_t file_version, std::string_view image) {
    std::string file(tag);
    file.resize(32);
    return file + bytes(file_version) + bytes(static_cast<uint32_t>(image.size())) + bytes(uint32_t{0}) +
           std::string(image);
}

std::string table_image(const std::string& path) { return read_file(path).erase(0, file_header_size); }

uint32_t file_version(const std::string& path) { return at<uint32_t>(read_file(path), 32); }

int occurrences(std::string_view text, std::string_view part) {
    int count = 0;
    // Matches do not overlap: "aa" is found twice in "aaaa". The part must not be empty, or the
    // search would never move on.
    for (size_t found = text.find(part); found != text.npos; found = text.find(part, found + part.size())) ++count;
    return count;
}

int in_err_log(std::string_view text) { return occurrences(read_file("/syscfg/net-snmp/err.log"), text); }
int in_com_log(std::string_view text) { return occurrences(read_file("/syscfg/net-snmp/com.log"), text); }
int in_trc_log(std::string_view text) { return occurrences(read_file("/syscfg/net-snmp/trc.log"), text); }

std::vector<std::string> err_log_places(std::string_view message) {
    std::istringstream log(read_file("/syscfg/net-snmp/err.log"));
    std::vector<std::string> places;
    for (std::string line; std::getline(log, line);) {
        // time|module(line)|message|detail|value|
        const size_t place = line.find('|') + 1, end = line.find('|', place);
        // The message needs to match only at its start. A line "9|probe(31)|timeout|" gives
        // "probe(31)" for "time" too.
        if (line.compare(end + 1, message.size(), message) == 0) places.push_back(line.substr(place, end - place));
    }
    return places;
}

void clear_logs() {
    for (const std::string log : {"err", "com", "trc"}) write_file("/syscfg/net-snmp/" + log + ".log", "");
}

std::string printed_by(const std::function<void()>& work) {
    testing::internal::CaptureStdout();
    work();
    return testing::internal::GetCapturedStdout();
}

void type_in(std::string_view text) {
    write_file("/run/input", text);
    EXPECT_TRUE(freopen("/run/input", "r", stdin));
}

SocketPair::SocketPair(int type) {
    int ends[2]{-1, -1};
    EXPECT_EQ(socketpair(AF_UNIX, type, 0, ends), 0);
    ours = eoc::Descriptor(ends[0]);
    theirs = eoc::Descriptor(ends[1]);
}

void SocketPair::say(std::string_view text) const {
    // If the other end is closed, MSG_NOSIGNAL makes this a failed expectation instead of a fatal
    // SIGPIPE.
    EXPECT_EQ(send(theirs.get(), text.data(), text.size(), MSG_NOSIGNAL), std::ssize(text));
}

std::string SocketPair::heard() const {
    char text[256];
    // With nothing waiting, recv returns -1 at once and the text is empty. One call takes at most
    // 256 bytes.
    return {text, static_cast<size_t>(std::max<ssize_t>(0, recv(theirs.get(), text, sizeof text, MSG_DONTWAIT)))};
}

void without_descriptors(const std::function<void()>& work) {
    rlimit usual{};
    getrlimit(RLIMIT_NOFILE, &usual);
    // Only the soft limit drops, so it can be raised again. Descriptors already open keep working,
    // but no thread of the process can open new ones.
    const rlimit none{0, usual.rlim_max};
    setrlimit(RLIMIT_NOFILE, &none);
    work();
    setrlimit(RLIMIT_NOFILE, &usual);
}

void keep_only_capabilities(uint32_t mask) {
    __user_cap_header_struct this_thread{.version = _LINUX_CAPABILITY_VERSION_3};
    // The mask covers capabilities 0 to 31; the second element stays zero and drops the higher
    // ones. The thread cannot raise a dropped permitted bit again with capset, so this suits a
    // child process.
    __user_cap_data_struct kept[_LINUX_CAPABILITY_U32S_3]{{.effective = mask, .permitted = mask}};
    EXPECT_EQ(syscall(SYS_capset, &this_thread, kept), 0);
}

bool eventually(const std::function<bool()>& condition, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // The condition is tried before the clock is read, so at least once even with 0 seconds.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

pid_t start_process(const std::function<void()>& work) {
    signal(SIGCHLD, SIG_DFL);  // a shell command of the library leaves it ignored, which would lose the child's status
    // Text still buffered at the fork would be printed by both processes.
    fflush(nullptr);
    const pid_t process = fork();
    if (process != 0) return process;
    work();
    fflush(nullptr);
    _exit(testing::Test::HasFailure() ? EXIT_FAILURE : EXIT_SUCCESS);
}

bool succeeded(pid_t process) {
    // After a failed fork, process is -1 and waitpid may return -1 as well; the status then stays
    // -1 and the result is false.
    int status = -1;
    return waitpid(process, &status, 0) == process && status == 0;
}

std::string numbered_mac(int number) {
    char text[18];
    // Number 300 is 0x012C and ends in 01:2C. The addresses repeat after 65536 numbers.
    snprintf(text, sizeof text, "02:AB:CD:00:%02X:%02X", number >> 8 & 0xFF, number & 0xFF);
    return text;
}

}  // namespace test
