// Posting a transaction of the current holding (see posting.h).
//
// What flows through here: the pending TransactionRecord of the entry line
// is checked against the holding's open lots; inside one write unit the
// price record, the account list, buy.tr (closing records, lots moved or
// opened), cash.tr and the holdings take their changes; then the holding
// is valued and written.  Any failure abandons the whole unit and reads
// the tables in memory again, so nothing of a failed posting stays.
#include "portfolio/posting.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "core/text.h"
#include "core/numbers.h"
#include "portfolio/cash_posting.h"
#include "portfolio/master_io.h"
#include "portfolio/transactions.h"
#include "portfolio/valuation.h"
#include "prices/current_prices.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace orx {

namespace {

// Quantities are compared with this slack: a sum of lots may differ from
// the entered quantity in its last bits.
constexpr double quantity_slack = 1e-9;

bool blank(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

bool is_short_lot(const TransactionRecord& lot) { return lot_code(lot)[0] == 'H'; }

bool contains(const std::vector<int>& v, int n) { return std::find(v.begin(), v.end(), n) != v.end(); }

// The smallest quantity the entry accepts: one unit of the last configured
// quantity decimal, or 0.0001 when none is configured.
double quantity_epsilon(const System& s) {
  const int d = s.numbers.quantity_decimals;
  return d > 0 ? std::pow(10.0, -d) : 0.0001;
}

struct Held {
  double long_quantity = 0.0;
  double short_quantity = 0.0;
};

Held held_quantities(const std::vector<TransactionRecord>& lots) {
  Held h;
  for (const TransactionRecord& lot : lots) {
    if (quantity_a(lot) == 0.0) continue;
    (is_short_lot(lot) ? h.short_quantity : h.long_quantity) += quantity_a(lot);
  }
  return h;
}

// The acceptance on lots already read.
struct ShownField {
  RecordField field;
  int format;
  int too_large_line;
};
constexpr ShownField shown_fields[] = {
    {transaction_layout::quantity_b, 5, screen_line::quantity_too_large},
    {transaction_layout::price_b, 6, screen_line::price_too_large},
    {transaction_layout::commission_b, 7, screen_line::commission_too_large},
    {transaction_layout::amount_b, 7, screen_line::amount_too_large},
};

int acceptance_of(System& s, const TransactionRecord& t, const PostingChoices& c,
                  const std::vector<TransactionRecord>& lots, LotSelection* out) {
  const char k = code(t);
  const std::string type = type_code(t);
  // What the entry line refuses as soon as the code is typed.
  if (!code_in(entry_codes, k)) return screen_line::bad_code;
  if (k == 'E' && type[0] != 'O') return screen_line::code_not_for_type;

  if (transaction_file_full(s)) return screen_line::account_table_full;
  const Held held = held_quantities(lots);
  const double q = quantity_b(t);
  if (k == 'C' && q > held.short_quantity + quantity_slack) return screen_line::quantity_over_holding;
  if (k == 'S' && q > held.long_quantity + quantity_slack) return screen_line::quantity_over_holding;
  if ((type[0] == 'B' || type[0] == 'O') && (k == 'G' || k == 'D' || k == 'R')) return screen_line::code_not_for_type;
  const double e = quantity_epsilon(s);
  if (!code_in(zero_quantity_codes, k) && q > -e && q < e) return screen_line::zero_quantity;
  if (price_b(t) < 0) return screen_line::negative_price;
  // A value its field can show only as stars is refused, naming the field.
  for (const ShownField& f : shown_fields)
    if (format_field(s.numbers, t.bytes, f.field.offset, static_cast<int>(f.field.width), f.format)
            .find('*') != std::string::npos)
      return f.too_large_line;

  if (!code_in(selection_codes, k)) return 0;
  std::vector<int> marks = c.selected_lots;
  if (marks.empty()) marks = auto_select_lots(lots, k);
  LotSelection sel;
  for (int n : marks) {
    const auto lot = std::find_if(lots.begin(), lots.end(), [&](const TransactionRecord& r) {
      return record_number(r) == n && quantity_a(r) != 0.0;
    });
    if (lot == lots.end() || !lot_fits(k, *lot)) return screen_line::lot_not_closable;
  }
  for (const TransactionRecord& lot : lots) {
    if (quantity_a(lot) == 0.0 || !contains(marks, record_number(lot))) continue;
    sel.lots.push_back(record_number(lot));
    sel.total += quantity_a(lot);
  }
  if (sel.total == 0.0) return screen_line::no_lots_selected;
  if (q > sel.total + quantity_slack) return screen_line::quantity_over_lots;
  if (out) *out = sel;
  return 0;
}

// Writes a holding of portfolio p; the current portfolio's table follows.
MasterResult store_holding(System& s, int p, const HoldingRecord& h) {
  if (write_holding(s, p, h) < 0) return MasterResult::file_error;
  if (p == s.portfolio.current_portfolio)
    for (HoldingRecord& held : s.portfolio.master.holdings)
      if (security_number(held) == security_number(h)) held = h;
  return MasterResult::ok;
}

// A portfolio's holding of a security as its .sym file has it (a fresh
// one when the file has no record for it yet).
MasterResult read_holding_of(System& s, int p, const SecurityRecord& sec, HoldingRecord& out) {
  const PortfolioRecord& port = s.portfolio.master.portfolios[static_cast<std::size_t>(p)];
  master::RecordFile f(s, master::portfolio_path(s, portfolio_file_name(code(port), ".sym")),
                       static_cast<int>(holding_layout::length));
  const int total = f.record_total();
  if (total < 0) return MasterResult::file_error;
  const int n = record_number(sec);
  if (n >= total) {
    out = new_holding_record(sec);
    return MasterResult::ok;
  }
  std::optional<Bytes> rec = f.read(n);
  if (!rec) return MasterResult::file_error;
  out.bytes = std::move(*rec);
  return f.close() < 0 ? MasterResult::file_error : MasterResult::ok;
}

void clear_links(TransactionRecord& r) {
  set_prev_lot(r, no_record);
  set_next_lot(r, no_record);
  set_prev_closing(r, no_record);
  set_first_closing(r, no_record);
  set_last_closing(r, no_record);
}

// Applies the closing of the working copy w to lot L into closing record P
// (a copy of w).  Returns the closed record's gain; the income the lot
// gives up (a return of capital above its cost) goes into `income`.
double apply_closing(TransactionRecord& w, TransactionRecord& L, TransactionRecord& P,
                     double exercised, double& income) {
  const char k = code(w);
  if (k == 'R') {
    // The return is shared in proportion to the lots' quantities.
    const double share = amount_a(w) * quantity_a(L) / quantity_b(w);
    set_lot_code(P, lot_code(L));
    set_date_a(P, date_a(L));
    set_price_a(P, price_a(L));
    set_quantity_a(P, quantity_a(L));
    set_quantity_b(P, quantity_a(L));
    set_amount_a(P, share);
    set_amount_b(P, share);
    set_gain(P, 0.0);
    set_amount_a(L, amount_a(L) - share);
    if (amount_a(L) < 0.0) income += -amount_a(L);
    recompute_amounts(L, AmountMode::price_from_a);
    if (price_a(L) < 0.0) set_price_a(L, 0.0);
    recompute_amounts(L, AmountMode::lot_cost);
    return 0.0;
  }
  const double left = quantity_a(w);
  double q = 0.0;
  double remaining = left;
  if (k == 'E') {
    q = quantity_a(L);  // the whole lot
  } else if (quantity_a(L) > left + quantity_slack) {
    // (A lot that exceeds what is left only in its last bits, as after a
    // stock dividend's factor, closes whole: a partial closing would leave
    // it open with a dust quantity no screen shows.)
    q = left;
    remaining = 0.0;
  } else {
    q = quantity_a(L);
    remaining = left - quantity_a(L);
  }
  set_quantity_a(P, q);
  set_quantity_b(P, q);
  // The lot's commission is charged in proportion to the quantity closed;
  // the closing that empties the lot takes what is left of it.
  double lot_share = opening_quantity(L) != 0.0 ? commission_b(L) * q / opening_quantity(L) : 0.0;
  if (q == quantity_a(L)) lot_share = commission_a(L);
  set_commission_a(P, lot_share);
  set_commission_a(L, commission_a(L) - lot_share);
  // An exercise entered without a quantity shares its commission by the
  // quantities of the lots it closes.
  const double over = quantity_b(w) != 0.0 ? quantity_b(w) : (k == 'E' ? exercised : 0.0);
  set_commission_b(P, over != 0.0 ? commission_b(w) * q / over : 0.0);
  set_quantity_a(w, remaining);
  set_lot_code(P, lot_code(L));
  set_date_a(P, date_a(L));
  set_price_a(P, price_a(L));
  recompute_amounts(P, AmountMode::lot_cost);
  recompute_amounts(P, AmountMode::amount_from_b);
  const bool cost_first = k == 'C' || (k == 'E' && is_short_lot(L));
  const double g = cost_first ? amount_a(P) - amount_b(P) : amount_b(P) - amount_a(P);
  set_gain(P, g);
  // What remains of the lot carries the cost of what remains.
  set_quantity_a(L, quantity_a(L) - q);
  recompute_amounts(L, AmountMode::lot_cost);
  return g;
}

struct Posting {
  System& s;
  int portfolio;
  HoldingRecord holding;
  SecurityRecord security;
  std::vector<TransactionRecord> lots;  // the holding's chain (empty when not read)
  LotSelection selection;
  PostingResult& out;
  // The kept count of the holding's lots before the posting, when it held
  // (only asked for when the lot table is not wanted), and the chain's last
  // lot then.
  std::optional<LotSums> counted;
  int last_lot_before = no_record;
  std::optional<TransactionRecord> opened;  // the lot opened, as linked
};

// The closing procedure (S, C, E, R).
MasterResult close_lots(Posting& ps, const TransactionRecord& pending) {
  System& s = ps.s;
  const char k = code(pending);
  TransactionRecord w = pending;
  copy_fields(w.bytes, pending.bytes, lot_from_entry_map);
  clear_links(w);
  std::vector<bool> marked(ps.lots.size());
  double exercised = 0.0;
  for (std::size_t i = 0; i < ps.lots.size(); ++i) {
    marked[i] = contains(ps.selection.lots, record_number(ps.lots[i]));
    if (quantity_a(ps.lots[i]) > 0.0) exercised += quantity_a(ps.lots[i]);
  }
  double realized = 0.0;
  double given_up = 0.0;
  for (;;) {
    // The smallest candidate first; on a tie the earlier in chain order.
    int chosen = -1;
    double smallest = 1215752192.0;
    for (std::size_t i = 0; i < ps.lots.size(); ++i) {
      const double q = quantity_a(ps.lots[i]);
      if (!(marked[i] || (k == 'E' && q > 0.0))) continue;
      if (chosen < 0 || q < smallest) {
        chosen = static_cast<int>(i);
        smallest = q;
      }
    }
    if (chosen < 0) break;
    marked[static_cast<std::size_t>(chosen)] = false;
    TransactionRecord& lot = ps.lots[static_cast<std::size_t>(chosen)];
    // A marked lot that nothing is left to close is unmarked only.
    if ((k == 'S' || k == 'C') && quantity_a(w) <= 0.0) continue;
    TransactionRecord closing = w;
    realized += apply_closing(w, lot, closing, exercised, given_up);
    MasterResult r = append_closing(s, lot, closing);
    if (r != MasterResult::ok) return r;
    ++ps.out.closing_records;
    if (k != 'R') {
      r = post_transaction_cash(s, ps.portfolio, closing);
      if (r != MasterResult::ok) return r;
    }
  }
  ps.out.realized_gain = realized;
  set_realized_gain(ps.holding, realized_gain(ps.holding) + realized);
  set_income(ps.holding, income(ps.holding) + given_up);
  return store_holding(s, ps.portfolio, ps.holding);
}

// The transfer of the selected lots to the same security in portfolio dest.
MasterResult transfer_lots(Posting& ps, const TransactionRecord& pending, int dest) {
  System& s = ps.s;
  HoldingRecord to;
  MasterResult r = read_holding_of(s, dest, ps.security, to);
  for (const TransactionRecord& lot : ps.lots) {
    if (r != MasterResult::ok) break;
    if (!contains(ps.selection.lots, record_number(lot))) continue;
    const double sign = is_short_lot(lot) ? -1.0 : 1.0;
    set_quantity(to, quantity(to) + sign * quantity_a(lot));
    set_cost(to, cost(to) + sign * amount_a(lot));
    std::vector<TransactionRecord> closings;
    r = load_closings(s, lot, closings);
    if (r != MasterResult::ok) break;
    double gains = 0.0;
    for (const TransactionRecord& c : closings) gains += gain(c);
    set_realized_gain(ps.holding, realized_gain(ps.holding) - gains);
    set_realized_gain(to, realized_gain(to) + gains);
    r = move_lot(s, ps.portfolio, ps.holding, dest, to, record_number(lot));
    if (r != MasterResult::ok) break;
    // One cash record in each portfolio, in the account the lot was
    // bought through; a transfer moves no money.
    TransactionRecord t = lot;
    set_code(t, 'T');
    set_date_b(t, date_b(pending));
    set_quantity_b(t, quantity_a(lot));
    set_price_b(t, price_b(pending));
    set_commission_b(t, 0.0);
    set_amount_b(t, 0.0);
    r = post_transaction_cash(s, ps.portfolio, t);
    if (r == MasterResult::ok) r = post_transaction_cash(s, dest, t);
  }
  return r;
}

// Opens a lot (B, H, D, G) and posts its cash records.
MasterResult open_lot(Posting& ps, const TransactionRecord& pending) {
  System& s = ps.s;
  TransactionRecord lot = pending;
  copy_fields(lot.bytes, pending.bytes, lot_from_entry_map);
  clear_links(lot);
  set_selected(lot, false);
  MasterResult r = insert_lot(s, ps.portfolio, ps.holding, lot);
  if (r != MasterResult::ok) return r;
  ps.out.lot = record_number(lot);
  ps.opened = lot;
  if (code(lot) == 'D' || code(lot) == 'G') {
    set_income(ps.holding, income(ps.holding) + amount_a(lot));
    r = store_holding(s, ps.portfolio, ps.holding);
    if (r != MasterResult::ok) return r;
  }
  return post_transaction_cash(s, ps.portfolio, lot);
}

// Steps 1 to 8 inside the open unit.
MasterResult run_posting(Posting& ps, TransactionRecord& pending, const PostingChoices& c,
                         int dest, bool new_account) {
  System& s = ps.s;
  const char k = code(pending);
  if (code_in(recomputed_codes, k)) recompute_amounts(pending, AmountMode::amount_from_b);
  if (k != 'R' && update_price_from_posting(s, ps.security, price_b(pending), date_b(pending)) < 0)
    return MasterResult::file_error;
  if (code_in(receiving_codes, k) || code_in(paying_codes, k)) {
    set_account_code(pending, c.account_code);
    set_broker_code(pending, c.broker_code);
    if ((c.alert_high >= 0.01 || c.alert_low >= 0.01) &&
        write_price_alert(s, symbol(pending), c.alert_high, c.alert_low) < 0)
      return MasterResult::file_error;
    if (new_account) {
      const MasterResult r = add_account(s, new_account_record(padded(c.account_code, 4)));
      if (r != MasterResult::ok) return r;
    }
  }
  MasterResult r = MasterResult::ok;
  if (code_in(closing_codes, k)) {
    if (k == 'R') set_quantity_b(pending, ps.selection.total);
    r = close_lots(ps, pending);
    if (r == MasterResult::ok && k == 'R') r = post_transaction_cash(s, ps.portfolio, pending);
  }
  if (r == MasterResult::ok && k == 'T') r = transfer_lots(ps, pending, dest);
  if (r == MasterResult::ok && code_in(opening_codes, k)) r = open_lot(ps, pending);
  if (r == MasterResult::ok && std::fabs(c.accrued_interest) > 0.001)
    r = post_accrued_interest(s, ps.portfolio, pending, c.accrued_interest);
  if (r != MasterResult::ok) return r;
  // A lot appended at the chain's end adds to the holding's kept count;
  // anything else counts every lot again.
  const bool appended = ps.counted && ps.opened && prev_lot(*ps.opened) == ps.last_lot_before &&
                        next_lot(*ps.opened) == no_record;
  if ((appended ? add_appended_lot(s, *ps.counted, *ps.opened) : rebuild_holding_totals(s)) < 0 ||
      update_holding_record(s) < 0)
    return MasterResult::file_error;
  check_price_alerts(s);
  return MasterResult::ok;
}

PostingResult refused(PostingResult r, int line, std::string text = {}) {
  r.outcome = PostingOutcome::refused;
  r.message_line = line;
  r.message = std::move(text);
  return r;
}

}  // namespace

bool lot_fits(char code, const TransactionRecord& lot) {
  const char lc = lot_code(lot)[0];
  switch (code) {
    case 'C': return lc == 'H';
    case 'S': return code_in(sale_lot_codes, lc);
    case 'R':
    case 'T': return true;
    default: return false;
  }
}

std::vector<TransactionRecord> open_lots(const std::vector<TransactionRecord>& lots) {
  std::vector<TransactionRecord> out;
  for (const TransactionRecord& lot : lots)
    if (quantity_a(lot) != 0.0) out.push_back(lot);
  return out;
}

std::vector<int> auto_select_lots(const std::vector<TransactionRecord>& lots, char code) {
  const std::vector<TransactionRecord> open = open_lots(lots);
  if (open.size() != 1 || !lot_fits(code, open[0])) return {};
  return {record_number(open[0])};
}

int check_acceptance(System& s, const TransactionRecord& pending, const PostingChoices& choices,
                     LotSelection* selection) {
  HoldingRecord* h = current_holding_record(s);
  if (!h) return -1;
  std::vector<TransactionRecord> lots;
  if (load_lots(s, *h, lots) != MasterResult::ok) return -1;
  return acceptance_of(s, pending, choices, lots, selection);
}

std::string realized_gain_text(const System&, double gain) {
  char value[64];
  std::snprintf(value, sizeof value, "%11.2f", gain);
  return std::string("Realized Gain:") + value;
}

PostingResult post_transaction(System& s, TransactionRecord pending, const PostingChoices& c,
                               PostingScope scope) {
  PostingResult out;
  const int p = s.portfolio.current_portfolio;
  HoldingRecord* h = current_holding_record(s);
  const SecurityRecord* sec = current_security_record(s);
  if (p < 0 || !h || !sec) return refused(out, 0, "Choose a portfolio and a security first");
  const char k = code(pending);

  Posting ps{s, p, *h, *sec, {}, {}, out, std::nullopt, no_record, std::nullopt};
  // A lot opened needs no lots for its checks: with the holding's count
  // kept, the chain is not read at all.
  if (const LotSums* c = holding_count(s); c && !scope.lot_table && code_in(opening_codes, k))
    ps.counted = *c;
  ps.last_lot_before = last_lot(*h);
  if (const MasterResult r = ps.counted ? MasterResult::ok : load_lots(s, ps.holding, ps.lots);
      r != MasterResult::ok) {
    out.message = r == MasterResult::damaged ? s.portfolio.master.damage
                                              : std::string("The lots could not be read");
    return out;
  }
  if (const int line = acceptance_of(s, pending, c, ps.lots, &ps.selection); line != 0)
    return refused(out, line);

  int dest = -1;
  if (k == 'T') {
    dest = find_portfolio(s, padded(c.destination_portfolio, 4));
    if (dest < 0) return refused(out, screen_line::no_such_portfolio);
    if (dest == p) return refused(out, 0, "The lots are in this portfolio already: choose another one");
    if (!code_names_files(code(s.portfolio.master.portfolios[static_cast<std::size_t>(dest)])))
      return refused(out, 0, "This portfolio's code cannot name a file: it cannot be used");
  }
  const bool window = code_in(receiving_codes, k) || code_in(paying_codes, k);
  if (window && c.account_window_cancelled) {
    out.outcome = PostingOutcome::cancelled;
    return out;
  }
  const bool new_account =
      window && !blank(c.account_code) && find_account(s, padded(c.account_code, 4)) < 0;
  if (new_account && account_table_full(s)) return refused(out, screen_line::account_table_full);

  MasterResult r = MasterResult::file_error;
  {
    WriteUnit unit(s);  // not committed: undone at the end of the scope
    if (unit.began()) r = run_posting(ps, pending, c, dest, new_account);
    // The portfolios' totals and the holdings' values follow in the same
    // unit: a crash never leaves a posting in the files with stale totals.
    if (r == MasterResult::ok && scope.revalue && revalue_portfolios(s) < 0) r = MasterResult::file_error;
    if (r == MasterResult::ok && write_unit_failed(s)) r = MasterResult::file_error;
    if (r == MasterResult::ok && unit.commit() < 0) r = MasterResult::file_error;
  }
  if (r != MasterResult::ok) {
    // Nothing of the unit stays: the tables are read again from disk.
    const std::string damage = r == MasterResult::damaged ? s.portfolio.master.damage : "";
    master::reread(load_transaction_header(s));
    master::reread(load_accounts(s));
    master::reread(load_portfolios(s));
    master::reread(load_holdings(s));
    out = PostingResult{};
    out.outcome = PostingOutcome::failed;
    out.message = "Nothing was posted: " +
                  (damage.empty() ? std::string("the files could not be written") : damage);
    if (!damage.empty()) s.portfolio.master.damage = damage;
    return out;
  }
  out.outcome = PostingOutcome::posted;
  s.portfolio.portfolio_changed = true;
  if (code_in(gain_shown_codes, k)) out.message_line = screen_line::realized_gain;
  return out;
}

}  // namespace orx
