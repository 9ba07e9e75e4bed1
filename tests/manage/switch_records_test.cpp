#include <eoc/switch_records.h>

#include <algorithm>

#include "tests/support/rounds.h"

using namespace test;

namespace {

/// A field's offset and width in the source and in the target.
struct Copy {
    size_t from, from_width, to, to_width;
};

/// Where a record's port blocks lie.
struct Ports {
    size_t first, stride;
    size_t at(size_t port, size_t offset) const { return first + stride * port + offset; }
};
constexpr Ports device_ports{796, 532}, record_ports{8, 584}, model_ports{260, 596}, old_ports{0, 4};
constexpr Ports vlan_entries{44, 16}, port_entries{108, 24};

/// A source in which neighbouring bytes differ, and the bytes that a conversion is expected to make of a target of
/// 0xEE.
template <class From, class To>
class Conversion {
public:
    Conversion() {
        for (size_t i = 0; i < source_.size(); ++i) source_[i] = static_cast<char>(3 + i % 251);
    }

    Conversion& copies(const std::vector<Copy>& fields, Ports from = {}, Ports to = {}) {
        for (size_t port = 0; port < 4; ++port) {
            for (const Copy& field : fields) {
                std::string value = source_.substr(from.at(port, field.from), field.from_width);
                value.resize(field.to_width);
                expected_.replace(to.at(port, field.to), field.to_width, value);
            }
        }
        return *this;
    }

    Conversion& sets(Ports to, size_t offset, uint32_t value) {
        for (size_t port = 0; port < 4; ++port) expected_.replace(to.at(port, offset), 4, bytes(value));
        return *this;
    }

    /// Makes port 2 the only trunk, whose bitmap is copied.
    Conversion& with_trunk(size_t mode, size_t mode_width, size_t from_bitmap, size_t to_bitmap) {
        source_.replace(mode, mode_width, bytes(2), 0, mode_width);
        return copies({{from_bitmap, 512, to_bitmap, 512}});
    }

    void check(int (*convert)(const From*, To*)) {
        const auto from = at<From>(source_, 0);
        auto to = at<To>(std::string(sizeof(To), '\xEE'), 0);
        EXPECT_EQ(convert(nullptr, &to), -1);
        EXPECT_EQ(convert(&from, nullptr), -1);
        EXPECT_EQ(convert(&from, &to), 0);
        const std::string made = bytes(to);
        EXPECT_EQ(std::ranges::mismatch(made, expected_).in1 - made.begin(), std::ssize(made))
            << "the first wrong byte";
    }

private:
    std::string source_ = std::string(sizeof(From), 0);
    std::string expected_ = std::string(sizeof(To), '\xEE');
};

std::vector<Copy> reversed(std::vector<Copy> fields) {
    for (Copy& field : fields) field = {field.to, field.to_width, field.from, field.from_width};
    return fields;
}

const std::vector<Copy> device_to_record = {{2, 1, 528, 4}, {4, 2, 0, 4},     {3, 1, 12, 4},   {518, 1, 532, 4},
                                            {528, 1, 8, 4}, {520, 4, 540, 4}, {524, 4, 536, 4}};
const std::vector<Copy> device_storm_to_record = {
    {5052, 4, 560, 4}, {5056, 4, 564, 4}, {5060, 4, 568, 4}, {5068, 4, 576, 4}};

TEST(SwitchRecords, DeviceToRecord) {
    Conversion<di_elem, rtk8306_dev_elem> settings;
    settings.with_trunk(device_ports.at(2, 3), 1, device_ports.at(2, 6), record_ports.at(2, 16))
        .copies(device_to_record, device_ports, record_ports)
        .copies(device_storm_to_record);
    auto whole = settings;
    whole.copies({{0, 8, 0, 8}}).copies({{519, 1, 576, 1}}, device_ports, record_ports).check(cnu_devinfo_to_rek8306);
    settings.sets(record_ports, 528, 0).check([](auto* from, auto* to) { return cnu_dev_to_one_info(to, from); });
}

TEST(SwitchRecords, RecordToDevice) {
    Conversion<rtk8306_dev_elem, di_elem>()
        .with_trunk(record_ports.at(2, 12), 4, record_ports.at(2, 16), device_ports.at(2, 6))
        .copies(reversed(device_to_record), record_ports, device_ports)
        .copies(reversed(device_storm_to_record))
        .check([](auto* from, auto* to) { return cnu_switch_config_dev1(to, from); });
    Conversion<rtk8306_dev_elem, di_elem>()
        .copies({{528, 4, 2, 1}, {0, 4, 4, 2}, {532, 4, 528, 1}, {8, 4, 518, 1}, {536, 4, 520, 4}, {540, 4, 524, 4}},
                record_ports, device_ports)
        .copies({{20, 4, 794, 1}})
        .copies(reversed(device_storm_to_record))
        .check(cnu_switch_config_dev);
}

TEST(SwitchRecords, FromAModel) {
    const std::vector<Copy> storm = {{808, 1, 0, 4},  {812, 4, 4, 4},  {816, 1, 8, 4},
                                     {812, 4, 12, 4}, {824, 1, 16, 4}, {812, 4, 20, 4}};
    Conversion<cnu_model_elem_new, rtk8306_dev_elem>()
        .with_trunk(model_ports.at(2, 9), 1, model_ports.at(2, 14), record_ports.at(2, 16))
        .copies({{0, 1, 528, 4}, {4, 4, 0, 4}, {9, 1, 12, 4}, {8, 1, 532, 4}}, model_ports, record_ports)
        .copies({{10, 1, 8, 4}, {540, 4, 540, 4}, {532, 4, 536, 4}}, model_ports, record_ports)
        .copies(storm, {}, {560, 584})
        .check(cnu_model_to_rek8306_new);
    Conversion<cnu_model_elem_new, di_elem>()
        .with_trunk(model_ports.at(2, 9), 1, model_ports.at(2, 14), device_ports.at(2, 6))
        .copies({{0, 1, 2, 1}, {4, 4, 4, 2}, {9, 1, 3, 1}, {8, 1, 518, 1}}, model_ports, device_ports)
        .copies({{10, 1, 528, 1}, {540, 4, 520, 4}, {532, 4, 524, 4}}, model_ports, device_ports)
        .copies(storm, {}, {5052, 24})
        .check(cnu_model_to_dev_info_new);
}

TEST(SwitchRecords, FromAnOldModel) {
    Conversion<cnu_model_elem, rtk8306_dev_elem>()
        .copies({{140, 4, 528, 4}, {156, 4, 532, 4}, {172, 4, 536, 4}}, old_ports, record_ports)
        .copies({{204, 4, 540, 4}, {240, 4, 0, 4}, {256, 4, 8, 4}}, old_ports, record_ports)
        .copies({{236, 4, 12, 4}}, {}, record_ports)
        .copies({{276, 4, 560, 4}, {292, 4, 564, 4}, {340, 4, 568, 4}, {308, 4, 576, 4}})
        .check(cnu_model_to_rek8306);
    Conversion<cnu_model_elem, di_elem>()
        .copies({{140, 4, 2, 1}, {156, 4, 528, 1}, {172, 4, 520, 4}}, old_ports, device_ports)
        .copies({{204, 4, 524, 4}, {240, 4, 4, 2}, {256, 4, 518, 1}}, old_ports, device_ports)
        .copies({{236, 4, 794, 1}, {276, 4, 5052, 4}, {292, 4, 5056, 4}, {340, 4, 5060, 4}, {308, 4, 5068, 4}})
        .check(cnu_model_to_dev_info);
}

TEST(SwitchRecords, DeviceToDevice) {
    Conversion<di_elem, di_elem>()
        .copies({{2, 527, 2, 527}}, device_ports, device_ports)
        .copies({{794, 2, 794, 2}, {5052, 12, 5052, 12}, {5068, 4, 5068, 4}})
        .check([](auto* from, auto* to) { return update_cnu_node(to, from); });
}

TEST(SwitchRecords, DeviceToDirectBuffer) {
    Conversion<di_elem, cnu_switch_drect_buf> vlans;
    vlans.copies({{4, 2, 0, 4}, {518, 1, 8, 4}}, device_ports, vlan_entries);
    vlans.sets(vlan_entries, 12, 0).sets(port_entries, 0, 0).check(get_cnu_config_to_dev);
    vlans.copies({{794, 1, 12, 4}}, {}, vlan_entries).sets(port_entries, 0, 1).check(get_cnu_config_to_dev1);
}

TEST(SwitchRecords, TheAgentGetsTheSettingsOfTheFirstFourSlotsOnly) {
    di_elem device{.switch_read_count = 1, .storm1_enable = 1, .storm_level = 40, .storm3_enable = 3};
    device.ports[3] = {.enabled = 1, .pvid = 30, .priority = 2, .rate_dir0 = 10, .rate_dir1 = 11, .dot1p_priority = 6};
    for (device.id = 1; device.id <= 5; ++device.id) {
        put_text(device.mac, numbered_mac(device.id));
        ASSERT_EQ(_set_di_elem(&device, 0), 0);
    }

    cnu_switch_settings settings{};
    EXPECT_EQ(_get_cnu_switch_argv(&settings, numbered_mac(5).c_str()), -10);
    EXPECT_EQ(bytes(settings), bytes(cnu_switch_settings{}));
    EXPECT_EQ(record_of(numbered_mac(5)).switch_read_count, 1);

    EXPECT_EQ(_get_cnu_switch_argv(&settings, numbered_mac(4).c_str()), 0);
    cnu_switch_settings expected{.storm = {{.storm1_enable = 1, .storm_level = 40, .storm3_enable = 3}}};
    expected.vlan[3] = {.pvid = 30, .dot1p_priority = 2};
    expected.port_info[3] = {.port_enable = 1, .port_priority = 6, .rate_dir1 = 11, .rate_dir0 = 10};
    EXPECT_EQ(bytes(settings), bytes(expected));
    EXPECT_EQ(record_of(numbered_mac(4)).switch_read_count, 0);
}

}  // namespace
