// Text dumps of tables and their rows.
#pragma once

#include "common/descriptor.h"
#include "common/logger.h"
#include "common/text.h"

namespace eoc {

struct DumpFile {
    const char* path;
    const char* mode;  ///< "w" or "a"
    Logger logger;
    const char* open_failed;

    /// Null, after a line in the error log with the caller's line, when the file cannot be opened.
    Stream open(int line = __builtin_LINE()) const {
        Stream stream = open_stream(path, mode);
        if (!stream) logger.error(open_failed, path, errno, line);
        return stream;
    }

    /// Calls `print(subject, FILE*)` on the opened file. Without a subject the file is not touched.
    void write(const auto* subject, auto print, int line = __builtin_LINE()) const {
        if (!subject) return;
        if (const Stream stream = open(line)) print(subject, stream.get());
    }
};

/// A "1" for each value that is not zero and a "0" for each other.
template <class Value, size_t Count>
Text<Count + 1> ones_and_zeros(const Value (&values)[Count]) {
    Text<Count + 1> text;
    for (const Value& value : values) text.append(value ? "1" : "0");
    return text;
}

}  // namespace eoc
