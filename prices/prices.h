// The entry points of the price subsystem that the start-up and the main loop call.
//
// A screen returns the key that closed it (27 when it did nothing).
#pragma once

#include "system/system.h"

namespace orx {

// loads the price-alert list; 0 or -1
int load_alert_list(System& s);
// checks the alerts once at start-up
void alert_startup_check(System& s);
// the price information screen
int price_information(System& s, int from_menu);
// the quick price view (F9)
int quick_price_view(System& s, int from_menu);
// historical prices (0) or the market index (1)
int historical_prices(System& s, int from_menu, int market_index);
// the hot lists
int hot_lists(System& s);

}  // namespace orx
