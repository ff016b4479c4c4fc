// The start-up steps of the price subsystem and its main-menu entries.
#include "prices/alert_screens.h"
#include "prices/alerts.h"
#include "prices/current_prices.h"
#include "prices/history_screens.h"
#include "prices/prices.h"

namespace orx {

int load_alert_list(System& s) { return load_alerts(s); }

void alert_startup_check(System& s) { check_alerts(s); }

int historical_prices(System& s, int from_menu, int market_index) {
  return price_history(s, from_menu, market_index);
}

}  // namespace orx
