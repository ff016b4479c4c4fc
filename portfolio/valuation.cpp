// The holding totals, the HoldingRecord update and the lot gains (see
// valuation.h).  Splits are in split.cpp, the flush in revaluation.cpp.
#include "portfolio/valuation.h"

#include <cmath>
#include <cstring>

#include "core/files.h"
#include "core/price_record.h"
#include "portfolio/master_io.h"
#include "portfolio/portfolio.h"
#include "portfolio/transactions.h"

namespace orx {

namespace {

// The security whose holding is current (its record number is the
// holding's security number).
const SecurityRecord* security_of_current(const System& s) {
  const SecurityRecord* sec = current_security_record(s);
  // Without a current holding (index below 0 or past the table) the answer is null. The callers
  // rely on this test: they index master.holdings with current_holding and make no check of their
  // own.
  if (!sec || s.portfolio.current_holding < 0 ||
      static_cast<std::size_t>(s.portfolio.current_holding) >= s.portfolio.master.holdings.size())
    return nullptr;
  return sec;
}

}  // namespace

int read_current_price(System& s, const SecurityRecord& security, CurrentPrice& out) {
  out = CurrentPrice{};
  const int n = price_record(security);
  master::RecordFile f(s, master::portfolio_path(s, "price.cur"), static_cast<int>(price_layout::length));
  // An unreadable file is reported before the record number is looked at, so -1 comes back even
  // for a security that has no price record.
  const int total = f.record_total();
  if (total < 0) return -1;
  if (n < 0 || n >= total) return 0;  // no price record: a price of 0
  std::optional<Bytes> rec = f.read(n);
  if (!rec) return -1;
  out = price_of_record(*rec);
  return 0;
}

CurrentPrice price_of_record(ByteView rec) {
  CurrentPrice p;
  if (rec.size() < price_layout::length) return p;
  if (!field_is_blank(rec, price_layout::last.offset, 8)) {
    const double v = get_f64(rec, price_layout::last.offset);
    // A stored NaN or infinity leaves the price at 0, since it would otherwise spread into every
    // sum built on it.
    if (std::isfinite(v)) p.price = v;
  }
  if (!field_is_blank(rec, price_layout::date.offset, price_layout::date.width))
    p.date = get_text(rec, price_layout::date.offset, price_layout::date.width);
  return p;
}

// Only the basis carries m; the price-quantity sum does not, and the cost is the lot's own amount.
// With m 1, a long lot of 100 at 5 and an 'H' lot of 40 at 6 give net quantity 60, basis 500 - 240
// = 260, quantity sum 140 and price-quantity sum 500 + 240 = 740.
void add_to_sums(LotSums& t, const TransactionRecord& lot, double m) {
  const double q = quantity_a(lot);
  if (q == 0) return;  // sold out: still in the chain, no longer counted
  t.quantity_sum += q;
  t.price_quantity_sum += price_a(lot) * q;
  t.total_commission += commission_a(lot);
  if (lot.bytes[transaction_layout::lot_code.offset] != 'H') {
    t.net_quantity += q;
    t.long_quantity += q;
    t.basis += price_a(lot) * q * m;
    t.total_cost += amount_a(lot);
  } else {
    t.net_quantity -= q;
    t.short_quantity += q;
    t.basis -= price_a(lot) * q * m;
    t.total_cost -= amount_a(lot);
  }
}

HoldingTotals totals_of(const LotSums& sums, double price, double m) {
  HoldingTotals t;
  t.price = price;
  t.net_quantity = sums.net_quantity;
  t.long_quantity = sums.long_quantity;
  t.short_quantity = sums.short_quantity;
  t.total_cost = sums.total_cost;
  t.total_commission = sums.total_commission;
  // Dividing by m turns the basis back into a price per unit. With basis 260, net 60 and m 1 this
  // is 4.33, so at price 7 the gain is 420 - 260 = 160 less commission; the average is then
  // replaced by 740 / 140 = 5.29. The gain must therefore be worked out between the two.
  if (t.net_quantity != 0) t.average_price = sums.basis / t.net_quantity / m;
  t.unrealized_gain = t.net_quantity * price * m - t.net_quantity * t.average_price * m -
                      t.total_commission;
  // The price shown is the quantity-weighted average over every open lot,
  // long and short alike; the gain above stays.
  if (sums.quantity_sum != 0) t.average_price = sums.price_quantity_sum / sums.quantity_sum;
  return t;
}

// `kept` may be null, but must not be the vector passed as `lots`: it is cleared before the lots
// are read.
HoldingTotals holding_totals(const std::vector<TransactionRecord>& lots, double price, double m,
                             std::vector<TransactionRecord>* kept) {
  LotSums sums;
  if (kept) kept->clear();
  for (const TransactionRecord& lot : lots) {
    if (kept && quantity_a(lot) != 0) kept->push_back(lot);
    add_to_sums(sums, lot, m);
  }
  return totals_of(sums, price, m);
}

void compute_lot_gains(std::vector<TransactionRecord>& lots, double price, double m) {
  for (TransactionRecord& lot : lots) {
    const double value = quantity_a(lot) * price * m;
    // A long lot with amount 500 now worth 700 gains 200, a short one loses 200. The side is
    // decided by long_lot_codes here but by 'H' in add_to_sums, so a new lot code has to suit both
    // tests.
    set_gain(lot, code_in(long_lot_codes, lot_code(lot)[0]) ? value - amount_a(lot)
                                                            : amount_a(lot) - value);
  }
}

void revalue_holding(HoldingRecord& h, double price) {
  const double m = price_multiplier(type_code(h));
  const double value = price * quantity(h) * m;
  set_market_value(h, value);
  set_unrealized_gain(h, value - cost(h));
  // Uses the unrealized gain stored just above, so it has to come last.
  set_total_gain(h, income(h) + unrealized_gain(h));
}

namespace {

// The security number rather than the holding's index makes the key, and the portfolio's code
// keeps apart two portfolios that hold the same security. The portfolio index is not checked, so a
// portfolio must be current.
std::pair<std::string, int> count_key(const System& s, const HoldingRecord& h) {
  return {code(s.portfolio.master.portfolios[static_cast<std::size_t>(s.portfolio.current_portfolio)]),
          security_number(h)};
}

// Comparing bits is stricter than ==: 0.0 and -0.0 differ, and a NaN equals itself when its bits
// match.
std::uint64_t bits_of(double v) {
  std::uint64_t b = 0;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// Keeps the sums as the count of the holding in the state it is in now.
void keep_count(System& s, const HoldingRecord& h, const LotSums& sums) {
  CountedHolding& c = s.portfolio.counted[count_key(s, h)];
  c.first_lot = first_lot(h);
  c.last_lot = last_lot(h);
  // Once this number has moved on, holding_count no longer accepts the count.
  c.units_undone = s.files.units_undone;
  c.sums = sums;
}

}  // namespace

int rebuild_holding_totals(System& s) {
  PortfolioState& p = s.portfolio;
  // Emptied before anything can fail, so that after -1 no other holding's lots or totals are left
  // behind.
  p.lots.clear();
  p.totals = HoldingTotals{};
  const SecurityRecord* sec = security_of_current(s);
  if (!sec) return -1;
  const HoldingRecord holding = p.master.holdings[static_cast<std::size_t>(p.current_holding)];
  CurrentPrice price;
  if (read_current_price(s, *sec, price) < 0) return -1;
  std::vector<TransactionRecord> chain;
  if (load_lots(s, holding, chain) != MasterResult::ok) return -1;
  const double m = price_multiplier(type_code(holding));
  LotSums sums;
  for (const TransactionRecord& lot : chain) add_to_sums(sums, lot, m);
  p.totals = totals_of(sums, price.price, m);
  p.totals.price_date = price.date;
  // The count is kept before update_holding_record stores the new quantity and cost. Until the
  // record agrees with these sums, holding_count turns the count down.
  keep_count(s, holding, sums);
  // The open lots move into the lot table (the chain is not used again).
  p.lots.reserve(chain.size());
  for (TransactionRecord& lot : chain)
    if (quantity_a(lot) != 0) p.lots.push_back(std::move(lot));
  compute_lot_gains(p.lots, price.price, m);
  return 0;
}

const LotSums* holding_count(System& s) {
  const HoldingRecord* h = security_of_current(s) ? current_holding_record(s) : nullptr;
  if (!h) return nullptr;
  const auto it = s.portfolio.counted.find(count_key(s, *h));
  if (it == s.portfolio.counted.end()) return nullptr;
  const CountedHolding& c = it->second;
  // The count is good only while the chain has the same ends, no further unit was undone, and the
  // record's quantity and cost are bit for bit those of the sums. A count that fails stays in the
  // map until the next keep_count replaces it.
  const bool holds =
      c.first_lot == first_lot(*h) && c.last_lot == last_lot(*h) &&
      c.units_undone == s.files.units_undone &&
      bits_of(quantity(*h)) == bits_of(c.sums.net_quantity) &&
      bits_of(cost(*h)) == bits_of(c.sums.total_cost);
  return holds ? &c.sums : nullptr;
}

// The HoldingRecord must already name the new lot as its last one, because keep_count takes the
// chain's ends from it.
int add_appended_lot(System& s, const LotSums& before, const TransactionRecord& lot) {
  PortfolioState& p = s.portfolio;
  p.lots.clear();
  p.totals = HoldingTotals{};
  const SecurityRecord* sec = security_of_current(s);
  if (!sec) return -1;
  const HoldingRecord& holding = p.master.holdings[static_cast<std::size_t>(p.current_holding)];
  CurrentPrice price;
  if (read_current_price(s, *sec, price) < 0) return -1;
  const double m = price_multiplier(type_code(holding));
  // Copied first, since `before` may refer to the very entry that keep_count overwrites below.
  // Sums of net 60 and cost 260 plus a long lot of 40 with amount 200 become net 100 and cost 460.
  LotSums sums = before;
  add_to_sums(sums, lot, m);
  p.totals = totals_of(sums, price.price, m);
  p.totals.price_date = price.date;
  keep_count(s, holding, sums);
  return 0;
}

// The totals must be those of the current holding, so rebuild_holding_totals or add_appended_lot
// has to succeed first.
int update_holding_record(System& s) {
  PortfolioState& p = s.portfolio;
  HoldingRecord* h = current_holding_record(s);
  const SecurityRecord* sec = security_of_current(s);
  if (!h || !sec) return -1;
  CurrentPrice price;
  if (read_current_price(s, *sec, price) < 0) return -1;
  const HoldingRecord before = *h;
  set_quantity(*h, p.totals.net_quantity);
  set_cost(*h, p.totals.total_cost);
  // Revaluing reads the quantity and cost from the record, so both are set before it.
  revalue_holding(*h, price.price);
  WriteUnit unit(s);
  // If the unit cannot begin, write or commit, the record in memory goes back to its old values
  // and still matches the file.
  if (!unit.began() || write_current_holding(s) < 0 || unit.commit() < 0) {
    *h = before;
    return -1;
  }
  // Set only after the commit; flush_pending_update does nothing until then.
  p.pending_update = true;
  return 0;
}

void flush_pending_update(System& s) {
  // The result is dropped: a failed flush leaves the flag set, so the next call tries again.
  if (s.portfolio.pending_update) revalue_portfolios(s);
}

}  // namespace orx
