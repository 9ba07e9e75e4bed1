#include <eoc/system.h>
#include <sys/mount.h>

#include <filesystem>

#include "common/shell.h"
#include "sim/clock/clock.h"
#include "tests/support/support.h"

using namespace test;

namespace {

const std::string folder = "/syscfg/net-snmp/etc/";

TEST(StateFiles, HoldPidAndDate) {
    sim::clock::freeze(1286867045);
    char token[16] = "untouched";
    write_file(folder + "snmpd.reboot.token.pid", "20101011");
    EXPECT_EQ(read_reboot_token(token), -41);
    EXPECT_STREQ(token, "untouched");

    EXPECT_EQ(write_pid("snmpd", 1234), 0);
    EXPECT_EQ(read_file(folder + "snmpd.pid"), from_hex("d2 04 00 00"));
    EXPECT_EQ(write_reboot_token(), 0);
    EXPECT_EQ(read_file(folder + "snmpd.reboot.token.pid"), "20101012" + std::string(8, '\0'));
    EXPECT_EQ(read_reboot_token(token), 0);
    EXPECT_STREQ(token, "20101012");

    std::filesystem::remove_all(folder);
    EXPECT_EQ(std::tuple(write_pid("snmpd", 1), write_reboot_token(), read_reboot_token(token)),
              std::tuple(-40, -40, -40));
    EXPECT_EQ(in_err_log("##ERR## open heartbeat signal file **ERROR** !|" + folder + "snmpd.pid|2|"), 1);
    EXPECT_EQ(in_err_log("##ERR## open reboot token file **ERROR** !"), 2);
}

TEST(Heartbeat, RewritesThePidFileAfterMoreThanFiveSeconds) {
    const std::string path = folder + "snmpd.pid";
    const auto written = [&] { return read_file(path) == bytes(getpid()); };
    sim::clock::set_speed(1000);
    sim::clock::freeze(1000);
    ASSERT_EQ(heartbeat_thd_startup(), 0);
    EXPECT_EQ(heartbeat_thd_startup(), 0);
    EXPECT_EQ(in_err_log("**ERR** heartbeat thread already running !||1|"), 1);
    ASSERT_TRUE(eventually(written));

    std::filesystem::remove(path);
    sim::clock::advance(5);
    usleep(50'000);
    EXPECT_FALSE(exists(path));
    sim::clock::advance(1);
    EXPECT_TRUE(eventually(written));

    std::filesystem::remove(path);
    sim::clock::advance(-500);
    EXPECT_TRUE(eventually(written));

    heartbeat_thd_stop();
    ASSERT_TRUE(eventually([] { return heartbeat_thd_running() == 0; }));
    std::filesystem::remove(path);
    ASSERT_EQ(heartbeat_thd_startup(), 0);
    EXPECT_TRUE(eventually(written));
}

TEST(Shell, AgentsCallHidesTheStatusAndIgnoresChildren) {
    EXPECT_EQ(utl_run_system_cmd(nullptr), -100);
    EXPECT_EQ(signal(SIGCHLD, SIG_DFL), SIG_DFL);
    EXPECT_EQ(utl_run_system_cmd("echo done > /tmp/out; exit 3"), 0);
    EXPECT_EQ(read_file("/tmp/out"), "done\n");
    EXPECT_EQ(utl_run_system_cmd("touch /tmp/ran; kill -9 $$"), 0);
    EXPECT_TRUE(exists("/tmp/ran"));
    EXPECT_EQ(signal(SIGCHLD, SIG_DFL), SIG_IGN);
}

TEST(Shell, OurOwnCallsGetTheRealStatusAndPassValuesSafely) {
    for (const auto disposition : {SIG_DFL, SIG_IGN}) {
        signal(SIGCHLD, disposition);
        EXPECT_EQ(eoc::run_shell("true"), 0);
        EXPECT_EQ(eoc::run_shell("exit 3"), 3);
        EXPECT_EQ(eoc::run_shell("/no/such/program 2> /dev/null"), 127);
        EXPECT_EQ(eoc::run_shell("kill -TERM $$"), 128 + SIGTERM);
        EXPECT_EQ(eoc::run_shell("kill -KILL $PPID"), 128 + SIGKILL) << "the shell that reports";
    }
    EXPECT_EQ(eoc::run_shell(R"(printf %s "$1" > "$2")", "a\"; $(reboot) *", "/tmp/out"), 0);
    EXPECT_EQ(read_file("/tmp/out"), "a\"; $(reboot) *");
}

struct ProcCase {
    const char* content;
    int result;
    const char* message = nullptr;
};

void expect_results(int (*measure)(), const char* path, std::initializer_list<ProcCase> cases) {
    ASSERT_EQ(umount(path), 0);
    EXPECT_GE(measure(), 0) << "on this machine's own " << path;
    for (const ProcCase& c : cases) {
        cover_file(path, c.content);
        EXPECT_EQ(measure(), c.result) << c.content;
        if (c.message) {
            EXPECT_EQ(in_com_log(c.message), 1) << c.message;
        }
    }
}

TEST(Usage, CpuIsTheBusyShareSinceStart) {
    expect_results(utl_get_CPU_total_usage, "/proc/stat",
                   {{"cpu  100 0 100 800 500 500 500\n", 20},
                    {"cpu  5000000000 5000000000 0 5000000000 0 0 0 9\n", 67},
                    {"cpu  0 0 0 0 0 0 0\n", 0},
                    {"", -10, "read CPU status info file ** ERROR **"},
                    {"intr 1\n", -11, "[0] SYS-UTILS : CPU status info ** INVALID **"},
                    {"cpu  1 2 3 4\n", -12, "[4] SYS-UTILS : CPU status info ** INVALID **"}});
}

TEST(Usage, MemoryLabelsAreFoundWhereverTheyStand) {
    expect_results(utl_get_free_memory, "/proc/meminfo",
                   {{"MemTotal: 30000 kB\nMemFree: 12000 kB\nBuffers: 1 kB\nCached: 1 kB\n", 60},
                    {"Cached: 1\nMemTotal: 8000000000 kB\nMemAvailable: 5\nMemFree: 2000000000 kB\nBuffers: 1\n", 75},
                    {"MemTotal: 30000 kB\n", -10, "read memory-info file ** ERROR **"},
                    {"MemTotal: 3\nMemFree: 1\nBuffers: 1\nSwapCached: 1\n", -11, "<Cached> info ** INVALID **"},
                    {"MemTotal: 0\nMemFree: 0\nBuffers: 0\nCached: 0\n", -11, "<MemTotal> info ** INVALID **"}});
}

TEST(Usage, FirstIntegerIsTakenFromTheColumnOn) {
    const std::tuple<const char*, int, int> cases[] = {
        {"1 MemTotal: 30000 kB", 9, 30000}, {"x-12y3", 0, -12}, {"--5", 0, 0}, {"12", 7, 0}, {nullptr, 0, 0}};
    for (const auto& [line, column, value] : cases) EXPECT_EQ(_utl_extract_integer_field_val(line, column), value);
}

}  // namespace
