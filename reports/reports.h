// The entry points of this subsystem that the start-up and the main loop call.
//
// A screen returns the key that closed it (27 when it did nothing).
#pragma once

#include "system/system.h"

namespace orx {

// The standard reports (reports/standard_reports.h).  Each returns 27 when
// a step before the output was abandoned (the definition could not be
// loaded, the option list was left), and 0 once the output opened, even
// when Esc stopped it; holdings by portfolio returns -1 for a definition
// it cannot load.  `which` chooses the definition (0 or 1).
// holdings by portfolio (0), their gains and income (1)
int holdings_by_portfolio_report(System& s, int which);
// transactions by brokerage account (0), realized gains by portfolio (1)
int transactions_report(System& s, int which);
// income (0) or reinvestments (1) by security
int income_report(System& s, int which);
// holdings by security
int holdings_by_security_report(System& s);
// the daily price history (27 also when the history list cannot be read)
int price_history_report(System& s);
// the report writer
int report_writer(System& s, int from_menu);

}  // namespace orx
