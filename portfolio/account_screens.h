// The brokerage-account list (menu 0 item 2, and ALT-K everywhere) and the
// account edit form.
//
// The list shows 14 accounts a page by code and include flag.  Enter opens
// the highlighted account's cash register (with no accounts: line 226), F2
// adds, F3 changes, F4 finds, ALT-D deletes after a confirmation.  I edits
// the include flag in place by its first letter: the flag is rewritten as
// "YES" when the letter is Y and as "NO " otherwise.  In the include-flag
// mode (the reports' selection list) Enter, I and the space bar flip the
// flags instead.  account_list and account_key_screen themselves are
// declared in portfolio/portfolio.h.
#pragma once

#include "portfolio/records.h"
#include "system/system.h"
#include "ui/keys.h"

namespace orx {

// The account list in the given mode (list_mode_maintain or
// list_mode_include); returns the key that closed it.
KeyCode account_list_in_mode(System& s, int from_menu, int mode);

// Edits r in the account form until it is saved with a code (F2: returns
// F2) or abandoned (Esc or ALT-X).
KeyCode edit_account_form(System& s, AccountRecord& r);

// The cash register of the account at index; returns the key that closed
// it.
KeyCode run_cash_register(System& s, int account_index);

}  // namespace orx
