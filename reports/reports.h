// The entry points of this subsystem that the start-up and the main loop call.
//
// Each returns at once until the screen or step behind it is built; a screen
// returns the key that closed it (27 when it did nothing).
#pragma once

#include "core/app/system.h"

namespace orx {

// holdings by portfolio
int holdings_by_portfolio_report(System& s, int which);
// transactions
int transactions_report(System& s, int which);
// income (0) or reinvestments (1) by security
int income_report(System& s, int which);
// holdings by security
int holdings_by_security_report(System& s);
// the daily price history
int price_history_report(System& s);
// the report writer
int report_writer(System& s, int from_menu);

}  // namespace orx
