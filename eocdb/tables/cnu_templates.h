// What the tables of templates, device bindings and model bindings share.
#pragma once

#include <eoc/cnu_templates.h>

#include "eocdb/table.h"
#include "eocdb/tables/dump.h"

namespace eoc::templates {

/// A load that finds no file leaves the caller's image alone; this does not.
template <class Image>
int clear_and_load(const Table<Image>& file, Image* table, int line = __builtin_LINE()) {
    if (table) clear(*table);
    return file.load(table, nullptr, line);
}

/// A field of the header, from a table that loads whole; otherwise the load's code.
template <class Image>
int from_loaded_header(const Table<Image>& file, auto field, int line = __builtin_LINE()) {
    return file.read([=](const Image& table) { return static_cast<int>(table.header.*field); }, line);
}

template <class Image>
void dump_table(const DumpFile& dump, const char* heading, const Image* table, auto print_row,
                int line = __builtin_LINE()) {
    const auto print = [=](const Image* image, FILE* out) {
        fputs(heading, out);
        fprintf(out, "table ver: %d, capacity: %d\n", image->header.tbl_version, image->header.rows_in_use);
        for (const auto& row : rows(*image)) print_row(&row, out);
        fputs("\n", out);
    };
    dump.write(table, print, line);
}

}  // namespace eoc::templates
