// Entry points not built yet: each does the least its caller needs.
#include "prices/prices.h"

namespace orx {

int load_current_prices(PricesState& /*s*/) {
  return 0;
}

int load_alert_list(PricesState& /*s*/) {
  return 0;
}

void alert_startup_check(PricesState& /*s*/) {}

int price_information(PricesState& /*s*/, int /*from_menu*/) {
  return 27;
}

int quick_price_view(PricesState& /*s*/, int /*from_menu*/) {
  return 27;
}

int historical_prices(PricesState& /*s*/, int /*from_menu*/, int /*market_index*/) {
  return 27;
}

int hot_lists(PricesState& /*s*/) {
  return 27;
}

}  // namespace orx
