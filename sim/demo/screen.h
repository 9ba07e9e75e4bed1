// How the demo looks. A terminal gets colours, and pauses to read in; a file gets neither.
#pragma once

#include <chrono>
#include <vector>

#include "sim/demo/line.h"

namespace demo {

/// Of a large plant only the first few CNUs are shown. Lines about the others are counted.
class Screen {
public:
    void paragraph(const std::string& text);
    void chapter(const std::string& title);
    void event(const Line& line);
    void table(const std::vector<Line>& rows);

private:
    bool leaves_out(const Line& line);
    void sum_up_left_out();
    static void print(const std::string& text, std::chrono::milliseconds pause);

    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    int chapters_ = 0;
    int left_out_ = 0;
    std::string left_out_kind_;
};

}  // namespace demo
