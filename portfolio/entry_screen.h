// The transaction-entry screen of the current holding: the open lots (7 a
// page, with their unrealized gain), the holding's totals, and the entry
// line on row 21 where one transaction at a time is typed and accepted
// with F2.  A closing or a transfer asks for its lots in the lot selection
// window; every posting asks for its account in the account window.
//
// Screen strings: 128 to 133 the entry line's column headings (sales and
// short sales of bonds, of options and futures, of the rest; then every
// other code of the same three kinds), 134 the lot list's headings, 135
// the entry screen's key line, 136 the lot selection window's key line,
// 137 the account window's labels; the messages of portfolio/posting.h.
#pragma once

#include <vector>

#include "system/system.h"
#include "portfolio/posting.h"
#include "ui/keys.h"

namespace orx {

// The entry screen of the current holding; returns the key that left it
// (Esc or ALT-X).
KeyCode transaction_entry(System& s);

// The lot selection window for a transaction of `code` over the loaded
// lot table: `marks` (record numbers) in and out; the quantity marked so
// far is shown against `to_close` (the quantity of a sale or cover).  F2
// accepts (returns F2), Esc or ALT-X leave with the marks as they stand.
KeyCode select_lots(System& s, char code, double to_close, std::vector<int>& marks);

// The account window in its receiving or paying form: the account and
// broker codes, the accrued interest for bonds, two price-alert limits.
// F2 or F10 return F2 with the choices filled; Esc or ALT-X return their
// key and leave `choices` as it was.
KeyCode account_window(System& s, bool receiving, bool bond, PostingChoices& choices);

// The transaction-history screen of the current holding (its own file,
// portfolio/history_screen.cpp); returns the key that left it.  With no
// transactions it says so (line 235) and returns Esc.
KeyCode transaction_history(System& s);

// The split and stock-dividend screen of the current security
// (portfolio/split_screen.cpp); returns the key that left it.
KeyCode split_screen(System& s);

}  // namespace orx
