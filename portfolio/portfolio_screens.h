// The portfolio list (F5; Shift-F5 ticks include flags) and the portfolio
// edit form.
//
// The list shows 15 portfolios a page by code, name, type, year end and
// include flag.  Enter makes the highlighted portfolio current, F2 adds,
// F3 changes, F4 finds, ALT-D deletes after a confirmation, I flips the
// include flag.  In the include-flag mode Enter, I and the space bar flip
// the flags and F10 or Esc leave.  portfolio_list itself is declared in
// portfolio/portfolio.h.
#pragma once

#include "portfolio/records.h"
#include "system/system.h"
#include "ui/keys.h"

namespace orx {

// Edits r in the portfolio form until it is saved with valid fields (F2:
// returns F2) or abandoned (Esc or ALT-X: r may hold the abandoned edit).
KeyCode edit_portfolio_form(System& s, PortfolioRecord& r);

}  // namespace orx
