// Entry points not built yet: each does the least its caller needs.
#include "prices/prices.h"

namespace orx {

int load_current_prices(System& /*s*/) {
  return 0;
}

int load_alert_list(System& /*s*/) {
  return 0;
}

void alert_startup_check(System& /*s*/) {}

int price_information(System& /*s*/, int /*from_menu*/) {
  return 27;
}

int quick_price_view(System& /*s*/, int /*from_menu*/) {
  return 27;
}

int historical_prices(System& /*s*/, int /*from_menu*/, int /*market_index*/) {
  return 27;
}

int hot_lists(System& /*s*/) {
  return 27;
}

}  // namespace orx
