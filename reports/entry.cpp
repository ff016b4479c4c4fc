// Entry points not built yet: each does the least its caller needs.
#include "reports/reports.h"

namespace orx {

int holdings_by_portfolio_report(ReportsState& /*s*/, int /*which*/) {
  return 27;
}

int transactions_report(ReportsState& /*s*/, int /*which*/) {
  return 27;
}

int income_report(ReportsState& /*s*/, int /*which*/) {
  return 27;
}

int holdings_by_security_report(ReportsState& /*s*/) {
  return 27;
}

int price_history_report(ReportsState& /*s*/) {
  return 27;
}

int report_writer(ReportsState& /*s*/, int /*from_menu*/) {
  return 27;
}

}  // namespace orx
