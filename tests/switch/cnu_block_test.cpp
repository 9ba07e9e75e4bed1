#include <csignal>
#include <thread>

#include "tests/support/rival.h"
#include "tests/switch/cnu_fixture.h"

using namespace test;
using namespace std::chrono_literals;
using sim::request::mdio;
using sim::request::module_operation;

namespace {

class CnuBlock : public CnuSwitchTest {
protected:
    void append_commands(int count) {
        for (int i = 0; i < count; ++i) ASSERT_EQ(smiWrite(s, 1, 2, i, 0xFFFF), 0);
    }

    /// The module operations since the last look: "start 0:4" (sub-id:length), "write 0:4@0" (offset), "commit".
    std::vector<std::string> operations() {
        std::vector<std::string> seen;
        for (const sim::Request& request : plant.requests(module_operation, cnu)) {
            const auto number = [&](size_t offset) { return std::to_string(at<uint16_t>(request.frame, offset)); };
            const auto module = [&](size_t offset) { return number(offset + 2) + ":" + number(offset + 4); };
            EXPECT_EQ(at<uint32_t>(request.frame, 33), 0x12345678);
            switch (request.frame[25]) {
                case 0x10:
                    seen.push_back("start " + module(38) + (request.frame[37] == 2 ? " " + module(50) : ""));
                    break;
                case 0x11: seen.push_back("write " + module(38) + "@" + number(44)); break;
                default: seen.emplace_back("commit");
            }
        }
        plant.forget_requests();
        return seen;
    }

    static auto time_of(auto work) {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::steady_clock::now() - start;
    }

    using Operations = std::vector<std::string>;
};

TEST_F(CnuBlock, StoresTheCommandsBehindTheirCountAndKeepsThem) {
    EXPECT_EQ(store(), from_hex("01 00 00 00"));
    EXPECT_EQ(operations(), (Operations{"start 0:4 1:4", "write 0:4@0", "write 1:4@0", "commit"}));
    EXPECT_EQ((plant.device(cnu).modules[{0x1000, 1}]), from_hex("00 00 00 00"));

    EXPECT_EQ(smiWrite(nullptr, 32, 48, 0x0002, 0x8002), 0);
    EXPECT_EQ(store(), from_hex("41 00  05 a0 02 00 02 80"));

    EXPECT_EQ(rtl8306_setAsicPhyReg(s, 6, 31, 2, 0x1234, 0xFF00), 0);
    EXPECT_EQ(rtl8306_setAsicPhyRegBit(s, 1, 0, 15, 3, 1), 0);
    EXPECT_EQ(smiWrite(s, 0, 1, 0xFFFF, 0x0001), 0);
    EXPECT_EQ(store(), from_hex("81 01  05 a0 02 00 02 80  05 a0 00 00 02 80  65 be 34 12 00 ff"
                                "05 a0 00 80 02 80  15 80 00 80 00 80  05 82 ff ff 01 00  00 00"));
}

TEST_F(CnuBlock, SendsChunksOf996Bytes) {
    append_commands(165);
    store();
    EXPECT_EQ(operations(), (Operations{"start 0:992 1:4", "write 0:992@0", "write 1:4@0", "commit"}));
    append_commands(1);
    store();
    EXPECT_EQ(operations(),
              (Operations{"start 0:1000 1:4", "write 0:996@0", "write 0:4@996", "write 1:4@0", "commit"}));
}

TEST_F(CnuBlock, SignalsDoNotShortenThePausesBetweenChunks) {
    append_commands(1000);  // six full chunks
    signal(SIGUSR2, [](int) {});
    const std::jthread signaller([target = pthread_self()](const std::stop_token& stop) {
        for (; !stop.stop_requested(); std::this_thread::sleep_for(1ms)) pthread_kill(target, SIGUSR2);
    });
    EXPECT_GE(time_of([&] { store(); }), 6 * 9ms);
}

TEST_F(CnuBlock, TheBusyPauseIsNotOptimisedAway) {
    EXPECT_GE(time_of([] { delay_sleep1(100'000); }), 2ms) << "no processor runs 50 iterations a nanosecond";
}

TEST_F(CnuBlock, RefusesToStoreMoreThanItsHeaderCanCount) {
    append_commands(1023);
    const std::string largest = store();
    EXPECT_EQ(largest.size(), 6140);
    EXPECT_EQ(at<uint16_t>(largest, 0), 0xFFC1);
    const uint64_t requests = plant.request_count();

    append_commands(1);
    EXPECT_EQ(rtl8306_WriteConfToFlash(s), -2);
    EXPECT_EQ(rtl8306_WriteConfToFlash_0(s), -2);
    EXPECT_EQ(in_com_log("[1024] --RTL8036-- too many commands"), 2);

    append_commands(1399 - 1024);
    EXPECT_EQ(ClosePort(s, 0), -30) << "only its page select fits";
    EXPECT_EQ(smiWrite(s, 0, 0, 0, 0), -30);
    EXPECT_EQ(rtl8306_initVlan(s), -30);
    EXPECT_EQ(rtl8306_WriteConfToFlash(s), -2);
    EXPECT_EQ(in_com_log("[1400] --RTL8036-- too many commands"), 1);
    EXPECT_EQ(plant.request_count(), requests);
}

TEST_F(CnuBlock, AFailedStepEndsTheStore) {
    append_commands(166);
    const struct {
        int message, result;
        const char* line;
    } cases[] = {
        {1, -3, "dcc_mod_sess_start **ERROR** !"},
        {2, -10, "dcc_mod_sess_write **ERROR** !"},
        {3, -11, "dcc_mod_sess_write the last pack **ERROR** !"},
        {4, -11, "dcc_mod_sess_write the last pack **ERROR** !"},
        {5, -12, "dcc_mod_sess_commit **ERROR** !"},
    };
    for (const auto& [message, result, line] : cases) {
        clear_logs();
        plant.refuse({.type = module_operation, .nth = message});
        EXPECT_EQ(rtl8306_WriteConfToFlash(s), result);
        EXPECT_EQ(operations().size(), message);
        EXPECT_EQ(in_com_log(std::string("[-104] --RTL8036-- CalcCheckSum: ") + line + " [switch_rtl8306_conf("), 1);
    }
    EXPECT_EQ(plant.device(cnu).module_commits, 0);
    EXPECT_EQ(store().size(), 1000);
}

TEST_F(CnuBlock, StoresOneModuleWithItsProgressInTheLog) {
    append_commands(166);
    EXPECT_EQ(rtl8306_WriteConfToFlash_0(s), 0);
    EXPECT_EQ(operations(), (Operations{"start 0:1000", "write 0:996@0", "write 0:4@996", "commit"}));
    for (const char* line : {
             "[166] ================ RTL8306 config to NVM --- BEGIN --- ================",
             "[166] --RTL8036-- command count in buffered block !",
             "[1000] --RTL8036-- total size and pad size ! [switch_rtl8306_conf(2)]",
             "[1] --RTL8036-- write count !",
             "[4] --RTL8036-- last rest data bytes to write !",
             "[4] --RTL8036-- commit all wroten operations to NVM(flash memory) :",
             "[166] ---------------- RTL8306 config to NVM <<< DONE >>>  ----------------",
         }) {
        EXPECT_EQ(in_com_log(line), 1) << line;
    }
}

TEST_F(CnuBlock, ClearingWritesOnlyTheCompanion) {
    append_commands(1);
    const std::string block = store();
    plant.forget_requests();

    EXPECT_EQ(dcc_get_cnu_switch_clear_flash(s, mac), 0);
    EXPECT_EQ(operations(), (Operations{"start 1:4", "write 1:4@0", "commit"}));
    EXPECT_EQ((plant.device(cnu).modules[{0x1000, 1}]), from_hex("01 00 00 00"));
    EXPECT_EQ(in_com_log("[0] --RTL8036-- command count in buffered block !"), 1);
    EXPECT_EQ(in_com_log("[4] --RTL8036-- total size and pad size ! [switch_rtl8306_conf(2)]"), 1);
    EXPECT_EQ(in_com_log("[-2] --RTL8036-- check sum of whole data pack !"), 1);
    EXPECT_EQ(in_com_log("DONE"), 0);
    EXPECT_EQ(store(), block);

    plant.refuse({.type = module_operation});
    EXPECT_EQ(dcc_get_cnu_switch_clear_flash(s, mac), -3);
}

TEST_F(CnuBlock, ChecksumNeedsWholeWords) {
    const std::string block = from_hex("01 02 03 04  10 20 30 f4");
    uint8_t sum[4] = {};
    EXPECT_EQ(CalcCheckSum(block.data(), 8, sum), 1);
    EXPECT_EQ(CalcCheckSum(block.data(), 6, sum), 0);
    EXPECT_EQ(bytes(sum), from_hex("ee dd cc 0f"));
    EXPECT_EQ(in_com_log("[0] --RTL8036-- CalcCheckSum: size not miltiple of 4 !"), 1);
}

TEST_F(CnuBlock, AReadSelectsThePageAndKeepsTheRestOfThatRegister) {
    set_register(0, 16, 0, 0x7FFF);
    const char* const selects[] = {"ff 7f", "ff ff", "fd 7f", "fd ff"};
    for (int page = 0; page < 4; ++page) {
        set_register(5, 30, page, 0xA000 + page);
        plant.forget_requests();
        EXPECT_EQ(got(rtl8306_getAsicPhyReg, 5, 30, page), 0xA000 + page);

        std::string sent;
        for (const sim::Request& request : plant.requests()) sent += request.frame.substr(20, 5);
        EXPECT_EQ(sent, from_hex(std::string("00 00 10 00 00  01 00 10") + selects[page] + "00 05 1e 00 00"));
    }
    EXPECT_EQ(got(rtl8306_getAsicPhyRegBit, 5, 30, 15, 1), 1);
    EXPECT_EQ(got(rtl8306_getAsicPhyRegBit, 5, 30, 14, 1), 0);
}

TEST_F(CnuBlock, AFailedMessageEndsARead) {
    for (const int message : {1, 2, 3}) {
        plant.forget_requests();
        refuse_message(message);
        uint32_t value = 7;
        EXPECT_EQ(rtl8306_getAsicPhyReg(s, 1, 1, 0, &value), -104);
        EXPECT_EQ(value, 7);
        EXPECT_EQ(plant.requests().size(), message);
    }
}

TEST_F(CnuBlock, RefusesRegistersThatDoNotExist) {
    uint32_t out = 0;
    expect_refused(-1, {
                           CALL(rtl8306_setAsicPhyReg(s, 7, 0, 0, 1, 1)),
                           CALL(rtl8306_setAsicPhyReg(s, 0, 32, 0, 1, 1)),
                           CALL(rtl8306_setAsicPhyReg(s, 0, 0, 4, 1, 1)),
                           CALL(rtl8306_setAsicPhyRegBit(s, 0, 0, 16, 0, 1)),
                           CALL(rtl8306_setAsicPhyRegBit(s, 0, 0, 0, 0, 2)),
                           CALL(rtl8306_getAsicPhyReg(s, 7, 0, 0, &out)),
                           CALL(rtl8306_getAsicPhyRegBit(s, 0, 0, 16, 0, &out)),
                           CALL(rtl8306_getAsicPhyRegBit(s, 0, 0, 0, 0, nullptr)),
                       });
}

TEST_F(CnuBlock, AnotherThreadCannotRedirectAStore) {
    append_commands(200);
    expect_not_redirected(CALL(dcc_get_cnu_switch_clear_flash(s, mac)));

    // These two go to whichever peer is set, so the rival may come only once they have begun.
    for (const auto store_block : {rtl8306_WriteConfToFlash, rtl8306_WriteConfToFlash_0}) {
        set_peer(cnu);
        plant.forget_requests();
        const Rival rival([&] {
            if (!plant.requests().empty()) address_the_other_cnu();
        });
        EXPECT_EQ(store_block(s), 0);
        EXPECT_TRUE(plant.requests(module_operation, other_cnu).empty());
    }
}

}  // namespace
