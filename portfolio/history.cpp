// The transaction history: mod.tr, and the delete and change of a posted
// lot or closing record (see history.h).
//
// Each change runs in one write unit: the chains of buy.tr and buy.inf, the
// lot a deleted closing gives back to, the adjustment cash records, the
// HoldingRecord (rebuilt from the lots) and mod.tr.  After a failure the
// unit is undone and the tables are read again.
#include "portfolio/history.h"

#include <cmath>

#include "core/files.h"
#include "core/numbers.h"
#include "core/text.h"
#include "portfolio/cash_posting.h"
#include "portfolio/cash_register.h"
#include "portfolio/chains.h"
#include "portfolio/master_io.h"
#include "portfolio/transactions.h"
#include "portfolio/valuation.h"

namespace orx {

using chain::ChainEnds;
using master::RecordFile;

namespace {

constexpr int record_length = static_cast<int>(transaction_layout::length);

HistoryResult of(MasterResult r) {
  switch (r) {
    case MasterResult::ok: return HistoryResult::done;
    case MasterResult::damaged: return HistoryResult::damaged;
    case MasterResult::not_found: return HistoryResult::not_found;
    default: return HistoryResult::file_error;
  }
}

// A lot of the current holding with its closing records, and where the
// record asked for sits among them.
struct Found {
  TransactionRecord lot;
  std::vector<TransactionRecord> closings;
  int closing = -1;  // index into closings, -1: the record is the lot
};

HistoryResult find_record(System& s, const HoldingRecord& h, int record, Found& out) {
  std::vector<TransactionRecord> lots;
  if (const MasterResult r = load_lots(s, h, lots); r != MasterResult::ok) return of(r);
  for (const TransactionRecord& lot : lots) {
    std::vector<TransactionRecord> closings;
    const bool is_lot = record_number(lot) == record;
    if (const MasterResult r = load_closings(s, lot, closings); r != MasterResult::ok) return of(r);
    int at = -1;
    for (std::size_t i = 0; i < closings.size(); ++i)
      if (record_number(closings[i]) == record) at = static_cast<int>(i);
    if (is_lot || at >= 0) {
      out.lot = lot;
      out.closings = std::move(closings);
      out.closing = at;
      return HistoryResult::done;
    }
  }
  return HistoryResult::not_found;
}


ChainEnds lot_ends(const HoldingRecord& h) {
  ChainEnds e;
  e.head = first_lot(h);
  e.tail = last_lot(h);
  e.owner = "the lots of " + trimmed_right(symbol(h));
  return e;
}

// buy.tr and buy.inf for one change of the chains inside the caller's
// unit: the header as the disk has it, the bound of the links.
class BuyFile {
 public:
  explicit BuyFile(System& s) : s_(s), file_(s, s.settings.buy_tr_name, record_length) {}
  MasterResult open() {
    s_.portfolio.counted.clear();  // the lots this change writes are not counted again here
    if (const MasterResult r = load_transaction_header(s_); r != MasterResult::ok) return r;
    free_.count = record_count(s_.portfolio.transaction_header);
    free_.free_head = free_head(s_.portfolio.transaction_header);
    free_.limit = s_.portfolio.master.capacity.lots;
    bound_ = chain::chain_bound(file_, free_.count);
    return bound_ < 0 ? MasterResult::file_error : MasterResult::ok;
  }
  // Writes buy.inf.
  MasterResult finish(MasterResult r) {
    if (file_.close() < 0 && r == MasterResult::ok) r = MasterResult::file_error;
    if (!damage.empty()) s_.portfolio.master.damage = damage;
    if (r != MasterResult::ok) return r;
    set_record_count(s_.portfolio.transaction_header, static_cast<std::int16_t>(free_.count));
    set_free_head(s_.portfolio.transaction_header, static_cast<std::int16_t>(free_.free_head));
    return write_transaction_header(s_) < 0 ? MasterResult::file_error : MasterResult::ok;
  }
  RecordFile& file() { return file_; }
  int bound() const { return bound_; }
  chain::FreeList& free_list() { return free_; }
  std::string damage;

 private:
  System& s_;
  RecordFile file_;
  chain::FreeList free_;
  int bound_ = 0;
};

// The ADJUSTMENT cash record of a change of t's amount B by `difference`,
// dated today, with t's code and qualifier, in t's account (skipped when
// no account has its code).
// The ADJUSTMENT of a change of amount B (none when nothing changed).
MasterResult post_history_adjustment(System& s, int portfolio, const TransactionRecord& t,
                                     double difference) {
  if (std::fabs(difference) < 0.005) return MasterResult::ok;
  return post_adjustment(s, portfolio, t, difference);
}

bool is_reinvestment(const TransactionRecord& lot) { return code(lot) == 'D' || code(lot) == 'G'; }

// The reversal of what a lot posted: its amount B taken back; a reinvested
// D or G lot also posted the payment of code B.
MasterResult reverse_lot_cash(System& s, int portfolio, const TransactionRecord& t) {
  MasterResult r = post_history_adjustment(s, portfolio, t, -amount_b(t));
  if (r == MasterResult::ok && is_reinvestment(t)) {
    TransactionRecord payment = t;
    set_code(payment, 'B');
    r = post_history_adjustment(s, portfolio, payment, -amount_b(t));
  }
  return r;
}

// What a closing record took goes back to its lot.
void give_back(TransactionRecord& lot, const TransactionRecord& closing) {
  const char c = code(closing);
  if (c == 'R') {
    // A return of capital lowered the lot's cost by the record's share.
    set_amount_a(lot, amount_a(lot) + amount_a(closing));
    recompute_amounts(lot, AmountMode::price_from_a);
    recompute_amounts(lot, AmountMode::lot_cost);
  } else if (code_in(opening_codes, c)) {
    // A split's record: its quantity A is the lot's before the split, its
    // quantity B the new shares.
    const double before = quantity_a(closing);
    const double added = quantity_b(closing);
    if (before != 0 && before + added != 0) {
      const double factor = (before + added) / before;
      set_quantity_a(lot, quantity_a(lot) / factor);
      set_price_a(lot, price_a(lot) * factor);
    }
    set_opening_quantity(lot, opening_quantity(lot) - added);
  } else {
    set_quantity_a(lot, quantity_a(lot) + quantity_a(closing));
    set_commission_a(lot, commission_a(lot) + commission_a(closing));
    recompute_amounts(lot, AmountMode::lot_cost);
  }
}

// A closing record's realized gain from its two amounts.  A split's or
// stock dividend's record (the lot's own code) realizes nothing: its
// amount B is 0, so b - a would book the new shares' cost as a loss.
double closing_gain(const TransactionRecord& r) {
  if (code_in(opening_codes, code(r))) return 0.0;
  const bool reversed = code(r) == 'C' || (code(r) == 'E' && lot_code(r)[0] == 'H');
  return reversed ? amount_a(r) - amount_b(r) : amount_b(r) - amount_a(r);
}

// The end of every change: totals, HoldingRecord, mod.tr, commit; after a
// failure the tables as the disk has them.
HistoryResult conclude(System& s, WriteUnit& unit, HistoryResult result) {
  if (result == HistoryResult::done &&
      (rebuild_holding_totals(s) < 0 || update_holding_record(s) < 0 || rebuild_history(s) < 0 ||
       revalue_portfolios(s) < 0))  // the totals in the same unit
    result = HistoryResult::file_error;
  if (result == HistoryResult::done && unit.commit() < 0) result = HistoryResult::file_error;
  if (result != HistoryResult::done) {
    const std::string damage = s.portfolio.master.damage;
    if (in_write_unit(s)) cancel_write_unit(s);  // undone now; the guard ends it
    master::reread(load_transaction_header(s));
    master::reload_after_failure(s);
    rebuild_holding_totals(s);
    s.portfolio.master.damage = damage;
  }
  return result;
}

// A date mm/dd/yy that names a day.
bool valid_date(const std::string& d) {
  if (d.size() != 8 || d[2] != '/' || d[5] != '/') return false;
  for (std::size_t i : {0u, 1u, 3u, 4u, 6u, 7u})
    if (d[i] < '0' || d[i] > '9') return false;
  return date_serial(parse_count(d.substr(6, 2), 2), parse_count(d.substr(0, 2), 2),
                     parse_count(d.substr(3, 2), 2)) != 0;
}

}  // namespace

bool is_history_separator(const TransactionRecord& r) {
  const char c = code(r);
  return c == ' ' || c == '-';
}

int rebuild_history(System& s) {
  const HoldingRecord* h = current_holding_record(s);
  if (!h) return -1;
  std::vector<TransactionRecord> lots;
  if (load_lots(s, *h, lots) != MasterResult::ok) return -1;
  std::vector<std::vector<TransactionRecord>> closings;
  if (load_closings_of(s, lots, closings) != MasterResult::ok) return -1;
  // The whole of mod.tr, written at once: each lot, a blank record before
  // every lot but the first, its closing records and their remainder.
  std::size_t records = lots.empty() ? 0 : 2 * lots.size() - 1;
  for (const std::vector<TransactionRecord>& c : closings) records += c.empty() ? 0 : c.size() + 1;
  Bytes all;
  all.reserve(records * transaction_layout::length);
  int n = 0;
  auto put = [&](const Bytes& rec) {
    all.insert(all.end(), rec.begin(), rec.end());
    ++n;
  };
  for (std::size_t i = 0; i < lots.size(); ++i) {
    if (i > 0) put(blank_record(transaction_layout::length));
    put(lots[i].bytes);
    for (const TransactionRecord& c : closings[i]) put(c.bytes);
    if (!closings[i].empty()) {
      Bytes rest(transaction_layout::length, '-');
      const TransactionRecord& lot = lots[i];
      put_f64(rest, transaction_layout::quantity_b.offset, quantity_a(lot));
      if (quantity_a(lot) != 0) {
        put_f64(rest, transaction_layout::price_b.offset, price_a(lot));
        put_f64(rest, transaction_layout::commission_b.offset, commission_a(lot));
        put_f64(rest, transaction_layout::amount_b.offset, amount_a(lot));
      }
      put(rest);
    }
  }
  DataFile f(record_length);
  set_file_name(f, "", master::portfolio_path(s, "mod.tr"));
  if (open_create(s, f, false) < 0) return -1;
  bool ok = true;
  if (!all.empty()) {
    f.record_length = static_cast<int>(all.size());
    ok = write_record(s, f, all, 0, false) >= 0;
    f.record_length = record_length;
  }
  if (close_file(s, f, false) < 0) ok = false;
  return ok ? n : -1;
}

HistoryResult delete_transaction(System& s, int record, CashReversal cash) {
  HoldingRecord* hp = current_holding_record(s);
  if (!hp || !current_security_record(s)) return HistoryResult::not_found;
  const int portfolio = s.portfolio.current_portfolio;
  Found found;
  if (const HistoryResult r = find_record(s, *hp, record, found); r != HistoryResult::done) return r;

  WriteUnit unit(s);
  if (!unit.began()) return HistoryResult::file_error;
  MasterResult r = MasterResult::ok;
  HoldingRecord h = *hp;
  if (found.closing < 0) {
    // The lot, freed with its closing records.
    double gains = 0;
    for (const TransactionRecord& c : found.closings) gains += gain(c);
    if (cash == CashReversal::post) {
      r = reverse_lot_cash(s, portfolio, found.lot);
      for (std::size_t i = 0; r == MasterResult::ok && i < found.closings.size(); ++i)
        r = post_history_adjustment(s, portfolio, found.closings[i], -amount_b(found.closings[i]));
    }
    if (r == MasterResult::ok) r = delete_lot(s, portfolio, h, record);
    if (r == MasterResult::ok) {
      set_realized_gain(h, realized_gain(h) - gains);
      if (is_reinvestment(found.lot)) set_income(h, income(h) - amount_b(found.lot));
    }
  } else {
    // One closing record: what it took goes back to its lot.
    const TransactionRecord closing = found.closings[static_cast<std::size_t>(found.closing)];
    TransactionRecord lot = found.lot;
    BuyFile b(s);
    r = b.open();
    ChainEnds ends = closing_ends(lot);
    if (r == MasterResult::ok)
      r = chain::unlink_record(b.file(), chain::closing_chain(), b.bound(), ends, closing.bytes, b.damage);
    if (r == MasterResult::ok) {
      set_first_closing(lot, static_cast<std::int16_t>(ends.head));
      set_last_closing(lot, static_cast<std::int16_t>(ends.tail));
      give_back(lot, closing);
      if (b.file().write(lot.bytes, record_number(lot)) < 0) r = MasterResult::file_error;
    }
    Bytes freed = closing.bytes;
    if (r == MasterResult::ok) r = chain::free_record(b.file(), chain::lot_chain(), b.free_list(), freed);
    r = b.finish(r);
    if (r == MasterResult::ok && cash == CashReversal::post)
      r = post_history_adjustment(s, portfolio, closing, -amount_b(closing));
    if (r == MasterResult::ok) set_realized_gain(h, realized_gain(h) - gain(closing));
  }
  if (r == MasterResult::ok) {
    if (HoldingRecord* now = current_holding_record(s)) *now = h;
  }
  return conclude(s, unit, of(r));
}

HistoryResult change_transaction(System& s, int record, const TransactionRecord& edited) {
  HoldingRecord* hp = current_holding_record(s);
  if (!hp || !current_security_record(s) || edited.bytes.size() != transaction_layout::length)
    return HistoryResult::not_found;
  const int portfolio = s.portfolio.current_portfolio;
  Found found;
  if (const HistoryResult r = find_record(s, *hp, record, found); r != HistoryResult::done) return r;
  if (!valid_date(date_b(edited))) return HistoryResult::refused;

  const bool is_lot = found.closing < 0;
  const TransactionRecord old =
      is_lot ? found.lot : found.closings[static_cast<std::size_t>(found.closing)];
  TransactionRecord t = old;
  const bool amounts_fixed = !is_lot || !found.closings.empty();
  const bool amounts_changed = price_b(edited) != price_b(old) ||
                               commission_b(edited) != commission_b(old) ||
                               amount_b(edited) != amount_b(old);
  if (quantity_b(edited) != quantity_b(old) && amounts_fixed) return HistoryResult::refused;
  if (is_lot && !found.closings.empty() && amounts_changed) return HistoryResult::refused;
  if (is_lot && found.closings.empty() && !(quantity_b(edited) > 0)) return HistoryResult::refused;

  set_date_b(t, date_b(edited));
  set_price_b(t, price_b(edited));
  set_commission_b(t, commission_b(edited));
  set_amount_b(t, amount_b(edited));
  set_quantity_b(t, quantity_b(edited));
  set_account_code(t, account_code(edited));
  set_broker_code(t, broker_code(edited));
  set_qualifier(t, qualifier(edited));

  HoldingRecord h = *hp;
  const double difference = amount_b(t) - amount_b(old);
  WriteUnit unit(s);
  if (!unit.began()) return HistoryResult::file_error;
  MasterResult r = MasterResult::ok;
  if (is_lot) {
    if (found.closings.empty()) {
      copy_fields(t.bytes, t.bytes, lot_from_entry_map);
      set_lot_code(t, lot_code(old));  // the lot stays what it was opened as
    } else {
      set_date_a(t, date_b(t));
    }
    BuyFile b(s);
    r = b.open();
    if (r == MasterResult::ok && date_a(t) != date_a(old)) {
      // A new date: the lot moves to its place in date order.
      ChainEnds ends = lot_ends(h);
      int prev_no = no_record;
      int next_no = no_record;
      r = chain::unlink_record(b.file(), chain::lot_chain(), b.bound(), ends, old.bytes, b.damage);
      if (r == MasterResult::ok)
        r = chain::find_date_place(b.file(), chain::lot_chain(), b.bound(), ends,
                                   transaction_layout::date_a, date_a(t), -1, prev_no, next_no,
                                   b.damage);
      if (r == MasterResult::ok)
        r = chain::link_record(b.file(), chain::lot_chain(), ends, t.bytes, prev_no, next_no);
      if (r == MasterResult::ok) {
        set_first_lot(h, static_cast<std::int16_t>(ends.head));
        set_last_lot(h, static_cast<std::int16_t>(ends.tail));
        if (field_is_blank(h.bytes, holding_layout::last_lot_date.offset,
                           holding_layout::last_lot_date.width) ||
            date_key(date_a(t)) > date_key(last_lot_date(h)))
          set_last_lot_date(h, date_a(t));
      }
    } else if (r == MasterResult::ok && b.file().write(t.bytes, record) < 0) {
      r = MasterResult::file_error;
    }
    // Its closing records carry the lot's acquisition date.
    for (std::size_t i = 0; r == MasterResult::ok && date_a(t) != date_a(old) && i < found.closings.size(); ++i) {
      TransactionRecord c = found.closings[i];
      set_date_a(c, date_a(t));
      if (b.file().write(c.bytes, record_number(c)) < 0) r = MasterResult::file_error;
    }
    r = b.finish(r);
    if (r == MasterResult::ok && is_reinvestment(old))
      set_income(h, income(h) + amount_a(t) - amount_a(old));
  } else {
    set_gain(t, closing_gain(t));
    if (write_transaction(s, t) < 0) r = MasterResult::file_error;
    if (r == MasterResult::ok) set_realized_gain(h, realized_gain(h) + gain(t) - gain(old));
  }
  if (r == MasterResult::ok) {
    r = post_history_adjustment(s, portfolio, t, difference);
    if (r == MasterResult::ok && is_lot && is_reinvestment(old)) {
      TransactionRecord payment = t;
      set_code(payment, 'B');
      r = post_history_adjustment(s, portfolio, payment, difference);
    }
  }
  if (r == MasterResult::ok) {
    if (HoldingRecord* now = current_holding_record(s)) *now = h;
  }
  return conclude(s, unit, of(r));
}

}  // namespace orx
