// The holding totals, the HoldingRecord update and the lot gains (see
// valuation.h).  Splits are in split.cpp, the flush in revaluation.cpp.
#include "portfolio/valuation.h"

#include <cmath>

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
    if (std::isfinite(v)) p.price = v;
  }
  if (!field_is_blank(rec, price_layout::date.offset, price_layout::date.width))
    p.date = get_text(rec, price_layout::date.offset, price_layout::date.width);
  return p;
}

HoldingTotals holding_totals(const std::vector<TransactionRecord>& lots, double price, double m,
                             std::vector<TransactionRecord>* kept) {
  HoldingTotals t;
  t.price = price;
  double quantity_sum = 0;
  double price_quantity_sum = 0;
  double basis = 0;  // the cost-basis value, price A x q x m
  if (kept) kept->clear();
  for (const TransactionRecord& lot : lots) {
    const double q = quantity_a(lot);
    if (q == 0) continue;  // sold out: still in the chain, no longer counted
    if (kept) kept->push_back(lot);
    quantity_sum += q;
    price_quantity_sum += price_a(lot) * q;
    t.total_commission += commission_a(lot);
    if (lot.bytes[transaction_layout::lot_code.offset] != 'H') {
      t.net_quantity += q;
      t.long_quantity += q;
      basis += price_a(lot) * q * m;
      t.total_cost += amount_a(lot);
    } else {
      t.net_quantity -= q;
      t.short_quantity += q;
      basis -= price_a(lot) * q * m;
      t.total_cost -= amount_a(lot);
    }
  }
  if (t.net_quantity != 0) t.average_price = basis / t.net_quantity / m;
  t.unrealized_gain = t.net_quantity * price * m - t.net_quantity * t.average_price * m -
                      t.total_commission;
  // The price shown is the quantity-weighted average over every open lot,
  // long and short alike; the gain above stays.
  if (quantity_sum != 0) t.average_price = price_quantity_sum / quantity_sum;
  return t;
}

void compute_lot_gains(std::vector<TransactionRecord>& lots, double price, double m) {
  for (TransactionRecord& lot : lots) {
    const double value = quantity_a(lot) * price * m;
    set_gain(lot, code_in(long_lot_codes, lot_code(lot)[0]) ? value - amount_a(lot)
                                                            : amount_a(lot) - value);
  }
}

void revalue_holding(HoldingRecord& h, double price) {
  const double m = price_multiplier(type_code(h));
  const double value = price * quantity(h) * m;
  set_market_value(h, value);
  set_unrealized_gain(h, value - cost(h));
  set_total_gain(h, income(h) + unrealized_gain(h));
}

int rebuild_holding_totals(System& s) {
  PortfolioState& p = s.portfolio;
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
  p.totals = holding_totals(chain, price.price, m, nullptr);
  p.totals.price_date = price.date;
  // The open lots move into the lot table (the chain is not used again).
  p.lots.reserve(chain.size());
  for (TransactionRecord& lot : chain)
    if (quantity_a(lot) != 0) p.lots.push_back(std::move(lot));
  compute_lot_gains(p.lots, price.price, m);
  return 0;
}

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
  revalue_holding(*h, price.price);
  WriteUnit unit(s);
  if (!unit.began() || write_current_holding(s) < 0 || unit.commit() < 0) {
    *h = before;
    return -1;
  }
  p.pending_update = true;
  return 0;
}

void flush_pending_update(System& s) {
  if (s.portfolio.pending_update) revalue_portfolios(s);
}

}  // namespace orx
