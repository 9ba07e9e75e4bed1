// Functions that the agent calls and that have nothing to do on this hardware.
#include <eoc/device_status.h>
#include <eoc/headend_sync.h>
#include <eoc/hxdp.h>
#include <eoc/pib.h>
#include <eoc/switch_records.h>

#include "sim/driver/driver.h"
#include "tests/support/support.h"
#include "tests/support/wire.h"

using namespace test;

namespace {

TEST(FixedAnswers, AreGivenWithoutTouchingTheHardware) {
    const Wire wire;
    sync_clt_conf(1, 2);
    EXPECT_EQ(std::pair(set_tuvo_ip(1, 2, 3, 4), set_tuvo_mac(1, 2, 3, -5)), std::pair(4, -5));
    EXPECT_EQ(std::pair(_get_cnu_switch_item(), _pib_extract_cnu_port_amount()), std::pair(0, 1));
    EXPECT_EQ(_attenuation_revise(41.5), 41.5);
    EXPECT_TRUE(wire.drain().empty());
    EXPECT_TRUE(sim::driver::take_requests().empty());
}

}  // namespace
