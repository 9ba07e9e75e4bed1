// What an FTP server says.
#pragma once

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>

#include "common/text.h"

namespace eoc::ftp {

enum ReplyCode {
    transfer_starting = 125,
    opening_data_connection = 150,
    command_okay = 200,
    file_status = 213,
    service_ready = 220,
    entering_passive_mode = 227,
    logged_in = 230,
    need_password = 331,
    restart_accepted = 350,
};

constexpr bool reports_success(int code) { return code / 100 == 2; }

/// Takes the decimal number off the start of `text`. Nothing when there is none or it does not fit.
template <class Number>
std::optional<Number> take_number(std::string_view& text) {
    text = trimmed_left(text);
    Number number{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc{}) return std::nullopt;
    text = drop(text, end - text.data());
    return number;
}

/// Puts one reply together from its characters: a line "226 ...", or the lines from "226-..." to "226 ...".
class Reply {
public:
    static constexpr size_t kept_size = 1024;

    void add(char next) {
        if (length_ < kept_size - 1) text_[length_++] = next;
        if (next == '\n') {
            end_line();
        } else if (column_ < line_head_.size()) {
            line_head_[column_++] = next;
        }
    }

    bool empty() const { return length_ == 0; }
    bool complete() const { return complete_; }

    /// Terminated; a longer reply is cut.
    const char* text() const { return text_; }

    /// 0 when the reply does not start with a number.
    int code() const {
        std::string_view rest = text_;
        return take_number<int>(rest).value_or(0);
    }

private:
    static constexpr size_t code_digits = 3;

    void end_line() {
        const bool has_more_lines = text_[code_digits] == '-';
        const bool repeats_code = std::equal(text_, text_ + code_digits, line_head_.begin());
        complete_ = complete_ || !has_more_lines || (repeats_code && line_head_.back() != '-');
        line_head_ = {};
        column_ = 0;
    }

    char text_[kept_size]{};
    size_t length_ = 0;
    std::array<char, code_digits + 1> line_head_{};
    size_t column_ = 0;
    bool complete_ = false;
};

/// The size in "213 1048576".
inline std::optional<int> decode_size(std::string_view reply) {
    return take_number<int>(reply) == file_status ? take_number<int>(reply) : std::nullopt;
}

struct Endpoint {
    std::array<uint8_t, 4> host;
    uint16_t port;
};

/// Where "227 Entering Passive Mode (10,0,0,2,19,137)" says that the server listens.
inline std::optional<Endpoint> decode_passive_endpoint(std::string_view reply) {
    split_off(reply, '(');
    std::array<uint8_t, 6> numbers{};
    for (uint8_t& number : numbers) {
        const auto taken = take_number<uint8_t>(reply);
        const char separator = &number == &numbers.back() ? ')' : ',';
        if (!taken || !trimmed_left(reply).starts_with(separator)) return std::nullopt;
        split_off(reply, separator);
        number = *taken;
    }
    const auto [h1, h2, h3, h4, port_high, port_low] = numbers;
    return Endpoint{{h1, h2, h3, h4}, static_cast<uint16_t>(port_high << 8 | port_low)};
}

}  // namespace eoc::ftp
