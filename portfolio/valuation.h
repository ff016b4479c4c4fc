// Valuation: the current holding's totals from its open lots, the
// HoldingRecord's stored values, each open lot's unrealized gain; splits
// and stock dividends; the pending-update flush of every portfolio.
#pragma once

namespace orx {

struct System;

// The current holding's totals rebuilt from its open lots (the lot table
// loaded).  0 or -1.
int rebuild_holding_totals(System& s);

// The current HoldingRecord updated from the totals and written; the
// portfolio marked changed.  0 or -1.
int update_holding_record(System& s);

}  // namespace orx
