#include <future>

#include "sim/clock/clock.h"
#include "tests/services/upgrade_fixture.h"
#include "tests/support/rival.h"
#include "tests/support/rounds.h"

using namespace test;

namespace {

constexpr uint32_t cnu = 255;
constexpr char list_name[] = "update_file.txt";

/// The op codes of the requests that the service has queued; it empties the queue.
std::string take_queued_ops() {
    const std::string dump = printed_by(_dump_dcl);
    const std::string lead = "00:B0:52:00:00:01, ";
    std::string ops;
    for (size_t found = 0; (found = dump.find(lead, found)) != dump.npos;) ops += dump[found += lead.size()];
    _free_dcl();
    return ops;
}

/// Keeps the queue busy while it lives: a dump holds it, and this one prints to a stream that waits.
class BusyQueue {
public:
    BusyQueue() {
        add_dcl_node("stall", 2, 1, nullptr, 0, 0);
        stream_ = fopencookie(this, "w", {.write = stall});
        setvbuf(stream_, nullptr, _IONBF, 0);
        FILE* const usual = std::exchange(stdout, stream_);
        dumper_ = std::thread(_dump_dcl);
        stalled_.get_future().wait();
        stdout = usual;
    }
    ~BusyQueue() {
        released_.set_value();
        dumper_.join();
        fclose(stream_);
    }

private:
    static ssize_t stall(void* cookie, const char* text, size_t size) {
        if (auto* self = static_cast<BusyQueue*>(cookie); occurrences({text, size}, "stall")) {
            self->stalled_.set_value();
            self->released_.get_future().wait();
        }
        return static_cast<ssize_t>(size);
    }

    FILE* stream_;
    std::promise<void> stalled_, released_;
    std::thread dumper_;
};

class CnuUpgrade : public CnuUpgradeFixture {
protected:
    static Files files_with(const std::string& list) {
        return {{list_name, list}, {"a.nvm", "firmware"}, {"a.pib", "pib"}, {"b.pib", "pib"}, {"empty", ""}};
    }

    static int upgrade() {
        const update_info request = upgrade_request(3, archive, cnu);
        const FtpLoginInfo login = login_for(archive);
        return UpdateCnu(&request, &login);
    }

    static void expect_given_up() {
        EXPECT_EQ(upgrade_row(cnu).status, 5);
        EXPECT_EQ(take_queued_ops(), "");
        EXPECT_TRUE(std::filesystem::is_empty(staging));
    }
};

TEST_F(CnuUpgrade, RunsFromTheRequestToTheQueue) {
    offer_archive(files_with(upgrade_list("a.nvm", "b.pib", "a.pib")));
    write_file("/syscfg/update/update_cnu.tar.gz", "left by an earlier upgrade");
    type_in("a");

    ask_for_upgrade(cnu, numbered_mac(7));
    send_to_service(upgrade_request(4, "served after it"));
    ASSERT_TRUE(eventually([] { return in_com_log("served after it"); }));

    EXPECT_EQ(take_queued_ops(), "89");
    cnu_update_info expected{.nvm_file = "a.nvm", .pib_file = "b.pib", .status = 4};
    put_text(expected.mac, numbered_mac(7));
    EXPECT_EQ(bytes(upgrade_row(cnu)), bytes(expected));
    EXPECT_EQ(read_file("/syscfg/update/a.nvm"), "firmware");
    EXPECT_EQ(in_com_log("****OK!cnu--UPdate- " + from_hex("bde2 d1b9 b3c9 b9a6")), 1);
}

TEST_F(CnuUpgrade, RunsFromTheRequestToTheChip) {
    sim::Plant plant(1);
    const std::string mac = plant.add_cnu(sim::clt_mac(0), sim::Chip::int7400);
    const std::string firmware = sim::make_firmware("NEW-2.0");
    offer_archive({{list_name, upgrade_list("a.nvm", "b.pib", "a.pib")},
                   {"a.nvm", firmware},
                   {"a.pib", sim::make_pib({.mac = mac})},
                   {"b.pib", sim::make_pib({.model = "NEW MODEL"})}});
    start_library(plant);
    sim::clock::set_speed(20);
    ASSERT_EQ(dev_control_thd_startup(3), 0);
    di_elem found{};
    EXPECT_TRUE(eventually([&] { return get_di_elem(mac.c_str(), &found) == 0 && found.device_type == 4; }));

    ask_for_upgrade(found.id, mac);
    EXPECT_TRUE(eventually([] { return in_com_log("UPdate the PIB--"); }));
    dev_control_thd_stop();
    ASSERT_TRUE(eventually([] { return !dev_control_thd_running(); }));
    EXPECT_EQ(plant.device(mac).firmware, firmware);
    EXPECT_EQ(plant.device(mac).pib, sim::make_pib({.model = "NEW MODEL", .mac = mac}));
    EXPECT_EQ(upgrade_row(found.id).status, 6);
}

TEST_F(CnuUpgrade, QueuesOnlyWhatTheListNames) {
    offer_archive(files_with(upgrade_list("NO", "b.pib", "a.pib")));
    EXPECT_EQ(upgrade(), 0);
    EXPECT_EQ(take_queued_ops(), "9");
    EXPECT_STREQ(upgrade_row(cnu).nvm_file, "");

    offer_archive(files_with(upgrade_list("a.nvm", "no", "a.pib")), R"(tar czf "$1" .)");
    EXPECT_EQ(upgrade(), 0);
    EXPECT_EQ(take_queued_ops(), "8");
    EXPECT_STREQ(upgrade_row(cnu).pib_file, "a.pib");

    offer_archive({{"a.nvm", "firmware without a list"}});
    EXPECT_EQ(upgrade(), 0);
    expect_given_up();
}

TEST_F(CnuUpgrade, ListMustNotReachOutside) {
    write_file("/syscfg/secret", "secret");
    for (const std::string& list :
         {upgrade_list("../secret", "b.pib", "a.pib"), upgrade_list("a.nvm", "NO", "../secret")}) {
        offer_archive(files_with(list));
        upgrade();
        expect_given_up();
    }
}

TEST_F(CnuUpgrade, FailedDownloadEndsAtStatus2) {
    EXPECT_EQ(upgrade(), -1);
    EXPECT_EQ(upgrade_row(cnu).status, 2);
    EXPECT_TRUE(std::filesystem::is_empty(staging));
    EXPECT_EQ(in_com_log("[-1] ****ERROR!cnu--UPdate-FTPGetFile  Failed*****"), 1);
}

TEST_F(CnuUpgrade, WaitsForABusyQueue) {
    offer_archive(files_with(upgrade_list("a.nvm", "b.pib", "a.pib")));
    // No PIB follows a firmware that has already failed.
    for (const auto& [executors_status, ops] : {std::pair(6, "89"), {5, "8"}}) {
        const int refusals = in_err_log("|add_dcl_node|");
        std::optional<BusyQueue> busy(std::in_place);
        auto result = std::async(std::launch::async, upgrade);
        EXPECT_TRUE(eventually([=] { return in_err_log("|add_dcl_node|") > refusals; }));

        // The row is complete before the first request, so whatever the executor writes from now on stays.
        cnu_update_info finished = upgrade_row(cnu);
        EXPECT_STREQ(finished.pib_file, "b.pib");
        finished.status = executors_status;
        dev_set_cnu_update_info(cnu, &finished);
        busy.reset();

        EXPECT_EQ(result.get(), 0);
        EXPECT_EQ(take_queued_ops(), ops);
        EXPECT_EQ(upgrade_row(cnu).status, executors_status);
    }
}

TEST_F(CnuUpgrade, NoPibFollowsAFirmwareThatFailsAtTheLastMoment) {
    offer_archive(files_with(upgrade_list("a.nvm", "b.pib", "a.pib")));
    for (const int moment : {0, 1, 2}) {
        int moments = 0;
        std::optional<Rival> executor(std::in_place, [&] {
            const bool firmware_alone = get_dcl_node(1, nullptr) == 0 && get_dcl_node(2, nullptr) != 0;
            if (!firmware_alone || moments++ != moment) return;
            const cnu_update_info failed{.status = 5};
            dev_set_cnu_update_info(cnu, &failed);
            _free_dcl();
        });
        EXPECT_EQ(upgrade(), 0);
        executor.reset();
        const bool failed = moments > moment;
        EXPECT_TRUE(failed || moment > 0);
        EXPECT_EQ(take_queued_ops(), failed ? "" : "89") << moment;
    }
}

TEST_F(CnuUpgrade, GivesUpOnAQueueThatStaysBusy) {
    sim::clock::set_speed(30);
    offer_archive(files_with(upgrade_list("a.nvm", "NO", "a.pib")));
    {
        const BusyQueue busy;
        EXPECT_EQ(upgrade(), 0);
    }
    expect_given_up();
}

struct BadArchive {
    const char* name;
    const char* pack;
};

class CnuUpgradeArchive : public CnuUpgrade, public testing::WithParamInterface<BadArchive> {};

TEST_P(CnuUpgradeArchive, IsRefused) {
    offer_archive(files_with(upgrade_list("a.nvm", "NO", "a.pib")), GetParam().pack);
    EXPECT_EQ(upgrade(), -1);
    expect_given_up();
    EXPECT_FALSE(exists("/syscfg/b.pib"));
    EXPECT_EQ(in_com_log("****ERROR!cnu--UPdate- " + from_hex("bde2 d1b9 caa7 b0dc")), 1);
}

constexpr BadArchive bad_archives[] = {
    {"Cut", R"(tar czf - * | head -c -20 > "$1")"},
    {"FileInPlaceOfAFolder", R"(tar czf "$1" --transform 's,^b.pib,a.nvm/b.pib,' *)"},
    {"AbsoluteName", R"(tar czPf "$1" --transform 's,^b.pib,/syscfg/b.pib,' *)"},
    {"ClimbingName", R"(tar czPf "$1" --transform 's,^b.pib,x/../../b.pib,' *)"},
    {"SymbolicLink", R"(ln -s /syscfg out && tar czf "$1" *)"},
    {"HardLink", R"(ln a.nvm twin && tar czf "$1" *)"},
    {"Pipe", R"(mkfifo pipe && tar czf "$1" *)"},
};
INSTANTIATE_TEST_SUITE_P(Bad, CnuUpgradeArchive, testing::ValuesIn(bad_archives),
                         [](auto& test) { return test.param.name; });

TEST(CnuUpgradeList, ValuesAreKnownByTheirPlace) {
    char values[18][64]{};
    EXPECT_EQ(prasing_update_file(values), -1);

    std::filesystem::create_directory("/syscfg/update");
    std::string list = "no value\na=b=c\r\nlong=" + std::string(58, 'x') + "more=rest\n";
    for (int place = 3; place < 20; ++place) list += "=" + std::to_string(place) + "\n";
    write_file("/syscfg/update/update_file.txt", list);
    ASSERT_EQ(prasing_update_file(values), 0);
    EXPECT_STREQ(values[0], "b=c\r\n");
    EXPECT_EQ(values[1], std::string(58, 'x'));
    EXPECT_STREQ(values[2], "rest\n");
    EXPECT_STREQ(values[16], "16\n");
    EXPECT_STREQ(values[17], "");
}

TEST(CnuUpgradeList, OnlyAStagedFileWithContentIsPresent) {
    std::filesystem::create_directories("/syscfg/update/folder");
    for (const std::string name : {"file", "No", "folder/file", "../outside"})
        write_file("/syscfg/update/" + name, "x");
    write_file("/syscfg/update/empty", "");

    const std::pair<const char*, int> names[] = {{" file\r\n", 1}, {"folder/file", 1}, {"No\n", 0},
                                                 {"", 0},          {"folder", 0},      {"empty", 0},
                                                 {"absent", 0},    {"../outside", 0}};
    for (const auto& [name, present] : names) {
        char values[17][64]{};
        put_text(values[10], name);
        put_text(values[12], name);
        int firmware = -1, pib = -1;
        EXPECT_EQ(update_nvm_pib_file(values, &firmware, &pib), 0);
        EXPECT_EQ(std::tuple(firmware, pib), std::tuple(present, present)) << name;
    }
}

}  // namespace
