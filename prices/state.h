// The state of the price subsystem: current prices, price history, alerts, hot lists.
#pragma once

#include <string>
#include <vector>

#include "core/record.h"

namespace orx {

struct PricesState {
  // "mm/dd/yy"; set at start-up, the trading date also by its dialog and by
  // a price date typed in the editor.
  std::string trading_date = "        ";
  std::string previous_trading_date = "        ";
  bool prices_changed = false;    // a price was typed since the list opened
  bool quick_view_open = false;   // F9 is not opened inside itself
  // The alert list as loaded from alert.dat (80-byte records, list order).
  std::vector<Bytes> alerts;
  bool action_lit = false;  // the two indicators of the top line
  bool price_lit = false;
  // The start date entered last in the history form this run ("mm/dd/yy"),
  // the one a new entry starts with.
  std::string history_start_date = "        ";
};

}  // namespace orx
