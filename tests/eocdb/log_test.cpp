#include <eoc/log.h>

#include <filesystem>
#include <thread>

#include "sim/clock/clock.h"
#include "tests/support/support.h"

using namespace test;

namespace {

constexpr time_t morning = 1286867045;  // 12 October 2010, 07:04:05
const std::string folder = "/syscfg/net-snmp/";

TEST(Log, LinesHaveTheirFormats) {
    sim::clock::freeze(morning);
    EXPECT_EQ(com_log("100%s", -7, "module", 12), 0);
    EXPECT_EQ(err_log("bad", "detail", "module", 13, -40), 0);
    EXPECT_EQ(trc_log("step", "", "module", 14, 1), 0);
    EXPECT_EQ(read_file(folder + "com.log"), "20101012-07:04:05 [-7] 100%s [module(12)]\n");
    EXPECT_EQ(read_file(folder + "err.log"), "20101012-070405|module(13)|bad|detail|-40|\n");
    EXPECT_EQ(read_file(folder + "trc.log"), "20101012-070405|module(14)|step||1|\n");

    std::filesystem::remove_all(folder);
    EXPECT_EQ(com_log("lost", 0, "module", 1), -1);
    EXPECT_EQ(hex_trace_log(nullptr, "lost", "", 0), -1);
}

TEST(Log, FileIsEmptiedAtItsCap) {
    const auto line = [] { err_log("new", "", "module", 1, 0); };
    const auto trace = [] { hex_trace_log(nullptr, "new", "", 0); };
    const struct {
        const char* name;
        void (*write)();
        size_t size;
        bool kept;
    } cases[] = {{"err.log", line, 102'399, true},
                 {"err.log", line, 102'400, false},
                 {"hex_trace.log", trace, 204'800, true},
                 {"hex_trace.log", trace, 204'801, false}};
    for (const auto& c : cases) {
        write_file(folder + c.name, std::string(c.size, '~'));
        c.write();
        const std::string content = read_file(folder + c.name);
        EXPECT_EQ(content.find_first_not_of('~'), c.kept ? c.size : 0) << c.size;
        EXPECT_EQ(occurrences(content, "new"), 1);
    }
}

TEST(Log, LongLinesOfManyWritersStayWhole) {
    std::vector<std::jthread> writers;
    for (const char letter : {'a', 'b', 'c'}) {
        writers.emplace_back([letter] {
            for (int i = 0; i < 3; ++i) com_log(std::string(10'000, letter).c_str(), 0, "m", 1);
        });
    }
    writers.clear();
    for (const char letter : {'a', 'b', 'c'}) EXPECT_EQ(in_com_log(" " + std::string(10'000, letter) + " "), 3);
}

TEST(Log, HexTraceShowsBytesBesideTheirText) {
    sim::clock::freeze(morning);
    const std::string fifteen = "41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 ";
    const auto blanks = [](size_t count) { return std::string(count, ' '); };
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"1f 20 7f 80 af f4", "1f 20 7f 80 af f4 " + blanks(38) + "* \x7f***\n"},
        {"c4 41 b0 a0 f3", "c4 41 b0 a0 f3 " + blanks(41) + "**\xb0\xa0*\n"},
        {fifteen + "41 42", fifteen + "41 " + blanks(8) + "AAAAAAAAAAAAAAAA\n42 " + blanks(53) + "B\n"},
        {fifteen + "b0 a1 42", fifteen + "b0 " + blanks(8) + "AAAAAAAAAAAAAAA\xb0\xa1\na1 42 " + blanks(50) + "*B\n"},
    };
    for (const auto& [digits, dump] : cases) {
        const std::string data = from_hex(digits);
        write_file(folder + "frames.log", "");
        EXPECT_EQ(hex_trace_log("frames.log", "a frame", data.data(), data.size()), 0);
        EXPECT_EQ(read_file(folder + "frames.log"),
                  std::string(48, '-') + "\ncomment     : a frame\ndata length : " + std::to_string(data.size()) +
                      " Bytes.\ndate & time : 2010-10-12 07:04:05\n" + dump + "\n");
    }
}

}  // namespace
