// The master files: capacities, loading, single records, finds, the
// current selections and the type table.  The changes of the three lists
// are in master_securities.cpp, master_portfolios.cpp and
// master_accounts.cpp; the shared list walks in master_io.cpp.
#include "portfolio/master_files.h"

#include <algorithm>
#include <cctype>

#include "core/numbers.h"
#include "portfolio/master_io.h"
#include "portfolio/transactions.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace orx {

using master::RecordFile;
using master::portfolio_path;

// ---------------------------------------------------------------- results

int message_line(MasterResult r) {
  // The results named here and those named in result_text do not overlap: a result with a screen
  // line has no plain text there, and one with a plain text gives 0 here.
  switch (r) {
    case MasterResult::portfolio_table_full: return screen_line::portfolio_table_full;
    case MasterResult::security_table_full: return screen_line::security_table_full;
    case MasterResult::account_table_full: return screen_line::account_table_full;
    case MasterResult::transaction_file_full: return screen_line::account_table_full;
    case MasterResult::duplicate_symbol: return screen_line::duplicate_symbol;
    case MasterResult::duplicate_account: return screen_line::duplicate_account;
    case MasterResult::changed_account_exists: return screen_line::changed_account_exists;
    case MasterResult::no_current_portfolio: return screen_line::no_current_portfolio;
    case MasterResult::current_security: return screen_line::current_security;
    case MasterResult::blank_portfolio_code: return screen_line::blank_portfolio_code;
    case MasterResult::bad_portfolio_type: return screen_line::bad_portfolio_type;
    case MasterResult::unknown_type: return screen_line::unknown_type;
    case MasterResult::blank_symbol: return screen_line::blank_symbol;
    default: return 0;
  }
}

std::string_view result_text(MasterResult r) {
  switch (r) {
    case MasterResult::file_error: return "A portfolio file could not be read or written";
    case MasterResult::damaged: return "A portfolio file is damaged: nothing was changed";
    case MasterResult::not_found: return "No such entry in the list";
    case MasterResult::blank_account_code: return "An account needs a code";
    case MasterResult::bad_year_end: return "The year end must be a month and a day: mm/dd";
    case MasterResult::bad_portfolio_code:
      return "A portfolio code may not hold any of  \" * + , . / : ; < = > ? [ \\ ] |";
    case MasterResult::unusable_portfolio:
      return "This portfolio's code cannot name a file: it cannot be used";
    default: return "";
  }
}

// --------------------------------------------------------------- start-up

void reset_master_state(System& s) {
  // Carried across the reset: the capacities come from memory.inf through compute_capacities, not
  // from the list files, and the loaders cap their tables by them.
  const Capacities capacity = s.portfolio.master.capacity;
  s.portfolio.master = MasterLists{};
  s.portfolio.master.capacity = capacity;
  s.portfolio.current_portfolio = -1;
  s.portfolio.current_security = -1;
  s.portfolio.current_security_record = -1;
  s.portfolio.current_holding = -1;
  s.portfolio.current_account = -1;
  s.portfolio.pending_update = false;
  s.portfolio.transaction_header = TransactionHeader{};
}

namespace {

// A whole number >= 0 with leading (and trailing) blanks, or -1.
int parse_capacity(std::string_view line) {
  // "  250 " gives 250; "12a", "-5" and an empty line give -1.
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  long value = 0;
  std::size_t digits = 0;
  // Capped after each digit, so a long run of digits cannot overflow: the largest value met on the
  // way is 1000000 * 10 + 9.
  for (; i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])); ++i, ++digits)
    value = std::min(value * 10 + (line[i] - '0'), 1000000L);
  // Only white space may follow the number, so "12 34" is refused rather than read as 12.
  for (; i < line.size(); ++i)
    if (!std::isspace(static_cast<unsigned char>(line[i]))) return -1;
  // A blank line passes the loops above without a digit; without this test it would count as a
  // capacity of 0.
  if (digits == 0) return -1;
  // Record numbers and links are held as signed 16-bit values, so a larger count could not be
  // addressed: 40000 becomes 32767.
  return static_cast<int>(std::min(value, 32767L));
}

}  // namespace

// Reads the five counts, one to a line, and stores them only when all five are good; on -1 the old
// capacities stand and master.damage says why.
int compute_capacities(System& s) {
  DataFile file;
  set_file_name(file, s.settings.portfolio_dir, "memory.inf");
  s.portfolio.master.damage.clear();
  if (open_read(s, file, false) < 0) {
    s.portfolio.master.damage = "memory.inf: cannot be opened";
    return -1;
  }
  int values[5] = {};
  int result = 0;
  int number = 0;
  for (int& v : values) {
    ++number;
    const LineResult line = read_line(s, file, false);
    v = line.status == LineStatus::line ? parse_capacity(line.text) : -1;
    if (v < 0 && result == 0) {
      s.portfolio.master.damage =
          line.status == LineStatus::line
              ? "memory.inf: line " + std::to_string(number) + " is not a count"
              : "memory.inf: ends before line " + std::to_string(number) + " of 5";
      result = -1;
    }
  }
  // Released before the result is looked at, so the file is closed on success and on failure
  // alike.
  release_file(s, file);
  if (result < 0) return -1;
  // The values go in by position: the order of the lines in memory.inf must match the order of the
  // members of Capacities.
  s.portfolio.master.capacity = Capacities{values[0], values[1], values[2], values[3], values[4]};
  return 0;
}

// A file error ends the loading with -1. Damage does not: the other lists are still loaded and 0
// is returned, so a caller must look at master.damage to learn of it.
int load_master_lists(System& s) {
  s.portfolio.master.damage.clear();
  std::string damage;
  for (auto load : {load_portfolios, load_securities, load_accounts, load_transaction_header}) {
    const MasterResult r = load(s);
    if (r == MasterResult::file_error) return -1;
    // The loaders share one damage text and a later one may overwrite it. The first is kept here
    // and put back at the end, so with securities and accounts both damaged the securities' text
    // is the one shown.
    if (r == MasterResult::damaged && damage.empty()) damage = s.portfolio.master.damage;
  }
  // The holdings and the type table hang on a position in the old portfolio list, so they go
  // together with the selection once the lists are new.
  clear_current_portfolio(s);
  s.portfolio.current_account = -1;
  s.portfolio.master.damage = damage;
  return 0;
}

// ---------------------------------------------------------------- loading

std::string portfolio_file_name(std::string_view code, std::string_view extension) {
  // Inner blanks go as well as trailing ones: "AB C" with ".sym" gives "ABC.sym". Two different
  // codes can therefore lead to the same file, which is what codes_share_files tests.
  std::string name;
  for (char c : code)
    if (c != ' ') name += c;
  return name + std::string(extension);
}

// Compares the names the codes lead to, not the codes, and ignores case: "AB C" and "abc" share
// their files.
bool codes_share_files(std::string_view a, std::string_view b) {
  const std::string x = portfolio_file_name(a, "");
  const std::string y = portfolio_file_name(b, "");
  if (x.size() != y.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(x[i])) != std::toupper(static_cast<unsigned char>(y[i])))
      return false;
  return true;
}

// A blank is allowed, since portfolio_file_name drops it. An empty code passes too, so a blank
// code has to be refused separately, as validate_portfolio does.
bool code_names_files(std::string_view code) {
  // The code names the portfolio's .sym and .typ files: a character that is
  // not a file-name character on the disk (a separator, a drive colon, a dot,
  // a wildcard) would put them elsewhere or make them unreachable.
  const std::string_view not_in_names = "\"*+,./:;<=>?[\\]|";
  for (char ch : code) {
    // Made unsigned first: where char is signed, a byte above 127 would be negative and the test
    // for control characters would refuse it.
    const auto c = static_cast<std::uint8_t>(ch);
    if (c < 32 || c == 127 || not_in_names.find(ch) != std::string_view::npos) return false;
  }
  return true;
}

namespace {

std::string portfolio_file(const System& s, const PortfolioRecord& p,
                           std::string_view extension) {
  return portfolio_path(s, portfolio_file_name(code(p), extension));
}

// Fails for -1, the mark of no selection, as well as for an index left over from a longer list, so
// one call answers both questions.
bool valid_index(int index, std::size_t size) {
  return index >= 0 && static_cast<std::size_t>(index) < size;
}

}  // namespace

// Builds the new table aside and puts it in place only when the reading is through. After a file
// error the old table still stands, but with portfolios_complete false. A damaged result still
// delivers the table.
MasterResult load_portfolios(System& s) {
  RecordFile f(s, portfolio_path(s, "port.inf"), static_cast<int>(portfolio_layout::length));
  s.portfolio.master.portfolios_complete = false;
  const int in_file = f.record_total();
  if (in_file < 0) return MasterResult::file_error;
  const int total = std::min(in_file, s.portfolio.master.capacity.portfolios);
  std::vector<PortfolioRecord> table;
  MasterResult result = MasterResult::ok;
  for (int n = 0; n < total; ++n) {
    std::optional<Bytes> rec = f.read(n);
    if (!rec) return MasterResult::file_error;
    // A record that starts with a blank ends the list; whatever follows it in the file is not
    // read.
    if ((*rec)[0] == ' ') break;
    PortfolioRecord p{std::move(*rec)};
    // The number is put right in the table only. It matters because write_portfolio places a
    // record by the number it carries: the record at place 3 carrying a 5 would be written over
    // record 5.
    if (record_number(p) != n) {
      // Written back at its real position, whatever number it carried.
      s.portfolio.master.damage = "port.inf: a record carried a wrong record number; it was corrected";
      result = MasterResult::damaged;
      set_record_number(p, static_cast<std::int16_t>(n));
    }
    if (!code_names_files(code(p))) {
      // Kept in the list, so that it is seen, but none of its files is used.
      s.portfolio.master.damage =
          "port.inf: the code \"" + code(p) + "\" cannot name a file; it is not used";
      result = MasterResult::damaged;
    }
    table.push_back(std::move(p));
  }
  // The file is in record order, but find_portfolio searches by halving and needs the codes in
  // order. The sort is stable, so among equal codes the one with the lowest record number comes
  // first and is the one found.
  std::stable_sort(table.begin(), table.end(), [](const PortfolioRecord& a, const PortfolioRecord& b) {
    return master::compare_keys(master::key_of(a.bytes, portfolio_layout::code),
                                master::key_of(b.bytes, portfolio_layout::code)) < 0;
  });
  s.portfolio.master.portfolios = std::move(table);
  s.portfolio.master.portfolios_complete = true;
  // Only the range is checked. If the order has changed, the same index may now mean another
  // portfolio; a caller that wants to keep its entry must find it again, as reload_accounts does
  // by record number.
  if (!valid_index(s.portfolio.current_portfolio, s.portfolio.master.portfolios.size())) s.portfolio.current_portfolio = -1;
  return result;
}

namespace {

// Takes the bytes over without copying and keeps their order, so the table stands in the order of
// the list walk.
template <class Rec>
std::vector<Rec> records_of(std::vector<Bytes>&& bytes) {
  std::vector<Rec> table;
  table.reserve(bytes.size());
  for (Bytes& b : bytes) table.push_back(Rec{std::move(b)});
  return table;
}

// Equal neighbours count as out of order: A, C, C gives false, while an empty table or a single
// entry gives true. The answer decides whether find_in may search by halving and whether an
// account's place may be taken from the table.
template <class Rec>
bool strictly_sorted(const std::vector<Rec>& table, RecordField key) {
  for (std::size_t i = 1; i < table.size(); ++i)
    if (master::compare_keys(master::key_of(table[i - 1].bytes, key),
                             master::key_of(table[i].bytes, key)) >= 0)
      return false;
  return true;
}

}  // namespace

// How much survives depends on the failure. After a file error the old table stays, marked
// incomplete; a damaged header empties it; damage met in the walk leaves the records the walk
// delivered.
MasterResult load_securities(System& s) {
  const master::ListFiles l = master::security_list_files(s);
  SecurityHeader header;
  s.portfolio.master.securities_complete = false;
  MasterResult r = master::read_list_header(s, l, header.bytes);
  if (r != MasterResult::ok) {
    if (r == MasterResult::damaged) s.portfolio.master.securities.clear();
    return r;
  }
  RecordFile f(s, l.data_name, l.record_length);
  master::Walk w = master::walk_list(f, l, header.bytes, s.portfolio.master.capacity.securities);
  // Tested before anything is moved into the shared state, so the old header and the old table
  // still belong together.
  if (w.result == MasterResult::file_error) return w.result;
  s.portfolio.master.security_header = std::move(header);
  s.portfolio.master.securities = records_of<SecurityRecord>(std::move(w.records));
  s.portfolio.master.securities_complete = w.complete;
  // Measured, not assumed: the walk follows the links, and a damaged file can link its records in
  // any order.
  s.portfolio.master.securities_sorted = strictly_sorted(s.portfolio.master.securities, l.key);
  if (!w.damage.empty()) s.portfolio.master.damage = w.damage;
  // Clearing through select_security also resets the record number and the holding that go with
  // the security.
  if (!valid_index(s.portfolio.current_security, s.portfolio.master.securities.size())) select_security(s, -1);
  return w.result;
}

// The same steps as load_securities. The header stored here is also the one account_table_full
// counts from and fresh_header starts with.
MasterResult load_accounts(System& s) {
  const master::ListFiles l = master::account_list_files(s);
  CashHeader header;
  s.portfolio.master.accounts_complete = false;
  MasterResult r = master::read_list_header(s, l, header.bytes);
  if (r != MasterResult::ok) {
    if (r == MasterResult::damaged) s.portfolio.master.accounts.clear();
    return r;
  }
  RecordFile f(s, l.data_name, l.record_length);
  master::Walk w = master::walk_list(f, l, header.bytes, s.portfolio.master.capacity.accounts);
  if (w.result == MasterResult::file_error) return w.result;
  s.portfolio.master.cash_header = std::move(header);
  s.portfolio.master.accounts = records_of<AccountRecord>(std::move(w.records));
  s.portfolio.master.accounts_complete = w.complete;
  s.portfolio.master.accounts_sorted = strictly_sorted(s.portfolio.master.accounts, l.key);
  if (!w.damage.empty()) s.portfolio.master.damage = w.damage;
  if (!valid_index(s.portfolio.current_account, s.portfolio.master.accounts.size())) s.portfolio.current_account = -1;
  return w.result;
}

MasterResult load_holdings(System& s) {
  if (s.portfolio.current_portfolio < 0) {
    s.portfolio.master.holdings.clear();
    s.portfolio.current_holding = -1;
    return MasterResult::ok;
  }
  // Only a negative index is caught above; the caller must see to it that the index is within the
  // list and the code can name a file, as select_portfolio does before it calls.
  const PortfolioRecord& p = s.portfolio.master.portfolios[static_cast<std::size_t>(s.portfolio.current_portfolio)];
  RecordFile f(s, portfolio_file(s, p, ".sym"), static_cast<int>(holding_layout::length));
  const int total = f.record_total();
  if (total < 0) return MasterResult::file_error;
  std::vector<HoldingRecord> table;
  table.reserve(s.portfolio.master.securities.size());
  MasterResult result = MasterResult::ok;
  for (const SecurityRecord& sec : s.portfolio.master.securities) {
    const int n = record_number(sec);
    // The .sym file can be shorter than the securities file: with 5 holding records, numbers 0 to
    // 4 are read and a security with number 5 gets a fresh one. The entry cannot be left out, or
    // the later holdings would slip against their securities.
    if (n >= total) {
      // Shown as a fresh holding; written only when something is posted to it.
      table.push_back(new_holding_record(sec));
      s.portfolio.master.damage = f.name() + ": a security has no holding record; an empty one is shown";
      result = MasterResult::damaged;
      continue;
    }
    std::optional<Bytes> rec = f.read(n);
    if (!rec) return MasterResult::file_error;
    table.push_back(HoldingRecord{std::move(*rec)});
  }
  s.portfolio.master.holdings = std::move(table);
  // The tables are parallel, so the security's index serves as the holding's index too.
  s.portfolio.current_holding =
      valid_index(s.portfolio.current_security, s.portfolio.master.holdings.size()) ? s.portfolio.current_security : -1;
  return result;
}

// ---------------------------------------------------------- single records

namespace {

int write_one(System& s, const std::string& name, std::size_t length, ByteView rec,
              int record) {
  RecordFile f(s, name, static_cast<int>(length));
  const int r = f.write(rec, record);
  // The file is closed even when the write failed, and a failed close turns a good write into -1.
  return f.close() < 0 ? -1 : r;
}

std::optional<Bytes> read_one(System& s, const std::string& name, std::size_t length,
                              int record) {
  RecordFile f(s, name, static_cast<int>(length));
  // A failed record_total is negative, so it is caught here as well: record 0 is not below -1.
  if (record < 0 || record >= f.record_total()) return std::nullopt;
  return f.read(record);
}

}  // namespace

int write_portfolio(System& s, const PortfolioRecord& r) {
  return write_one(s, portfolio_path(s, "port.inf"), portfolio_layout::length, r.bytes,
                   record_number(r));
}

// Reads from the disk, not from the table in memory. A number outside the file and a failed read
// both give nullopt.
std::optional<SecurityRecord> read_security(System& s, int record) {
  std::optional<Bytes> b =
      read_one(s, portfolio_path(s, "symbol.dat"), security_layout::length, record);
  if (!b) return std::nullopt;
  return SecurityRecord{std::move(*b)};
}

int write_security(System& s, const SecurityRecord& r) {
  return write_one(s, portfolio_path(s, "symbol.dat"), security_layout::length, r.bytes,
                   record_number(r));
}

// The record goes to the place of its security number, where load_holdings looks for it. The code
// is checked again because a portfolio with an unusable code stays in the list and could be passed
// here.
int write_holding(System& s, int portfolio, const HoldingRecord& h) {
  if (!valid_index(portfolio, s.portfolio.master.portfolios.size()) ||
      !code_names_files(code(s.portfolio.master.portfolios[static_cast<std::size_t>(portfolio)])))
    return -1;
  return write_one(s, portfolio_file(s, s.portfolio.master.portfolios[static_cast<std::size_t>(portfolio)], ".sym"),
                   holding_layout::length, h.bytes, security_number(h));
}

// Writes the header as it stands in memory, without reading the disk first; the caller must have
// it up to date.
int write_cash_header(System& s) {
  return master::write_list_header(s, master::account_list_files(s), s.portfolio.master.cash_header.bytes);
}

int write_account(System& s, const AccountRecord& r) {
  return write_one(s, s.settings.cash_idx_name, account_layout::length, r.bytes,
                   record_number(r));
}

// ------------------------------------------------------------------ finds

namespace {

// The text is padded to the full width of the field, so a short code equals its stored form.
// `sorted` must be true only for a table in the order of compare_keys; otherwise the halving can
// miss an entry that is there.
template <class Rec>
int find_in(const std::vector<Rec>& table, RecordField key_field, std::string_view text,
            bool sorted) {
  const Bytes key = master::padded_key(text, key_field.width);
  auto key_less = [&](const Rec& r, ByteView k) {
    return master::compare_keys(master::key_of(r.bytes, key_field), k) < 0;
  };
  if (sorted) {
    auto it = std::lower_bound(table.begin(), table.end(), ByteView(key), key_less);
    // The search stops at the first key not below the one wanted, which may be a greater one:
    // looking for B among A and C lands on C, and this test turns that into -1.
    if (it != table.end() && master::compare_keys(master::key_of(it->bytes, key_field), key) == 0)
      return static_cast<int>(it - table.begin());
    return -1;
  }
  for (std::size_t i = 0; i < table.size(); ++i)
    if (master::compare_keys(master::key_of(table[i].bytes, key_field), key) == 0)
      return static_cast<int>(i);
  return -1;
}

}  // namespace

int find_security(const System& s, std::string_view symbol) {
  return find_in(s.portfolio.master.securities, security_layout::symbol, symbol, s.portfolio.master.securities_sorted);
}

// With AA, BC and BD in the list, "B" gives 1 and "C" gives 3, the size of the table, so the
// result must be checked before it is used as an index. An empty prefix gives 0.
int security_lower_bound(const System& s, std::string_view prefix) {
  const auto& table = s.portfolio.master.securities;
  const std::size_t n = std::min(prefix.size(), security_layout::symbol.width);
  auto starts_at_or_after = [&](const SecurityRecord& r) {
    // Compares raw bytes from the start of the record, so this holds only while the symbol is the
    // record's first field.
    return std::memcmp(r.bytes.data(), prefix.data(), n) >= 0;
  };
  // Halving works only if all entries before the place sort below the prefix and all after it do
  // not. An unsorted list is searched from the front and gives the first entry that fits.
  if (s.portfolio.master.securities_sorted)
    return static_cast<int>(std::partition_point(table.begin(), table.end(),
                                                 [&](const SecurityRecord& r) {
                                                   return !starts_at_or_after(r);
                                                 }) -
                            table.begin());
  for (std::size_t i = 0; i < table.size(); ++i)
    if (starts_at_or_after(table[i])) return static_cast<int>(i);
  return static_cast<int>(table.size());
}

int find_portfolio(const System& s, std::string_view code) {
  // The order is taken as given because load_portfolios sorts the table; code that changes the
  // table must keep it sorted.
  return find_in(s.portfolio.master.portfolios, portfolio_layout::code, code, true);
}

int find_type(const System& s, std::string_view code) {
  // The types stand in the order of their slots in the .typ file, not by code, so they are
  // searched one by one.
  return find_in(s.portfolio.master.types, type_layout::code, code, false);
}

int find_account(const System& s, std::string_view code) {
  return find_in(s.portfolio.master.accounts, account_layout::code, code, s.portfolio.master.accounts_sorted);
}

std::string current_portfolio_code(const System& s) {
  if (!valid_index(s.portfolio.current_portfolio, s.portfolio.master.portfolios.size())) return "";
  return code(s.portfolio.master.portfolios[static_cast<std::size_t>(s.portfolio.current_portfolio)]);
}

// ----------------------------------------------------- current selections

int select_security(System& s, int index) {
  // The three values describe one selection and are cleared together.
  if (index == -1) {
    s.portfolio.current_security = s.portfolio.current_security_record = s.portfolio.current_holding = -1;
    return 0;
  }
  if (!valid_index(index, s.portfolio.master.securities.size())) return -1;
  s.portfolio.current_security = index;
  // The record number is kept beside the index because the index shifts when entries are added or
  // removed, while the number names the place in the file.
  s.portfolio.current_security_record = record_number(s.portfolio.master.securities[static_cast<std::size_t>(index)]);
  // Without a current portfolio the holdings are empty, so a security can be selected while there
  // is no current holding.
  s.portfolio.current_holding = valid_index(index, s.portfolio.master.holdings.size()) ? index : -1;
  return 0;
}

const SecurityRecord* current_security_record(const System& s) {
  if (!valid_index(s.portfolio.current_security, s.portfolio.master.securities.size())) return nullptr;
  return &s.portfolio.master.securities[static_cast<std::size_t>(s.portfolio.current_security)];
}

// The pointer leads into the table itself: a change through it alters the holding in memory, and
// write_current_holding puts it on the disk. It must not be kept across load_holdings or
// select_portfolio, which replace the table.
HoldingRecord* current_holding_record(System& s) {
  if (!valid_index(s.portfolio.current_holding, s.portfolio.master.holdings.size())) return nullptr;
  return &s.portfolio.master.holdings[static_cast<std::size_t>(s.portfolio.current_holding)];
}

int write_current_holding(System& s) {
  const HoldingRecord* h = current_holding_record(s);
  if (!h) return -1;
  return write_holding(s, s.portfolio.current_portfolio, *h);
}

// The current security stays selected, since the securities belong to no single portfolio; only
// its holding goes.
void clear_current_portfolio(System& s) {
  s.portfolio.current_portfolio = -1;
  s.portfolio.master.holdings.clear();
  s.portfolio.master.types.clear();
  s.portfolio.current_holding = -1;
}

MasterResult select_portfolio(System& s, int index) {
  if (index == -1) {
    clear_current_portfolio(s);
    return MasterResult::ok;
  }
  if (!valid_index(index, s.portfolio.master.portfolios.size())) return MasterResult::not_found;
  if (!code_names_files(code(s.portfolio.master.portfolios[static_cast<std::size_t>(index)])))
    return MasterResult::unusable_portfolio;
  const int previous = s.portfolio.current_portfolio;
  // Set aside so that a failed load can be undone. The new index is set before the loads because
  // load_holdings and load_type_table take the portfolio from it.
  std::vector<HoldingRecord> holdings = std::move(s.portfolio.master.holdings);
  std::vector<TypeRecord> types = std::move(s.portfolio.master.types);
  s.portfolio.current_portfolio = index;
  const MasterResult h = load_holdings(s);
  // A .typ file that is missing records also gives -1 here and so ends as a file error, although
  // the holdings were read.
  const int t = h == MasterResult::file_error ? -1 : load_type_table(s);
  if (h == MasterResult::file_error || t < 0) {
    // The tables keep what they held.
    s.portfolio.current_portfolio = previous;
    s.portfolio.master.holdings = std::move(holdings);
    s.portfolio.master.types = std::move(types);
    // load_holdings may already have set the current holding for the new portfolio; this works it
    // out again from the tables put back.
    select_security(s, s.portfolio.current_security);
    return MasterResult::file_error;
  }
  select_security(s, s.portfolio.current_security);
  // Can be `damaged`: the portfolio is selected all the same, with empty holdings shown where
  // records were lacking.
  return h;
}

// ------------------------------------------------------------- type table

int create_type_table(System& s, std::string_view portfolio_code) {
  // The whole template is read before the .typ file is created, so a template that cannot be read
  // leaves no half-made table behind.
  DataFile tmpl;
  set_file_name(tmpl, s.settings.portfolio_dir, "type.inf");
  if (open_read(s, tmpl, false) < 0) return -1;
  std::vector<TypeRecord> types(type_layout::count);
  for (TypeRecord& t : types) {
    // The end of the template is not an error: if it has fewer lines than there are slots, the
    // remaining records keep their initial contents.
    const LineResult line = read_line(s, tmpl, false);
    if (line.status == LineStatus::error) {
      release_file(s, tmpl);
      return -1;
    }
    // The line's 80 bytes as they stand, numbers and blank slots alike (a
    // blank total reads as 0 and shows blank); a short line ends in blanks.
    if (line.status == LineStatus::line)
      put_text(t.bytes, 0, type_layout::length, line.text);
  }
  release_file(s, tmpl);
  RecordFile f(s, portfolio_path(s, portfolio_file_name(portfolio_code, ".typ")),
               static_cast<int>(type_layout::length));
  if (f.create() < 0) return -1;
  for (int i = 0; i < type_layout::count; ++i)
    if (f.write(types[static_cast<std::size_t>(i)].bytes, i) < 0) return -1;
  return f.close();
}

int load_type_table(System& s) {
  if (!valid_index(s.portfolio.current_portfolio, s.portfolio.master.portfolios.size())) return -1;
  RecordFile f(s, portfolio_file(s, s.portfolio.master.portfolios[static_cast<std::size_t>(s.portfolio.current_portfolio)], ".typ"),
               static_cast<int>(type_layout::length));
  // Also catches a failed count, which is negative. A longer file is accepted, but only the first
  // type_layout::count records are read.
  if (f.record_total() < type_layout::count) return -1;
  std::vector<TypeRecord> types;
  for (int i = 0; i < type_layout::count; ++i) {
    std::optional<Bytes> rec = f.read(i);
    if (!rec) return -1;
    types.push_back(TypeRecord{std::move(*rec)});
  }
  s.portfolio.master.types = std::move(types);
  return 0;
}

int save_type_table(System& s) {
  if (!valid_index(s.portfolio.current_portfolio, s.portfolio.master.portfolios.size()) ||
      s.portfolio.master.types.size() != static_cast<std::size_t>(type_layout::count))
    return -1;
  // Without its unit a failure half-way would leave a table that is
  // neither the old nor the new one: nothing is written then.
  WriteUnit unit(s);
  if (!unit.began()) return -1;
  RecordFile f(s, portfolio_file(s, s.portfolio.master.portfolios[static_cast<std::size_t>(s.portfolio.current_portfolio)], ".typ"),
               static_cast<int>(type_layout::length));
  for (int i = 0; i < type_layout::count; ++i)
    if (f.write(s.portfolio.master.types[static_cast<std::size_t>(i)].bytes, i) < 0) return -1;
  // The close can fail too, so it comes before the commit: a unit is committed only after all its
  // writes are known to have succeeded.
  if (f.close() < 0) return -1;
  return unit.commit();
}

// ----------------------------------------------------------------- checks

MasterResult validate_security(const System& s, const SecurityRecord& r) {
  if (field_is_blank(r.bytes, security_layout::symbol.offset, security_layout::symbol.width))
    return MasterResult::blank_symbol;
  // The types come in with a portfolio, so an empty table means that there is nothing to check the
  // type against.
  if (s.portfolio.master.types.empty()) return MasterResult::no_current_portfolio;
  // The blank test is needed beside the search: the table can hold blank slots, and a blank type
  // would match one of them.
  if (field_is_blank(r.bytes, security_layout::type.offset, security_layout::type.width) ||
      find_type(s, type_code(r)) < 0)
    return MasterResult::unknown_type;
  return MasterResult::ok;
}

MasterResult validate_portfolio(const PortfolioRecord& r) {
  // Only the first character counts, so " AB" is refused as blank. It has to be: load_portfolios
  // takes a record that starts with a blank as the end of the list.
  if (r.bytes[portfolio_layout::code.offset] == ' ') return MasterResult::blank_portfolio_code;
  if (!code_names_files(code(r))) return MasterResult::bad_portfolio_code;
  const char t = portfolio_type(r);
  if (t != 'N' && t != 'M' && t != 'R' && t != 'S') return MasterResult::bad_portfolio_type;
  // Year-end processing reads the month and day; any year will do for the
  // check, a leap one so that 02/29 stands.
  if (!is_valid_date_text(year_end(r) + "/88")) return MasterResult::bad_year_end;
  return MasterResult::ok;
}

// Checks the securities on the disk in three passes: the list, the free chain, then the order of
// the symbols. It stops at the first damage, names it in master.damage and leaves the loaded table
// alone.
MasterResult verify_security_list(System& s) {
  const master::ListFiles l = master::security_list_files(s);
  SecurityHeader header;
  MasterResult r = master::read_list_header(s, l, header.bytes);
  if (r != MasterResult::ok) return r;
  RecordFile f(s, l.data_name, l.record_length);
  // The limit is the highest record number, not the capacity, so a list longer than the table in
  // memory is still checked to its end.
  master::Walk w = master::walk_list(f, l, header.bytes, 32767);
  if (w.result != MasterResult::ok) {
    s.portfolio.master.damage = w.damage;
    return w.result;
  }
  // The bound the walk checked every link against (asking the disk again
  // could fail, and a failed bound is no size).
  const int bound = w.bound;
  // One mark for each record, set first for the list and then along the free chain. A free record
  // that is also in the list is caught this way, and so is a loop: in 4, 6, 4 the second visit to
  // 4 finds it marked.
  std::vector<bool> used(static_cast<std::size_t>(bound), false);
  for (const Bytes& rec : w.records) used[static_cast<std::size_t>(get_i16(rec, l.record_number.offset))] = true;
  for (int n = get_i16(header.bytes, l.free_head.offset); n != no_record;) {
    if (n < 0 || n >= bound || used[static_cast<std::size_t>(n)]) {
      s.portfolio.master.damage = "symbol.dat: the free chain names a record in use or outside the file";
      return MasterResult::damaged;
    }
    used[static_cast<std::size_t>(n)] = true;
    std::optional<Bytes> rec = f.read(n);
    if (!rec) return MasterResult::file_error;
    if (get_text(*rec, l.key.offset, l.key.width) != deleted_symbol) {
      s.portfolio.master.damage = "symbol.dat: a record of the free chain is not marked deleted";
      return MasterResult::damaged;
    }
    n = get_i16(*rec, l.next.offset);
  }
  // Equal symbols count as out of order too. The size is cast to int so that it compares with n as
  // a signed number; lists of no or one record pass.
  for (int n = 1; n < static_cast<int>(w.records.size()); ++n)
    if (master::compare_keys(master::key_of(w.records[n - 1], l.key),
                             master::key_of(w.records[n], l.key)) >= 0) {
      s.portfolio.master.damage = "symbol.dat: the list is out of order";
      return MasterResult::damaged;
    }
  return MasterResult::ok;
}

}  // namespace orx
