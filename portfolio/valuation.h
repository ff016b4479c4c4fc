// Valuation: the current holding's totals from its open lots, the
// HoldingRecord's stored values, each open lot's unrealized gain; splits
// and stock dividends; the pending-update flush of every portfolio.
//
// Reads price.cur (the security's last price and its date, through the
// security's price record number; a missing record or a blank slot is a
// price of 0) and buy.tr (a holding's lot chain); writes the HoldingRecords
// of the .sym files, the PortfolioRecords' totals, the lots and closing
// records a split changes, and price.cur's price when a split is newer.
//
// The lot table and the totals live in s.portfolio.lots and
// s.portfolio.totals.  A holding's realized gain is kept from its closing
// records (the closing procedure adds their gains; the history's delete
// takes them back): nothing here recomputes it.
#pragma once

#include <string>
#include <vector>

#include "portfolio/master_files.h"

namespace orx {

struct System;

// The current holding's totals rebuilt from its open lots (the lot table
// loaded); the count is kept (PortfolioState::counted).  0 or -1.
int rebuild_holding_totals(System& s);

// The kept count of the current holding's lots when it still holds (see
// CountedHolding), so that a lot appended at its chain's end can be added
// to it; nullptr otherwise.
const LotSums* holding_count(System& s);
// The current holding's totals after `lot` was appended at its chain's
// end: the count `before` the append (holding_count then) plus the lot,
// kept as the holding's count; the lot table is left empty
// (rebuild_holding_totals fills it).  0, or -1 when the price cannot be
// read.
int add_appended_lot(System& s, const LotSums& before, const TransactionRecord& lot);

// The current HoldingRecord updated from the totals and written; the
// portfolio marked changed.  0 or -1.
int update_holding_record(System& s);

// -------------------------------------------------------------- pieces

// The security's current price and its date from price.cur (price 0 and
// date "" when it has none).  0, or -1 when the file cannot be read.
struct CurrentPrice {
  double price = 0;
  std::string date;
};
int read_current_price(System& s, const SecurityRecord& security, CurrentPrice& out);
// The same from a price.cur record's bytes.
CurrentPrice price_of_record(ByteView rec);

// A lot added to the sums (one whose quantity A is 0 adds nothing); m is
// the holding type's price multiplier.
void add_to_sums(LotSums& sums, const TransactionRecord& lot, double m);
// The totals the sums give at price `price`.
HoldingTotals totals_of(const LotSums& sums, double price, double m);

// The totals of a holding's lots at price `price` (steps 1 to 5): the lots
// whose quantity A is not exactly 0 are kept in `kept`, in chain order.
// m is the holding type's price multiplier.
HoldingTotals holding_totals(const std::vector<TransactionRecord>& lots, double price, double m,
                             std::vector<TransactionRecord>* kept);

// Each lot's unrealized gain at price `price` into its gain field: for a
// long lot (codes "BDGR") value - cost, for a short one cost - value.
// The rebuild fills the lot table's copies only: buy.tr is not written
// for a gain that changes with every price.
void compute_lot_gains(std::vector<TransactionRecord>& lots, double price, double m);

// A HoldingRecord revalued at price `price`: market value = price x
// quantity x m, unrealized gain = market value - cost, total gain =
// income + unrealized gain.  Quantity, cost and realized gain are kept.
void revalue_holding(HoldingRecord& h, double price);

// ------------------------------------------ splits and stock dividends

enum class SplitKind : char { split = 'S', dividend = 'D' };

struct SplitParameters {
  SplitKind kind = SplitKind::split;
  std::string date;         // mm/dd/yy: lots acquired on or before it are split
  double new_count = 1;     // a split of new_count for old_count
  double old_count = 1;
  double percentage = 0;    // a stock dividend of this many percent
};

enum class SplitResult {
  done = 0,
  nothing,           // a count is 0: nothing happens
  refused,           // a stock dividend of -100 percent or less, a factor not above 0
  bad_security,      // the index is outside the security table
  file_error,        // nothing was changed (the write unit rolled back)
  damaged,           // a chain is damaged (master.damage): nothing was changed
};

// The factor: new / old for a split, (100 + percentage) / 100 for a stock
// dividend.  nothing or refused leave `factor` 0.
SplitResult split_factor(const SplitParameters& p, double& factor);

// Applies the split or stock dividend to the security at `security_index`
// in each portfolio of `portfolios` (indices into master.portfolios):
// every lot acquired on or before the date whose quantity A is not 0 gets
// quantity x factor and price / factor (cost unchanged), its opening
// quantity grows by the new shares, and a closing record of the new shares
// (quantity B, the new price, gain 0) joins its closing chain.  Each
// holding is revalued; when the split date is on or after the price date,
// price.cur's price becomes price / factor, dated the split date.  One
// write unit: all of it or nothing.  Sets the pending-update flag.
SplitResult apply_split(System& s, int security_index, const SplitParameters& p,
                        const std::vector<int>& portfolios);

// ------------------------------------------------- pending-update flush

// Revalues every holding of every portfolio at the current prices and
// rebuilds the PortfolioRecords' totals (cost, market value, total gain),
// as one write unit that rewrites only the records whose bytes change.
// Each .sym and price.cur is read once.  Clears the flag; on a failure
// nothing changes and the flag stays set.  0 or -1.
int revalue_portfolios(System& s);

}  // namespace orx
