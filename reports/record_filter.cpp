// The record filter: the lists' include flags are read as stored, and a
// flag passes unless it starts with 'N'.
#include "reports/record_filter.h"

#include <string>

#include "core/numbers.h"
#include "reports/state.h"

namespace orx {

namespace {

// The type-table entries a security type is looked up among.
constexpr int first_type_entry = 6;
constexpr int last_type_entry = 29;

// An empty text does not count as skipped: it goes on to its test and has to match like any other
// key.
bool skipped(std::string_view v) { return !v.empty() && v[0] == '@'; }

// Two keys of a field of n characters, blank-padded, compared whole.
bool same_key(std::string_view a, std::string_view b, std::size_t n) {
  // Both keys are cut to n characters and padded with blanks, so with n = 4 "AB" equals "AB  " and
  // "ABCDE" equals "ABCD". A prefix alone is no match.
  std::string x(a.substr(0, std::min(n, a.size()))), y(b.substr(0, std::min(n, b.size())));
  x.resize(n, ' ');
  y.resize(n, ' ');
  return x == y;
}

// Only a capital 'N' excludes. A blank or any other byte in the flag lets the record through.
bool flag_passes(const Bytes& bytes, const RecordField& include) {
  return bytes[include.offset] != 'N';
}

// The first entry with the key decides, so a later duplicate's flag is not looked at. A key found
// nowhere gives false, which excludes the record.
template <typename Record, typename Key>
bool listed(const std::vector<Record>& list, std::string_view key, std::size_t n,
            const RecordField& include, Key key_of) {
  for (const Record& r : list)
    if (same_key(key_of(r), key, n)) return flag_passes(r.bytes, include);
  return false;
}

}  // namespace

bool record_filter(const System& s, std::string_view portfolio, std::string_view symbol,
                   std::string_view type, std::string_view account, std::string_view date,
                   char code) {
  const ReportsState& o = s.reports;
  const MasterLists& m = s.portfolio.master;
  if (report_option(o, '0') != 0 && !skipped(portfolio) &&
      !listed(m.portfolios, portfolio, portfolio_layout::code.width, portfolio_layout::include,
              [](const PortfolioRecord& r) { return orx::code(r); }))
    return false;
  if (report_option(o, '1') != 0 && !skipped(symbol) &&
      !listed(m.securities, symbol, security_layout::symbol.width, security_layout::include,
              [](const SecurityRecord& r) { return orx::symbol(r); }))
    return false;
  if (report_option(o, '2') != 0 && !skipped(type)) {
    if (same_key(type, "", type_layout::code.width)) return false;
    bool found = false;
    for (int i = first_type_entry; i <= last_type_entry && i < static_cast<int>(m.types.size());
         ++i) {
      const TypeRecord& t = m.types[static_cast<std::size_t>(i)];
      if (same_key(type_code(t), type, type_layout::code.width)) {
        if (!flag_passes(t.bytes, type_layout::include)) return false;
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  if (report_option(o, '3') != 0 && !skipped(account) &&
      !listed(m.accounts, account, account_layout::code.width, account_layout::include,
              [](const AccountRecord& r) { return orx::code(r); }))
    return false;
  if (!skipped(date)) {
    const double d = date_key(date);
    if (d > date_key(o.start_date) && report_option(o, '5') != 1) return false;
    // A blank start date of a range is no lower bound.
    if (report_option(o, '5') == 1 &&
        ((!is_blank_date(o.start_date) && d < date_key(o.start_date)) || d > date_key(o.end_date)))
      return false;
  }
  if (report_option(o, 'D') == 0 && code != '@') {
    const std::size_t at = option_transaction_codes.find(code);
    if (code == '\0' || at == std::string_view::npos) return false;
    if (report_option(o, static_cast<char>('E' + at)) == 0) return false;
  }
  return true;
}

// The portfolio, account, date and code are passed as '@', so only options '1' and '2' can exclude
// a security here.
bool security_passes(const System& s, const SecurityRecord& r) {
  return record_filter(s, not_tested, symbol(r), type_code(r), not_tested, not_tested, '@');
}

bool holding_passes(const System& s, std::string_view portfolio_code, const HoldingRecord& r) {
  return record_filter(s, portfolio_code, symbol(r), type_code(r), not_tested, not_tested, '@');
}

bool transaction_passes(const System& s, std::string_view portfolio_code,
                        const TransactionRecord& r) {
  return record_filter(s, portfolio_code, symbol(r), type_code(r), account_code(r), date_b(r),
                       code(r));
}

// The portfolio comes from the record itself, where holding_passes and transaction_passes take it
// from the caller.
bool cash_passes(const System& s, const CashRecord& r) {
  return record_filter(s, portfolio_code(r), symbol(r), type_code(r), account_code(r), date(r),
                       code(r));
}

}  // namespace orx
