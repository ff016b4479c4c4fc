// Price import: the readers of the two file forms (CSV with a header,
// price directives) turn lines into ImportedPrice rows; the store then
// takes the rows security by security into price.cur and HISTORY.PRC
// inside one write unit.
#include "prices/price_import.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>

#include "core/files.h"
#include "core/numbers.h"
#include "core/price_record.h"
#include "core/record.h"
#include "core/text.h"
#include "portfolio/master_files.h"
#include "portfolio/master_io.h"
#include "portfolio/valuation.h"
#include "portfolio/records.h"
#include "prices/current_prices.h"
#include "prices/history.h"

namespace orx {
namespace {

// Symbols are looked up at this fixed width, padded with blanks. A longer symbol from a file is
// not cut to fit; import_price_rows reports it as unknown.
constexpr std::size_t symbol_width = 7;

// The empty text is refused by itself because all_of is true for an empty range; without that test
// "01//26" would pass with an empty month or day.
bool is_digits(std::string_view t) {
  return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The result of from_chars is not looked at here. file_date calls this only after is_digits and
// the limit of four characters, so the value is 0 to 9999; a new caller has to make the same
// checks first.
int to_int(std::string_view t) {
  int v = 0;
  std::from_chars(t.data(), t.data() + t.size(), v);
  return v;
}

// A date of a file as "mm/dd/yy": a four-digit year first is year, month,
// day; otherwise the pieces come in the display order.  Nothing for a text
// that is no date, or a year two digits cannot hold.
std::optional<std::string> file_date(std::string_view text, int order) {
  // The pieces are views into this trimmed copy, so it must outlive the last use of year_text.
  const std::string t = trimmed(text);
  std::array<std::string_view, 3> piece;
  std::size_t from = 0;
  for (int i = 0; i < 3; ++i) {
    // The third piece runs to the end of the text, so a further separator ends up inside it and
    // fails the digit test: "2026-01-05-7" gives "05-7". Fewer than two separators end the search
    // with no date.
    const std::size_t at = i < 2 ? t.find_first_of("-/.", from) : t.size();
    if (at == std::string::npos) return std::nullopt;
    piece[static_cast<std::size_t>(i)] = std::string_view(t).substr(from, at - from);
    from = at + 1;
  }
  // The limit of four digits also keeps to_int from overflowing. Single digits pass, so "1/5/26"
  // reads like "01/05/26".
  for (std::string_view p : piece)
    if (!is_digits(p) || p.size() > 4) return std::nullopt;
  int y = 0, m = 0, d = 0;
  std::string_view year_text;
  // Four digits in front settle the order whatever the display order is, so "2026-01-05" reads the
  // same under every setting. "01/05/26" depends on it: January 5 with the month first, May 1
  // under date_order_dmy.
  if (piece[0].size() == 4 || order == date_order_ymd) {
    year_text = piece[0];
    m = to_int(piece[1]);
    d = to_int(piece[2]);
  } else if (order == date_order_dmy) {
    d = to_int(piece[0]);
    m = to_int(piece[1]);
    year_text = piece[2];
  } else {
    m = to_int(piece[0]);
    d = to_int(piece[1]);
    year_text = piece[2];
  }
  y = to_int(year_text);
  if (year_text.size() == 4) {
    // Two-digit years reach from the pivot year of the 1900s to the year
    // before it in the 2000s.
    if (y < 1900 + two_digit_year_pivot || y >= 2000 + two_digit_year_pivot) return std::nullopt;
    y %= 100;
  } else if (year_text.size() > 2) {
    // Three digits are neither a short year nor a full one. One digit is let through as a short
    // year.
    return std::nullopt;
  }
  // Month and day have had no range check up to here; the validity test on the finished text is
  // the only one, so it must stay in front of the return.
  const std::string stored = date_text(DateParts{y, m, d});
  if (!is_valid_date_text(stored)) return std::nullopt;
  return stored;
}

// A number of a file: decimal_comma reads "1.234,50", otherwise
// "1,234.50"; the grouping marks are dropped.  Nothing for anything else.
std::optional<double> file_number(std::string_view text, bool decimal_comma) {
  // Grouping marks are dropped wherever they stand, not only before three digits. The choice of
  // decimal_comma therefore decides the value: "42,25" is 42.25 with it and 4225 without it.
  std::string t;
  for (char c : trimmed(text)) {
    if (c == (decimal_comma ? '.' : ',')) continue;
    t += decimal_comma && c == ',' ? '.' : c;
  }
  if (t.empty()) return std::nullopt;
  double v = 0;
  // from_chars ignores the locale and stops at the first character it cannot use, hence the
  // comparison of end: "42.25x" is refused instead of read as 42.25. It also accepts "inf" and
  // "nan", which isfinite turns down.
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc{} || end != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// The fields of one CSV line; a field in double quotes may hold the
// separator, and "" in it is one quote.
std::vector<std::string> csv_fields(std::string_view line, char sep) {
  // Starting with one empty field keeps out.back() valid from the first character on. Each
  // separator outside quotes adds one more, so "a,,b" gives three fields and a separator at the
  // end gives a last empty one.
  std::vector<std::string> out(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // The doubled quote has to be tested before the closing one, and the second quote skipped:
      // "a""b" in quotes yields a"b, where otherwise the field's quoting would end in the middle.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        out.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        out.back() += c;
      }
    } else if (c == '"') {
      // A quote opens a quoted part anywhere in the field, not just at its start. Each line is
      // split on its own, so a quote left open takes the rest of that line, separators included,
      // but never reaches the next line.
      quoted = true;
    } else if (c == sep) {
      out.emplace_back();
    } else if (c != '\r') {
      // Carriage returns outside quotes are left out, so a CRLF line end adds nothing to the last
      // field.
      out.back() += c;
    }
  }
  return out;
}

// The callers pass trimmed text, so a line of blanks arrives empty and counts as a comment. The
// test for empty must come first because t[0] is read after it.
bool is_comment(std::string_view t) {
  return t.empty() || t[0] == ';' || t[0] == '#' || t[0] == '%' || t[0] == '|' || t[0] == '*';
}

// The P must stand in the first column with a blank or tab behind it. A header such as
// "Price,Date" is therefore not taken for a directive.
bool is_directive(std::string_view t) { return t.size() > 2 && t[0] == 'P' && (t[1] == ' ' || t[1] == '\t'); }

// Both file forms pass their symbols through here, so "acme" and "ACME " fall under one key when
// import_price_rows groups the rows.
std::string symbol_of(std::string_view text) { return upper(trimmed(text)); }

// A row's values agree: a close above 0, no negative volume, and high ≥
// close ≥ low where the file gives them.  "" or why not.
std::string disagreement(const ImportedPrice& p) {
  if (p.close <= 0) return "the close is not above 0";
  if (p.volume && *p.volume < 0) return "the volume is negative";
  if (p.high && p.low && *p.high < *p.low) return "the high is below the low";
  // The slack of 1e-9 lets values that differ only by rounding count as equal. A high or low of 0
  // is not held against the close, as if the file had not given it.
  if (p.high && *p.high > 0 && p.close > *p.high + 1e-9) return "the close is above the high";
  if (p.low && *p.low > 0 && p.close < *p.low - 1e-9) return "the close is below the low";
  return {};
}

// "P DATE [TIME] SYMBOL AMOUNT": the amount's commodity may stand before
// or after the number ("$42.25", "42.25 USD", "EUR 42.25").
void read_directive(std::string_view line, int number, ParsedPriceFile& out) {
  // The words are collected first, from behind the P, and then taken from left to right. Double
  // quotes keep a symbol with blanks in one word, and a ';' at the start of a word begins a
  // comment that ends the line.
  std::vector<std::string> words;
  for (std::size_t i = 1; i < line.size();) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size() || line[i] == ';') break;
    std::string w;
    if (line[i] == '"') {
      const std::size_t close = line.find('"', i + 1);
      // A quote that is never closed ends the collection, and the line is judged by the words
      // before it: with only the date left it is reported as having no symbol.
      if (close == std::string_view::npos) break;
      w = std::string(line.substr(i + 1, close - i - 1));
      i = close + 1;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') w += line[i++];
    }
    words.push_back(w);
  }
  std::size_t at = 0;
  const std::optional<std::string> date = at < words.size() ? file_date(words[at++], date_order_ymd)
                                                            : std::nullopt;
  if (!date) {
    out.skipped.push_back({number, "the date is not YYYY-MM-DD nor in the display order", {}});
    return;
  }
  if (at < words.size() && words[at].find(':') != std::string::npos) ++at;  // the time of day
  if (at >= words.size()) {
    out.skipped.push_back({number, "no symbol", {}});
    return;
  }
  ImportedPrice p;
  p.symbol = symbol_of(words[at++]);
  p.date = *date;
  p.line = number;
  std::string amount;
  // The words are joined without blanks, so "42.25 USD" becomes "42.25USD" and "EUR 42.25" becomes
  // "EUR42.25", and one search finds the number on either side of the commodity.
  for (; at < words.size(); ++at) amount += words[at];
  // The number is the run of digits, points and commas (a leading minus
  // with it); whatever stands around it is the commodity.
  const std::size_t first = amount.find_first_of("-0123456789.");
  // The number ends at the last digit. In "$42.25" first is 1 and last is 5, which cuts out
  // "42.25"; an amount without a digit gives npos and is skipped as no number. Directives are
  // always read with decimal points, so "1,234.50" is 1234.5.
  const std::size_t last = amount.find_last_of("0123456789");
  const std::optional<double> v =
      first == std::string::npos || last == std::string::npos || last < first
          ? std::nullopt
          : file_number(std::string_view(amount).substr(first, last - first + 1), false);
  if (!v) {
    out.skipped.push_back({number, "the price is not a number", p.symbol});
    return;
  }
  p.close = *v;
  // A directive gives no high, low or volume, so only the test of the close can object here.
  if (const std::string why = disagreement(p); !why.empty()) {
    out.skipped.push_back({number, why, p.symbol});
    return;
  }
  out.rows.push_back(std::move(p));
}

// The symbol a file's name gives: its name without directory and
// extension.
std::string symbol_of_file_name(std::string_view name) {
  // Backslash and colon count as directory marks as well as the slash. The name is then cut at its
  // first dot, so "C:\DATA\acme.us.csv" gives ACME.
  const std::size_t slash = name.find_last_of("/\\:");
  std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
  const std::size_t dot = base.find('.');
  if (dot != std::string_view::npos) base = base.substr(0, dot);
  return symbol_of(base);
}

void read_csv(const std::vector<std::string>& lines, std::size_t header_at, std::string_view file_name,
              int date_order, ParsedPriceFile& out) {
  // The header is copied so that the byte-order mark can be cut off. Left in place it would become
  // part of the first heading, and a Date column standing there would not be found.
  std::string header = lines[header_at];
  if (header.rfind("\xEF\xBB\xBF", 0) == 0) header.erase(0, 3);  // a UTF-8 byte-order mark
  // The header alone picks the separator for the whole file. The semicolon is tried first, so a
  // comma inside a heading of such a file does not turn it into a comma file.
  const char sep = header.find(';') != std::string::npos    ? ';'
                   : header.find('\t') != std::string::npos ? '\t'
                                                            : ',';
  const bool decimal_comma = sep == ';';
  // The enumerators index both names and col, so their order has to match the list of names below;
  // count must stay last because it sizes both arrays.
  enum Col { date, close, high, low, volume, symbol, count };
  constexpr std::array<std::string_view, count> names{"date", "close", "high", "low", "volume", "symbol"};
  std::array<int, count> col;
  col.fill(-1);
  const std::vector<std::string> heads = csv_fields(header, sep);
  // A column stays at -1 until its heading is found, and the first of two equal headings wins.
  // "Date,Open,Close" sets date to 0 and close to 2; Open matches no name and is passed over.
  for (std::size_t i = 0; i < heads.size(); ++i)
    for (std::size_t c = 0; c < names.size(); ++c)
      if (upper(trimmed(heads[i])) == upper(names[c]) && col[c] < 0) col[c] = static_cast<int>(i);
  if (col[date] < 0 || col[close] < 0) {
    out.problem = "the header row names no Date and Close columns";
    return;
  }
  const std::string file_symbol = symbol_of_file_name(file_name);
  for (std::size_t n = header_at + 1; n < lines.size(); ++n) {
    // Line numbers count from the top of the file, with the comments before the header and blank
    // lines included, so a reported line can be found in an editor.
    const int number = static_cast<int>(n) + 1;
    // Only blank lines are passed over silently. The comment marks allowed above the header have
    // no meaning below it: such a line is read as a row.
    if (trimmed(lines[n]).empty()) continue;
    const std::vector<std::string> f = csv_fields(lines[n], sep);
    auto field = [&](Col c) -> std::string {
      // A column the file lacks and a row too short to reach it both give the empty text, never an
      // access past the end. The date and close then fail their own parsing, and an optional value
      // counts as not given.
      return col[c] >= 0 && static_cast<std::size_t>(col[c]) < f.size() ? trimmed(f[static_cast<std::size_t>(col[c])])
                                                                         : std::string();
    };
    ImportedPrice p;
    p.line = number;
    // Once there is a Symbol column the file name is no longer used: a row with that field blank
    // is skipped, not given the file's symbol.
    p.symbol = col[symbol] >= 0 ? symbol_of(field(symbol)) : file_symbol;
    if (p.symbol.empty()) {
      out.skipped.push_back({number, "no symbol", {}});
      continue;
    }
    const std::optional<std::string> d = file_date(field(date), date_order);
    if (!d) {
      out.skipped.push_back({number, "the date is not YYYY-MM-DD nor in the display order", p.symbol});
      continue;
    }
    p.date = *d;
    const std::optional<double> c = file_number(field(close), decimal_comma);
    if (!c) {
      out.skipped.push_back({number, "the close is not a number", p.symbol});
      continue;
    }
    p.close = *c;
    bool bad = false;
    // An empty optional field leaves its slot unset, but a filled one that is no number rejects
    // the whole row. The slots point into p, so p may be moved only after this loop.
    for (auto [which, slot] : {std::pair{high, &p.high}, std::pair{low, &p.low}, std::pair{volume, &p.volume}}) {
      const std::string t = field(which);
      if (t.empty()) continue;
      *slot = file_number(t, decimal_comma);
      if (!*slot) {
        out.skipped.push_back({number, "the " + std::string(names[which]) + " is not a number", p.symbol});
        bad = true;
        break;
      }
    }
    // The break above leaves only the loop over the optional fields; the flag is what carries the
    // rejection out to the row.
    if (bad) continue;
    if (const std::string why = disagreement(p); !why.empty()) {
      out.skipped.push_back({number, why, p.symbol});
      continue;
    }
    out.rows.push_back(std::move(p));
  }
}

}  // namespace

ParsedPriceFile parse_price_file(const std::vector<std::string>& lines, std::string_view file_name,
                                 int date_order) {
  ParsedPriceFile out;
  // The first line that is neither blank nor a comment decides the form of the whole file; the two
  // forms cannot be mixed.
  std::size_t first = 0;
  while (first < lines.size() && is_comment(trimmed(lines[first]))) ++first;
  if (first == lines.size()) {
    out.problem = "the file holds no prices";
    return out;
  }
  if (!is_directive(lines[first])) {
    read_csv(lines, first, file_name, date_order, out);
    return out;
  }
  // The loop starts at the deciding line itself, so that its price is read too. Here comments are
  // allowed between the prices.
  for (std::size_t n = first; n < lines.size(); ++n) {
    const std::string_view line = lines[n];
    if (is_directive(line)) {
      read_directive(line, static_cast<int>(n) + 1, out);
    } else if (!is_comment(trimmed(line))) {
      out.skipped.push_back({static_cast<int>(n) + 1, "not a price directive", {}});
    }
  }
  return out;
}

namespace {

// The day's values in a current-price record by the security's group:
// last, high, low and volume where the group has them (0 and 4), last and
// volume (1), last alone (2 and 3), the close as the rate (5).  A value
// the file does not give is left blank, never kept from another day.
void put_day(Bytes& rec, const ImportedPrice& p) {
  namespace pl = price_layout;
  auto put = [&](RecordField f, std::optional<double> v) {
    if (v) set_field_f64(rec, f, *v);
    else put_text(rec, f.offset, f.width, "");
  };
  set_field_text(rec, pl::date, p.date);
  // The group is read from the record itself, so rec has to be the security's own record as
  // price_of_security gave it, not an empty buffer.
  switch (price_group(rec)) {
    case 5: {
      // The whole field is blanked before the four-byte float goes in, so nothing of an older
      // value remains around it.
      put_text(rec, pl::second.offset, pl::second.width, "");
      put_f32(rec, pl::second.offset, static_cast<float>(p.close));
      break;
    }
    case 1:
      put(pl::last, p.close);
      put(pl::volume, p.volume);
      break;
    case 2:
    case 3:
      put(pl::last, p.close);
      break;
    default:
      put(pl::last, p.close);
      put(pl::second, p.high);
      put(pl::third, p.low);
      put(pl::volume, p.volume);
      break;
  }
}

// A value the file does not give becomes 0 in the history, unlike the blank put_day leaves in the
// current price.
HistoryDay history_day(const ImportedPrice& p) {
  HistoryDay d;
  d.close = static_cast<float>(p.close);
  d.high = static_cast<float>(p.high.value_or(0));
  d.low = static_cast<float>(p.low.value_or(0));
  d.volume = static_cast<float>(p.volume.value_or(0));
  return d;
}

// One security's days (sorted, one per date: the file's last row of a
// date wins) into price.cur and its history entries.  0 or -1.
int store_security(System& s, const SecurityRecord& sec, std::vector<ImportedPrice>& days,
                   std::vector<HistoryEntry>& entries, PriceImportReport& r) {
  // The sort must be stable: rows of one date keep their file order, which makes the last of them
  // the one that wins below. Dates go through date_key because "mm/dd/yy" compares month first as
  // text, putting "12/31/25" after "01/05/26".
  std::stable_sort(days.begin(), days.end(), [](const ImportedPrice& a, const ImportedPrice& b) {
    return date_key(a.date) < date_key(b.date);
  });
  std::vector<ImportedPrice> unique;
  for (ImportedPrice& p : days) {
    // After the sort equal dates are neighbours, so looking at the last kept row is enough. Closes
    // of 42 and then 43 for the same date leave just the 43.
    if (!unique.empty() && unique.back().date == p.date) unique.back() = std::move(p);
    else unique.push_back(std::move(p));
  }
  // There is always a last row: a group in import_price_rows exists only because a row was put in
  // it.
  const ImportedPrice& latest = unique.back();
  std::optional<Bytes> rec = price_of_security(s, sec);
  if (!rec) return -1;
  const std::string on_file = field_text(*rec, price_layout::date);
  // Only a strictly later date on file blocks the write. The same date is overwritten, so
  // importing a corrected file again takes effect, and a record with a blank date takes any day.
  // The history below is filled in either case.
  if (!is_blank_date(on_file) && date_key(on_file) > date_key(latest.date)) {
    ++r.kept_newer;
  } else {
    put_day(*rec, latest);
    if (write_price(s, price_record(sec), *rec, static_cast<int>(price_layout::values.offset +
                                                                 price_layout::values.width)) < 0)
      return -1;
    ++r.securities;
  }
  // The entries are shared by all securities of the import, and more than one may match; each
  // match gets all the days. The type has to agree as well as the symbol.
  for (HistoryEntry& e : entries) {
    if (is_deleted_history_entry(e.rec) || trimmed_right(history_symbol(e.rec)) != trimmed_right(symbol(sec)) ||
        history_type(e.rec) != type_code(sec))
      continue;
    const std::string start = history_start_date(e.rec);
    std::string last_stored;
    for (const ImportedPrice& p : unique) {
      // A date without a slot in this entry is counted and passed over, not treated as a failure.
      // The count is per entry, so one day can be counted more than once.
      const std::optional<int> slot = history_slot(start, p.date, e.days);
      if (!slot) {
        ++r.outside_history;
        continue;
      }
      if (write_day(s, e, *slot, history_day(p)) < 0) return -1;
      ++r.history_days;
      last_stored = p.date;
    }
    // The days come in ascending order, so last_stored is the latest one written. The entry's last
    // date only moves forward: filling in old days leaves it alone and the entry is not written
    // again.
    if (!last_stored.empty() && date_key(last_stored) > date_key(history_last_date(e.rec))) {
      set_history_last_date(e.rec, last_stored);
      if (write_history_entry(s, e) < 0) return -1;
    }
  }
  return 0;
}

}  // namespace

int import_price_lines(System& s, std::string_view file_name, const std::vector<std::string>& lines,
                       PriceImportReport& r, const ImportProgress& progress) {
  r = PriceImportReport{};
  r.file = std::string(file_name);
  ParsedPriceFile parsed = parse_price_file(lines, file_name, s.numbers.date_order);
  // The skipped lines are handed over before the test for a problem, so the report has them even
  // when the import ends here.
  r.skipped = std::move(parsed.skipped);
  if (!parsed.problem.empty()) {
    r.problem = parsed.problem;
    return -1;
  }
  return import_price_rows(s, std::move(parsed.rows), r, progress);
}

int import_price_rows(System& s, std::vector<ImportedPrice> rows, PriceImportReport& r,
                      const ImportProgress& progress) {
  // This counts the rows before the lookup, so rows of unknown symbols are included.
  r.rows = static_cast<int>(rows.size());
  // The rows by security, in the order of the symbols.
  std::map<std::string, std::vector<ImportedPrice>> by_symbol;
  for (ImportedPrice& p : rows) by_symbol[p.symbol].push_back(std::move(p));
  // The pointers lead into by_symbol, which must not change until store_all has run.
  std::vector<std::pair<int, std::vector<ImportedPrice>*>> known;
  for (auto& [sym, days] : by_symbol) {
    // The key itself stays unpadded for the report; only this copy is filled with blanks to the
    // width of the lookup. "ACME" is looked up with three blanks behind it.
    std::string padded = sym;
    const int i = padded.size() <= symbol_width ? (padded.resize(symbol_width, ' '), find_security(s, padded)) : -1;
    if (i < 0) r.unknown.push_back({sym, static_cast<int>(days.size())});
    else known.emplace_back(i, &days);
  }
  // No known security is no failure: the unknown symbols are in the report, and no write unit is
  // opened or alert checked.
  if (known.empty()) return 0;
  // The history entries are read once, before the unit begins, and passed to every store_security
  // call, so a history that cannot be read stops the import before anything is written.
  const HistoryHeaderRead header = read_history_header(s);
  if (!header) {
    r.problem = "the price history cannot be read";
    r.damage = header.damage;
    return -1;
  }
  std::optional<std::vector<HistoryEntry>> entries = read_history_entries(s, *header);
  if (!entries) {
    r.problem = "the price history cannot be read";
    return -1;
  }
  // store_security counts while it writes. This copy from before the first write is put back on
  // failure, so that the report does not count prices that were not kept.
  const PriceImportReport counted = r;
  // The file in one unit; the holdings are revalued at the new prices
  // inside it, so that no crash leaves a price without the values it makes.
  const auto store_all = [&]() -> bool {
    WriteUnit unit(s);
    if (!unit.began()) return false;
    int done = 0;
    for (auto& [index, days] : known) {
      const SecurityRecord sec = s.portfolio.master.securities[static_cast<std::size_t>(index)];
      if (store_security(s, sec, *days, *entries, r) < 0) return false;
      ++done;
      // The callback is not asked after the last security, where nothing is left to stop. A stop
      // leaves the loop rather than the function, so the securities done so far are still revalued
      // and committed.
      if (progress && done < static_cast<int>(known.size()) &&
          !progress(done, static_cast<int>(known.size()))) {
        r.stopped = true;
        break;
      }
    }
    // Days that went only into the history change no current price, so the holdings need no new
    // values then.
    if (r.securities > 0 && revalue_portfolios(s) < 0) return false;
    return unit.commit() == 0;
  };
  // Keeping the unit inside the lambda means it is destroyed before the master data is read again;
  // in the same scope the reload would run with the unit still open.
  if (!store_all()) {
    master::reload_after_failure(s);
    r = counted;
    r.problem = "a file could not be written: nothing of this file was stored";
    return -1;
  }
  // Alerts are checked only after the commit, on prices that are stored.
  check_price_alerts(s);
  return 0;
}

namespace {

// "1 row", "2 rows": a count with its noun.
std::string counted(long n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace

std::vector<std::string> import_report_lines(const PriceImportReport& r) {
  std::vector<std::string> out;
  // A problem takes the place of the counts, while skipped rows and unknown symbols are listed
  // below in both cases.
  if (!r.problem.empty()) {
    out.push_back(r.file + ": " + r.problem);
  } else {
    out.push_back(r.file + ": " + counted(r.rows, "row", "rows") + ", " +
                  counted(r.securities, "current price", "current prices") + ", " +
                  counted(r.history_days, "history day", "history days"));
    if (r.kept_newer > 0)
      out.push_back("  " + counted(r.kept_newer, "security", "securities") +
                    (r.kept_newer == 1 ? " kept the later current price it had"
                                       : " kept the later current price they had"));
    if (r.outside_history > 0)
      out.push_back("  " + counted(r.outside_history, "day lay", "days lay") +
                    (r.outside_history == 1 ? " outside its history's kept range"
                                            : " outside their history's kept range"));
    if (r.stopped) out.push_back("  stopped with Esc: the securities before it were stored");
  }
  if (!r.skipped.empty()) {
    out.push_back("  " + counted(static_cast<long>(r.skipped.size()), "row", "rows") + " skipped:");
    for (const SkippedLine& k : r.skipped)
      out.push_back("    line " + std::to_string(k.line) + ": " + k.why);
  }
  if (!r.unknown.empty()) {
    out.push_back("  not in the security list (rows skipped):");
    for (const UnknownSymbol& u : r.unknown)
      out.push_back("    " + u.symbol + ": " + counted(u.rows, "row", "rows"));
  }
  return out;
}

}  // namespace orx
