// Table images put together by offset, to hold the records' layouts against.
#pragma once

#include <initializer_list>

#include "tests/support/support.h"

namespace test {

struct Image {
    explicit Image(size_t size) : content(size, '\0') {}

    Image& text(size_t offset, std::string_view value) {
        content.replace(offset, value.size(), value);
        return *this;
    }

    Image& byte(size_t offset, uint8_t value) { return text(offset, bytes(value)); }

    Image& words(size_t offset, std::initializer_list<uint32_t> values) {
        for (const uint32_t value : values) {
            text(offset, bytes(value));
            offset += sizeof value;
        }
        return *this;
    }

    std::string content;
};

/// The record with the lowest bit of one byte inverted.
template <class Record>
Record flipped(Record record, size_t offset) {
    reinterpret_cast<uint8_t*>(&record)[offset] ^= 1;
    return record;
}

}  // namespace test
