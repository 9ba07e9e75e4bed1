// Reading a text file line by line, however long its lines are.
#pragma once

#include <cstdlib>
#include <string_view>

#include "common/descriptor.h"

namespace eoc {

/// Calls `visit(std::string_view)` for each line, with its line end. False when the file was not read to its end.
bool for_each_line(const Stream& file, auto visit) {
    if (!file) return false;
    char* line = nullptr;
    size_t room = 0;
    for (ssize_t length = 0; (length = getline(&line, &room, file.get())) > 0;) visit(std::string_view(line, length));
    std::free(line);
    return feof(file.get()) != 0;
}

}  // namespace eoc
