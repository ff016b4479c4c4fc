// Entry points not built yet: each does the least its caller needs.
#include "reports/reports.h"

namespace orx {

int holdings_by_portfolio_report(System& /*s*/, int /*which*/) {
  return 27;
}

int transactions_report(System& /*s*/, int /*which*/) {
  return 27;
}

int income_report(System& /*s*/, int /*which*/) {
  return 27;
}

int holdings_by_security_report(System& /*s*/) {
  return 27;
}

int price_history_report(System& /*s*/) {
  return 27;
}

}  // namespace orx
