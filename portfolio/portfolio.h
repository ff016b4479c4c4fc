// The entry points of the portfolio subsystem that the start-up and the
// main loop call.
//
// A screen returns the key that closed it (27 when it did nothing).
#pragma once

#include <string>

#include "portfolio/master_files.h"
#include "system/system.h"

namespace orx {

// compute_capacities, load_master_lists and current_portfolio_code: see
// portfolio/master_files.h.
// revalues every holding and the portfolio totals when a posting set the flag
void flush_pending_update(System& s);
// chooses a portfolio and a security, then transaction entry (0), splits (1) or the history (2)
int security_work(System& s, int from_menu, int screen);
// the brokerage-account list leading to each account's cash register
int account_list(System& s, int from_menu);
// year-end processing
int year_end(System& s);
// the import of purchase transactions from a worksheet or a text file
int import_transactions(System& s);
// the portfolio list (F5, Shift-F5); returns the key that closed it
int portfolio_list(System& s, int from_menu, int mode);
// the security-type table (F7, Shift-F7)
int security_type_table(System& s, const char* types, int type_index, int from_menu, int mode);
// the security list (F8)
int security_list(System& s, int from_menu, int mode);
// the current portfolio's holdings (Shift-F8)
int holding_list(System& s, int from_menu);
// the screen of ALT-K
int account_key_screen(System& s, int from_menu);

}  // namespace orx
