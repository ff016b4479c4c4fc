// The state of the portfolio layer.
//
// Portfolio records and transactions: the master lists, the current portfolio, security and holding, the pending-update flag.
#pragma once

#include "ui/state.h"

namespace orx {

struct PortfolioState : UiState {
  explicit PortfolioState(Pc& machine) : UiState(machine) {}
  int current_portfolio = -1;  // index into the portfolio table, -1 = none
  int current_security = -1;
  int current_holding = -1;
  int portfolio_count = 0;
  int security_count = 0;
  bool pending_update = false;  // a posting, import or price change awaits the flush
};

}  // namespace orx
