// The container and the table engine, seen through the white list.
#include <eoc/cnu_templates.h>
#include <eoc/white_list.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/support.h"

using namespace test;
namespace fs = std::filesystem;

namespace {

constexpr char path[] = "/syscfg/eoc_cnu_wl_list_tbl.dat";
constexpr char tag[] = "TORVANE.EOC.CNU.WL.LIST.TBL";

int add(int number) {
    cnu_WL_elem row{.in_use = 1};
    put_text(row.mac, numbered_mac(number));
    return cnu_list_set_elem(&row);
}

int files_in_store() {
    return std::ranges::count_if(fs::directory_iterator("/syscfg"),
                                 [](auto& entry) { return entry.is_regular_file(); });
}

/// The line of a table module's source that err.log names beside the first line with `message`.
std::string source_line_logged_with(const std::string& message) {
    const std::vector<std::string> places = err_log_places(message);
    if (places.empty()) return "no such line in err.log";
    const size_t number = places[0].find('(') + 1;
    std::ifstream source(EOC_SOURCE_DIR "/eocdb/tables/" + places[0].substr(0, number - 1) + ".cpp");
    std::string text;
    for (int count = std::stoi(places[0].substr(number)); count > 0; --count) std::getline(source, text);
    return text;
}

/// A disk that fails at the last step of a replacement.
bool renames_fail = false;

}  // namespace

extern "C" int rename(const char* from, const char* to) noexcept {
    if (!renames_fail) return renameat(AT_FDCWD, from, AT_FDCWD, to);
    errno = EIO;
    return -1;
}

namespace {

TEST(Table, DamagedFilesAreNamedAndLeftAlone) {
    const std::string image = from_hex("07000000 0300") + std::string(24'594, '\0');
    const std::string good = table_file(tag, 9, image);
    const struct {
        std::string content;
        int head, load;
        const char* message;
    } cases[] = {
        {good.substr(0, 43), -41, -41, "Read file header **ERROR**(read)!"},
        {good.substr(0, 51), -41, -41, "Read file data(table header) **ERROR**!"},
        {good.substr(0, good.size() - 1), 3, -41, "Read file data **ERROR**!"},
        {table_file("TORx", 9, image), 3, -3, "file header tag **INVALID** !"},
        {table_file("TOx", 9, image), -3, -3, "file header tag **INVALID** !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        write_file(path, c.content);
        clear_logs();
        EXPECT_EQ(cnu_list_get_table_capacity(), c.head);
        EXPECT_EQ(add(1), c.load);
        EXPECT_GE(in_err_log(std::string("**EoC-FILE** ") + c.message + "|" + path), 1);
        EXPECT_EQ(in_err_log("Load CNU list table **ERROR**!|" + (path + ("|" + std::to_string(c.load)))), 1);
        EXPECT_EQ(read_file(path), c.content);
    }

    write_file(path, good + "extra");
    EXPECT_EQ(add(1), 0);
    EXPECT_EQ(std::tuple(read_file(path).size(), file_version(path), cnu_list_get_table_version()),
              std::tuple(24'644, 10, 8));
}

TEST(Table, FirstChangeOfANewFileKeepsFileVersionOne) {
    EXPECT_EQ(cnu_list_get_table_capacity(), -40);
    EXPECT_FALSE(exists(path));
    for (const bool empty_file : {false, true}) {
        if (empty_file) write_file(path, "");
        EXPECT_EQ(add(1), 0);
        EXPECT_EQ(std::tuple(file_version(path), cnu_list_get_table_version()), std::tuple(1, 1));
        EXPECT_EQ(add(2), 0);
        EXPECT_EQ(cnu_list_set_table_capacity(2), 0);
        EXPECT_EQ(std::tuple(file_version(path), cnu_list_get_table_version()), std::tuple(2, 2));
    }
}

TEST(Table, SaveKeepsModeAndLink) {
    umask(022);
    ASSERT_EQ(add(1), 0);
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0755));

    fs::rename(path, "/syscfg/etc/list");
    fs::create_symlink("etc/list", path);
    fs::permissions(path, fs::perms(0662));
    ASSERT_EQ(add(2), 0);
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0662));
    EXPECT_EQ(file_version("/syscfg/etc/list"), 2);
}

TEST(Table, FailedSaveLeavesTheOldFile) {
    ASSERT_EQ(add(1), 0);
    const std::string before = read_file(path);
    {
        const FullDisk full;
        EXPECT_EQ(add(2), -41);
    }
    EXPECT_EQ(read_file(path), before);
    EXPECT_EQ(files_in_store(), 1);

    fs::remove(path);
    fs::create_directory(path);
    EXPECT_EQ(_cnu_list_save_tbl(make<cnu_wl_table>().get(), 1), -40);
    EXPECT_EQ(in_err_log("**EoC-FILE** Open data file **ERROR**(write)!"), 1);
    EXPECT_EQ(in_err_log("Save CNU list table **ERROR**!|" + std::string(path) + "|-40|"), 1);
}

TEST(Table, FailedRenameLeavesTheOldFileAndIsLoggedAsSuch) {
    ASSERT_EQ(add(1), 0);
    const std::string before = read_file(path);
    renames_fail = true;
    EXPECT_EQ(add(2), -41);
    renames_fail = false;
    EXPECT_EQ(read_file(path), before);
    EXPECT_EQ(files_in_store(), 1);
    EXPECT_EQ(in_err_log("|**EoC-FILE** Sync or rename of written file **ERROR**!|" + std::string(path) + "|5|"), 1);
    EXPECT_EQ(in_err_log("Write file data"), 0);
}

TEST(Table, ErrorLinesNameTheCallInTheTablesModule) {
    fs::create_directory(path);
    EXPECT_EQ(_cnu_list_save_tbl(make<cnu_wl_table>().get(), 1), -40);
    const std::string saving = source_line_logged_with("**EoC-CNU-LIST-FILE** Save CNU list table **ERROR**!");
    EXPECT_NE(saving.find("file.save("), std::string::npos) << saving;
    EXPECT_EQ(cnu_list_get_reg_count(1), -41);
    const std::string loading = source_line_logged_with("**EoC-CNU-LIST-FILE** Load CNU list table **ERROR**!");
    EXPECT_NE(loading.find("file.read("), std::string::npos) << loading;

    fs::create_directory("/syscfg/cnu_DTB_elem.txt");
    const cnu_DTB_elem row{};
    cnu_DTB_dump_elem(&row);
    const std::string dumping =
        source_line_logged_with("**EoC-CNU-DTB-CONF-ELEM** open a file to dump data **ERROR**!");
    EXPECT_NE(dumping.find("row_dump.write("), std::string::npos) << dumping;
}

TEST(Table, KilledWriterLeavesATableThatLoadsAndNoLock) {
    for (int round = 0; round < 25; ++round) {
        const int before = cnu_list_get_table_version();
        const pid_t writer = start_process([] {
            while (true) add(1);
        });
        ASSERT_TRUE(eventually([&] { return cnu_list_get_table_version() > std::max(before, 0); }));
        kill(writer, SIGKILL);
        EXPECT_FALSE(succeeded(writer));
        ASSERT_EQ(cnu_list_get_reg_count(1), 1);
        ASSERT_LE(files_in_store(), 2);
    }
    EXPECT_EQ(add(2), 0);
    EXPECT_EQ(files_in_store(), 1);
}

TEST(Table, ChangesOfManyProcessesAndThreadsAllCount) {
    const auto add_forty = [](int first) {
        for (int number = first; number < first + 40; ++number) EXPECT_EQ(add(number), 0);
    };
    std::vector<pid_t> processes;
    for (const int first : {0, 40, 80}) processes.push_back(start_process([=] { add_forty(first); }));
    std::vector<std::jthread> threads;
    for (const int first : {120, 160, 200}) threads.emplace_back(add_forty, first);
    threads.clear();
    for (const pid_t process : processes) EXPECT_TRUE(succeeded(process));

    EXPECT_EQ(cnu_list_get_reg_count(1), 240);
    EXPECT_EQ(cnu_list_get_table_version(), 240);
}

}  // namespace
