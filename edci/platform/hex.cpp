#include "edci/platform/hex.h"

#include <cerrno>

namespace eoc {
namespace {

constexpr char digits[] = "0123456789ABCDEF";

/// Passes the digit that `text` starts with. Anything else, the terminator too, is not passed and gives -1.
int take_digit(const char*& text) {
    const char digit = *text >= 'a' && *text <= 'f' ? *text - 'a' + 'A' : *text;
    const size_t value = std::string_view(digits).find(digit);
    if (value == std::string_view::npos) return -1;
    ++text;
    return static_cast<int>(value);
}

bool parse(MutableBytes bytes, const char* text) {
    for (uint8_t& byte : bytes) {
        if (&byte != bytes.data() && *text == ':') ++text;
        const int high = take_digit(text);
        const int low = take_digit(text);
        if (high < 0 || low < 0) return false;
        byte = high << 4 | low;
    }
    return *text == '\0';
}

}  // namespace

size_t hexencode(MutableBytes bytes, const char* text) {
    if (parse(bytes, text)) return bytes.size();
    errno = EINVAL;
    return 0;
}

size_t hexdecode(Bytes bytes, std::span<char> text) {
    size_t length = 0;
    for (const uint8_t byte : bytes.first(std::min(bytes.size(), text.size() / 3))) {
        if (length > 0) text[length++] = ':';
        text[length++] = digits[byte >> 4];
        text[length++] = digits[byte & 0xF];
    }
    if (!text.empty()) text[length] = '\0';
    return length;
}

}  // namespace eoc
