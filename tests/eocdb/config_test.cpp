#include <eoc/config.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <thread>

#include "tests/support/support.h"

using namespace test;

namespace {

constexpr char sysconfig[] = "/syscfg/sysconfig";
constexpr char snmp_conf[] = "/syscfg/eoc_snmp.conf";

std::string value_of(const char* section, const char* key) {
    char value[400]{};
    const int result = get_conf_value(sysconfig, section, key, value, sizeof value);
    return result == 0 ? value : "error " + std::to_string(result);
}

TEST(Config, SectionRunsToItsNextHeader) {
    write_file(sysconfig, "EARLY=0\n[IP]\r\n LAN=1.1=1 \nGAP = 2\n#OFF=1\n[TRAP]\nPRI_HOST=x\nBARE\n[IP]\nLATE=3\n");
    const char* const cases[][3] = {
        {"IP", "LAN", "1.1=1"},       {"IP", "PRI_HOST", "x"},     {"IP", "BARE", ""},
        {"IP", "GAP ", " 2"},         {"TRAP", "LATE", "3"},       {"IP", "GAP", "error -10"},
        {"TRAP", "LAN", "error -10"}, {"IP", "LATE", "error -10"}, {"IP", "EARLY", "error -10"},
        {"ip", "LAN", "error -10"},   {"IP", "#OFF", "error -10"},
    };
    for (const auto& [section, key, expected] : cases) EXPECT_EQ(value_of(section, key), expected) << key;

    char cut[] = "####";
    EXPECT_EQ(get_conf_value(sysconfig, "IP", "LAN", cut, 3), 0);
    EXPECT_STREQ(cut, "1.##");
    EXPECT_EQ(get_conf_value(sysconfig, "IP", "LAN", nullptr, 0), 0);
}

TEST(Config, SetPutsTheKeyWhereAReadFindsIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"[S]\nK=old\n[T]\nK=other\n", "[S]\nK=v\n[T]\nK=other\n"},
        {"[S]\nA=1\n[T]\nB=2\n", "[S]\nA=1\n[T]\nB=2\n\nK=v"},
        {"[T]\nK=2", "[T]\nK=2\n[S]\nK=v"},
        {"", "\n[S]\nK=v"},
        {"[S]\nA=1\n[S]\nK=2", "[S]\nA=1\nK=v\n[S]\nK=2"},
        {"  # note\r\n[S] \nFOO\n[open", "# note\n[S]\nFOO=\n[open\nK=v"},
    };
    for (const auto& [before, after] : cases) {
        write_file(sysconfig, before);
        EXPECT_EQ(set_conf_value(sysconfig, "S", "K", "v"), 0);
        EXPECT_EQ(read_file(sysconfig), after);
        EXPECT_EQ(value_of("S", "K"), "v");
    }
}

TEST(Config, LongTextsAreCut) {
    const std::string name(300, 'n'), value(300, 'v');
    write_file(sysconfig, "[" + name + "]");
    EXPECT_EQ(set_conf_value(sysconfig, name.c_str(), name.c_str(), value.c_str()), 0);
    EXPECT_EQ(read_file(sysconfig),
              "[" + name.substr(0, 127) + "]\n" + name.substr(0, 127) + "=" + value.substr(0, 255));
    EXPECT_EQ(value_of(name.c_str(), name.c_str()), value.substr(0, 255));
}

TEST(Config, RefusedOrFailedSetLeavesTheFile) {
    EXPECT_EQ(set_conf_value(sysconfig, "S", "K", "v"), -40);
    EXPECT_EQ(in_err_log("**ERR** Open sys config file error (to read) !|/syscfg/sysconfig"), 1);
    EXPECT_FALSE(exists(sysconfig));
    EXPECT_EQ(get_conf_value("/syscfg", "S", "K", nullptr, 0), -40);
    EXPECT_EQ(in_err_log("|**ERR** Read sys config file error !|/syscfg|" + std::to_string(EISDIR) + "|"), 1);

    write_file(sysconfig, "[S]\nK=old");
    const char* const refused[][3] = {
        {"S", "K", "v\nLAN=1"}, {"S", "K", "v\r"}, {"S", "K\nL", "v"}, {"S]\n[T", "K", "v"}, {"S", "K", nullptr}};
    for (const auto& [section, key, value] : refused) EXPECT_EQ(set_conf_value(sysconfig, section, key, value), -1);
    const FullDisk full;
    EXPECT_EQ(set_conf_value(sysconfig, "S", "K", "v"), -40);
    EXPECT_EQ(in_err_log("**ERR** Write sys config file error (write, sync or rename) !|/syscfg/sysconfig|28|"), 1);
    EXPECT_EQ(in_err_log("**ERR** Open sys config file error (to write) !"), 0);
    EXPECT_EQ(read_file(sysconfig), "[S]\nK=old");
}

TEST(Config, SetsOfManyProcessesAllCount) {
    write_file(sysconfig, "[S]");
    std::vector<pid_t> processes;
    for (const std::string writer : {"A", "B", "C", "D"}) {
        processes.push_back(start_process([&] {
            for (int i = 0; i < 25; ++i) {
                EXPECT_EQ(set_conf_value(sysconfig, "S", (writer + std::to_string(i)).c_str(), "v"), 0);
            }
        }));
    }
    for (const pid_t process : processes) EXPECT_TRUE(succeeded(process));
    EXPECT_EQ(occurrences(read_file(sysconfig), "=v"), 100);
}

TEST(Config, BusyFileGivesTheDefaultAndLeavesTheOtherFree) {
    write_file(sysconfig, "[IP]\nLAN=1");
    ASSERT_EQ(mkfifo(snmp_conf, 0600), 0);
    const std::jthread stuck_reader([] { get_conf_value(snmp_conf, "S", "K", nullptr, 0); });
    const int fifo = open(snmp_conf, O_WRONLY);

    char value[8]{};
    EXPECT_EQ(get_eoc_conf(20, value, sizeof value, "default"), -20);
    EXPECT_STREQ(value, "default");
    EXPECT_EQ(set_eoc_conf(20, "v"), -20);
    EXPECT_EQ(in_err_log("##ERR## wait mutex fail !|intellon device command|16|"), 2);
    EXPECT_EQ(value_of("IP", "LAN"), "1");
    close(fifo);
}

TEST(Config, ReadsGoOnWhileASetWaitsForAnotherProcessToSave) {
    write_file(sysconfig, "[IP]\nLAN=1");
    int held[2], released[2];
    ASSERT_EQ(pipe(held), 0);
    ASSERT_EQ(pipe(released), 0);
    const pid_t saver = start_process([&] {
        const eoc::Descriptor store = eoc::open_file("/syscfg", O_RDONLY | O_DIRECTORY);
        ASSERT_EQ(flock(store.get(), LOCK_EX), 0);
        ASSERT_EQ(write(held[1], "h", 1), 1);
        char byte = 0;
        ASSERT_EQ(read(released[0], &byte, 1), 1);
    });
    char byte = 0;
    ASSERT_EQ(read(held[0], &byte, 1), 1);

    std::jthread setter([] { EXPECT_EQ(set_conf_value(sysconfig, "IP", "LAN", "2"), 0); });
    // A waiter stands in the kernel's list of locks behind an arrow.
    ASSERT_TRUE(eventually([] { return occurrences(read_file("/proc/locks"), "->") == 1; }));
    EXPECT_EQ(value_of("IP", "LAN"), "1");

    ASSERT_EQ(write(released[1], "r", 1), 1);
    setter.join();
    EXPECT_TRUE(succeeded(saver));
    EXPECT_EQ(value_of("IP", "LAN"), "2");
}

TEST(Config, EveryIdNamesItsFileSectionAndKey) {
    const std::tuple<int, std::string, std::string, const char*> ids[] = {
        {1, "IP", "IP_MODE", sysconfig},
        {2, "IP", "LAN", sysconfig},
        {3, "IP", "LANMASK", sysconfig},
        {4, "IP", "GATEWAY", sysconfig},
        {58, "SWITCH", "LANMAC", sysconfig},
        {59, "SWITCH", "VLAN_ID", sysconfig},
        {20, "TRAP", "PRI_HOST", snmp_conf},
        {21, "TRAP", "ENABLE", snmp_conf},
        {22, "TRAP", "COMMUNITY", snmp_conf},
        {23, "TRAP", "MAX_TIMES", snmp_conf},
        {24, "TRAP", "MIN_INTVL", snmp_conf},
        {25, "TRAP", "MAX_INTVL", snmp_conf},
        {50, "TUVO", "LOGIC_ID", snmp_conf},
        {51, "TUVO", "TECH_PRJ", snmp_conf},
        {52, "TUVO", "MANUF_INFO", snmp_conf},
        {53, "TUVO", "MODEL_ID", snmp_conf},
        {54, "TUVO", "DEV_SN", snmp_conf},
        {55, "TUVO", "SOFT_VER", snmp_conf},
        {56, "TUVO", "HARD_VER", snmp_conf},
        {57, "TUVO", "VEND_SPEC_INFO", snmp_conf},
        {6, "TUVO", "ALARM_DECT", snmp_conf},
        {70, "TUVO_RF_DEF", "MAX_LINK", snmp_conf},
        {71, "TUVO_RF_DEF", "OUT_LEV", snmp_conf},
        {72, "TUVO_RF_DEF", "DOWN_BEGN_FREQ", snmp_conf},
        {73, "TUVO_RF_DEF", "DOWN_END_FREQ", snmp_conf},
        {74, "TUVO_RF_DEF", "UP_BEGN_FREQ", snmp_conf},
        {75, "TUVO_RF_DEF", "UP_END_FREQ", snmp_conf},
        {5, "EOC_CONF", "EMS_IP", snmp_conf},
        {1000, "EOC_CONF", "REG_CLT", snmp_conf},
        {1001, "QLRS", "PROB_INTVL", snmp_conf},
        {1002, "QLRS", "AUTO_REBOOT", snmp_conf},
        {7, "EOC_CONF", "UP_ONU_MAC", snmp_conf},
        {8, "EOC_CONF", "LINK_ONU_PORT", snmp_conf},
        {26, "TRAP", "VERSION", snmp_conf},
        {1003, "SWITCH", "RAW", sysconfig},
        {76, "THRESHOLD", "SNR_LOW", snmp_conf},
        {77, "THRESHOLD", "ATT_HIGH", snmp_conf},
        {78, "THRESHOLD", "FEC_HIGH", snmp_conf},
    };
    for (const auto& [id, section, key, path] : ids) {
        write_file(path, "#");
        EXPECT_EQ(set_eoc_conf(id, "v"), 0);
        EXPECT_EQ(read_file(path), "#\n[" + section + "]\n" + key + "=v") << id;
    }

    char value[4]{};
    EXPECT_EQ(get_eoc_conf(78, value, sizeof value, "default"), 0);
    EXPECT_STREQ(value, "v");
    EXPECT_EQ(get_eoc_conf(99, value, sizeof value, "default"), -9);
    EXPECT_STREQ(value, "def");
    EXPECT_EQ(set_eoc_conf(99, "v"), -10);
}

/// The count and the texts that `read` makes of a list, as "2:a,b,,,,".
template <size_t Size>
std::string entries(int (*read)(char (*)[Size])) {
    char texts[6][Size]{};
    std::string result = std::to_string(read(texts)) + ":";
    for (const char* text : texts) result += text + std::string(",");
    return result;
}

TEST(Config, ListsAreSplitAtTheirBars) {
    EXPECT_EQ(entries(read_clt_reg_conf), "-40:,,,,,,");
    EXPECT_EQ(entries(get_trap_ip_conf), "-40:,,,,,,");
    write_file(snmp_conf, "");

    const std::string cases[][3] = {
        {"A", "0:,,,,,,", "0:A,,,,,,"},
        {"A|B|C", "2:A,B,,,,,", "2:A,B,C,,,,"},
        {"A||C|D|E|F|", "4:A,,C,D,,,", "5:A,,C,D,E,,"},
        {std::string(50, 'x') + "|", "1:" + std::string(31, 'x') + ",,,,,,", "1:" + std::string(35, 'x') + ",,,,,,"},
    };
    for (const auto& [list, clts, hosts] : cases) {
        ASSERT_EQ(set_eoc_conf(1000, list.c_str()), 0);
        ASSERT_EQ(save_trap_ip_conf(list.c_str(), 0), 0);
        EXPECT_EQ(entries(read_clt_reg_conf), clts);
        EXPECT_EQ(entries(get_trap_ip_conf), hosts);
    }

    char macs[3][32] = {"a", "b", "c"};
    EXPECT_EQ(save_clt_reg_conf(macs, 2), 0);
    EXPECT_EQ(occurrences(read_file(snmp_conf), "\nREG_CLT=a|b|\n"), 1);
}

TEST(Config, VersionRecordIsKeptWhole) {
    constexpr char path[] = "/syscfg/net-snmp/etc/eoc_snmp.version";
    eoc_version_record record{"1.2"}, read{"stale"};
    EXPECT_EQ(get_version(&read), -40);
    EXPECT_STREQ(read.software_version, "");
    write_file(path, std::string(115, 'x'));
    EXPECT_EQ(get_version(&read), -41);

    EXPECT_EQ(set_version(&record), 0);
    const FullDisk full;
    EXPECT_EQ(set_version(&read), -41);
    EXPECT_EQ(get_version(&read), 0);
    EXPECT_EQ(bytes(read), "1.2" + std::string(113, '\0'));
}

}  // namespace
