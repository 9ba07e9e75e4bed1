// The white list's working copy as the library itself changes it.
#pragma once

#include <eoc/white_list_ram.h>

#include "common/ram_table.h"
#include "common/white_list_rows.h"

namespace eoc::white_list {

/// The copy of the file that each round renews.
inline constexpr char backup_path[] = "/syscfg/net-snmp/eoc_cnu_wl_list_tbl.dat";

RamTable<cnu_wl_table>& working_copy();

/// While this is on, working_copy() waits: a load is about to replace the copy, and would undo a change.
void await_load(bool waiting);

/// Whether the agent has set file_flag.
bool held_by_agent();

/// Applies `edit(cnu_WL_elem&)` to the CNU's row as it then stands, as one step under the image's lock, and counts it
/// as cnu_list_set_elem_1 would. Storing back a row that was read earlier would undo what the agent changed meanwhile.
/// `edit` must not wait. Returns 0, EOC_NOT_FOUND, or EOC_BUSY for a row that exists while file_flag is set.
int change_row(const char* mac, auto edit) {
    return working_copy().change([&](cnu_wl_table& table) {
        cnu_WL_elem* slot = find_row(rows(table), has_mac(mac));
        if (!slot) return Edit::none(EOC_NOT_FOUND);
        if (held_by_agent()) return Edit::none(EOC_BUSY);
        cnu_WL_elem row = *slot;
        edit(row);
        return update(*slot, row);
    });
}

/// Fills `row` from the row with its MAC text. When there is none, adds it as authorised and online, in the same step.
/// Returns 0, EOC_BUSY or EOC_TABLE_FULL.
int find_or_register(cnu_WL_elem& row);

/// Replaces the working copy with the file's table, or with zeros when that fails. Every CNU in it starts offline.
int load_working_copy();

/// Writes the working copy to the file, and then clears file_flag whatever the result.
int save_working_copy();

}  // namespace eoc::white_list
