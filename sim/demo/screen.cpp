/*
 * Prints the demo's story to standard output, line by line. Events and table rows pass through a
 * filter that drops those of the later CNUs and counts them. The count and its kind are state that
 * events, tables and paragraphs share, and it is printed as one summary line before output that
 * does not continue the run. Everything ends in print(), which pauses if the output is a terminal.
 */
#include "sim/demo/screen.h"

#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <thread>

#include "sim/plant/plant.h"

namespace demo {
namespace {

using namespace std::chrono_literals;

constexpr int shown_cnus = 6;
constexpr size_t time_width = 10;
constexpr size_t kind_width = 9;
constexpr size_t device_width = 19;

const bool on_terminal = isatty(STDOUT_FILENO);

// A terminal's codes for them.
enum Style { plain = 0, bold = 1, faint = 2, red = 31, green = 32, yellow = 33, magenta = 35, cyan = 36 };

std::string styled(Style style, const std::string& text) {
    if (!on_terminal || style == plain || std::getenv("NO_COLOR")) return text;
    return "\033[" + std::to_string(style) + "m" + text + "\033[0m";
}

Style style_of(const std::string& kind) {
    static const std::map<std::string, Style> styles = {{"alarm", yellow},  {"trap", yellow},   {"request", cyan},
                                                        {"plant", magenta}, {"checked", green}, {"FAILED", red},
                                                        {"columns", faint}};
    return styles.contains(kind) ? styles.at(kind) : plain;
}

// Leaves at least one space even when the text fills its column: nine letters in a width of 9
// become ten characters. Pad before styling, since escape codes would count towards the width.
std::string padded(std::string text, size_t width) {
    text.resize(std::max(width, text.size() + 1), ' ');
    return text;
}

const std::string margin(time_width, ' ');

}  // namespace

void Screen::paragraph(const std::string& text) {
    sum_up_left_out();
    print("\n" + text, 1000ms);
}

void Screen::chapter(const std::string& title) { paragraph(styled(bold, std::to_string(++chapters_) + ". " + title)); }

void Screen::event(const Line& line) {
    // Dropped lines of one kind are summed up together, even if shown ones of that kind come
    // between them. A change of kind ends the run.
    if (line.kind != left_out_kind_) sum_up_left_out();
    if (leaves_out(line)) return;
    char time[32];
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
    std::snprintf(time, sizeof time, "%6.1f s", elapsed.count());
    print(styled(faint, padded(time, time_width)) + styled(style_of(line.kind), padded(line.kind, kind_width)) +
              padded(line.device, device_width) + line.text,
          line.kind == "checked" ? 700ms : 80ms);
}

void Screen::table(const std::vector<Line>& rows) {
    sum_up_left_out();
    print("", 0ms);
    for (const Line& row : rows) {
        if (leaves_out(row)) continue;
        print(margin + styled(style_of(row.kind), padded(row.device, device_width) + row.text), 80ms);
    }
    sum_up_left_out();
}

bool Screen::leaves_out(const Line& line) {
    // The bounds are compared as texts, which relies on cnu_mac() giving texts that sort like
    // their numbers. Calling this also counts the line, so pass a line once.
    if (line.device < sim::cnu_mac(shown_cnus) || line.device > sim::cnu_mac(0xFFFE)) return false;
    left_out_kind_ = line.kind;
    ++left_out_;
    return true;
}

void Screen::sum_up_left_out() {
    if (left_out_ == 0) return;
    const std::string what = left_out_kind_ + (left_out_ == 1 ? "" : "s");
    print(margin + styled(faint, "... and " + std::to_string(left_out_) + " more " + what), 80ms);
    left_out_ = 0;
}

void Screen::print(const std::string& text, std::chrono::milliseconds pause) {
    // The flush lets the reader see the line before the pause begins.
    std::cout << text << std::endl;
    if (on_terminal) std::this_thread::sleep_for(pause);
}

}  // namespace demo
