// Bounded text. A text in a record or a frame may lack its terminator, so it is read through text_of().
#pragma once

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>

namespace eoc {

/// For a text that the caller may have left out.
constexpr const char* or_empty(const char* text) { return text ? text : ""; }

/// The text in a field: up to its terminator, or all of the field.
inline std::string_view text_of(std::span<const char> field) {
    return {field.data(), strnlen(field.data(), field.size())};
}

/// The first `count` characters, and what follows them. Unlike substr() they need no C++ run-time library.
constexpr std::string_view take(std::string_view text, size_t count) {
    return {text.data(), std::min(count, text.size())};
}
constexpr std::string_view drop(std::string_view text, size_t count) {
    text.remove_prefix(std::min(count, text.size()));
    return text;
}

/// Returns what stands before the first `separator` (all, when there is none) and leaves in `text` what follows it.
constexpr std::string_view split_off(std::string_view& text, char separator) {
    const std::string_view head = take(text, text.find(separator));
    text = drop(text, head.size() + 1);
    return head;
}

/// Without the blanks, tabs, line feeds and carriage returns at its start, its end, or both.
inline constexpr std::string_view white_space = " \t\n\r";
constexpr std::string_view trimmed_left(std::string_view text) {
    return drop(text, text.find_first_not_of(white_space));
}
constexpr std::string_view trimmed_right(std::string_view text) {
    return take(text, text.find_last_not_of(white_space) + 1);
}
constexpr std::string_view trimmed(std::string_view text) { return trimmed_right(trimmed_left(text)); }

/// Fills a field with the text and zeros. A text as long as the field leaves no terminator.
inline void fill_field(std::span<char> field, std::string_view text) {
    text = take(text, field.size());
    if (!text.empty()) std::memmove(field.data(), text.data(), text.size());
    std::ranges::fill(field.subspan(text.size()), '\0');
}

/// Fills a field with the text and zeros, cutting the text so that it is terminated.
inline void set_text(std::span<char> field, std::string_view text) { fill_field(field, take(text, field.size() - 1)); }

/// Whether a text from outside would add lines to a file or commands to a dialogue.
constexpr bool has_line_break(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

/// Whether a file name from outside has a ".." component, by which it could leave the folder that it is put behind.
constexpr bool climbs_out(std::string_view name) {
    while (!name.empty()) {
        if (split_off(name, '/') == "..") return true;
    }
    return false;
}

/// A terminated text of at most Size - 1 characters; more are cut.
template <size_t Size>
class Text {
public:
    Text() = default;
    explicit Text(std::string_view text) { set_text(chars_, text); }

    [[gnu::format(printf, 1, 2)]] static Text format(const char* pattern, ...) {
        Text text;
        va_list arguments;
        va_start(arguments, pattern);
        vsnprintf(text.chars_, Size, pattern, arguments);
        va_end(arguments);
        return text;
    }

    void append(std::string_view text) { set_text(std::span(chars_).subspan(view().size()), text); }

    const char* c_str() const { return chars_; }
    std::string_view view() const { return chars_; }

private:
    char chars_[Size]{};
};

/// A terminated copy of a field, for "%s" and for functions that take a C text.
template <size_t Size>
Text<Size + 1> terminated(const char (&field)[Size]) {
    return Text<Size + 1>(text_of(field));
}

}  // namespace eoc
