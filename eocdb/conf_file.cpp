// Sectioned key-value files: parsing, writing, and one value by section and key.
#include <eoc/config.h>

#include "common/heap.h"
#include "common/logger.h"
#include "common/replacement.h"
#include "eocdb/conf_file.h"
#include "eocdb/store_lock.h"

using namespace eoc;

namespace {

constexpr Logger logger{"conf_file"};
constexpr char no_memory[] = "**ERR** No memory for sys config data !";
constexpr char no_list[] = "**ERR** config data PTR NULL !";

/// One line of a file.
struct conf_node {
    enum Kind : uint16_t { section = 1, key = 2, other = 16 } kind;
    char name[128];  ///< of a section or a key
    char text[256];  ///< a key's value, or all of any other line
    conf_node* next;

    bool is(Kind wanted, std::string_view wanted_name) const {
        return kind == wanted && name == take(wanted_name, sizeof name - 1);
    }
};

/// A place in the list of lines: the pointer to the line that stands there.
using Place = conf_node**;

void _free_conf_data(conf_node* line) {
    while (line) free(std::exchange(line, line->next));
}

struct Lines {
    conf_node* first = nullptr;
    ~Lines() { _free_conf_data(first); }
};

/// Puts a line in at `place` and moves `place` behind it. False when there is no memory.
bool insert(Place& place, conf_node::Kind kind, std::string_view name, std::string_view text) {
    conf_node* line = allocate<conf_node>().release();
    if (!line) return false;
    line->kind = kind;
    set_text(line->name, name);
    set_text(line->text, text);
    line->next = std::exchange(*place, line);
    place = &line->next;
    return true;
}

bool insert_parsed(Place& place, std::string_view line) {
    if (line.starts_with('[') && line.ends_with(']')) {
        return insert(place, conf_node::section, take(drop(line, 1), line.size() - 2), "");
    }
    if (line.empty() || line.starts_with('#') || line.starts_with('[')) {
        return insert(place, conf_node::other, "", line);
    }
    const std::string_view key = split_off(line, '=');
    return insert(place, conf_node::key, key, line);
}

/// A file that ends with a line feed has an empty last line, so that it is written back as it was.
int _conf_file_load(const char* path, Lines* lines) {
    if (!lines) return logger.fail(EOC_BAD_ARGUMENT, no_list, path, EOC_BAD_ARGUMENT);
    const Stream file = open_stream(path, "r");
    if (!file) return logger.fail(EOC_CANNOT_OPEN, "**ERR** Open sys config file error (to read) !", path, errno);
    Place end = &lines->first;
    while (!feof(file.get())) {
        char piece[640] = "";
        if (!fgets(piece, sizeof piece, file.get()) && ferror(file.get())) {
            return logger.fail(EOC_CANNOT_OPEN, "**ERR** Read sys config file error !", path, errno);
        }
        if (!insert_parsed(end, trimmed(piece))) return logger.fail(EOC_NO_RESOURCE, no_memory, path, errno);
    }
    return EOC_OK;
}

using LineText = Text<sizeof(conf_node)>;

LineText as_text(const conf_node& line) {
    switch (line.kind) {
        case conf_node::section: return LineText::format("[%s]", line.name);
        case conf_node::key: return LineText::format("%s=%s", line.name, line.text);
        default: return LineText(line.text);
    }
}

int _conf_file_save(const char* path, const Lines* lines) {
    if (!lines) return logger.fail(EOC_BAD_ARGUMENT, no_list, path, EOC_BAD_ARGUMENT);
    Replacement file(path);
    if (!file) return logger.fail(EOC_CANNOT_OPEN, "**ERR** Open sys config file error (to write) !", path, errno);
    for (const conf_node* line = lines->first; line; line = line->next) {
        LineText text = as_text(*line);
        if (line->next) text.append("\n");
        file.write(text.view());
    }
    if (file.commit()) return EOC_OK;
    return logger.fail(EOC_CANNOT_OPEN, "**ERR** Write sys config file error (write, sync or rename) !", path, errno);
}

struct Search {
    conf_node* found = nullptr;
    bool has_section = false;
    Place end = nullptr;  ///< where a new key belongs
};

/// A section runs from its header to its next header or the end of the file, past the headers of other sections:
/// stored files rely on it, because new keys have always been added at the end.
Search search(Lines& lines, std::string_view section, std::string_view key) {
    Search result{.end = &lines.first};
    for (; *result.end; result.end = &(*result.end)->next) {
        conf_node* line = *result.end;
        if (line->is(conf_node::section, section)) {
            if (std::exchange(result.has_section, true)) break;
        } else if (result.has_section && line->is(conf_node::key, key)) {
            result.found = line;
            break;
        }
    }
    return result;
}

bool put(Lines& lines, std::string_view section, std::string_view key, std::string_view value) {
    Search place = search(lines, section, key);
    if (place.found) {
        set_text(place.found->text, value);
        return true;
    }
    return (place.has_section || insert(place.end, conf_node::section, section, "")) &&
           insert(place.end, conf_node::key, key, value);
}

/// One for the agent's own file, and one for every other.
constinit Mutex conf_file_lock[2];

/// Runs `work` under the lock that this process has for the file.
int with_file(const char* path, auto work) {
    const TryLock lock(conf_file_lock[std::string_view(path) == snmp_conf_path]);
    return lock ? work() : logger.fail(EOC_BUSY, lock_busy_message, "intellon device command", lock.error());
}

}  // namespace

int get_conf_value(const char* path, const char* section, const char* key, char* out, int size) {
    if (!path || !section || !key || (out && size < 1)) return EOC_BAD_ARGUMENT;
    return with_file(path, [=]() -> int {
        Lines lines;
        if (const int result = _conf_file_load(path, &lines)) return result;
        const conf_node* line = search(lines, section, key).found;
        if (!line) return EOC_NOT_FOUND;
        hand_out_value(line->text, out, size);
        return EOC_OK;
    });
}

int set_conf_value(const char* path, const char* section, const char* key, const char* value) {
    if (!path || !section || !key || !value) return EOC_BAD_ARGUMENT;
    if (has_line_break(section) || has_line_break(key) || has_line_break(value)) return EOC_BAD_ARGUMENT;
    // The store first: a reader of this file meets its lock only while the file itself is read or written, not while
    // another thread or process saves some table.
    const StoreLock other_writers;
    return with_file(path, [=]() -> int {
        Lines lines;
        if (const int result = _conf_file_load(path, &lines)) return result;
        if (!put(lines, section, key, value)) return logger.fail(EOC_NO_RESOURCE, no_memory, path, errno);
        return _conf_file_save(path, &lines);
    });
}
