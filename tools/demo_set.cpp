// The demo data set from demo/*.txt (see demo_set.h and demo/README.md).
#include "tools/demo_set.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "core/files.h"
#include "core/numbers.h"
#include "portfolio/master_files.h"
#include "tools/demo_source.h"

namespace orx::demo {

namespace {

// Which value columns each display group keeps, and whether its second
// value is a rate (a float).
struct GroupValues {
  bool last = false;
  bool second = false;
  bool third = false;
  bool volume = false;
  bool second_is_rate = false;
  bool range_checked = false;  // high >= last >= low
};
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
  System& s;
  DemoCounts& counts;
  std::string& error;
  std::string file_problem;  // what the file layer's dialog was asked

  int fail(const SourceRecord& r, std::string_view what) {
    error = located(r, what);
    return -1;
  }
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

bool fits(const SourceRecord& r, std::size_t i, std::size_t width, std::string_view what,
          Build& b) {
  if (r.field(i).size() <= width) return true;
  b.fail(r, std::string(what) + " longer than " + std::to_string(width));
  return false;
}

// YES or NO (any case), empty for YES.
int include_flag(const SourceRecord& r, std::size_t i, bool& out, Build& b) {
  std::string v = r.field(i);
  for (char& c : v) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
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
  present = !v.empty();
  if (!present) return 0;
  char* end = nullptr;
  out = std::strtod(v.c_str(), &end);
  const bool plain = v.find_first_not_of("0123456789.") == std::string::npos;
  if (!plain || end != v.c_str() + v.size() || !std::isfinite(out))
    return b.fail(r, std::string(what) + " is not a number >= 0");
  return 0;
}

int too_many_fields(const SourceRecord& r, std::size_t n, Build& b) {
  if (r.fields.size() <= n) return 0;
  return b.fail(r, "more than " + std::to_string(n) + " fields");
}

int add_portfolios(Build& b, const std::vector<SourceRecord>& recs) {
  for (const auto& r : recs) {
    if (too_many_fields(r, 5, b) || !fits(r, 0, 4, "code", b) || !fits(r, 1, 18, "name", b) ||
        !fits(r, 2, 1, "type", b) || !fits(r, 3, 5, "year-end date", b))
      return -1;
    PortfolioRecord p = new_portfolio_record();
    set_code(p, r.field(0));
    set_name(p, r.field(1));
    if (!r.field(2).empty()) set_portfolio_type(p, r.field(2)[0]);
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
  const int group = display_group(security_type_index(type_code(sec)));
  const GroupValues& g = group_values[group];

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
  if (cols[3].present && cols[3].v != std::floor(cols[3].v))
    return b.fail(r, "volume must be a whole number");
  if (g.range_checked && (cols[1].v >= 0.0001 || cols[2].v >= 0.0001) &&
      !(cols[1].v >= cols[0].v && cols[0].v >= cols[2].v))
    return b.fail(r, "high >= last >= low does not hold");

  out = blank_record(price_layout::length);
  put_text(out, price_layout::date.offset, price_layout::date.width, date);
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
  std::vector<bool> seen(b.s.portfolio.master.securities.size(), false);
  for (const auto& r : recs) {
    std::string symbol = r.field(0);
    if (!fits(r, 0, 7, "symbol", b)) return -1;
    symbol.resize(7, ' ');
    const int i = find_security(b.s, symbol);
    if (i < 0) return b.fail(r, "no such security in securities.txt");
    if (seen[static_cast<std::size_t>(i)]) return b.fail(r, "second price line of the security");
    seen[static_cast<std::size_t>(i)] = true;
    const SecurityRecord& sec = b.s.portfolio.master.securities[static_cast<std::size_t>(i)];
    Bytes rec;
    if (price_values_of(b, r, sec, rec)) return -1;
    writes.emplace_back(price_record(sec), std::move(rec));
  }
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
  bool ok = open_update(cs, f, false) == 0;
  for (std::size_t i = 0; ok && i < writes.size(); ++i) {
    const Bytes& rec = writes[i].second;
    constexpr RecordField values = price_layout::values;
    ok = write_record_part(cs, f, ByteView(rec).subspan(values.offset, values.width),
                           writes[i].first, static_cast<int>(values.offset),
                           static_cast<int>(values.width), false) == 0;
  }
  ok = close_file(cs, f, false) == 0 && ok;
  if (!ok || unit.commit() != 0) {
    b.error = "price.cur cannot be written" +
              (b.file_problem.empty() ? std::string() : " (" + b.file_problem + ")");
    return -1;
  }
  b.counts.prices = static_cast<int>(writes.size());
  return 0;
}

}  // namespace

int build_demo_set(System& s, const std::string& source_dir, DemoCounts& counts,
                   std::string& error) {
  counts = DemoCounts{};
  Build b{s, counts, error, {}};
  // A file error ends the build: the dialog is answered Cancel, and what it
  // was asked goes into the error.
  FileDialogHook saved = s.files.dialog;
  s.files.dialog = [&b](bool, std::string_view name, std::string_view message) {
    b.file_problem = std::string(name) + ": " + std::string(message);
    return 'C';
  };
  struct Restore {
    System& s;
    FileDialogHook& saved;
    ~Restore() { s.files.dialog = std::move(saved); }
  } restore{s, saved};

  std::vector<SourceRecord> portfolios, securities, accounts, prices;
  const std::string dir = source_dir + "/";
  if (read_source(dir + "portfolios.txt", false, portfolios, error) ||
      read_source(dir + "securities.txt", false, securities, error) ||
      read_source(dir + "accounts.txt", false, accounts, error) ||
      read_source(dir + "prices.txt", true, prices, error))
    return -1;
  if (portfolios.empty()) {
    error = dir + "portfolios.txt: no portfolio";
    return -1;
  }

  reset_master_state(s);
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
  if (add_securities(b, securities) || add_accounts(b, accounts) || set_prices(b, prices))
    return -1;
  select_portfolio(s, -1);
  return 0;
}

}  // namespace orx::demo
