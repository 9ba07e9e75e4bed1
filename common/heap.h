// Memory from the C library's heap, where failure is a null pointer and a C caller can free what it is handed.
#pragma once

#include <cstdlib>
#include <memory>
#include <type_traits>

namespace eoc {

struct Free {
    void operator()(void* memory) const { std::free(memory); }
};

template <class Value>
using Heap = std::unique_ptr<Value, Free>;

/// `count` zeroed values, or null.
template <class Value>
Heap<Value> allocate(size_t count = 1) {
    static_assert(std::is_trivially_copyable_v<Value>);
    return Heap<Value>(static_cast<Value*>(std::calloc(count, sizeof(Value))));
}

}  // namespace eoc
