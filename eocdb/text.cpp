// The exported text helpers: date and time, hex digits, trimming.
#include <eoc/text.h>

#include <cctype>
#include <cstdlib>

#include "common/clock.h"
#include "common/text.h"

using namespace eoc;

namespace {

int hand_out_digits(const Text<40>& digits, size_t count, char* out) {
    if (out) fill_field({out, count}, digits.view());
    return atoi(digits.c_str());
}

/// Letters beyond F count on, and other characters give what the arithmetic gives.
int digit_value(unsigned char digit) { return isdigit(digit) ? digit - '0' : toupper(digit) - 'A' + 10; }

/// Leaves `part`, which lies inside `text`, as all of it.
char* keep_only(char* text, std::string_view part) {
    if (part.size() != strlen(text)) set_text({text, part.size() + 1}, part);
    return text;
}

}  // namespace

int get_local_date(char* out) {
    const tm t = local_time();
    return hand_out_digits(Text<40>::format("%d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday), 8, out);
}

int get_local_time(char* out) {
    const tm t = local_time();
    return hand_out_digits(Text<40>::format("%02d%02d%02d", t.tm_hour, t.tm_min, t.tm_sec), 6, out);
}

void hu_format_hex_str(char* text) {
    if (!text) return;
    char* end = std::remove_if(text, text + strlen(text), [](unsigned char c) { return !isxdigit(c); });
    if (*end) *end = '\0';
}

void hu_str_2_hex(const char* text, uint8_t* out) {
    if (!text || !out) return;
    for (; text[0] && text[1]; text += 2) *out++ = digit_value(text[0]) * 16 + digit_value(text[1]);
}

int hu_mac_addr_str_2_hex(const char* text, uint8_t* out) {
    if (!text || !out) return 0;
    char digits[128];
    set_text(digits, {text, strnlen(text, sizeof digits - 1)});
    hu_format_hex_str(digits);
    hu_str_2_hex(digits, out);
    return static_cast<int>(strlen(digits) / 2);
}

int hu_mac_addr_hex_2_str(const uint8_t* bytes, int count, char* out) {
    if (!bytes || !out) return 0;
    int length = 0;
    for (int i = 0; i < count; ++i) length += sprintf(out + length, i == 0 ? "%02x" : ":%02x", bytes[i]);
    return length;
}

void hu_hex_2_str(const uint8_t* bytes, int count, char* out) {
    if (!bytes || !out) return;
    constexpr char digits[] = "0123456789ABCDEF";
    for (int i = 0; i < count; ++i) {
        *out++ = digits[bytes[i] / 16];
        *out++ = digits[bytes[i] % 16];
    }
}

char* left_trim(char* text) {
    if (!text || trimmed_left(text).empty()) return text;
    return keep_only(text, trimmed_left(text));
}

char* right_trim(char* text) { return text ? keep_only(text, trimmed_right(text)) : text; }

char* str_trim(char* text) { return right_trim(left_trim(text)); }

char* utl_left_trim(char* text) { return left_trim(text); }

char* utl_right_trim(char* text) { return right_trim(text); }

char* utl_str_trim(char* text) { return str_trim(text); }
