// The start of a test that talks to chips: a plant on the cable, and the library's session ready for commands.
#pragma once

#include <eoc/commands.h>
#include <eoc/text.h>

#include "sim/plant/plant.h"
#include "tests/support/support.h"

namespace test {

/// One CLT with two CNUs. A test may add more.
class Powerline : public testing::Test {
protected:
    Powerline() {
        EXPECT_EQ(dcc_init_env(session), 0);
        set_timeout(900);  // among foreign frames a wait ends after ten times this, however busy the machine
    }

    /// For the commands that set neither themselves.
    void set_timeout(uint32_t milliseconds) { session->channel->timeout_ms = milliseconds; }
    void set_peer(const std::string& mac) { hu_mac_addr_str_2_hex(mac.c_str(), session->channel->peer); }

    uint32_t timeout() const { return session->channel->timeout_ms; }

    struct int6k* const session = &int6k;
    sim::Plant plant{1, 2};
    const std::string clt = sim::clt_mac(0);
    const std::string cnu = sim::cnu_mac(0);
    const std::string other_cnu = sim::cnu_mac(1);
};

}  // namespace test
