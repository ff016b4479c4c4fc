// The current portfolio's holdings (Shift-F8): the securities it holds,
// 15 a page, by symbol, type, name, quantity, cost and market value.
// Enter makes the highlighted security current, F4 finds it by symbol or
// name.  holding_list itself is declared in portfolio/portfolio.h.
#pragma once

#include <vector>

#include "system/system.h"

namespace orx {

// The indexes (into master.holdings, parallel to master.securities) of the
// holdings shown: those with a quantity or an open lot.
std::vector<int> held_securities(const System& s);

}  // namespace orx
