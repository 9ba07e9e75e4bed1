// What the tables of templates, device bindings and model bindings share.
#pragma once

#include <eoc/cnu_templates.h>

#include "eocdb/table.h"
#include "eocdb/tables/dump.h"

namespace eoc::templates {

/// A load that finds no file leaves the caller's image alone; this does not.
template <class Image>
int clear_and_load(const Table<Image>& file, Image* table) {
    if (table) clear(*table);
    return file.load(table);
}

/// A field of the header, from a table that loads whole; otherwise the load's code.
template <class Image>
int from_loaded_header(const Table<Image>& file, auto field) {
    return file.read([=](const Image& table) { return static_cast<int>(table.header.*field); });
}

template <class Image>
void dump_table(const DumpFile& dump, const char* heading, const Image* table, auto print_row) {
    dump.write(table, [=](const Image* image, FILE* out) {
        fputs(heading, out);
        fprintf(out, "table ver: %d, capacity: %d\n", image->header.tbl_version, image->header.rows_in_use);
        for (const auto& row : rows(*image)) print_row(&row, out);
        fputs("\n", out);
    });
}

}  // namespace eoc::templates
