// The current portfolio's security types: the grid of F7 and Shift-F7,
// whose include flags are set cell by cell or all at once through the
// SOME / ALL / NONE choice, and the type list that picks a code for a
// security's type field (and for the price and quote screens).
//
// The grid shows the types that have a code, six rows of five to a page:
// the cursor keys move between the cells, PgUp and PgDn between pages, I
// (and in the include mode of Shift-F7 also Enter and the space bar) flip
// the highlighted type's flag, F2 opens the SOME / ALL / NONE choice (the
// include mode starts with it).  The highlighted type's description and
// totals are shown under the grid.  A changed table is written back whole
// when the grid closes.  security_type_table itself is declared in
// portfolio/portfolio.h.
#pragma once

#include <string>

#include "system/system.h"
#include "ui/keys.h"

namespace orx {

// The choice of the SOME / ALL / NONE list.
enum class TypeChoice { cancel = -1, some = 0, all = 1, none = 2 };

// Shows the SOME / ALL / NONE list; Up, Down and Enter or the first letter
// choose, Esc or ALT-X cancel.
TypeChoice choose_some_all_none(System& s);

// Sets the include flag of every type with a code; true when one changed.
bool set_all_type_flags(System& s, bool on);

// The type list of the current portfolio (15 rows: code, description,
// include flag), starting on `code` when it is in the table.  Enter copies
// the highlighted code into `code` and returns Enter; Esc or ALT-X leave
// `code` as it was.  No current portfolio: line 211, Esc.
KeyCode pick_security_type(System& s, std::string& code);

}  // namespace orx
