// The state of the prices layer.
//
// Prices, history, alerts and hot lists: the current-price file, the trading dates, the alert list.
#pragma once

#include "portfolio/state.h"

namespace orx {

struct PricesState : PortfolioState {
  explicit PricesState(Pc& machine) : PortfolioState(machine) {}
};

}  // namespace orx
