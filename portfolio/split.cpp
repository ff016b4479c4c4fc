// Stock splits and stock dividends across the chosen portfolios (see
// valuation.h).
//
// For each chosen portfolio the security's lots are walked in chain order;
// a lot acquired on or before the split date that still holds a quantity
// gets its new shares: quantity x factor, price / factor, opening quantity
// + the new shares, its cost (amount A) and commission unchanged, and a
// closing record of the new shares (quantity B, the new price, amounts 0,
// gain 0) appended to its closing chain.  A sold-out lot (quantity A 0) is
// passed over.  The holding is then revalued from its lots.  All of it,
// and the current price's rewrite, is one write unit.
#include <cmath>
#include <set>

#include "core/files.h"
#include "core/numbers.h"
#include "core/price_record.h"
#include "portfolio/master_io.h"
#include "portfolio/transactions.h"
#include "portfolio/valuation.h"

namespace orx {

namespace {

std::optional<HoldingRecord> read_holding(System& s, int portfolio, int n) {
  const PortfolioRecord& p = s.portfolio.master.portfolios[static_cast<std::size_t>(portfolio)];
  master::RecordFile f(s, master::portfolio_path(s, portfolio_file_name(code(p), ".sym")),
                       static_cast<int>(holding_layout::length));
  const int total = f.record_total();
  if (n < 0 || total < 0 || n >= total) return std::nullopt;
  std::optional<Bytes> b = f.read(n);
  if (!b) return std::nullopt;
  return HoldingRecord{std::move(*b)};
}

SplitResult of(MasterResult r) {
  return r == MasterResult::damaged ? SplitResult::damaged : SplitResult::file_error;
}

// price.cur's price / factor, dated the split date, when the split is not
// older than the price.  The new price into `price`.
SplitResult rewrite_price(System& s, const SecurityRecord& sec, const SplitParameters& p,
                          double factor, double& price) {
  master::RecordFile f(s, master::portfolio_path(s, "price.cur"), static_cast<int>(price_layout::length));
  const int n = price_record(sec);
  const int total = f.record_total();
  if (total < 0) return SplitResult::file_error;
  price = 0;
  if (n < 0 || n >= total) return SplitResult::done;  // no price record: nothing to rewrite
  std::optional<Bytes> rec = f.read(n);
  if (!rec) return SplitResult::file_error;
  CurrentPrice now = price_of_record(*rec);
  price = now.price;
  if (field_is_blank(*rec, price_layout::last.offset, 8)) return SplitResult::done;
  if (!now.date.empty() && date_key(p.date) < date_key(now.date)) return SplitResult::done;
  price = now.price / factor;
  Bytes values(price_layout::date.width + price_layout::last.width, ' ');
  put_text(values, 0, price_layout::date.width, p.date);
  put_f64(values, price_layout::date.width, price);
  if (f.write_part(n, RecordField{price_layout::date.offset, values.size()}, values) < 0 ||
      f.close() < 0)
    return SplitResult::file_error;
  return SplitResult::done;
}

// The new shares of one lot: its closing record appended, the lot written.
// The closing record carries the split's date as its date B, so what reads
// the chain later knows from when the lot held the new shares.
MasterResult split_lot(System& s, TransactionRecord lot, double factor, std::string_view date) {
  const double q = quantity_a(lot);
  const double added = q * factor - q;
  const double new_price = price_a(lot) / factor;
  TransactionRecord closing = lot;
  set_price_a(closing, new_price);
  set_price_b(closing, 0);
  set_amount_b(closing, 0);
  set_commission_b(closing, 0);
  set_quantity_b(closing, added);
  set_date_b(closing, date);
  set_gain(closing, 0);  // never a realized gain, which a transfer would move
  set_selected(closing, false);
  recompute_amounts(closing, AmountMode::lot_cost);
  set_prev_closing(closing, no_record);
  set_first_closing(closing, no_record);
  set_last_closing(closing, no_record);
  set_opening_quantity(lot, opening_quantity(lot) + added);
  set_price_a(lot, new_price);
  set_quantity_a(lot, q * factor);
  set_selected(lot, false);
  return append_closing(s, lot, closing);
}

}  // namespace

SplitResult split_factor(const SplitParameters& p, double& factor) {
  factor = 0;
  if (p.kind == SplitKind::split) {
    if (p.new_count == 0 || p.old_count == 0) return SplitResult::nothing;
    const double f = p.new_count / p.old_count;
    if (!(f > 0) || !std::isfinite(f)) return SplitResult::refused;
    factor = f;
    return SplitResult::done;
  }
  if (!(p.percentage > -100) || !std::isfinite(p.percentage)) return SplitResult::refused;
  factor = (100 + p.percentage) / 100;
  return SplitResult::done;
}

SplitResult apply_split(System& s, int security_index, const SplitParameters& given,
                        const std::vector<int>& portfolios) {
  MasterLists& m = s.portfolio.master;
  double factor = 0;
  if (const SplitResult r = split_factor(given, factor); r != SplitResult::done) return r;
  if (security_index < 0 || static_cast<std::size_t>(security_index) >= m.securities.size())
    return SplitResult::bad_security;
  SplitParameters p = given;
  if (p.date.empty()) p.date = s.app.today;
  if (date_key(p.date) <= 0) return SplitResult::refused;
  std::set<int> chosen;
  for (int i : portfolios) {
    if (i < 0 || static_cast<std::size_t>(i) >= m.portfolios.size() ||
        !code_names_files(code(m.portfolios[static_cast<std::size_t>(i)])))
      return SplitResult::bad_security;
    chosen.insert(i);
  }
  const SecurityRecord sec = m.securities[static_cast<std::size_t>(security_index)];
  const int n = record_number(sec);
  const double key = date_key(p.date);

  SplitResult result = SplitResult::done;
  {
    WriteUnit unit(s);
    if (!unit.began()) return SplitResult::file_error;
    double price = 0;
    result = rewrite_price(s, sec, p, factor, price);
    for (auto it = chosen.begin(); result == SplitResult::done && it != chosen.end(); ++it) {
      const int pi = *it;
      std::optional<HoldingRecord> h = read_holding(s, pi, n);
      if (!h) {
        result = SplitResult::file_error;
        break;
      }
      std::vector<TransactionRecord> lots;
      MasterResult r = load_lots(s, *h, lots);
      for (std::size_t i = 0; r == MasterResult::ok && i < lots.size(); ++i)
        if (quantity_a(lots[i]) != 0 && date_key(date_a(lots[i])) <= key)
          r = split_lot(s, lots[i], factor, p.date);
      if (r == MasterResult::ok) r = load_lots(s, *h, lots);
      if (r != MasterResult::ok) {
        result = of(r);
        break;
      }
      const HoldingTotals t = holding_totals(lots, price, price_multiplier(type_code(*h)), nullptr);
      set_quantity(*h, t.net_quantity);
      set_cost(*h, t.total_cost);
      revalue_holding(*h, price);
      if (write_holding(s, pi, *h) < 0) result = SplitResult::file_error;
    }
    // The portfolios' totals in the same unit.
    if (result == SplitResult::done && revalue_portfolios(s) < 0) result = SplitResult::file_error;
    if (result == SplitResult::done && unit.commit() < 0) result = SplitResult::file_error;
  }
  // The tables as the disk has them now (after a failure: as before).
  const std::string damage = m.damage;
  master::reread(load_transaction_header(s));
  master::reread(load_portfolios(s));
  if (s.portfolio.current_portfolio >= 0) master::reread(load_holdings(s));
  if (result == SplitResult::done) {
    if (s.portfolio.current_security == security_index && s.portfolio.current_holding >= 0)
      rebuild_holding_totals(s);
  }
  m.damage = damage;
  return result;
}

}  // namespace orx
