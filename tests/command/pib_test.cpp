// PIB files, and the fields of an image.
#include <eoc/pib.h>

#include "sim/plant/device.h"
#include "tests/support/support.h"

using namespace test;

namespace {

uint8_t* raw(std::string& image) { return reinterpret_cast<uint8_t*>(image.data()); }

/// 8,400 bytes of `filler` behind a header that may claim fewer.
std::string image_of(char major, char minor, uint16_t length = 8400, char filler = '#') {
    return (std::string{major, minor, 0, 0} + bytes(length)).append(8394, filler);
}

void put(std::string& image, size_t offset, const std::string& field) { image.replace(offset, field.size(), field); }

std::string vlan_rules(const char* tag) {
    const char* const g = "19 01 98 3F 34 01 80 3F 34 01 D0 16 09 00";
    const std::pair<size_t, const char*> parts[] = {
        {0, "220101"}, {4, "E5"},       {8, "01"},   {28, "FF"},  {52, "FF"},  {76, "02"},    {78, "8100"},
        {80, tag},     {100, "210101"}, {104, "03"}, {108, "01"}, {128, "FF"}, {152, "FF"},   {186, g},
        {200, "040F"}, {204, "FF"},     {228, "FF"}, {252, "FF"}, {276, "01"}, {278, "0204"}, {280, "FFFFFFFFFFFF"},
        {286, g}};
    std::string rules(300, '\0');
    for (const auto& [offset, digits] : parts) put(rules, offset, from_hex(digits));
    return rules;
}

void edit_everything(uint8_t* image) {
    pib_set_auto_upgradable(image, 256);
    pib_set_override_default_options(image, 7, 7, 0, 7, 7, 0, 7);
    pib_set_priority_options(image, 1, 2, 3, 4);
    pib_set_cable_port_vlan(image, 1, 13, 0x1064);
    pib_set_cable_rate(image, 0x01020304, 0x05060708);
    pib_set_power_options(image, 1, 5016, 0x1234);
    pib_set_mac_addr_limit(image, 0x140);
    pib_set_flow_control(image, 1, 1);
}

TEST(PibFields, TheEditorsWriteTheFieldsThatTheImageHasAndNothingElse) {
    const struct {
        size_t offset;
        std::string value;
        int since;  // version, times ten
    } fields[] = {{255, from_hex("01")},
                  {492, from_hex("01 06")},
                  {524, from_hex("02 03 01 04")},
                  {556, from_hex("02000000")},
                  {784, vlan_rules("A064")},
                  {7833, from_hex("01"), 30},
                  {7834, from_hex("0000"), 30},
                  {7836, from_hex("01000000"), 30},
                  {8000, from_hex("04030201"), 33},
                  {8004, from_hex("08070605"), 33},
                  {8012, from_hex("01"), 33},
                  {8013, from_hex("98130000"), 33},
                  {8017, from_hex("34120000"), 33},
                  {8157, from_hex("40"), 33}};

    for (const int version : {29, 30, 32, 33, 40}) {
        for (const uint16_t length : {0, 12, 1083, 1084, 8007, 8157, 8158, 8400}) {
            std::string image = image_of(version / 10, version % 10, length);
            std::string expected = image;
            for (const auto& field : fields) {
                const bool exists = version >= field.since && field.offset + field.value.size() <= length;
                if (exists) put(expected, field.offset, field.value);
            }
            edit_everything(raw(image));
            EXPECT_TRUE(image == expected) << "version " << version << ", length " << length;
        }
    }
    edit_everything(nullptr);
}

TEST(PibFields, SettingsCanBeTakenBack) {
    std::string image = image_of(3, 3);
    pib_set_cable_port_vlan(raw(image), 0, 5, 100);
    pib_set_auto_upgradable(raw(image), 0);
    pib_set_override_default_options(raw(image), 0, 0, 1, 0, 0, 1, 0);
    pib_set_output_level(raw(image), 9);

    std::string expected = image_of(3, 3);
    put(expected, 556, std::string(4, '\0'));
    put(expected, 784, std::string(300, '\0'));
    put(expected, 255, from_hex("00"));
    put(expected, 492, from_hex("00 01"));
    put(expected, 7833, from_hex("00 0100 00000000"));
    put(expected, 8017, from_hex("09000000"));
    EXPECT_TRUE(image == expected);
}

TEST(PibFields, ExtractionFillsWhatTheImageHas) {
    std::string image = image_of(3, 3, 8400, '\0');
    edit_everything(raw(image));
    put(image, 36, "maker");
    put(image, 116, std::string(64, 'm') + "second");
    put(image, 257, "\1");
    const auto extracted = [&image] {
        di_elem device{};
        pib_extract_dev_info(raw(image), &device);
        return bytes(device);
    };

    di_elem expected{.role = 1,
                     .pib_major = 3,
                     .pib_minor = 3,
                     .manufacturer = "maker",
                     .user_text2 = "second",
                     .rule_vlan_id = 100,
                     .rule_vlan_priority = 5,
                     .rule_present = 1,
                     .cable_rate = {0x01020304, 0x05060708},
                     .mitigation = {1, 2, 0x34},
                     .mac_limit = 0x40};
    put_text(expected.model, std::string(64, 'm'));
    put_text(expected.user_text1, std::string(64, 'm'));
    EXPECT_TRUE(extracted() == bytes(expected));

    for (const auto& [threshold, mode] : {std::pair{1227, 1}, {1228, 0}}) {
        put(image, 8013, bytes(threshold));
        EXPECT_EQ(extracted()[789], mode);
    }

    image[257] = expected.role = 2;
    image[1] = expected.pib_minor = 2;
    std::string older = bytes(expected);
    put(older, 780, std::string(12, '\0'));  // rates, power and limit
    EXPECT_TRUE(extracted() == older);

    put(image, 4, bytes(uint16_t{179}));
    EXPECT_TRUE(extracted() == bytes(di_elem{.pib_major = 3, .pib_minor = 2, .manufacturer = "maker"}));
    pib_extract_dev_info(nullptr, &expected);
    pib_extract_dev_info(raw(image), nullptr);
}

TEST(PibFields, AModelTextIsSplitAtItsSeparators) {
    const std::string many(70, 'x');
    const std::pair<std::string, std::string> cases[] = {
        {"a&&bb&&c&&d", "a|bb|c&&d"},
        {"a&&b", "a||"},
        {"a&b", "||"},
        {"&&b&&", "|b|"},
        {many + "&&b&&" + many, many.substr(6) + "|b|" + many.substr(6)}};
    for (const auto& [text, expected] : cases) {
        char parts[3][80]{};
        pib_extract_model_id(text.c_str(), parts[0], parts[1], parts[2]);
        EXPECT_EQ(std::string(parts[0]) + '|' + parts[1] + '|' + parts[2], expected);
    }
    char second[] = "####";
    pib_extract_model_id("a&&b&&c", nullptr, second, nullptr);
    pib_extract_model_id(nullptr, second, second, second);
    EXPECT_STREQ(second, "b###");
}

TEST(PibFile, LoadsWhatWasSaved) {
    std::string image = sim::make_pib();
    write_file("/tmp/pib", image + image);
    uint8_t* loaded = nullptr;
    ASSERT_EQ(epf_load_pib_data("/tmp/pib", &loaded), 8400);
    EXPECT_EQ(epf_save_pib_data("/tmp/pib", loaded, 8400), 0);
    free(loaded);
    EXPECT_TRUE(read_file("/tmp/pib") == image);

    EXPECT_EQ(epf_save_pib_data("/tmp/pib", raw(image), 0), -1);
    EXPECT_EQ(epf_save_pib_data("/tmp/no/pib", raw(image), 8400), -40);
    const FullDisk full;
    EXPECT_EQ(epf_save_pib_data("/syscfg/pib", raw(image), 8400), -41);
}

TEST(PibFile, ADamagedFileGivesNoImage) {
    const std::string image = sim::make_pib();
    std::string flipped = image;
    flipped[8] ^= 1;
    const struct {
        std::string content;
        int code;
        std::string logged;
    } cases[] = {{image.substr(0, 11), -41, "Read file version & header **ERROR**(read)!|/tmp/pib|"},
                 {image_of(3, 3, 11), -41, "Read file version & header **ERROR**(read)!|/tmp/pib|"},
                 {image.substr(0, 8399), -41, "Load whole PIB file data **ERROR**(fread)!|/tmp/pib|"},
                 {flipped, -2, "PIB data checksum **ERROR**(checksum32)!|/tmp/pib|8400|"}};
    for (const auto& [content, code, logged] : cases) {
        clear_logs();
        write_file("/tmp/pib", content);
        uint8_t* loaded = raw(flipped);
        EXPECT_EQ(epf_load_pib_data("/tmp/pib", &loaded), code);
        EXPECT_EQ(loaded, nullptr);
        EXPECT_EQ(in_err_log("**EoC-PIB** " + logged), 1) << logged;
    }
    uint8_t* loaded = nullptr;
    EXPECT_EQ(epf_load_pib_data("/tmp/missing", &loaded), -40);
}

}  // namespace
