/*
 * Checks three ways of programming the switch of a CNU: from a model, from a direct buffer and
 * from a stored record. The fixture holds one input for each way, all starting from equivalent
 * settings; a test changes a few fields, sends them through the `from_...` helpers and then
 * inspects the simulated device. Success is judged by masked registers and by the count of stored
 * modules, refusal by return codes, log lines and the absence of requests. The three ways share a
 * session, a current peer and a base file, so the last tests make them compete with another caller
 * and take the file away.
 */
#include <eoc/cnu_programming.h>
#include <eoc/cnu_state.h>
#include <eoc/cnu_switch.h>
#include <eoc/switch_records.h>

#include <filesystem>
#include <future>

#include "tests/support/powerline.h"
#include "tests/support/rival.h"

using namespace test;

namespace {

// Each road reads this file again on every call: in the failure test, calls that got as far as the
// store fail earlier once the file is damaged or removed.
constexpr char base_file[] = "/syscfg/etc/init.con";
// The direct roads log this when a refused setting keeps them from storing. The match includes the
// spelling, so it has to stay as the library writes it.
constexpr char not_stored[] =
    "##ERR## error occured before, need not to write CNU's config to NVM(flash memory) **ERROR** !";

/// Some bits of a register, and what they should be.
struct Bits {
    const char* meaning;
    // `value` has to lie within `mask`, since the register is masked before it is compared; a bit
    // outside the mask could never match.
    int phy, reg, page, mask, value;
};

// Ids count from 1, so the lowest bit of byte 0 is VLAN 1; 9 gives byte 1, bit 0, and 4096 gives
// byte 511, bit 7. An id of 0 would shift by a negative count, so callers start at 1.
void add_vlan(uint8_t* bitmap, int vid) { bitmap[(vid - 1) / 8] |= 1 << (vid - 1) % 8; }

class Programming : public Powerline {
protected:
    // Gives the three inputs the same meaning: four open ports with PVID 30 and no VLAN mode. The
    // record has no address of its own here, which is why `from_record` passes the CNU's address
    // separately.
    Programming() {
        put_text(model.mac, cnu);
        put_text(buffer.global.mac, cnu);
        for (int p = 0; p < 4; ++p) {
            model.ports[p] = {.port_enable = 1, .pvid = 30};
            record.ports[p] = {.pvid = 30, .port_enable = 1};
            buffer.settings.vlan[p].pvid = 30;
            buffer.settings.port_info[p].port_enable = 1;
        }
    }

    // Sets every port at once because a model that mixes mode 0 with others is refused, as the
    // cases below show.
    void use_vlans() {
        for (cnu_model_port& port : model.ports) port.vlan_mode = 1;
    }

    int from_model() { return sync_cnu_switch_config(session, &model); }
    int from_buffer() { return drect_option_cnu_switch(session, &done, &buffer); }
    int from_record() { return drect_option_cnu_rtk8306_switch(session, &done, &record, cnu.c_str()); }
    // The braces matter: elements of a braced list are evaluated from left to right, so the roads
    // run in the order model, buffer, record. Afterwards `done` holds what the record's road left
    // there.
    std::tuple<int, int, int> by_each_road() { return {from_model(), from_buffer(), from_record()}; }

    int stores() const { return plant.device(cnu).module_commits; }

    // Works on one copy of the registers, so all the entries of a list are judged against the same
    // moment. A mismatch is reported with its meaning and the rest are still checked.
    void expect_registers(const std::vector<Bits>& expected) const {
        const sim::CnuSwitch registers = plant.device(cnu).ethernet;
        for (const Bits& bits : expected)
            EXPECT_EQ(registers.get(bits.phy, bits.reg, bits.page) & bits.mask, bits.value) << bits.meaning;
    }

    // Reads the settings back through the library rather than from the simulation. A failed probe
    // is recorded but the function goes on, as a fatal assertion cannot be used where a value is
    // returned.
    di_elem read_back() const {
        di_elem device{};
        put_text(device.mac, cnu);
        EXPECT_EQ(probe_dev_cnu_switch_info(&device), 0);
        return device;
    }

    cnu_model_elem_new model{};
    rtk8306_dev_elem record{};
    cnu_switch_drect_buf buffer{};
    // Starts as neither 0 nor 1, the two results the tests expect, so a road that forgets to write
    // it is noticed.
    uint8_t done = 9;
};

TEST_F(Programming, ModelWithoutVlans) {
    model.ports[0].storm1 = {.enable = 80, .level = 640};
    model.ports[0].storm3.enable = 1;
    model.ports[1].rate_dir0 = 8192;
    model.ports[1].rate_dir1 = 16384;
    model.ports[2].rate_dir0 = model.ports[2].rate_dir1 = 102400;
    // Assigning the whole port resets the fields not named here: `port_enable` becomes 0, which
    // closes port 3, and the PVID becomes 0, which is accepted as long as VLANs are off.
    model.ports[3] = {.port_priority = 2, .dot1p_priority = 5, .byte11 = 1, .rate_dir0 = 27489 * 1024};
    ASSERT_EQ(from_model(), 0);

    // The call also writes to the caller's model: without VLANs the PVID of 30 is replaced by 1,
    // and `byte11` is cleared although it was set above.
    EXPECT_EQ(std::tuple(model.apply_flag, model.queue_weights[3], model.ports[3].byte11, model.ports[0].pvid),
              std::tuple(1, 1, 0, 1));
    // The first two bytes of the stored module are skipped; what follows must be the base file's
    // content from offset 80 on, so the module begins as a copy of that file's block.
    EXPECT_EQ(plant.device(cnu).modules.at({0x1000, 0}).substr(2, 12), read_file(base_file).substr(80, 12));
    // Rates are written in steps of about 67.11: 8192 gives 122, 16384 gives 244 and 102400 /
    // 67.11 = 1525.9 gives 1526. At the line rate or above, the control bit 0x8000 is clear as
    // well. For the filters a set bit means off, so 0x0200 leaves the multicast filter off and the
    // other one on.
    expect_registers({{"loop detection, no tags, no filter", 0, 16, 0, 0x0704, 0x0704},
                      {"VLANs off, broadcast filter on", 0, 18, 0, 0x0104, 0x0100},
                      {"only the multicast filter off", 2, 23, 3, 0x0300, 0x0200},
                      {"loop time", 4, 23, 0, 0x6000, 0x6000},
                      {"end of the bridging address", 3, 18, 0, 0xFFFF, 0x0200},
                      {"entry 0", 0, 25, 0, 0x0FFF, 1},
                      {"its members", 0, 24, 0, 0xF03F, 0x000F},
                      {"members of entry 15", 0, 30, 1, 0x003F, 0x1F},
                      {"the up-link's entry", 4, 24, 0, 0xF000, 0xF000},
                      {"the up-link keeps tags", 4, 22, 0, 0x0003, 3},
                      {"level 5 for source 2", 0, 26, 3, 0xE000, 0x4000},
                      {"priorities of the tags", 2, 24, 3, 0xFFFF, 0xFA41},
                      {"queues", 1, 22, 3, 0x00FF, 0xE4},
                      {"weights", 5, 21, 3, 0xFFFF, 0x0101},
                      {"round-robin limit", 5, 19, 3, 0x07FF, 0x07FF},
                      {"port 3's priorities and remarking", 3, 17, 2, 0x7801, 0x7001},
                      {"its remarking priority", 0, 24, 3, 0x0FFF, 5 << 9},
                      {"8 Mbit/s", 1, 21, 2, 0x07FF, 122},
                      {"16 Mbit/s, rate control", 1, 18, 2, 0xEFFF, 0xE000 | 244},
                      {"the line rate is no limit", 2, 18, 2, 0x8000, 0},
                      {"nor in direction 0", 2, 21, 2, 0x07FF, 1526},
                      {"nor is a huge rate", 3, 21, 2, 0x07FF, 1526},
                      {"port 2 negotiates", 2, 0, 0, 0xFFFF, 0x3300},
                      {"port 3 is closed", 3, 0, 0, 0xFFFF, 0x3B00}});
    EXPECT_EQ(read_back().storm_level, 640);
    EXPECT_EQ(in_com_log("Set the 8306 OK---------- "), 1);
    EXPECT_EQ(in_com_log(cnu), 1);
}

TEST_F(Programming, ModelWithATrunk) {
    use_vlans();
    model.ports[0].vlan_mode = 2;
    model.ports[0].pvid = 10;
    for (const int vid : {10, 20}) add_vlan(model.ports[0].vlan_bitmap, vid);
    ASSERT_EQ(from_model(), 0);
    // Entries are filled in ascending order of id: 10, 20, 30. The top four bits of register 24
    // name a port's own entry, the low six the members of the entry with the PHY's number. So
    // 0x2031 on PHY 1 says that port 1 uses entry 2 (VLAN 30), and that entry 1 (VLAN 20) has
    // ports 0, 4 and 5.
    expect_registers({{"entry 0", 0, 25, 0, 0x0FFF, 10},
                      {"entry 1", 1, 25, 0, 0x0FFF, 20},
                      {"entry 2", 2, 25, 0, 0x0FFF, 30},
                      {"port 0's entry, members of entry 0", 0, 24, 0, 0xF03F, 0x0031},
                      {"port 1's entry, members of entry 1", 1, 24, 0, 0xF03F, 0x2031},
                      {"port 2's entry, members of entry 2", 2, 24, 0, 0xF03F, 0x203E},
                      {"untagged in entry 0, masks in use", 0, 29, 0, 0x103F, 0x1001},
                      {"untagged in entry 1", 1, 30, 1, 0x003F, 0},
                      {"untagged in entry 2", 2, 30, 1, 0x003F, 0x0E},
                      {"members of entry 15", 0, 30, 1, 0x003F, 0x10},
                      {"tags heeded, ingress filter", 0, 16, 0, 0x0700, 0x0100},
                      {"VLANs on", 0, 18, 0, 0x0100, 0},
                      {"the up-link inserts tags", 4, 22, 0, 0x0003, 2},
                      {"its admit filter", 4, 21, 2, 0x1800, 0x1000},
                      {"an access port's", 1, 21, 2, 0x1800, 0x1800},
                      {"the trunk's", 0, 31, 0, 0x0180, 0}});

    // Twenty more ids make 23, but there are 16 entries. Counting 10, 20, 30, 100 and so on, the
    // sixteenth is 112; it lands in entry 15, which held just the up-link before, and the call
    // still succeeds.
    for (int vid = 100; vid < 120; ++vid) add_vlan(model.ports[0].vlan_bitmap, vid);
    ASSERT_EQ(from_model(), 0);
    expect_registers({{"the sixteenth VLAN takes the up-link's entry", 0, 31, 1, 0x0FFF, 112}});
}

TEST_F(Programming, RefusedModelsAreNotStored) {
    use_vlans();
    // Every case starts again from this accepted model, so exactly one field is at fault in each.
    const cnu_model_elem_new sound = model;
    const std::pair<int, std::function<void()>> cases[] = {
        {-2, [&] { put_text(model.mac, "00:b0:52:00:00:01"); }},
        {-2, [&] { put_text(model.mac, "FF:FF:FF:FF:FF:FF"); }},
        {-2, [&] { put_text(model.mac, ""); }},
        {-2, [&] { put_text(model.mac, "02:CA:00:00:00:0101"); }},
        {-2, [&] { model.ports[2].vlan_mode = 0; }},
        {-2, [&] { model.ports[2].vlan_mode = 3; }},
        {-2, [&] { model.ports[3].pvid = 0; }},
        {-2, [&] { model.ports[3].pvid = 4095; }},
        {-1, [&] { model.ports[1].port_priority = 4; }},
        {-2, [&] { model.ports[0].storm1.level = 15; }},
    };
    for (const auto& refused : cases) {
        model = sound;
        refused.second();
        EXPECT_EQ(from_model(), refused.first) << "case " << &refused - cases;
    }
    // The checks come before any traffic: a refused model must not reach the device even in part.
    EXPECT_EQ(plant.request_count(), 0);
}

TEST_F(Programming, PvidsOutsideABitmapAreRefusedAndAppendNothing) {
    // A bitmap of 512 bytes covers the ids 1 to 4096, so these values have no bit in it; 0 and
    // 0xFFFFFFFF would index far outside if they were used unchecked.
    for (const uint32_t pvid : {0U, 4097U, 0xFFFFFFFFU}) {
        model.ports[3].pvid = pvid;
        EXPECT_EQ(Func_SetPvidOnly(session, &model), -2);
        EXPECT_EQ(Func_SetVlanAndPvid(session, 0, &model), -2);
    }
    // 4096 does have a bit, but it lies above the highest id of 4095 that is passed here.
    model.ports[3].pvid = 4096;
    EXPECT_EQ(Func_SetVlanAndPvid(session, 4095, &model), -2);
    set_peer(cnu);
    ASSERT_EQ(rtl8306_WriteConfToFlash(session), 0);
    // The block is written out after all the refusals; a length of 4 shows that none of them left
    // a partial command behind. `Func_SetPvidOnly` then accepts the same 4096.
    EXPECT_EQ(plant.device(cnu).modules.at({0x1000, 0}).size(), 4);
    EXPECT_EQ(Func_SetPvidOnly(session, &model), 0);
}

TEST(VlanList, EndsWithTheByteOfTheHighestIdOrWhenItIsFull) {
    uint8_t bitmap[512]{};
    for (const int vid : {1, 8, 9, 16, 17, 4096}) add_vlan(bitmap, vid);
    const auto list = [&](uint32_t highest, uint32_t most) {
        std::vector<uint32_t> ids(most);
        // Starts with a wrong count to show that the function sets it and does not add to it.
        uint32_t count = 99;
        EXPECT_EQ(vlan_list_resolving_n_vlan(bitmap, ids.data(), highest, &count, most), 0);
        ids.resize(count);
        return ids;
    };
    EXPECT_EQ(list(0xFFFFFFFF, 16), (std::vector<uint32_t>{1, 8, 9, 16, 17, 4096}));
    // The limit works by whole bytes: 8 / 8 = 1, so byte 1 is still read and yields 9 and 16,
    // although both exceed the limit. Callers that need an exact bound have to filter.
    EXPECT_EQ(list(8, 16), (std::vector<uint32_t>{1, 8, 9, 16}));
    EXPECT_EQ(list(4095, 2), (std::vector<uint32_t>{1, 8}));
}

TEST_F(Programming, AStoredRecordIsAppliedOnlyWhenTheDeviceDiffersAndReadsBackEqual) {
    for (uint32_t p = 0; p < 4; ++p) {
        record.ports[p] = {.pvid = 10 + p, .dot1p_map = 7 - p, .vlan_mode = 1, .port_enable = p % 2};
        record.ports[p].port_priority = p;
        record.ports[p].rate_dir0 = (1 + p) * 1024;
        record.ports[p].rate_dir1 = (99 - p) * 1024;
    }
    record.ports[0].storm2_enable = 1;
    record.ports[0].storm1_level = 160;
    record.ports[2].vlan_mode = 2;
    add_vlan(record.ports[1].vlan_bitmap, 5);  // not a trunk
    di_elem device = read_back();
    for (const int vid : {12, 4094}) {
        add_vlan(record.ports[2].vlan_bitmap, vid);
        // Per pass, the first call finds a difference but its store is refused, the second stores,
        // and the third finds nothing left to do. VLAN 12 is port 2's own PVID, while 4094 adds a
        // further VLAN.
        plant.refuse({.type = sim::request::module_operation});
        EXPECT_EQ(compare_the_cnu_to_config(&record, &device), -3);
        EXPECT_EQ(compare_the_cnu_to_config(&record, &device), 0);
        EXPECT_EQ(compare_the_cnu_to_config(&record, &device), 0);
    }
    device = read_back();
    EXPECT_EQ(compare_the_cnu_to_config(&record, &device), 0);
    // One store for each of the two passes. The comparison with a freshly read device adds none,
    // so what was written reads back as equal, including the bitmap of port 1, which is ignored
    // outside trunk mode.
    EXPECT_EQ(stores(), 2);
    expect_registers({{"the lowest VLAN", 0, 25, 0, 0x0FFF, 10}});
}

TEST_F(Programming, DirectBuffer) {
    buffer.settings.vlan[2] = {.pvid = 20, .dot1p_priority = 6, .tagged = 7};
    // This road divides by 64 and drops the remainder: 6400 gives 100 and 1343 gives 20. The other
    // two roads use larger steps.
    buffer.settings.port_info[2] = {.port_priority = 1, .rate_dir1 = 6400, .rate_dir0 = 1343};
    // Any nonzero enable counts as on, here 2 and 5.
    buffer.settings.storm[0] = {.storm1_enable = 2, .storm_level = 20, .storm2_enable = 5};
    EXPECT_EQ(from_buffer(), 0);
    EXPECT_EQ(done, 1);
    // VLAN 20 sits in entry 1 although it is the lower id: the PVIDs are 30, 30, 20, 30, and the
    // model's road would have put 20 first.
    expect_registers({{"loop detection, tags heeded, no filter", 0, 16, 0, 0x0704, 0x0304},
                      {"VLANs and the broadcast filter on", 0, 18, 0, 0x0104, 0},
                      {"the multicast filter on", 2, 23, 3, 0x0300, 0x0100},
                      {"end of the bridging address", 3, 18, 0, 0xFFFF, 0x0200},
                      {"entry 8", 3, 27, 1, 0x0FFF, 1},
                      {"its members", 3, 26, 1, 0x003F, 0x30},
                      {"entry 1", 1, 25, 0, 0x0FFF, 20},
                      {"the up-link's tag mode", 4, 22, 0, 0x0003, 0},
                      {"a user port's", 2, 22, 0, 0x0003, 1},
                      {"level 4 for source 2", 1, 21, 3, 0xFFFF, 0x0080},
                      {"port 2's priorities and remarking", 2, 17, 2, 0x7801, 0x4801},
                      {"its remarking priority", 0, 24, 3, 0x0FFF, 6 << 6},
                      {"the up-link remarks", 4, 17, 2, 0x0001, 1},
                      {"direction 0", 2, 21, 2, 0x07FF, 20},
                      {"direction 1", 2, 18, 2, 0x87FF, 0x8000 | 100},
                      {"port 2 is closed", 2, 0, 0, 0xFFFF, 0x3B00}});
    EXPECT_EQ(in_com_log("drect_option_cnu_switch>>>>>>>>"), 2);
    EXPECT_EQ(in_err_log("set the cnu strom---->|-----item---------|20|"), 1);
    EXPECT_EQ(in_err_log("set the cnu strom---->|-----storm---------|0|"), 1);

    // With no port tagged and no filter enabled, the level of 15 passes here, whereas the model
    // and the record are refused for it even with their filters off.
    buffer.settings.vlan[2].tagged = 0;
    buffer.settings.storm[0] = {.storm_level = 15};  // not looked at
    EXPECT_EQ(from_buffer(), 0);
    expect_registers({{"tags not heeded", 0, 16, 0, 0x0400, 0x0400},
                      {"the broadcast filter off", 0, 18, 0, 0x0004, 0x0004},
                      {"all in entry 8", 3, 26, 1, 0x003F, 0x3F},
                      {"the up-link's tag mode", 4, 22, 0, 0x0003, 1}});
    EXPECT_EQ(read_back().storm_level, 20);
}

TEST_F(Programming, DirectRecord) {
    // One port in VLAN mode is enough to turn VLANs on here, while the other three stay at mode 0;
    // a model with such a mixture is refused.
    record.ports[2] = {.pvid = 20, .dot1p_map = 6, .vlan_mode = 1, .port_priority = 1, .rate_dir1 = 16384};
    record.ports[2].rate_dir0 = 8192;
    record.ports[0].storm1_level = 40;
    record.ports[0].storm3_enable = 2;
    // Plants a leftover VLAN in entry 4, to show that programming clears the entries it does not
    // use.
    plant.change(cnu, [](sim::Device& device) { device.ethernet.set(4, 25, 0, 77); });
    EXPECT_EQ(from_record(), 0);
    EXPECT_EQ(done, 1);
    expect_registers({{"loop detection, tags heeded, ingress filter", 0, 16, 0, 0x0704, 0x0104},
                      {"loop time", 4, 23, 1, 0x6000, 0x6000},
                      {"VLANs on, the broadcast filter off", 0, 18, 0, 0x0104, 0x0004},
                      {"the unknown-unicast filter on", 2, 23, 3, 0x0300, 0x0200},
                      {"four queues", 2, 22, 3, 0x000C, 0x000C},
                      {"an old entry is gone", 4, 25, 0, 0x0FFF, 0},
                      {"entry 8", 3, 27, 1, 0x0FFF, 0},
                      {"entry 1", 1, 25, 0, 0x0FFF, 20},
                      {"the up-link's tag mode", 4, 22, 0, 0x0003, 0},
                      {"port 2's priorities and remarking", 2, 17, 2, 0x7801, 0x4801},
                      {"its remarking priority", 0, 24, 3, 0x0FFF, 6 << 6},
                      {"the up-link does not remark", 4, 17, 2, 0x0001, 0},
                      {"direction 0", 2, 21, 2, 0x07FF, 122},
                      {"direction 1", 2, 18, 2, 0x87FF, 0x8000 | 244},
                      {"port 2 is closed", 2, 0, 0, 0xFFFF, 0x3B00},
                      {"PHY 5 negotiates", 5, 0, 0, 0xFFFF, 0x3300}});
    EXPECT_EQ(read_back().storm_level, 40);
    EXPECT_EQ(in_com_log("config rtk8306 start from now>>>>>>>>start"), 1);

    // Now no port uses VLANs, so tags are ignored and kept on every port.
    record.ports[2].vlan_mode = 0;
    EXPECT_EQ(from_record(), 0);
    expect_registers({{"tags not heeded, no filter", 0, 16, 0, 0x0600, 0x0600},
                      {"the up-link keeps tags", 4, 22, 0, 0x0003, 3},
                      {"and so does a user port", 0, 22, 0, 0x0003, 3}});
}

TEST_F(Programming, AnyRefusedSettingPreventsTheDirectStore) {
    // Priorities run from 0 to 3. The result keeps the code of the refused setting, -1 here and -2
    // for the level below, while `done` drops to 0.
    buffer.settings.port_info[0].port_priority = 4;
    EXPECT_EQ(from_buffer(), -1);
    EXPECT_EQ(done, 0);
    record.ports[0].storm1_level = 15;
    EXPECT_EQ(from_record(), -2);
    EXPECT_EQ(in_err_log(not_stored), 2);
    EXPECT_EQ(plant.request_count(), 0);
}

TEST_F(Programming, DirectRoadsAddressNeitherTheLastPeerNorEverybody) {
    // Leaves a valid peer in the shared state; a road that skipped setting its own would program
    // that device instead.
    set_peer(other_cnu);
    for (const char* mac : {"", "02:CA:00:00:00", "FF:FF:FF:FF:FF:FF"}) {
        put_text(buffer.global.mac, mac);
        EXPECT_EQ(from_buffer(), -2);
        EXPECT_EQ(drect_option_cnu_rtk8306_switch(session, &done, &record, mac), -2);
    }
    EXPECT_EQ(plant.request_count(), 0);
}

TEST_F(Programming, FailuresOfTheStoreAndOfTheBaseFile) {
    // Three refusals, one for each road. The model's road reports -3 and the direct ones -104.
    plant.refuse({.type = sim::request::module_operation, .times = 3});
    EXPECT_EQ(by_each_road(), std::tuple(-3, -104, -104));
    EXPECT_EQ(done, 0);
    EXPECT_EQ(in_err_log("##ERR## Flush CNU's config setting to rtl8306 NVM(flash memory) **ERROR** !|" + cnu), 2);

    const std::string base = read_file(base_file);
    // One copy is cut to 8479 bytes; the other keeps its length but has 1401 in the 16-bit word at
    // offset 78, just before the content that is copied into the module.
    for (const std::string& damaged : {base.substr(0, 8479), std::string(base).replace(78, 2, bytes<int16_t>(1401))}) {
        write_file(base_file, damaged);
        EXPECT_EQ(by_each_road(), std::tuple(-11, -2, -2));
    }
    // Two damaged files times the two direct roads; the model's road reports its own code, -11,
    // and adds no such line.
    EXPECT_EQ(in_err_log("##ERR## Read rtl8306 switch config file **ERROR** !|/syscfg/etc/init.con|"), 4);
    std::filesystem::remove(base_file);
    EXPECT_EQ(by_each_road(), std::tuple(-11, -2, -2));
    EXPECT_EQ(in_err_log("##ERR## Open rtl8306 switch config file **ERROR** !|/syscfg/etc/init.con|2|"), 2);
    EXPECT_EQ(stores(), 0);
}

TEST_F(Programming, NoRoadLetsAnotherCallerChangeThePeerOrTheBlock) {
    const rtk8306_dev_elem closed{};
    {
        // The rival programs another CNU with every port closed. If its peer or its block got
        // mixed into a sequence of ours, port 0 of our CNU would read as closed.
        const Rival rival([&] { EXPECT_EQ(set_one_cnu_config(session, other_cnu.c_str(), &closed), 0); });
        EXPECT_EQ(by_each_road(), std::tuple(0, 0, 0));
    }
    EXPECT_EQ(stores(), 3);
    expect_registers({{"port 0 is open", 0, 0, 0, 0x0800, 0}});
}

TEST_F(Programming, ASequenceThatIsUnderWayKeepsTheOthersOut) {
    std::promise<std::tuple<int, int, int>> meanwhile;
    // Starts the three roads in the middle of the other sequence, at its second request. They must
    // give up with -20 instead of waiting, and the promise carries their results out of the
    // handler.
    plant.on_request({.nth = 2}, [&](const sim::Request&) { meanwhile.set_value(by_each_road()); });
    const rtk8306_dev_elem closed{};
    EXPECT_EQ(set_one_cnu_config(session, other_cnu.c_str(), &closed), 0);
    EXPECT_EQ(meanwhile.get_future().get(), std::tuple(-20, -20, -20));
    EXPECT_EQ(stores(), 0);
    EXPECT_EQ(plant.device(other_cnu).ethernet.get(0, 0, 0), 0x3B00);
}

}  // namespace
