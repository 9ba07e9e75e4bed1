#pragma once

#include <string>

namespace demo {

/// Something that the agent said, or that the story tells.
struct Line {
    std::string kind;
    std::string device;  ///< a MAC text, or a word such as "head-end"
    std::string text;

    bool says(std::string_view part) const { return text.find(part) != std::string::npos; }
};

}  // namespace demo
