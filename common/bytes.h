// Bytes on the wire and on disk. Nothing here needs an aligned address, and nothing passes the end of its buffer.
#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

namespace eoc {

using Bytes = std::span<const uint8_t>;
using MutableBytes = std::span<uint8_t>;

template <class Record>
Bytes bytes_of(const Record& record) {
    static_assert(std::is_trivially_copyable_v<Record> && !std::is_pointer_v<Record>);
    return {reinterpret_cast<const uint8_t*>(&record), sizeof record};
}

template <class Record>
MutableBytes mutable_bytes_of(Record& record) {
    static_assert(std::is_trivially_copyable_v<Record> && !std::is_pointer_v<Record>);
    return {reinterpret_cast<uint8_t*>(&record), sizeof record};
}

/// For records whose padding is spelled out.
template <class Record>
bool same_bytes(const Record& a, const Record& b) {
    return std::ranges::equal(bytes_of(a), bytes_of(b));
}

/// Zeroes a record in place. `record = {}` may build a second one on the stack first.
template <class Record>
void clear(Record& record) {
    std::memset(mutable_bytes_of(record).data(), 0, sizeof record);
}

/// Fills an output that the caller may have left out.
template <class Value>
void give(Value* out, const std::type_identity_t<Value>& value) {
    if (out) *out = value;
}

/// Reads fields one after the other. Past the end it gives zeros and empty spans, and is no longer ok().
class Reader {
public:
    explicit Reader(Bytes bytes) : rest_(bytes) {}

    bool ok() const { return ok_; }
    Bytes rest() const { return rest_; }

    Bytes take(size_t count) {
        if (count > rest_.size()) {
            ok_ = false;
            return rest_ = {};
        }
        const Bytes taken = rest_.first(count);
        rest_ = rest_.subspan(count);
        return taken;
    }

    Reader& skip(size_t count) {
        take(count);
        return *this;
    }

    /// A little-endian number, or a record as it lies in memory.
    template <class Value>
    Value get() {
        Value value{};
        std::ranges::copy(take(sizeof value), mutable_bytes_of(value).begin());
        return value;
    }

    template <std::unsigned_integral Number>
    Number get_big_endian() {
        Number number = 0;
        for (const uint8_t byte : take(sizeof number)) number = static_cast<Number>(number << 8 | byte);
        return number;
    }

private:
    Bytes rest_;
    bool ok_ = true;
};

/// Writes fields one after the other. What does not fit is left out, and the writer is no longer ok().
class Writer {
public:
    explicit Writer(MutableBytes bytes) : bytes_(bytes) {}

    bool ok() const { return ok_; }
    Bytes written() const { return bytes_.first(size_); }

    Writer& skip(size_t count) {
        ok_ = ok_ && count <= bytes_.size() - size_;
        if (ok_) size_ += count;
        return *this;
    }

    Writer& put_bytes(Bytes bytes) {
        const MutableBytes place = bytes_.subspan(size_);
        if (skip(bytes.size()).ok()) std::ranges::copy(bytes, place.begin());
        return *this;
    }

    /// A little-endian number, or a record as it lies in memory.
    template <class Value>
    Writer& put(const Value& value) {
        return put_bytes(bytes_of(value));
    }

    template <std::unsigned_integral Number>
    Writer& put_big_endian(Number number) {
        std::ranges::reverse(mutable_bytes_of(number));
        return put(number);
    }

private:
    MutableBytes bytes_;
    size_t size_ = 0;
    bool ok_ = true;
};

}  // namespace eoc
