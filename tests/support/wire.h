// The box's cable as a station at its far end knows it: raw frames, as strings of bytes.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/descriptor.h"

namespace test {

/// Keeps every frame that the head-end sends while it lives, 802.1Q tags included.
class Wire {
public:
    using Filter = std::function<bool(const std::string& frame)>;

    Wire();

    /// Sends a frame to the head-end.
    void send(std::string_view frame) const;

    /// Waits for the next frame that is `wanted` and drops those before it; empty after `seconds` of real time.
    std::string next(const Filter& wanted = any, int seconds = 30) const;

    /// Takes the frames sent so far and returns the `wanted` ones. A frame is here once its sender's call has returned.
    std::vector<std::string> drain(const Filter& wanted = any) const;

private:
    static bool any(const std::string&) { return true; }
    std::string take() const;

    eoc::Descriptor tap_;
    eoc::Descriptor far_end_;
};

/// Wants the frames of an ethertype, with or without a tag before it.
Wire::Filter of_type(uint16_t ethertype);

}  // namespace test
