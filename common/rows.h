// The rows of a table image, and what a change did to them. An image is a record with a `header` and `rows`.
#pragma once

#include <eoc/base.h>

#include <algorithm>
#include <span>

#include "common/bytes.h"

namespace eoc {

/// What a change of an image asks its table to do next.
struct Edit {
    enum Action { discard, save, count_and_save } action;
    int result = EOC_OK;

    /// Raise `tbl_version` and save.
    static constexpr Edit changed() { return {count_and_save}; }
    /// Save, and leave `tbl_version` as the change left it.
    static constexpr Edit uncounted() { return {save}; }
    /// The image was not touched: save nothing and return `code`.
    static constexpr Edit none(int code = EOC_OK) { return {discard, code}; }

    /// Does the counting, and tells whether the image is to be saved.
    template <class Image>
    bool settle(Image& image) const {
        if constexpr (requires { image.header.tbl_version; }) {
            if (action == count_and_save) ++image.header.tbl_version;
        }
        return action != discard;
    }
};

/// The slots below rows in use. A damaged count cannot lead outside the image.
template <class Image>
auto rows(Image& image) {
    return std::span(image.rows, std::min<size_t>(image.header.rows_in_use, std::size(image.rows)));
}

/// The rows before the first one that `ends` the scan.
template <class Row, size_t Extent>
std::span<Row> rows_until(std::span<Row, Extent> slots, auto ends) {
    return slots.first(std::ranges::find_if(slots, ends) - slots.begin());
}

/// The first row that `matches`, or null.
template <class Row, size_t Extent>
Row* find_row(std::span<Row, Extent> slots, auto matches) {
    const auto found = std::ranges::find_if(slots, matches);
    return found == slots.end() ? nullptr : &*found;
}

/// Hands a found row to a caller, who may only want to know whether it exists.
template <class Row>
int give_row(const Row* found, Row* out) {
    if (!found) return EOC_NOT_FOUND;
    give(out, *found);
    return EOC_OK;
}

/// The usual look-up: the first of the rows in use that `matches`, and the table's version.
template <class Image, class Row>
int get_row(const Image& image, auto matches, Row* out, uint32_t* version) {
    give(version, image.header.tbl_version);
    return give_row<Row>(find_row(rows(image), matches), out);
}

/// Removes the first row that `matches`: the later ones move down and the last slot is cleared.
template <class Row, size_t Extent>
bool erase_row(std::span<Row, Extent> slots, auto matches) {
    const auto found = std::ranges::find_if(slots, matches);
    if (found == slots.end()) return false;
    std::copy(found + 1, slots.end(), found);
    clear(slots.back());
    return true;
}

/// The usual removal, which leaves rows in use and does not mind an absent row.
template <class Image>
Edit delete_row(Image& image, auto matches) {
    return erase_row(rows(image), matches) ? Edit::changed() : Edit::none();
}

/// Takes `slot` for a new row, raising rows in use to cover it. Null when the table has no such slot.
template <class Image>
auto* claim_slot(Image& image, size_t slot) {
    const bool exists = slot < std::size(image.rows);
    if (exists && slot >= image.header.rows_in_use) image.header.rows_in_use = slot + 1;
    return exists ? &image.rows[slot] : nullptr;
}

/// Stores all of `row`, so that its `set_count` goes on from the caller's value.
template <class Row>
void store_whole_row(Row& slot, const Row& row) {
    slot = row;
    ++slot.set_count;
}

/// Stores all of `row` over the first of the rows in use that `matches`, or after them.
template <class Image, class Row>
Edit set_whole_row(Image& image, auto matches, const Row& row) {
    Row* slot = find_row(rows(image), matches);
    if (!slot) slot = claim_slot(image, rows(image).size());
    if (!slot) return Edit::none(EOC_TABLE_FULL);
    store_whole_row(*slot, row);
    return Edit::changed();
}

/// The usual change of rows in use. The count is compared before it is capped, so one too large always saves.
template <class Image>
Edit set_rows_in_use(Image& image, uint16_t count) {
    if (image.header.rows_in_use == count) return Edit::none();
    image.header.rows_in_use = std::min<size_t>(count, std::size(image.rows));
    return Edit::changed();
}

/// Some fields of a record, named once for both comparing and copying them.
template <auto... Members>
struct Fields {
    static bool differ(const auto& a, const auto& b) {
        return (... || (std::memcmp(&(a.*Members), &(b.*Members), sizeof(a.*Members)) != 0));
    }
    static void copy(auto& to, const auto& from) {
        (..., std::memmove(&(to.*Members), &(from.*Members), sizeof(to.*Members)));
    }
};

}  // namespace eoc
