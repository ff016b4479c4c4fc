// The export: walks each portfolio's holdings, their lots and closings in
// buy.tr (read once, whole), each account's cash records in cash.tr, the
// current prices and the history, and writes them as journal text or CSV.
#include "core/text.h"
#include "tools/export/export.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "system/system.h"
#include "core/files.h"
#include "core/numbers.h"
#include "core/options.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/pc.h"
#include "portfolio/master_files.h"
#include "portfolio/master_io.h"
#include "portfolio/returns.h"
#include "portfolio/valuation.h"
#include "prices/history.h"

namespace orx::exporter {

// The working program behind a data set. The members are built in the order they stand here and
// each takes the ones before it: front points at clock, pc takes front and clock, s takes pc. Keep
// that order; destruction then runs backwards, so s goes while the objects it was given still
// exist.
struct DataSet::Parts {
  explicit Parts(const std::string& dir) : pc(front, clock, dir), s(pc) {}
  VirtualClock clock;
  HeadlessFrontEnd front{&clock};
  Pc pc;
  System s;
};

DataSet::DataSet() = default;
// Defined here, where Parts is a complete type, so that delete runs the destructors of its
// members.
DataSet::~DataSet() { delete parts_; }

// Opens a set in steps, each of which can stop with -1 and a reason in why. A directory that fails
// the first check leaves an already open set in place; a later failure leaves the new, partly
// loaded one, so the caller must not work on after -1.
int DataSet::open(const std::string& dir, std::string& why, bool for_writing) {
  std::error_code ec;
  const std::string abs = std::filesystem::absolute(dir, ec).lexically_normal().string();
  if (ec || !std::filesystem::is_directory(abs, ec)) {
    why = "no such directory: " + dir;
    return -1;
  }
  // Reopening destroys the former System, so a reference got earlier from system() dangles from
  // here on.
  delete parts_;
  parts_ = new Parts(abs);
  System& s = parts_->s;
  // Set before the first read of the set, so a file routine that asks gets its answer at once
  // instead of waiting for a person.
  s.files.dialog = [](bool, std::string_view, std::string_view) { return 'C'; };
  // A set without KVCONFIG.DAT keeps every file in its directory.
  if (std::filesystem::exists(std::filesystem::path(abs) / "KVCONFIG.DAT", ec) &&
      read_system_options(s) < 0) {
    why = "KVCONFIG.DAT cannot be read: " + s.options.read_problem;
    return -1;
  }
  // Only an open for writing undoes an unfinished posting and reads the program options. It must
  // come before the master lists are loaded, or the lists could hold what the undoing has just
  // taken back in the files.
  if (for_writing) {
    if (recover_write_units(s) < 0) {
      why = "ORMELUX.JNL: an unfinished posting could not be undone";
      return -1;
    }
    if (read_program_options(s) < 0) {
      why = "PROGRAM.DAT cannot be read: " + s.options.read_problem;
      return -1;
    }
  }
  if (compute_capacities(s) < 0) {
    why = "memory.inf is missing or damaged";
    return -1;
  }
  // Damage found in the lists counts as failure even when the load itself returned no error, and
  // its own text is preferred as the reason.
  if (load_master_lists(s) < 0 || !s.portfolio.master.damage.empty()) {
    why = s.portfolio.master.damage.empty() ? "the master files cannot be read"
                                            : s.portfolio.master.damage;
    return -1;
  }
  return 0;
}

// Valid only once open has built the parts; the pointer is not checked.
System& DataSet::system() { return parts_->s; }

// Makes a code usable as one level of a journal account name, where ':' parts the levels and ';'
// can begin a comment. The padding is cut first, since it would otherwise turn into underscores:
// "BRK B   " gives "BRK_B".
std::string account_part(std::string_view code) {
  std::string t = trimmed_right(code);
  for (char& c : t)
    if (c == ' ' || c == ';' || c == ':') c = '_';
  return t;
}

namespace {

// "mm/dd/yy" as "yyyy-mm-dd" (years below the pivot are 20yy); nothing for
// a date that is not one.
std::optional<std::string> iso_date(std::string_view text) {
  // Only the first eight characters are parsed, so whatever follows the date in a longer field has
  // no effect.
  const std::optional<DateParts> d = parse_date_text(text.substr(0, std::min<std::size_t>(8, text.size())));
  if (!d) return std::nullopt;
  const int year = d->year < two_digit_year_pivot ? 2000 + d->year : 1900 + d->year;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, d->month, d->day);
  return std::string(buf);
}

// A number as the journal writes it: up to `decimals` places, trailing
// zeros cut (at least two for money).
std::string number(double v, int decimals, int keep) {
  // A value that would round to nothing is set to plain zero, which keeps "-0.00" out of the
  // output. With 6 decimals the limit is 0.0000005, so -0.0000004 is written as 0.
  if (std::fabs(v) < 0.5 * std::pow(10.0, -decimals)) v = 0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string t = buf;
  const std::size_t dot = t.find('.');
  // Cuts zeros down to `keep` places, then a point left bare. 12.5 at 6 decimals is first
  // "12.500000"; keep 2 leaves "12.50", keep 0 leaves "12.5", and 12 with keep 0 ends as "12".
  if (dot != std::string::npos) {
    while (t.size() > dot + 1 + static_cast<std::size_t>(keep) && t.back() == '0') t.pop_back();
    if (t.back() == '.') t.pop_back();
  }
  return t;
}
// The sign follows the dollar mark: -12.5 gives "$-12.50".
std::string money(double v) { return "$" + number(v, 6, 2); }
// The symbol is quoted because journal commodity names holding digits or punctuation need it. It
// passes through account_part so that holdings and the P price lines name the same commodity.
std::string units(double q, std::string_view symbol) {
  return number(q, 6, 0) + " \"" + account_part(symbol) + "\"";
}

bool read_records(System& s, const std::string& name, int length, std::vector<Bytes>& out,
                  std::string& why) {
  // Reads a whole file in record order, so that index i in out is record i, which the link fields
  // rely on. out must be empty on entry, because its size is compared with the file's total to
  // detect a read that stopped early.
  master::RecordFile f(s, name, length);
  const int total = f.record_total();
  for (int i = 0; i < total; ++i) {
    std::optional<Bytes> rec = f.read(i);
    if (!rec) break;
    out.push_back(std::move(*rec));
  }
  if (total < 0 || out.size() != static_cast<std::size_t>(total) || f.close() < 0) {
    why = name + " cannot be read";
    return false;
  }
  return true;
}

// A chain of the file held in memory; false at a link outside it or a
// loop.
bool walk(const std::vector<TransactionRecord>& all, int first,
          const std::function<int(const TransactionRecord&)>& next,
          const std::function<void(const TransactionRecord&)>& visit) {
  int n = first;
  for (std::size_t steps = 0; n != no_record; ++steps) {
    // A sound chain visits a record at most once, so more steps than records means a loop. The
    // test comes late: with 3 records a loop is visited 4 times before false is returned, so what
    // the visitor gathered must be thrown away on failure.
    if (n < 0 || static_cast<std::size_t>(n) >= all.size() || steps > all.size()) return false;
    visit(all[static_cast<std::size_t>(n)]);
    n = next(all[static_cast<std::size_t>(n)]);
  }
  return true;
}

// One lot or closing record and where it belongs.
struct Item {
  // All four pointers are borrowed, from the master lists and from the transaction vector. Neither
  // may grow or be reloaded while items are in use.
  const PortfolioRecord* portfolio = nullptr;
  const SecurityRecord* security = nullptr;
  const TransactionRecord* lot = nullptr;
  const TransactionRecord* record = nullptr;  // the lot itself or one of its closings
};

// Every lot and closing of every portfolio's holdings, in chain order.
bool collect_items(System& s, const std::vector<TransactionRecord>& all, std::vector<Item>& items,
                   std::string& why) {
  const MasterLists& m = s.portfolio.master;
  for (const PortfolioRecord& port : m.portfolios) {
    // A portfolio whose code fails this test is passed over without an error and gives no items.
    if (!code_names_files(code(port))) continue;
    std::vector<Bytes> sym;
    if (!read_records(s, master::portfolio_path(s, portfolio_file_name(code(port), ".sym")),
                      static_cast<int>(holding_layout::length), sym, why))
      return false;
    for (const SecurityRecord& sec : m.securities) {
      const int n = record_number(sec);
      // A security with no record in this portfolio's .sym file has no holding here; that is not
      // treated as damage.
      if (n < 0 || static_cast<std::size_t>(n) >= sym.size()) continue;
      const HoldingRecord h{sym[static_cast<std::size_t>(n)]};
      bool closings = true;
      const bool lots = walk(all, first_lot(h), [](const TransactionRecord& r) { return next_lot(r); },
                             [&](const TransactionRecord& lot) {
                               // The lot is pushed before its closings, and write_journal depends
                               // on it: the moves it looks up at a lot serve the closings that
                               // follow. The addresses are those of elements of `all`, as walk
                               // passes references into it.
                               items.push_back({&port, &sec, &lot, &lot});
                               // Once one closing chain has failed, the && skips the chains of the
                               // later lots; the walk over the lots still runs to its end and the
                               // failure is reported below.
                               closings = closings && walk(all, first_closing(lot),
                                                [](const TransactionRecord& r) { return next_closing(r); },
                                                [&](const TransactionRecord& c) {
                                                  items.push_back({&port, &sec, &lot, &c});
                                                });
                             });
      if (!lots || !closings) {
        why = "buy.tr, the lots of " + trimmed_right(symbol(sec)) + " in portfolio " + trimmed_right(code(port)) +
              ": a link leaves the file or comes back";
        return false;
      }
    }
  }
  return true;
}

bool load_transactions(System& s, std::vector<TransactionRecord>& out, std::string& why) {
  std::vector<Bytes> raw;
  if (!read_records(s, s.settings.buy_tr_name, static_cast<int>(transaction_layout::length), raw, why))
    return false;
  for (Bytes& b : raw) out.push_back(TransactionRecord{std::move(b)});
  return true;
}

// Each account's live cash records, in chain order, and the lots' moves
// their transfer records tell.
bool load_cash(System& s, std::vector<CashRecord>& out, std::string& why,
               std::vector<LotMove>* moves = nullptr) {
  std::vector<Bytes> raw;
  if (!read_records(s, s.settings.cash_tr_name, static_cast<int>(cash_layout::length), raw, why))
    return false;
  // One list of positions in out per account, so that transfers are paired within an account's own
  // register.
  std::vector<std::vector<int>> chains;
  for (const AccountRecord& a : s.portfolio.master.accounts) {
    chains.emplace_back();
    int n = first_cash(a);
    for (std::size_t steps = 0; n != no_record; ++steps) {
      // The step count also ends a chain that loops, which would otherwise fill memory.
      if (n < 0 || static_cast<std::size_t>(n) >= raw.size() || steps > raw.size()) {
        why = "cash.tr, the cash records of account " + trimmed_right(code(a)) + ": a link leaves the file";
        return false;
      }
      CashRecord c{raw[static_cast<std::size_t>(n)]};
      // Positions are kept instead of pointers because out still grows and may move its elements;
      // the pointers are taken below, when it is complete.
      chains.back().push_back(static_cast<int>(out.size()));
      // The link has to be read before c is moved from on the next line.
      n = next(c);
      out.push_back(std::move(c));
    }
  }
  if (moves)
    for (const std::vector<int>& chain : chains) {
      std::vector<const CashRecord*> records;
      for (int i : chain) records.push_back(&out[static_cast<std::size_t>(i)]);
      const std::vector<LotMove> these = pair_lot_moves(records);
      moves->insert(moves->end(), these.begin(), these.end());
    }
  return true;
}

std::string csv_quoted(std::string_view text) {
  std::string t = "\"";
  for (char c : trimmed_right(std::string(text))) {
    // A quote inside the text is doubled, as CSV requires: 5" pipe becomes "5"" pipe".
    if (c == '"') t += '"';
    t += c;
  }
  return t + "\"";
}

// A transaction's description: no character that ends a line.
std::string description_text(std::string t) {
  for (char& c : t)
    if (static_cast<unsigned char>(c) < 32 || c == ';') c = ' ';
  return trimmed_right(t);
}

}  // namespace

// Appends the journal to out: first the lots with their closings and moves, then the cash records,
// then the prices. The price files are read last, so a failure there returns -1 with the earlier
// text already in out; the caller must discard it.
int write_journal(System& s, std::string& out, std::string& why) {
  std::vector<TransactionRecord> all;
  std::vector<Item> items;
  std::vector<CashRecord> cash;
  std::vector<LotMove> moves;
  if (!load_transactions(s, all, why) || !collect_items(s, all, items, why) ||
      !load_cash(s, cash, why, &moves))
    return -1;
  // One set of marks for all the moves, handed to moves_of_lot for lot after lot, so it must live
  // across the whole loop.
  std::vector<bool> taken(moves.size());
  std::vector<const LotMove*> path;  // the current lot's moves, the earliest first
  const MasterLists& m = s.portfolio.master;
  out += "; Ormelux data set: portfolios, lots, closings, cash registers and prices.\n\n";
  out += "commodity $\n    format $1000.00\n\n";
  for (const Item& it : items) {
    const TransactionRecord& r = *it.record;
    const bool is_lot = it.record == it.lot;
    // Changed at a lot only. The closings that follow it in items use the same path.
    if (is_lot) path = moves_of_lot(moves, taken, code(*it.portfolio), r);
    // The portfolio that held the lot on the record's day.
    const double when = date_key(is_lot ? date_a(r) : date_b(r));
    // A moved lot starts in the portfolio its first move left, not in the one that holds it now. A
    // closing belongs to the target of the last move dated on or before it: with a move from A to
    // B on 03/10/95, a closing of 03/09/95 is booked in A and one of 03/10/95 in B.
    std::string owner = path.empty() ? code(*it.portfolio) : path.front()->from;
    for (const LotMove* m : path)
      if (!is_lot && when >= date_key(m->date)) owner = m->to;
    const std::string port = account_part(owner);
    const std::string sym = trimmed_right(symbol(*it.security));
    const std::string holding = "assets:" + port + ":" + account_part(sym);
    const std::string settlement = "equity:settlement:" + port;
    const char k = code(r);
    const bool short_lot = lot_code(*it.lot)[0] == 'H';
    const std::optional<std::string> date = iso_date(is_lot ? date_a(r) : date_b(r));
    if (!date) continue;  // a record without a date has nothing to say
    const auto head = [&](const std::string& what) {
      out += *date + " " + what + " " + sym + " (" + port + ", record " +
             std::to_string(record_number(r)) + ")\n";
    };
    if (is_lot) {
      // A short lot is a negative holding. Buying 10 for 500 gives 10 @@ $500.00 against $-500.00
      // in settlement; selling 10 short for 500 gives -10 @@ $500.00 against $500.00. Either way
      // the two postings balance.
      const double q = short_lot ? -quantity_b(r) : quantity_b(r);
      head(k == 'H' ? "Sell short" : k == 'D' ? "Dividend reinvested" : k == 'G' ? "Distribution reinvested" : "Buy");
      out += "    " + holding + "  " + units(q, sym) + " @@ " + money(amount_b(r)) + "\n";
      if (k == 'D' || k == 'G')
        out += "    " + settlement + "  " + money(-amount_b(r)) + "\n";
      else
        out += "    " + settlement + "  " + money(short_lot ? amount_b(r) : -amount_b(r)) + "\n";
      out += "\n";
      // Its moves: the units from one portfolio's holding to the other's.
      for (const LotMove* m : path) {
        const std::optional<std::string> on = iso_date(m->date);
        if (!on) continue;
        // Moving a short lot of 100 turns the signs round: the old portfolio gets 100, which
        // clears its -100, and the new one gets -100.
        const double moved = short_lot ? -m->quantity : m->quantity;
        out += *on + " Transfer " + sym + " (" + account_part(m->from) + " to " + account_part(m->to) +
               ", record " + std::to_string(record_number(r)) + ")\n";
        out += "    assets:" + account_part(m->from) + ":" + account_part(sym) + "  " + units(-moved, sym) + "\n";
        out += "    assets:" + account_part(m->to) + ":" + account_part(sym) + "  " + units(moved, sym) + "\n\n";
      }
      continue;
    }
    // Added shares come in at no cost, so the units change and the cost of the holding does not.
    // The equity posting has no amount and takes the balance, which is zero.
    if (code_in(opening_codes, k)) {  // a split's or stock dividend's added shares
      head("Split");
      out += "    " + holding + "  " + units(short_lot ? -quantity_b(r) : quantity_b(r), sym) +
             " @@ $0.00\n";
      out += "    equity:" + port + ":" + account_part(sym) + ":splits\n\n";
      continue;
    }
    switch (k) {
      case 'S':
      case 'C':
      case 'E': {
        // The closed quantity at its cost; the cash side at what the cash
        // record moved; the gain balances.
        const double q = short_lot ? quantity_a(r) : -quantity_a(r);
        // Paid for a cover and a short lot's exercise, received otherwise.
        const bool pays = k == 'C' || (k == 'E' && short_lot);
        head(k == 'S' ? "Sell" : k == 'C' ? "Cover" : "Exercise");
        // The gains line carries no amount, so the journal reader fills it in. Closing 10 that
        // cost 500 for 650 posts -500 and 650, leaving -150 under income, where a negative figure
        // is a gain. Covering a short of 500 for 400 posts 500 and -400, leaving -100.
        out += "    " + holding + "  " + units(q, sym) + " @@ " + money(amount_a(r)) + "\n";
        out += "    " + settlement + "  " + money(pays ? -amount_b(r) : amount_b(r)) + "\n";
        out += "    income:" + port + ":" + account_part(sym) + ":gains\n\n";
        break;
      }
      case 'R':
        head("Return of capital");
        out += "    " + settlement + "  " + money(amount_b(r)) + "\n";
        out += "    equity:" + port + ":" + account_part(sym) + ":capital\n\n";
        break;
      // Closings with any other code write nothing to the journal.
      default: break;
    }
  }
  for (const CashRecord& c : cash) {
    // Qualified because the variable being declared is already in scope in its own initializer and
    // would hide the function.
    const std::optional<std::string> date = iso_date(::orx::date(c));
    if (!date) continue;
    const char k = code(c);
    const std::string port = account_part(portfolio_code(c));
    const std::string sym = account_part(symbol(c));
    const double signed_amount = signed_cash_amount(k, amount(c));
    std::string other;
    // For a purchase the lot put $-500.00 into settlement; its cash record takes 500 from the
    // broker account and the open posting returns 500 to settlement, which is then back at zero.
    if (!sym.empty() && code_in(cash_description_codes, k)) {
      // The cash side of a transaction: a reinvested distribution is
      // income, every other trade settles against its lot.
      other = (k == 'D' || k == 'G') ? "income:" + port + ":" + sym : "equity:settlement:" + port;
    } else if (!sym.empty()) {
      // Money tied to a symbol that is not a trade is sorted by sign alone; a zero amount counts
      // as income.
      other = (signed_amount < 0 ? "expenses:" : "income:") + port + ":" + sym;
    } else {
      other = signed_amount < 0 ? "expenses:cash" : "income:cash";
    }
    out += *date + " " + description_text(description(c)) + " (" + std::string(1, k) + ", account " +
           account_part(account_code(c)) + ", record " + std::to_string(record_number(c)) + ")\n";
    out += "    assets:broker:" + account_part(account_code(c)) + "  " + money(signed_amount) + "\n";
    out += "    " + other + "\n\n";
  }

  // Prices: the history's closes before each current price, then it.
  std::vector<Bytes> prices;
  if (!read_records(s, master::portfolio_path(s, "price.cur"), static_cast<int>(price_layout::length), prices,
                    why))
    return -1;
  struct Current {
    double price = 0;
    double key = 0;  // date_key of its date; 0 none
    double multiplier = 1;
  };
  std::map<std::string, Current> current;  // by symbol
  for (const SecurityRecord& sec : m.securities) {
    const int pr = price_record(sec);
    Current c;
    c.multiplier = price_multiplier(type_code(sec));
    // price and key stay 0 unless the record exists, the price is above zero and its date can be
    // read. The price lines at the end rely on this.
    if (pr >= 0 && static_cast<std::size_t>(pr) < prices.size()) {
      const CurrentPrice cp = price_of_record(prices[static_cast<std::size_t>(pr)]);
      if (cp.price > 0 && iso_date(cp.date)) {
        c.price = cp.price;
        c.key = date_key(cp.date);
      }
    }
    current[symbol(sec)] = c;
  }
  const HistoryHeaderRead h = read_history_header(s);
  if (!h) {
    why = h.damage.empty() ? "the price history cannot be read" : h.damage;
    return -1;
  }
  // With an empty history HISTORY.PRC is not opened at all.
  if (h->count > 0) {
    const auto entries = read_history_entries(s, *h);
    master::RecordFile f(s, s.settings.price_dir + "HISTORY.PRC", history_layout::slot_length * h->days);
    const int blocks = f.record_total();
    if (!entries || blocks < 0) {
      why = "the price history cannot be read";
      return -1;
    }
    for (const HistoryEntry& e : *entries) {
      // Entries number their blocks from 1, the file reads from 0. An entry pointing past the end
      // of the file is skipped, not reported.
      if (is_deleted_history_entry(e.rec) || e.record - 1 >= blocks) continue;
      const auto cur = current.find(history_symbol(e.rec));
      if (cur == current.end()) continue;  // only the securities of the list
      std::optional<Bytes> block = f.read(e.record - 1);
      if (!block) {
        why = "HISTORY.PRC cannot be read";
        return -1;
      }
      const std::string start = history_start_date(e.rec);
      if (!iso_date(start)) continue;
      for (int slot = 0; slot < h->days; ++slot) {
        const std::size_t off = static_cast<std::size_t>(slot) * history_layout::slot_length;
        if (field_is_blank(*block, off, history_layout::slot_length)) continue;
        const double close = get_f32(*block, off + history_layout::close_offset);
        // Written as a negation so that a NaN is dropped along with zero and negative closes.
        if (!(close > 0)) continue;
        const std::string day = history_slot_date(start, slot);
        // The history stops the day before the current price, which then stands alone for its
        // date: with a current price of 03/10/95, closes of 03/08 and 03/09 are written and that
        // of 03/10 is not. A security without a current price has key 0 and keeps its whole
        // history.
        if (cur->second.key != 0 && date_key(day) >= cur->second.key) continue;
        const auto iso = iso_date(day);
        if (!iso) continue;
        out += "P " + *iso + " \"" + account_part(history_symbol(e.rec)) + "\" " +
               "$" + number(close * cur->second.multiplier, 8, 2) + "\n";
      }
    }
    f.release();
  }
  for (const SecurityRecord& sec : m.securities) {
    const Current& c = current[symbol(sec)];
    // A price above zero was stored only after the record number and date had passed their checks,
    // so the index and the dereferenced date below need no second test. This relies on symbols
    // being unique in the list, as `current` is keyed by symbol.
    if (c.price <= 0) continue;
    const int pr = price_record(sec);
    const CurrentPrice cp = price_of_record(prices[static_cast<std::size_t>(pr)]);
    out += "P " + *iso_date(cp.date) + " \"" + account_part(symbol(sec)) + "\" $" +
           number(c.price * c.multiplier, 8, 2) + "\n";
  }
  return 0;
}

namespace {

std::string csv_field(const std::string& t) {
  // Plain text goes out unquoted; only a comma, quote or line feed would break the row.
  if (t.find_first_of(",\"\n") == std::string::npos) return t;
  return csv_quoted(t);
}
std::string csv_number(double v) { return number(v, 6, 0); }

}  // namespace

// One row per lot and per closing, the lot first. The lot column gives the record number of the
// opening lot, so on a lot's own row record and lot are equal, and closings can be grouped by it.
// Nothing is appended to out when loading fails.
int write_lots_csv(System& s, std::string& out, std::string& why) {
  std::vector<TransactionRecord> all;
  std::vector<Item> items;
  if (!load_transactions(s, all, why) || !collect_items(s, all, items, why)) return -1;
  // The names must stay in the order in which the loop below writes its fields.
  out += "portfolio,symbol,type,record,lot,code,lot_code,date_a,quantity_a,price_a,commission_a,"
         "amount_a,gain,date_b,quantity_b,price_b,commission_b,amount_b,opening_quantity,account,"
         "broker\n";
  for (const Item& it : items) {
    const TransactionRecord& r = *it.record;
    out += csv_field(trimmed_right(code(*it.portfolio))) + "," + csv_field(trimmed_right(symbol(r))) + "," +
           csv_field(trimmed_right(type_code(r))) + "," + std::to_string(record_number(r)) + "," +
           std::to_string(record_number(*it.lot)) + "," + csv_field(trimmed_right(std::string(1, code(r)))) + "," +
           csv_field(trimmed_right(lot_code(r))) + "," + trimmed_right(date_a(r)) + "," + csv_number(quantity_a(r)) + "," +
           csv_number(price_a(r)) + "," + csv_number(commission_a(r)) + "," + csv_number(amount_a(r)) + "," +
           csv_number(gain(r)) + "," + trimmed_right(date_b(r)) + "," + csv_number(quantity_b(r)) + "," +
           csv_number(price_b(r)) + "," + csv_number(commission_b(r)) + "," + csv_number(amount_b(r)) + "," +
           csv_number(opening_quantity(r)) + "," + csv_field(trimmed_right(account_code(r))) + "," +
           csv_field(trimmed_right(broker_code(r))) + "\n";
  }
  return 0;
}

int write_cash_csv(System& s, std::string& out, std::string& why) {
  std::vector<CashRecord> cash;
  // Called without a list for moves, so transfers are not paired; they appear as ordinary cash
  // rows.
  if (!load_cash(s, cash, why)) return -1;
  out += "account,record,portfolio,symbol,type,broker,code,date,description,amount,balance,"
         "quantity,price,cost,gain,acquisition_date\n";
  for (const CashRecord& c : cash)
    out += csv_field(trimmed_right(account_code(c))) + "," + std::to_string(record_number(c)) + "," +
           csv_field(trimmed_right(portfolio_code(c))) + "," + csv_field(trimmed_right(symbol(c))) + "," +
           csv_field(trimmed_right(type_code(c))) + "," + csv_field(trimmed_right(broker_code(c))) + "," +
           csv_field(trimmed_right(std::string(1, code(c)))) + "," + trimmed_right(date(c)) + "," +
           csv_field(description_text(description(c))) + "," + csv_number(amount(c)) + "," +
           csv_number(balance(c)) + "," + csv_number(quantity(c)) + "," + csv_number(price(c)) + "," +
           csv_number(cost(c)) + "," + csv_number(gain(c)) + "," + trimmed_right(acquisition_date(c)) + "\n";
  return 0;
}

}  // namespace orx::exporter
