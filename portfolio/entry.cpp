// Entry points not built yet: each does the least its caller needs.
#include "portfolio/portfolio.h"

namespace orx {

void flush_pending_update(PortfolioState& s) {
  s.pending_update = false;
}

int security_work(PortfolioState& /*s*/, int /*from_menu*/, int /*screen*/) {
  return 27;
}

int account_list(PortfolioState& /*s*/, int /*from_menu*/) {
  return 27;
}

int year_end(PortfolioState& /*s*/) {
  return 27;
}

int worksheet_export(PortfolioState& /*s*/) {
  return 27;
}

int portfolio_list(PortfolioState& /*s*/, int /*from_menu*/, int /*mode*/) {
  return 27;
}

int security_type_table(PortfolioState& /*s*/, const char* /*types*/, int /*type_index*/, int /*from_menu*/, int /*mode*/) {
  return 27;
}

int security_list(PortfolioState& /*s*/, int /*from_menu*/, int /*mode*/) {
  return 27;
}

int holding_list(PortfolioState& /*s*/, int /*from_menu*/) {
  return 27;
}

int account_key_screen(PortfolioState& /*s*/, int /*from_menu*/) {
  return 27;
}

}  // namespace orx
