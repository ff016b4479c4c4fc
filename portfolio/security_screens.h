// The security list (F8; its include-flag mode for the selection lists),
// the security edit form, and the choice of a portfolio and a security that
// starts transaction entry, splits and the transaction history.
//
// The list needs a current portfolio (the types a security may have are
// that portfolio's).  It shows 14 securities a page by symbol, type, name
// and include flag: Enter makes the highlighted one current, F2 adds, F3
// changes, F4 finds, ALT-D deletes after a confirmation (never the current
// security), I flips the include flag.  security_list and security_work
// themselves are declared in portfolio/portfolio.h.
#pragma once

#include "portfolio/records.h"
#include "system/system.h"
#include "ui/keys.h"

namespace orx {

// The screens of security_work: 0 transaction entry, 1 splits and stock
// dividends, 2 the transaction history.
enum class SecurityWork { entry = 0, splits = 1, history = 2 };

// Edits r in the security form until it is saved with a symbol and a type
// of the current portfolio's table (F2: returns F2) or abandoned (Esc or
// ALT-X).  A blank type is shown as S; F7 on the type field opens the type
// list and copies the chosen code.
KeyCode edit_security_form(System& s, SecurityRecord& r);

// The screen security_work hands the chosen security to (transaction entry,
// splits, the history); returns the key that closed it.
KeyCode run_security_work_screen(System& s, SecurityWork screen);

}  // namespace orx
