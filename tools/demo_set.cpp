// The demo data set from demo/*.txt (see demo_set.h and demo/README.md).
#include "tools/demo_set.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <vector>

#include <algorithm>
#include <sstream>

#include "core/files.h"
#include "core/numbers.h"
#include "core/text.h"
#include "portfolio/cash_register.h"
#include "portfolio/master_files.h"
#include "portfolio/posting.h"
#include "portfolio/transactions.h"
#include "portfolio/valuation.h"
#include "portfolio/master_io.h"
#include "prices/alerts.h"
#include "prices/hot_lists.h"
#include "tools/demo_history.h"
#include "tools/demo_profiles.h"
#include "tools/demo_source.h"
#include "ui/screen.h"

namespace orx::demo {

namespace {

// Which value columns each display group keeps, and whether its second
// value is a rate (a float).
struct GroupValues {
  // A false flag here means that a price line giving that column is refused, not that the value is
  // dropped silently; an empty column passes in every group.
  bool last = false;
  bool second = false;
  bool third = false;
  bool volume = false;
  // Decides both the name used in messages ("rate" or "second value") and the stored width: a rate
  // goes into the price record as a 32-bit float, other second values as a 64-bit double.
  bool second_is_rate = false;
  bool range_checked = false;  // high >= last >= low
};
// The row number is what display_group returns for the security's type, so the order of the rows
// is fixed by that function.
constexpr GroupValues group_values[6] = {
    {true, true, true, true, false, true},     // 0 stocks, warrants, options
    {true, true, false, true, true, false},    // 1 bonds: rate, volume
    {true, true, false, false, true, false},   // 2 bonds: rate
    {true, true, true, false, false, false},   // 3 funds
    {true, true, true, true, false, true},     // 4 futures
    {false, true, false, false, true, false},  // 5 money: the rate only
};

// The build: its state, the error text and the counts.
struct Build {
  // The references point at build_demo_set's own arguments, so a count or an error text set by a
  // helper reaches the caller directly.
  System& s;
  DemoCounts& counts;
  std::string& error;
  // Set by the dialog hook that build_demo_set installs. It is empty as long as the file layer has
  // asked nothing; once set, the failure messages append it in parentheses to say which file was
  // at fault.
  std::string file_problem;  // what the file layer's dialog was asked

  // Returns -1 in place of nothing so that a helper can record the error and leave in one
  // statement, `return b.fail(...)`.
  int fail(const SourceRecord& r, std::string_view what) {
    error = located(r, what);
    return -1;
  }
  // Turns a refusal of the master file routines into a message in terms of the source files.
  // Results without a wording here take result_text; if that is empty too, the text falls back to
  // "cannot be written", so the message has a reason in it in each case.
  int fail_result(const SourceRecord& r, MasterResult m) {
    std::string what;
    switch (m) {
      case MasterResult::duplicate_portfolio: what = "portfolio code already used"; break;
      case MasterResult::duplicate_symbol: what = "symbol already used"; break;
      case MasterResult::duplicate_account: what = "account code already used"; break;
      case MasterResult::portfolio_table_full: what = "more portfolios than memory.inf allows"; break;
      case MasterResult::security_table_full: what = "more securities than memory.inf allows"; break;
      case MasterResult::account_table_full: what = "more accounts than memory.inf allows"; break;
      case MasterResult::blank_portfolio_code: what = "blank portfolio code"; break;
      case MasterResult::bad_portfolio_type: what = "portfolio type is not N, M, R or S"; break;
      case MasterResult::unknown_type: what = "type code not in type.inf"; break;
      case MasterResult::blank_symbol: what = "blank symbol"; break;
      default: what = std::string(result_text(m)); break;
    }
    if (what.empty()) what = "cannot be written";
    if (!file_problem.empty()) what += " (" + file_problem + ")";
    return fail(r, what);
  }
};

// Returns false with the error already recorded, so a caller joins several checks with || and
// returns -1 without calling fail again. The first width that does not fit is the one reported.
// Callers also rely on it before they pad a text with resize, which would cut a longer one short.
bool fits(const SourceRecord& r, std::size_t i, std::size_t width, std::string_view what,
          Build& b) {
  if (r.field(i).size() <= width) return true;
  b.fail(r, std::string(what) + " longer than " + std::to_string(width));
  return false;
}

// YES or NO (any case), empty for YES.
int include_flag(const SourceRecord& r, std::size_t i, bool& out, Build& b) {
  // Nonzero means failure, as in the other field readers; `out` is then left as it was.
  const std::string v = upper(r.field(i));
  if (v.empty() || v == "YES") {
    out = true;
    return 0;
  }
  if (v == "NO") {
    out = false;
    return 0;
  }
  return b.fail(r, "include flag must be YES or NO");
}

// A number of the source (plain decimal, >= 0); an empty field is none.
int value(const SourceRecord& r, std::size_t i, std::string_view what, bool& present,
          double& out, Build& b) {
  const std::string& v = r.field(i);
  // An empty field leaves `out` untouched, so the caller's initial value stands: callers set it to
  // 0 or to a default beforehand and look at `present` where the difference matters.
  present = !v.empty();
  if (!present) return 0;
  char* end = nullptr;
  out = std::strtod(v.c_str(), &end);
  // strtod alone would also take "-5", "1e3", "0x10" or "inf"; the character test refuses these.
  // The end pointer then catches what the character test lets through: "1.2.3" stops after "1.2",
  // and "." converts nothing. The finite test refuses a run of digits too long for a double.
  const bool plain = v.find_first_not_of("0123456789.") == std::string::npos;
  if (!plain || end != v.c_str() + v.size() || !std::isfinite(out))
    return b.fail(r, std::string(what) + " is not a number >= 0");
  return 0;
}

// Only the upper limit is checked here; a line with fewer fields passes and is judged by the
// checks of the single fields. Returns 0 when the count is acceptable, so it reads as a failure
// test in an || chain.
int too_many_fields(const SourceRecord& r, std::size_t n, Build& b) {
  if (r.fields.size() <= n) return 0;
  return b.fail(r, "more than " + std::to_string(n) + " fields");
}

// Portfolios are added in the order of the source lines, and the first failing line ends the loop.
// Lines before it have already been added by then; nothing here takes them back.
int add_portfolios(Build& b, const std::vector<SourceRecord>& recs) {
  for (const auto& r : recs) {
    if (too_many_fields(r, 5, b) || !fits(r, 0, 4, "code", b) || !fits(r, 1, 18, "name", b) ||
        !fits(r, 2, 1, "type", b) || !fits(r, 3, 5, "year-end date", b))
      return -1;
    PortfolioRecord p = new_portfolio_record();
    set_code(p, r.field(0));
    set_name(p, r.field(1));
    // An empty type keeps the one that new_portfolio_record supplied. The test also guards the
    // [0], which needs at least one character.
    if (!r.field(2).empty()) set_portfolio_type(p, r.field(2)[0]);
    // The date check wants a full mm/dd/yy, so a year is appended: "02/29" is tested as
    // "02/29/88", which holds because 1988 is a leap year. The length is tested as well because
    // fits only sets the upper limit of 5.
    if (!r.field(3).empty()) {
      // mm/dd of any year, 02/29 included
      if (r.field(3).size() != 5 || !is_valid_date_text(r.field(3) + "/88"))
        return b.fail(r, "year-end date must be mm/dd");
      set_year_end(p, r.field(3));
    }
    bool inc = true;
    if (include_flag(r, 4, inc, b)) return -1;
    set_included(p, inc);
    if (const MasterResult v = validate_portfolio(p); v != MasterResult::ok)
      return b.fail_result(r, v);
    if (const MasterResult m = add_portfolio(b.s, p); m != MasterResult::ok)
      return b.fail_result(r, m);
    ++b.counts.portfolios;
  }
  return 0;
}

int add_securities(Build& b, const std::vector<SourceRecord>& recs) {
  for (const auto& r : recs) {
    if (too_many_fields(r, 4, b) || !fits(r, 0, 7, "symbol", b) || !fits(r, 1, 2, "type", b) ||
        !fits(r, 2, 25, "name", b))
      return -1;
    SecurityRecord sec = new_security_record();
    set_symbol(sec, r.field(0));
    // An empty type field leaves the default of new_security_record in place, and
    // validate_security then judges that default like a typed one.
    if (!r.field(1).empty()) set_type_code(sec, r.field(1));
    set_name(sec, r.field(2));
    bool inc = true;
    if (include_flag(r, 3, inc, b)) return -1;
    set_included(sec, inc);
    if (const MasterResult v = validate_security(b.s, sec); v != MasterResult::ok)
      return b.fail_result(r, v);
    if (const MasterResult m = add_security(b.s, sec); m != MasterResult::ok)
      return b.fail_result(r, m);
    ++b.counts.securities;
  }
  return 0;
}

int add_accounts(Build& b, const std::vector<SourceRecord>& recs) {
  for (const auto& r : recs) {
    if (too_many_fields(r, 2, b) || !fits(r, 0, 4, "account code", b)) return -1;
    // Accounts have no validate step before add_account as portfolios and securities do, so the
    // blank code is refused here.
    if (r.field(0).empty()) return b.fail(r, "blank account code");
    AccountRecord a = new_account_record(r.field(0));
    bool inc = true;
    if (include_flag(r, 1, inc, b)) return -1;
    set_included(a, inc);
    if (const MasterResult m = add_account(b.s, a); m != MasterResult::ok)
      return b.fail_result(r, m);
    ++b.counts.accounts;
  }
  return 0;
}

// Bytes 37-88 of the security's price record from one prices.txt line.
int price_values_of(Build& b, const SourceRecord& r, const SecurityRecord& sec, Bytes& out) {
  if (too_many_fields(r, 6, b)) return -1;
  const std::string& date = r.field(1);
  if (date.size() != 8 || !is_valid_date_text(date))
    return b.fail(r, "price date must be mm/dd/yy");
  // The type code leads to a type index, the index to a display group, and the group to its row of
  // group_values. A type of group 1, for instance, may give a last price, a rate and a volume,
  // while a third value on its line is an error.
  const int group = display_group(security_type_index(type_code(sec)));
  const GroupValues& g = group_values[group];

  // `field` is the column's place in the source line, `kept` comes from the group's row, and the
  // last two members are filled by the parsing loop. An absent column stays at 0.0, which the
  // checks after the loop count on.
  struct Column {
    std::size_t field;
    const char* what;
    bool kept;
    bool present = false;
    double v = 0.0;
  };
  Column cols[4] = {{2, "last", g.last, false, 0.0},
                    {3, g.second_is_rate ? "rate" : "second value", g.second, false, 0.0},
                    {4, "third value", g.third, false, 0.0},
                    {5, "volume", g.volume, false, 0.0}};
  for (Column& c : cols) {
    if (value(r, c.field, c.what, c.present, c.v, b)) return -1;
    if (c.present && !c.kept)
      return b.fail(r, std::string(c.what) + " is not kept for type " + type_code(sec));
  }
  // A volume of 1250 equals its floor and passes, 1250.5 does not.
  if (cols[3].present && cols[3].v != std::floor(cols[3].v))
    return b.fail(r, "volume must be a whole number");
  // Here column 0 is the last price, 1 the high and 2 the low. With high and low both absent or
  // below 0.0001 the test is skipped, so a last price may stand alone. Once either is given,
  // absent values count as 0: last 10 with high 12 and no low passes (12 >= 10 >= 0), but last 10
  // with low 9 and no high is refused (0 >= 10 fails).
  if (g.range_checked && (cols[1].v >= 0.0001 || cols[2].v >= 0.0001) &&
      !(cols[1].v >= cols[0].v && cols[0].v >= cols[2].v))
    return b.fail(r, "high >= last >= low does not hold");

  // The buffer has the length of a whole price record although set_prices writes only the values
  // part of it, so the layout's offsets can be used unchanged.
  out = blank_record(price_layout::length);
  put_text(out, price_layout::date.offset, price_layout::date.width, date);
  // Same order as `cols`, since the loop below uses one index for both. Absent columns are skipped
  // and keep what blank_record put there.
  const RecordField slots[4] = {price_layout::last, price_layout::second, price_layout::third,
                                price_layout::volume};
  for (int i = 0; i < 4; ++i) {
    if (!cols[i].present) continue;
    if (i == 1 && g.second_is_rate)
      put_f32(out, slots[i].offset, static_cast<float>(cols[i].v));
    else
      put_f64(out, slots[i].offset, cols[i].v);
  }
  return 0;
}

int set_prices(Build& b, const std::vector<SourceRecord>& recs) {
  // Everything checked first, then written in one unit.
  std::vector<std::pair<int, Bytes>> writes;
  // One flag per security, indexed by its place in the master list, so a second line for the same
  // symbol is caught before anything is written.
  std::vector<bool> seen(b.s.portfolio.master.securities.size(), false);
  for (const auto& r : recs) {
    std::string symbol = r.field(0);
    if (!fits(r, 0, 7, "symbol", b)) return -1;
    // Master symbols are compared at their full width of 7, so "ABC" is looked up as "ABC" and
    // four blanks. The width check comes first because resize would shorten a longer symbol into
    // one that might match.
    symbol.resize(7, ' ');
    const int i = find_security(b.s, symbol);
    if (i < 0) return b.fail(r, "no such security in securities.txt");
    if (seen[static_cast<std::size_t>(i)]) return b.fail(r, "second price line of the security");
    seen[static_cast<std::size_t>(i)] = true;
    const SecurityRecord& sec = b.s.portfolio.master.securities[static_cast<std::size_t>(i)];
    Bytes rec;
    if (price_values_of(b, r, sec, rec)) return -1;
    // Pairs the security's own record number in price.cur with the new bytes. The order of
    // prices.txt therefore has no influence on where a price goes.
    writes.emplace_back(price_record(sec), std::move(rec));
  }
  // Without price lines the file is not opened at all and the count stays at the zero
  // build_demo_set gave it.
  if (writes.empty()) return 0;

  CoreState& cs = b.s;
  WriteUnit unit(cs);
  DataFile f(static_cast<int>(price_layout::length));
  set_file_name(f, cs.settings.portfolio_dir, "price.cur");
  if (!unit.began()) {
    // Unguarded, a failure half-way would leave some prices new, some old.
    b.error = "price.cur cannot be written: the write unit cannot begin";
    return -1;
  }
  // From here `ok` carries the outcome: the first failure stops the loop, and the unit is
  // committed only if opening, all writes and closing succeeded.
  bool ok = open_update(cs, f, false) == 0;
  for (std::size_t i = 0; ok && i < writes.size(); ++i) {
    const Bytes& rec = writes[i].second;
    constexpr RecordField values = price_layout::values;
    // Writes only the values part of the record, taken from the same offset in the buffer as in
    // the file. The record's bytes outside that part stay as they are in price.cur.
    ok = write_record_part(cs, f, ByteView(rec).subspan(values.offset, values.width),
                           writes[i].first, static_cast<int>(values.offset),
                           static_cast<int>(values.width), false) == 0;
  }
  // close_file stands before the && so that it runs even when a write has failed; the other way
  // round a failure would leave the file open.
  ok = close_file(cs, f, false) == 0 && ok;
  if (!ok || unit.commit() != 0) {
    b.error = "price.cur cannot be written" +
              (b.file_problem.empty() ? std::string() : " (" + b.file_problem + ")");
    return -1;
  }
  b.counts.prices = static_cast<int>(writes.size());
  return 0;
}


// ---------------------------------------------------------------- activity
// The transactions, splits and cash records, posted in date order (a line
// of an earlier file first on the same date) through the engine.

enum class Activity { transaction, split, cash };

// Points to a line in one of the vectors that build_demo_set holds. Those vectors must not be
// changed or moved while the events are in use.
struct Event {
  Activity kind;
  const SourceRecord* r;
  double key;  // the date's key
};

int date_field(const SourceRecord& r, std::size_t i, std::string& out, Build& b) {
  out = r.field(i);
  if (!is_valid_date_text(out)) return b.fail(r, "date must be mm/dd/yy");
  return 0;
}

// A number that may be negative (a cash amount is always as posted, >= 0).
int number_field(const SourceRecord& r, std::size_t i, std::string_view what, bool& present,
                 double& out, Build& b) {
  return value(r, i, what, present, out, b);
}

// Returns the portfolio's index, or -1 with the error already recorded. The code is padded to 4
// characters for the lookup, "P1" becoming "P1" and two blanks, after fits has made sure that
// nothing is cut off.
int portfolio_index(Build& b, const SourceRecord& r, std::size_t i) {
  if (!fits(r, i, 4, "portfolio", b)) return -1;
  std::string code_text = r.field(i);
  code_text.resize(4, ' ');
  const int p = find_portfolio(b.s, code_text);
  if (p < 0) b.fail(r, "no such portfolio in portfolios.txt");
  return p;
}

int security_index(Build& b, const SourceRecord& r, std::size_t i) {
  if (!fits(r, i, 7, "symbol", b)) return -1;
  std::string symbol = r.field(i);
  symbol.resize(7, ' ');
  const int n = find_security(b.s, symbol);
  if (n < 0) b.fail(r, "no such security in securities.txt");
  return n;
}

// transactions.txt: portfolio | symbol | code | date | quantity | price |
// commission | amount | account | lots | to
int post_transaction_line(Build& b, const SourceRecord& r) {
  if (too_many_fields(r, 11, b)) return -1;
  const int p = portfolio_index(b, r, 0);
  if (p < 0) return -1;
  const int sec = security_index(b, r, 1);
  if (sec < 0) return -1;
  const std::string& code_text = r.field(2);
  if (code_text.size() != 1 || !code_in(entry_codes, code_text[0]))
    return b.fail(r, "code must be one of B H D G S C E R T");
  const char c = code_text[0];
  std::string date;
  if (date_field(r, 3, date, b)) return -1;
  bool has_q = false, has_p = false, has_c = false, has_a = false;
  double q = 0, price = 0, commission = 0, amount = 0;
  if (number_field(r, 4, "quantity", has_q, q, b) || number_field(r, 5, "price", has_p, price, b) ||
      number_field(r, 6, "commission", has_c, commission, b) ||
      number_field(r, 7, "amount", has_a, amount, b))
    return -1;

  // The engine works on the selected portfolio and security, so both are selected and the
  // holding's totals rebuilt before the transaction is made up. The lot numbers of the line are
  // resolved against the state left here, which is why this cannot move below them.
  if (select_portfolio(b.s, p) != MasterResult::ok || select_security(b.s, sec) < 0 ||
      rebuild_holding_totals(b.s) < 0)
    return b.fail(r, "the holding cannot be read");
  const SecurityRecord& security = b.s.portfolio.master.securities[static_cast<std::size_t>(sec)];
  TransactionRecord t = new_pending_transaction(symbol(security), type_code(security), date, price,
                                                record_count(b.s.portfolio.transaction_header));
  set_code(t, c);
  // Quantity and commission go in before the recompute calls further down, which work on the
  // record as it stands.
  set_quantity_b(t, q);
  set_commission_b(t, commission);
  // For R the amount is stored as given, 0 if the field is empty, and nothing is recomputed. For
  // the other codes an amount on the line is the fixed figure and the price is worked out from it;
  // without one, the amount is worked out instead.
  if (c == 'R') {
    set_amount_b(t, amount);
  } else if (has_a) {
    set_amount_b(t, amount);
    recompute_amounts(t, AmountMode::price_from_b);
  } else {
    recompute_amounts(t, AmountMode::amount_from_b);
  }

  PostingChoices choices;
  choices.account_code = r.field(8);
  choices.destination_portfolio = r.field(10);
  // The lots by their place among the holding's open lots (1 the oldest);
  // none named: every open lot the code can close.
  const std::vector<TransactionRecord>& open = b.s.portfolio.lots;
  // Place numbers are separated by blanks and count from 1: "1 3" picks open[0] and open[2]. The
  // range test has to come before the index is formed. What goes into the choices is the record
  // number of the lot, not its place.
  std::istringstream places(r.field(9));
  for (int place; places >> place;) {
    if (place < 1 || place > static_cast<int>(open.size()))
      return b.fail(r, "no open lot " + std::to_string(place) + " in the holding");
    choices.selected_lots.push_back(record_number(open[static_cast<std::size_t>(place - 1)]));
  }
  // Applies only to codes that close lots by selection; for others the list stays empty. lot_fits
  // leaves out the open lots that this code cannot close.
  if (choices.selected_lots.empty() && code_in(selection_codes, c))
    for (const TransactionRecord& lot : open)
      if (lot_fits(c, lot)) choices.selected_lots.push_back(record_number(lot));

  const PostingResult posted = post_transaction(b.s, t, choices);
  if (!posted.posted()) {
    // The reason is taken from the most exact source there is: the engine's own message, then the
    // number of the screen string it would have shown, then a general text. A file error is added
    // to whichever was chosen.
    std::string why = posted.message;
    if (why.empty() && posted.message_line > 0) why = "refused (screen string " + std::to_string(posted.message_line) + ")";
    if (why.empty()) why = "cannot be posted";
    if (!b.file_problem.empty()) why += " (" + b.file_problem + ")";
    return b.fail(r, why);
  }
  ++b.counts.transactions;
  return 0;
}

// splits.txt: symbol | kind S or D | date | new | old | percentage | portfolios
int post_split_line(Build& b, const SourceRecord& r) {
  if (too_many_fields(r, 7, b)) return -1;
  const int sec = security_index(b, r, 0);
  if (sec < 0) return -1;
  SplitParameters split;
  const std::string& kind = r.field(1);
  if (kind != "S" && kind != "D") return b.fail(r, "kind must be S (split) or D (stock dividend)");
  // Anything but S or D has been refused above, so the else branch can only mean a stock dividend.
  split.kind = kind == "S" ? SplitKind::split : SplitKind::dividend;
  if (date_field(r, 2, split.date, b)) return -1;
  bool present = false;
  // Each of the three may be empty, in which case the default of SplitParameters stays; `present`
  // is shared because it is not looked at. Whether the figures make sense for the kind is left to
  // apply_split.
  if (number_field(r, 3, "new", present, split.new_count, b) ||
      number_field(r, 4, "old", present, split.old_count, b) ||
      number_field(r, 5, "percentage", present, split.percentage, b))
    return -1;
  std::vector<int> portfolios;
  // Codes are separated by blanks, so "P1 P2" names two portfolios. The first unknown one refuses
  // the line before any holding is touched.
  std::istringstream codes(r.field(6));
  for (std::string c; codes >> c;) {
    c.resize(4, ' ');
    const int p = find_portfolio(b.s, c);
    if (p < 0) return b.fail(r, "no such portfolio in portfolios.txt");
    portfolios.push_back(p);
  }
  // No portfolio named means the split applies to all of them, in master order.
  if (portfolios.empty())
    for (int p = 0; p < static_cast<int>(b.s.portfolio.master.portfolios.size()); ++p) portfolios.push_back(p);
  if (apply_split(b.s, sec, split, portfolios) != SplitResult::done)
    return b.fail(r, "the split cannot be applied" +
                         (b.file_problem.empty() ? std::string() : " (" + b.file_problem + ")"));
  ++b.counts.splits;
  return 0;
}

// cash.txt: account | code | date | amount | description | symbol | portfolio
int post_cash_line(Build& b, const SourceRecord& r) {
  if (too_many_fields(r, 7, b)) return -1;
  if (!fits(r, 0, 4, "account", b) || !fits(r, 4, 19, "description", b)) return -1;
  // The padding length 4 - size is unsigned and would wrap around for a longer code; the width
  // check above keeps it between 0 and 4.
  if (find_account(b.s, std::string(r.field(0)) + std::string(4 - r.field(0).size(), ' ')) < 0)
    return b.fail(r, "no such account in accounts.txt");
  const std::string& code_text = r.field(1);
  if (code_text.empty() || code_text.size() > 2) return b.fail(r, "code must be one or two characters");
  CashRecord c = new_cash_record();
  set_account_code(c, r.field(0));
  // The first character is the code and an optional second one the qualifier, so "AB" is stored as
  // code A with qualifier B.
  set_code(c, code_text[0]);
  if (code_text.size() == 2) set_qualifier(c, code_text[1]);
  std::string date;
  if (date_field(r, 2, date, b)) return -1;
  set_date(c, date);
  bool present = false;
  double amount = 0;
  if (number_field(r, 3, "amount", present, amount, b)) return -1;
  set_amount(c, amount);
  set_description(c, r.field(4));
  // The symbol is optional. When there is one, the symbol and type are copied from the security's
  // master record, so the cash record agrees with the security list.
  if (!r.field(5).empty()) {
    const int sec = security_index(b, r, 5);
    if (sec < 0) return -1;
    const SecurityRecord& s = b.s.portfolio.master.securities[static_cast<std::size_t>(sec)];
    set_symbol(c, symbol(s));
    set_type_code(c, type_code(s));
  }
  if (!r.field(6).empty()) {
    // Called only to make sure the portfolio exists; the index itself is not needed, as the record
    // holds the code.
    if (portfolio_index(b, r, 6) < 0) return -1;
    set_portfolio_code(c, r.field(6));
  }
  if (post_cash_record(b.s, c) < 0)
    return b.fail(r, "the cash record cannot be posted" +
                         (b.file_problem.empty() ? std::string() : " (" + b.file_problem + ")"));
  ++b.counts.cash_records;
  return 0;
}

// Merges the three files into one list of events, sorts it by date and posts them one by one. This
// order matters because each posting builds on the holdings and balances left by those before it.
// The first failure ends the run, and what was posted before it stays posted.
int post_activity(Build& b, const std::vector<SourceRecord>& transactions,
                  const std::vector<SourceRecord>& splits, const std::vector<SourceRecord>& cash) {
  std::vector<Event> events;
  const auto add = [&](Activity kind, const std::vector<SourceRecord>& recs, std::size_t date_at) {
    for (const SourceRecord& r : recs) {
      const std::string& d = r.field(date_at);
      // A date that is not valid gets the key 0.0 so that date_key is not asked about it. The line
      // stays in the list and is refused with its location by the date check of its own posting
      // function.
      events.push_back({kind, &r, is_valid_date_text(d) ? date_key(d) : 0.0});
    }
  };
  // The order of these calls settles ties: on one date cash records are posted first, then
  // transactions, then splits. A deposit and a purchase dated 03/15/90 therefore arrive in that
  // order whatever file is longer.
  add(Activity::cash, cash, 2);
  add(Activity::transaction, transactions, 3);
  add(Activity::split, splits, 2);
  // Must be a stable sort, as the comparison looks at the date alone; an ordinary sort could mix
  // up the lines of one day.
  std::stable_sort(events.begin(), events.end(),
                   [](const Event& x, const Event& y) { return x.key < y.key; });
  for (const Event& e : events) {
    const int rc = e.kind == Activity::transaction ? post_transaction_line(b, *e.r)
                   : e.kind == Activity::split     ? post_split_line(b, *e.r)
                                                   : post_cash_line(b, *e.r);
    if (rc) return -1;
  }
  // Every holding and portfolio total at the current prices.
  if (!events.empty() && revalue_portfolios(b.s) < 0) {
    b.error = "the holdings cannot be revalued" +
              (b.file_problem.empty() ? std::string() : " (" + b.file_problem + ")");
    return -1;
  }
  return 0;
}

// alerts.txt: due date | symbol | portfolio | at or above | at or below |
// action.  Appended to alert.dat in file order.
int add_alerts(Build& b, const std::vector<SourceRecord>& recs) {
  for (const auto& r : recs) {
    if (too_many_fields(r, 6, b) || !fits(r, 0, 8, "due date", b) || !fits(r, 1, 7, "symbol", b) ||
        !fits(r, 2, 4, "portfolio", b) || !fits(r, 5, 26, "action", b))
      return -1;
    // Tested before each append, so the twentieth alert is still accepted and the twenty-first
    // line is refused.
    if (static_cast<int>(b.s.prices.alerts.size()) >= alert_layout::capacity)
      return b.fail(r, "more than 20 alerts");
    Bytes a = new_alert_record();
    if (!r.field(0).empty() && !is_valid_date_text(r.field(0)))
      return b.fail(r, "due date must be mm/dd/yy");
    put_text(a, alert_layout::due_date.offset, 8, r.field(0));
    std::string symbol_text = r.field(1);
    symbol_text.resize(7, ' ');
    // An alert need not name a security. When it does, its type is taken from the master record,
    // as the source line has no field for it.
    if (!r.field(1).empty()) {
      const int i = find_security(b.s, symbol_text);
      if (i < 0) return b.fail(r, "no such security in securities.txt");
      put_text(a, alert_layout::symbol.offset, 7, symbol_text);
      put_text(a, alert_layout::type.offset, 2,
               type_code(b.s.portfolio.master.securities[static_cast<std::size_t>(i)]));
    }
    // The code is padded for the lookup only, inside the lambda; the record is filled from the
    // field itself.
    if (!r.field(2).empty() && find_portfolio(b.s, [&] {
          std::string c = r.field(2);
          c.resize(4, ' ');
          return c;
        }()) < 0)
      return b.fail(r, "no such portfolio in portfolios.txt");
    put_text(a, alert_layout::portfolio.offset, 4, r.field(2));
    // Fields 3 and 4 of the line go to the first and second limit. An empty one leaves what
    // new_alert_record put there, which keeps "no limit" apart from a limit of 0.
    const RecordField limits[2] = {alert_layout::first_limit, alert_layout::second_limit};
    for (int k = 0; k < 2; ++k) {
      bool present = false;
      double v = 0;
      if (value(r, static_cast<std::size_t>(3 + k), k == 0 ? "at or above" : "at or below", present,
                v, b))
        return -1;
      if (present) put_f64(a, limits[k].offset, v);
    }
    put_text(a, alert_layout::action.offset, 26, r.field(5));
    // Each alert is written as soon as its line has been checked, so the lines before a faulty one
    // are already in alert.dat when the build stops.
    if (append_alert(b.s, a) < 0) return b.fail(r, "alert.dat cannot be written");
  }
  return 0;
}

// hotlists.txt: name | symbol, one line per symbol; each name is written
// as NAME.HOT with its securities in list order.
int add_hot_lists(Build& b, const std::vector<SourceRecord>& recs) {
  // The first pass checks all lines and collects each name once, in the order of first appearance;
  // no file is written until every line has passed.
  std::vector<std::string> names;
  for (const auto& r : recs) {
    if (too_many_fields(r, 2, b) || !fits(r, 0, 8, "hot list name", b) || !fits(r, 1, 7, "symbol", b))
      return -1;
    // The name becomes part of a DOS path with ".HOT" added, so blanks, dots, wildcards and path
    // separators are refused.
    if (r.field(0).empty() || r.field(0).find_first_of(" .*?\\/:") != std::string::npos)
      return b.fail(r, "hot list name must be a plain file name");
    std::string symbol_text = r.field(1);
    symbol_text.resize(7, ' ');
    if (find_security(b.s, symbol_text) < 0) return b.fail(r, "no such security in securities.txt");
    if (std::find(names.begin(), names.end(), r.field(0)) == names.end()) names.push_back(r.field(0));
  }
  // write_hot_list_file is given no list of symbols: the choice is passed through the include
  // flags of the securities. The real flags are saved here, overwritten for each list and put back
  // at the end.
  auto& all = b.s.portfolio.master.securities;
  std::vector<bool> flags;
  for (const SecurityRecord& sec : all) flags.push_back(included(sec));
  int rc = 0;
  for (const std::string& name : names) {
    for (SecurityRecord& sec : all) {
      const std::string sym = symbol(sec);
      // Flags a security if some line pairs this list's name with its symbol, and clears the
      // others, so nothing carries over from the previous list. A line given twice has no further
      // effect.
      set_included(sec, std::any_of(recs.begin(), recs.end(), [&](const SourceRecord& r) {
                     std::string s7 = r.field(1);
                     s7.resize(7, ' ');
                     return r.field(0) == name && s7 == sym;
                   }));
    }
    if (write_hot_list_file(b.s, master::portfolio_path(b.s, name + ".HOT")) < 0) {
      b.error = name + ".HOT cannot be written";
      // Leaves the loop instead of returning, so that the include flags are restored after a
      // failure too.
      rc = -1;
      break;
    }
  }
  for (std::size_t i = 0; i < all.size(); ++i) set_included(all[i], flags[i]);
  return rc;
}

}  // namespace

// Reads all sources first, then resets the master state and adds to it in order of dependence:
// portfolios, securities, accounts, prices, activity, and last what refers to them. Returns 0, or
// -1 with `error` describing the failure; files written up to that point are not removed here.
int build_demo_set(System& s, const std::string& source_dir, DemoCounts& counts,
                   std::string& error) {
  counts = DemoCounts{};
  Build b{s, counts, error, {}};
  // A file error ends the build: the dialog is answered Cancel, and what it
  // was asked goes into the error.
  FileDialogHook saved = s.files.dialog;
  // The hook refers to the local `b`, so it must not outlive this function.
  s.files.dialog = [&b](bool, std::string_view name, std::string_view message) {
    b.file_problem = std::string(name) + ": " + std::string(message);
    return 'C';
  };
  // Puts the caller's dialog back on every way out, including the many early returns. It is
  // declared after `b` and `saved` and so destroyed before them, while both can still be used.
  struct Restore {
    System& s;
    FileDialogHook& saved;
    ~Restore() { s.files.dialog = std::move(saved); }
  } restore{s, saved};

  std::vector<SourceRecord> portfolios, securities, accounts, prices, transactions, splits, cash,
      alerts, hot, history, profiles;
  const std::string dir = source_dir + "/";
  if (read_source(dir + "portfolios.txt", false, portfolios, error) ||
      read_source(dir + "securities.txt", false, securities, error) ||
      read_source(dir + "accounts.txt", false, accounts, error) ||
      read_source(dir + "prices.txt", true, prices, error) ||
      read_source(dir + "transactions.txt", true, transactions, error) ||
      read_source(dir + "splits.txt", true, splits, error) ||
      read_source(dir + "cash.txt", true, cash, error) ||
      read_source(dir + "alerts.txt", true, alerts, error) ||
      read_source(dir + "hotlists.txt", true, hot, error) ||
      read_source(dir + "history.txt", true, history, error) ||
      read_source(dir + "profiles.txt", true, profiles, error))
    return -1;
  // An empty list cannot be allowed because portfolio 0 is selected further down to check the
  // securities.
  if (portfolios.empty()) {
    error = dir + "portfolios.txt: no portfolio";
    return -1;
  }

  // Comes after all sources have been read, so a source that cannot be read leaves the state of
  // `s` as it was, apart from the counts and the dialog.
  reset_master_state(s);
  // The cash records the postings write take their descriptions from the
  // screen strings.
  if (load_screen_strings(s) != 0) {
    error = "screen.inf is missing or damaged";
    return -1;
  }
  // Must come before anything is added: the limits behind the "more than memory.inf allows"
  // refusals come from here.
  if (compute_capacities(s) != 0) {
    error = "memory.inf is missing or not five numbers";
    return -1;
  }
  if (add_portfolios(b, portfolios)) return -1;
  // The securities' types are checked against a portfolio's type table.
  if (select_portfolio(s, 0) != MasterResult::ok) {
    error = "the first portfolio cannot be selected" +
            (b.file_problem.empty() ? std::string() : " (" + b.file_problem + ")");
    return -1;
  }
  // The || chain runs from left to right and stops at the first failure, so its order is the order
  // of dependence. Prices, alerts and hot lists look up securities; the transaction header must be
  // loaded before post_activity, which takes the record count for a new transaction from it; and
  // the prices are in place before the final revaluation.
  if (add_securities(b, securities) || add_accounts(b, accounts) || set_prices(b, prices) ||
      load_transaction_header(s) != MasterResult::ok || post_activity(b, transactions, splits, cash) ||
      add_alerts(b, alerts) || add_hot_lists(b, hot) || add_price_history(s, history, error) ||
      add_profiles(s, profiles, error))
    return -1;
  // Ends the selection that the type check and the postings made, so the caller does not start
  // with a portfolio chosen by the build.
  clear_current_portfolio(s);
  return 0;
}

}  // namespace orx::demo
