/*
 * Pins the exact characters and bytes that the text helpers leave in a caller's buffer. A frozen
 * clock fixes the date and time. Text buffers start full of dots, so a terminator or a character
 * too many shows up in the comparison.
 */
#include <eoc/text.h>

#include "sim/clock/clock.h"
#include "tests/support/support.h"

using namespace test;

namespace {

TEST(Text, DateAndTimeAreNotTerminated) {
    // This is 2010-10-12 07:04:05 UTC. The returned number loses the leading zero (70405), while
    // the text keeps it.
    sim::clock::freeze(1286867045);
    char date[] = "..........", time[] = "..........";
    EXPECT_EQ(get_local_date(date), 20101012);
    EXPECT_EQ(get_local_time(time), 70405);
    EXPECT_STREQ(date, "20101012..");
    EXPECT_STREQ(time, "070405....");
    EXPECT_EQ(get_local_date(nullptr), 20101012);
}

TEST(Text, MacTextsBecomeBytes) {
    // Separators and case do not matter, and a last digit without a partner is dropped. No size is
    // passed for `out`, so the 200 digits must stop at 126, which are its 63 bytes.
    const std::pair<std::string, std::string> cases[] = {
        {"00-B0-52-00-00-01", "00b052000001"},
        {"0a:bC:dE:f", "0abcde"},
        {"none", ""},
        {std::string(200, '7'), std::string(126, '7')},
    };
    for (const auto& [text, digits] : cases) {
        uint8_t out[63];
        const int count = hu_mac_addr_str_2_hex(text.c_str(), out);
        EXPECT_EQ(bytes(out).substr(0, count), from_hex(digits)) << text;
    }
    uint8_t byte = 0;
    hu_str_2_hex("1g", &byte);
    EXPECT_EQ(byte, 32);
}

TEST(Text, BytesBecomeMacTexts) {
    const uint8_t mac[] = {0x00, 0xB0, 0x52, 0x00, 0x00, 0x01};
    char text[] = "...................";
    hu_hex_2_str(mac, 6, text);
    EXPECT_STREQ(text, "00B052000001.......");
    EXPECT_EQ(hu_mac_addr_hex_2_str(mac, 0, text), 0);
    EXPECT_EQ(text[0], '0');
    EXPECT_EQ(hu_mac_addr_hex_2_str(mac, 6, text), 17);
    EXPECT_STREQ(text, "00:b0:52:00:00:01");
}

TEST(Text, TrimsWorkInPlace) {
    const std::tuple<char* (*)(char*), std::string, const char*> cases[] = {
        {utl_left_trim, "  a b ", "a b "},  {utl_left_trim, " \t", " \t"}, {utl_right_trim, " a\r\n", " a"},
        {utl_str_trim, "\t a b \n", "a b"}, {utl_str_trim, " \t\r\n", ""}, {utl_str_trim, "", ""},
    };
    // Each case is copied, since the trims write into the text they are given.
    for (auto [trim, text, expected] : cases) {
        EXPECT_EQ(trim(text.data()), text.data());
        EXPECT_STREQ(text.c_str(), expected);
    }
}

}  // namespace
