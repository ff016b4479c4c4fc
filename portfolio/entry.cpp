// Entry points not built yet: each does the least its caller needs.
#include "portfolio/portfolio.h"
#include "portfolio/valuation.h"

namespace orx {

void flush_pending_update(System& s) {
  if (s.portfolio.pending_update) revalue_portfolios(s);
}

}  // namespace orx
