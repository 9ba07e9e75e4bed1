// Two simulated CNUs, of which the first is addressed, and ways to see what the setters append for it.
#pragma once

#include <eoc/cnu_switch_ports.h>
#include <eoc/cnu_switch_qos.h>
#include <eoc/cnu_switch_readers.h>
#include <eoc/cnu_switch_vlan.h>

#include <vector>

#include "tests/support/powerline.h"

namespace test {

/// A page select and the command behind it.
struct Write {
    int phy, reg, page, data, mask;
    bool operator==(const Write&) const = default;
};
using Writes = std::vector<Write>;
void PrintTo(const Write& write, std::ostream* out);

/// A call with its text, for tables of cases.
struct Call {
    const char* text;
    std::function<int()> run;
};
#define CALL(...)                                 \
    test::Call {                                  \
#__VA_ARGS__, [&] { return __VA_ARGS__; } \
    }

struct SetterCase {
    Call call;
    Writes writes;
    int result = 0;
};

class CnuSwitchTest : public Powerline {
protected:
    CnuSwitchTest() { set_peer(cnu); }

    /// Stores the command block in the CNU, and returns what the CNU holds then.
    std::string store();

    /// Expects of each call its result and exactly its writes. All of them reach the CNU's switch.
    void expect_writes(const std::vector<SetterCase>& cases);

    /// Expects of each call this result, and that nothing is appended or sent.
    void expect_refused(int result, const std::vector<Call>& calls);

    /// Expects the call to succeed with no message to the other CNU, though a rival addresses that whenever it can.
    void expect_not_redirected(const Call& call);
    void address_the_other_cnu() { EXPECT_EQ(dcc_reset_device(s, other_cnu.c_str()), 0); }

    void set_register(int phy, int reg, int page, uint16_t data, uint16_t mask = 0xFFFF);

    /// The value that a getter of the form (session, arguments..., out) reads.
    uint32_t got(auto getter, auto... arguments) {
        uint32_t value = 0xDEAD;
        EXPECT_EQ(getter(s, arguments..., &value), 0);
        return value;
    }

    /// Has the CNU refuse the `nth` MDIO message from now. A register costs three.
    void refuse_message(int nth) { plant.refuse({.type = sim::request::mdio, .nth = nth}); }

    const char* const mac = cnu.c_str();
    struct int6k* const s = session;
};

}  // namespace test
