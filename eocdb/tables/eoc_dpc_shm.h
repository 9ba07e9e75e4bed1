// The System V shared-memory segments of the device-ports store.
#pragma once

#include <eoc/base.h>

namespace eoc {

/// What is logged when each step of using a segment fails.
struct SegmentTexts {
    const char* no_key;
    const char* no_segment;
    const char* not_attached;
    const char* not_detached;
};

/// A segment is attached only for the length of a call. Failures are logged, and give EOC_NO_RESOURCE when the key
/// file is missing, else EOC_SHM_FAILED.
struct Segment {
    const char* key_file;
    int project_id;
    size_t size;
    SegmentTexts texts;
    const char* no_argument;

    /// Creates the segment unless it exists, and copies `data` into it.
    int fill(const void* data) const;

    int remove() const;

    /// Returns what `work(void* memory)` returns on the existing segment. The `arguments` it needs must not be null.
    int use(auto work, const auto*... arguments) const {
        if ((... || !arguments)) return refuse_argument();
        void* memory = nullptr;
        if (const int result = attach(texts, "", 0, memory)) return result;
        const int result = work(memory);
        return detach(texts, "", memory) == EOC_OK ? result : EOC_SHM_FAILED;
    }

private:
    int refuse_argument() const;
    int look_up(const SegmentTexts& failures, const char* detail, int flags) const;
    int attach(const SegmentTexts& failures, const char* detail, int flags, void*& memory) const;
    static int detach(const SegmentTexts& failures, const char* detail, const void* memory);
};

}  // namespace eoc
