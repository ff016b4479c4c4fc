#include "ui/texts.h"
// Year-end processing (menu 0 item 4): the lots acquired on or before a
// cut-off date and sold out by it leave their holdings' chains (with their
// closing records), and the cash records
// dated on or before it leave their accounts' registers, for the
// portfolios the option list of yearend.inf chooses.
//
// An account keeps its balances: the records it loses are replaced by one
// record dated the cut-off that carries their sum ("BALANCE FORWARD",
// code + for a receipt, - for a payment), so every balance after the
// cut-off is what it was.  The whole year end is one write unit: a kill at
// any moment leaves every portfolio as it was before or as it is after.
#pragma once

#include <string_view>

namespace orx {

struct System;

inline constexpr std::string_view balance_forward_text = "BALANCE FORWARD";

// The screen (year_end_screen.cpp): the option list, then the clean-up
// under a working notice.  27 when the option list was left
// with Esc, -1 on a file failure (nothing is changed), 0 otherwise.
int year_end(System& s);

// The clean-up alone, for the cut-off date (mm/dd/yy) and the portfolio
// filter the report options hold; shows nothing.  0 or -1 (nothing is
// changed; the master tables may no longer follow the files: read them
// again).
int clear_year(System& s, std::string_view cut_off);

}  // namespace orx
