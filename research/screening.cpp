// Screening: the criteria table, the test of one security, the scan of the
// security list, SCREEN.HOT, and the criteria entry with its run window.
#include "research/screening.h"

#include <cmath>
#include <cstdio>

#include "core/files.h"
#include "core/numbers.h"
#include "portfolio/master_files.h"
#include "portfolio/master_io.h"
#include "prices/current_prices.h"
#include "prices/hot_lists.h"
#include "reports/definition.h"
#include "reports/option_list.h"
#include "reports/report_writer.h"
#include "research/profile.h"

namespace orx {

namespace {
// Tests securities against the typed bounds and turns the result into a hot list file and a
// report. run_screening reads a price record per security and, when a filled row needs it, the
// fundamental record it names; security_passes then takes values through criterion_value and
// compares them with the bounds. write_screen_hot stores the selected symbols, and
// screening_report builds its columns from the same filled rows. The criteria table ties these
// steps together: a row number selects the bounds, the record field, the caption and the reference
// line. The hot list must be written and loaded before the report runs.
constexpr std::string_view screening_title = "SECURITY SCREENING REPORT";
}  // namespace

namespace {

// Order matters: price rows come first and fundamental rows start at first_fundamental_criterion,
// which security_passes relies on, and SCREENIN.FRM follows the same order. The width also decides
// the storage: row 14, 9 wide, is a double in bytes 630 to 637, while row 13, 6 wide, is a float
// in bytes 611 to 614.
constexpr std::array<Criterion, criterion_count> criteria{{
    {"", "LAST PRICE ", 11, false, 45, 31},
    {"", "BETA ", 5, false, 109, 37},
    {"", "VOL (100's)", 11, false, 78, 31},
    {"", "52-WK HIGH ", 11, false, 152, 31},
    {"", " 52-WK LOW ", 11, false, 171, 31},
    {"", "AMT/RATE ", 9, false, 136, 33},
    {"CURR  ", "YIELD ", 6, false, 232, 36},
    {"PRICE/ ", "EQ P1  ", 6, true, 513, 36},
    {" P/E  ", "PER 1 ", 6, true, 494, 36},
    {" P/E  ", "PER 2 ", 6, true, 500, 36},
    {" ROE  ", "PER 1 ", 6, true, 280, 36},
    {"DEBT/ ", "EQ P1 ", 6, true, 299, 36},
    {"DIV % ", "EPS P1", 6, true, 611, 36},
    {"TOT RET", "PER 1 ", 9, true, 630, 33},
}};

bool not_available_at(ByteView record, std::size_t off) {
  return off + not_available.size() <= record.size() &&
         get_text(record, off, not_available.size()) == not_available;
}

// One bound test: inclusive at both ends.
bool within(double v, const std::optional<double>& greater, const std::optional<double>& less) {
  // A bound that is not set rejects nothing; a lower bound above the upper one rejects every
  // value.
  if (greater && v < *greater) return false;
  if (less && v > *less) return false;
  return true;
}

std::optional<Bytes> fundamental_of(master::RecordFile& f, int total, ByteView price) {
  const int n = get_i16(price, price_layout::fundamental_record.offset);
  // The number is checked against the file's record count as well as for -1, so one pointing past
  // the end counts as having no fundamental record.
  if (n < 0 || n >= total) return std::nullopt;
  return f.read(n);
}

}  // namespace

// r is not checked; a row outside 1 to 14 would index outside the table.
const Criterion& criterion(int r) { return criteria[static_cast<std::size_t>(r - 1)]; }

std::optional<double> criterion_value(ByteView record, const Criterion& c) {
  const auto off = static_cast<std::size_t>(c.offset);
  const std::size_t bytes = c.input_width <= 7 ? 4 : 8;
  if (off + bytes > record.size()) return std::nullopt;
  // Blanks and the marker are tested before decoding, because their bytes would otherwise read as
  // ordinary finite numbers and could pass a bound.
  if (field_is_blank(record, off, bytes) || not_available_at(record, off)) return std::nullopt;
  const double v = bytes == 4 ? static_cast<double>(get_f32(record, off)) : get_f64(record, off);
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

// m starts at the number of filled rows and loses one per failure. With rows 1, 2 and 9 filled, no
// fundamental record and row 2 failing, "any" goes 3, 2, then 1 and passes; "all" stops at 2,
// which is not 3, and fails.
bool security_passes(const ScreeningCriteria& k, ByteView price,
                     const std::optional<Bytes>& fundamental) {
  int n = 0, nf = 0;
  for (int r = 1; r <= criterion_count; ++r)
    if (k.filled(r)) {
      ++n;
      if (r >= first_fundamental_criterion) ++nf;
    }
  // Without this, "all" with nothing filled would compare 0 with 0 and select every security.
  if (n == 0) return false;
  int m = n;
  for (int r = 1; r <= criterion_count; ++r) {
    if (!k.filled(r)) continue;
    const Criterion& c = criterion(r);
    if (c.fundamental && !fundamental) {
      // The filled fundamental rows fail together. None has been counted yet, since they follow
      // the price rows, so taking off nf once and stopping is exact.
      m -= nf;
      break;
    }
    const std::optional<double> v = criterion_value(c.fundamental ? ByteView(*fundamental) : price, c);
    const auto i = static_cast<std::size_t>(r - 1);
    if (!v || !within(*v, k.greater[i], k.less[i])) {
      --m;
      if (k.match_all) break;
    }
  }
  return k.match_all ? m == n : m > 0;
}

ScreeningResult run_screening(System& s, const ScreeningCriteria& k,
                              const std::function<void(int, int)>& progress) {
  ScreeningResult out;
  master::RecordFile fundamentals(s, master::portfolio_path(s, "GIFCOM.DAT"),
                                  static_cast<int>(fundamental_layout::length));
  bool needs_fundamental = false;
  for (int r = first_fundamental_criterion; r <= criterion_count; ++r)
    needs_fundamental = needs_fundamental || k.filled(r);
  // The fundamental file is asked for its size just when a filled row needs it; price criteria
  // alone work without it.
  const int total = needs_fundamental ? fundamentals.record_total() : 0;
  const auto& table = s.portfolio.master.securities;
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (progress) progress(static_cast<int>(i) + 1, static_cast<int>(out.symbols.size()));
    std::optional<Bytes> price = price_of_security(s, table[i]);
    if (!price) {
      // The scan stops at an unreadable price record but keeps the symbols selected so far.
      out.complete = false;
      break;
    }
    std::optional<Bytes> fundamental;
    if (needs_fundamental && total > 0) fundamental = fundamental_of(fundamentals, total, *price);
    if (security_passes(k, *price, fundamental)) {
      out.symbols.push_back(get_text(*price, price_layout::symbol.offset, price_layout::symbol.width));
      // A second report for the same security, so that the selected count shown includes it at
      // once.
      if (progress) progress(static_cast<int>(i) + 1, static_cast<int>(out.symbols.size()));
    }
  }
  return out;
}

int write_screen_hot(System& s, const std::vector<std::string>& symbols) {
  // The count is stored as an i16, whose largest value is 32767.
  if (symbols.size() > 32767) return -1;
  WriteUnit unit(s);
  if (!unit.began()) return -1;
  master::RecordFile f(s, master::portfolio_path(s, "SCREEN.HOT"), hot_record_length);
  bool ok = f.create() == 0;
  Bytes head = blank_record(hot_record_length);
  put_i16(head, 0, static_cast<std::int16_t>(symbols.size()));
  ok = ok && f.write(head, 0) >= 0;
  for (std::size_t i = 0; ok && i < symbols.size(); ++i) {
    Bytes rec = blank_record(hot_record_length);
    put_text(rec, 0, hot_record_length, symbols[i]);
    ok = f.write(rec, static_cast<int>(i) + 1) >= 0;
  }
  // close comes first in the expression so that the file is closed even after a failed write; the
  // unit is committed when both went well.
  ok = f.close() >= 0 && ok;
  if (!ok) return -1;
  return unit.commit();
}

// With rows 1 and 9 filled, the symbol is at 0, LAST PRICE at 9 (11 wide) and row 9 at 9 + 11 + 2
// = 22.
std::vector<ScreeningColumn> screening_columns(const ScreeningCriteria& k) {
  std::vector<ScreeningColumn> out{{0, 0, 7}};
  int position = 9;
  for (int r = 1; r <= criterion_count; ++r) {
    if (!k.filled(r)) continue;
    const int width = criterion(r).input_width;
    out.push_back({r, position, width});
    position += width + 2;
  }
  return out;
}

std::optional<std::vector<std::string>> read_screening_references(System& s) {
  DataFile f;
  set_file_name(f, "", report_file_name(s, "SCREENIN.FRM"));
  if (open_read(s, f, true) < 0) return std::nullopt;
  std::vector<std::string> lines;
  // Reads at most 15 lines; further lines in the file are ignored.
  for (int i = 0; i <= criterion_count; ++i) {
    LineResult line = read_line(s, f, true);
    if (line.status != LineStatus::line) break;
    lines.push_back(std::move(line.text));
  }
  release_file(s, f);
  if (static_cast<int>(lines.size()) < criterion_count + 1) return std::nullopt;
  return lines;
}

int screening_report(System& s, const ScreeningCriteria& k) {
  // Read before the layout is cleared, so a missing or short file leaves the existing layout as it
  // was.
  const std::optional<std::vector<std::string>> references = read_screening_references(s);
  if (!references) return -1;
  // The layout: the title, the symbol, then a column per filled row with
  // its captions, each with its line of SCREENIN.FRM.
  ReportsState& r = s.reports;
  clear_layout(r);
  // Replaces as many characters as the title has, so a padded title line keeps its length.
  r.titles[2].replace(0, std::string_view(screening_title).size(), screening_title);
  for (const ScreeningColumn& c : screening_columns(k)) {
    CatalogueEntry e;
    e.width = c.width;
    // Row 0 is the symbol and matches the first line, so the row number is the index without a
    // shift.
    e.reference = (*references)[static_cast<std::size_t>(c.row)];
    if (c.row == 0) {
      e.caption2 = "SYMBOL ";
    } else {
      e.caption1 = criterion(c.row).caption_1;
      e.caption2 = criterion(c.row).caption_2;
    }
    if (add_column(r, e, c.position) != ColumnResult::added) return -1;
  }
  // The option list; the hot list just loaded picks the securities.
  if (!option_list_window(s, report_file_name(s, "RPT.INF")).ran()) return 0;
  // Set after the option window so that it overrides whatever was chosen there for this option.
  set_report_option(r, '1', 1);
  security_report(s);
  return 0;
}

}  // namespace orx
