#include "tests/switch/cnu_fixture.h"

#include <map>

#include "tests/support/rival.h"

namespace test {
namespace {

// Between the cases stands a command for a PHY that no switch has.
constexpr uint16_t separator_head = 0xBFF5;

std::vector<Writes> split_into_cases(const std::string& block) {
    const std::map<std::string, int> pages = {{from_hex("05 a0 02 00 02 80"), 0},
                                              {from_hex("05 a0 02 80 02 80"), 1},
                                              {from_hex("05 a0 00 00 02 80"), 2},
                                              {from_hex("05 a0 00 80 02 80"), 3}};
    std::vector<Writes> cases(1);
    for (size_t offset = 2; offset + 6 <= block.size(); offset += 6) {
        if (at<uint16_t>(block, offset) == separator_head) {
            cases.emplace_back();
            continue;
        }
        const int page = pages.at(block.substr(offset, 6));
        offset += 6;
        const auto [head, data, mask] = at<SmiCommand>(block, offset);
        EXPECT_EQ(head & 0xC00F, 0x8005);
        cases.back().push_back({head >> 4 & 31, head >> 9 & 31, page, data, mask});
    }
    return cases;
}

}  // namespace

void PrintTo(const Write& write, std::ostream* out) {
    *out << write.phy << ',' << write.reg << ',' << write.page << std::hex << ",0x" << write.data << ",0x" << write.mask
         << std::dec;
}

std::string CnuSwitchTest::store() {
    EXPECT_EQ(rtl8306_WriteConfToFlash(s), 0);
    return plant.device(cnu).modules[{0x1000, 0}];
}

void CnuSwitchTest::expect_writes(const std::vector<SetterCase>& cases) {
    for (const SetterCase& one : cases) {
        smiWrite(s, 31, 31, 0, 0);
        EXPECT_EQ(one.call.run(), one.result) << one.call.text;
    }
    const std::vector<Writes> stored = split_into_cases(store());
    ASSERT_GT(stored.size(), cases.size());
    auto writes = stored.end() - cases.size();
    for (const SetterCase& one : cases) EXPECT_EQ(*writes++, one.writes) << one.call.text;
}

void CnuSwitchTest::expect_refused(int result, const std::vector<Call>& calls) {
    std::vector<SetterCase> cases;
    for (const Call& call : calls) cases.push_back({call, {}, result});
    plant.forget_requests();
    expect_writes(cases);
    EXPECT_EQ(plant.requests(sim::request::mdio).size(), 0);
}

void CnuSwitchTest::expect_not_redirected(const Call& call) {
    SCOPED_TRACE(call.text);
    plant.forget_requests();
    {
        const Rival rival([this] { address_the_other_cnu(); });
        EXPECT_GE(call.run(), 0);
    }
    EXPECT_FALSE(plant.requests(sim::request::any, cnu).empty());
    EXPECT_EQ(plant.requests(sim::request::any, other_cnu).size(), plant.requests(sim::request::reset).size());
}

void CnuSwitchTest::set_register(int phy, int reg, int page, uint16_t data, uint16_t mask) {
    plant.change(cnu, [&](sim::Device& device) { device.ethernet.set(phy, reg, page, data, mask); });
}

}  // namespace test
