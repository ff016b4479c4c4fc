// Columns, captions and definition files of a composed report.
#include "reports/definition.h"

#include <algorithm>
#include <cstdio>

#include "core/files.h"
#include "core/numbers.h"
#include "reports/field_reference.h"
#include "reports/option_list.h"
#include "ui/screen.h"

namespace orx {

namespace {

// Cuts a fixed-width slice and pads it with blanks, so the result has exactly n characters even
// when the line is short or ends before `at`. The size test is needed because substr throws when
// its start lies past the end.
std::string field(const std::string& line, std::size_t at, std::size_t n) {
  std::string out = at < line.size() ? line.substr(at, n) : "";
  out.resize(n, ' ');
  return out;
}

std::string number_line(long v) {
  char b[32];
  std::snprintf(b, sizeof b, "%10ld", v);
  return b;
}

// Blanks are dropped wherever they stand, so "        12" and "1 2" both read as 12. The limit of
// 9 characters, a minus sign included, keeps std::stol from overflowing even a 32-bit long. An
// empty line, a lone "-" or any other character gives false and leaves v untouched.
bool number_of(const std::string& line, long& v) {
  std::string digits;
  for (char c : line)
    if (c != ' ') digits += c;
  if (digits.empty() || digits.size() > 9) return false;
  std::size_t i = digits[0] == '-' ? 1 : 0;
  if (i == digits.size()) return false;
  for (std::size_t k = i; k < digits.size(); ++k)
    if (digits[k] < '0' || digits[k] > '9') return false;
  v = std::stol(digits);
  return true;
}

// Both ranges are half-open, so columns that only touch do not meet: with a column at 0 of width
// 10, p = 10 is free and p = 9 is not.
bool meets(const ReportColumn& c, int p, int w) { return p < c.start + c.width && c.start < p + w; }

}  // namespace

CatalogueParse parse_catalogue(std::span<const std::string> lines) {
  CatalogueParse out;
  long count = 0;
  if (lines.empty() || !number_of(lines[0], count) || count < 0) {
    out.problem = "its first line is not the number of entries";
    return out;
  }
  if (lines.size() < static_cast<std::size_t>(count) + 1) {
    out.problem = "it ends before entry " + std::to_string(lines.size());
    return out;
  }
  for (std::size_t i = 1; i <= static_cast<std::size_t>(count); ++i) {
    const std::string& l = lines[i];
    CatalogueEntry e;
    e.name = field(l, 0, 19);
    e.caption1 = field(l, 19, 19);
    e.caption2 = field(l, 38, 19);
    e.reference = l.size() > 61 ? l.substr(61) : "";
    // A blank entry skips the checks but is still stored, with width 0, so the later entries keep
    // their positions in the list.
    if (!e.blank()) {
      long w = 0;
      // The upper limit matches add_column, which refuses p + w from layout_width on: a wider
      // entry could not be placed even at position 0.
      if (!number_of(field(l, 57, 4), w) || w < 1 || w >= layout_width) {
        out.problem = "entry " + std::to_string(i) + " has no column width";
        return out;
      }
      e.width = static_cast<int>(w);
      ReferenceParse p = parse_reference(e.reference);
      // Checking the reference here means an unsound one is reported with its entry number when
      // the catalogue is read, before a column can be made from it.
      std::string problem = p.root ? check_reference(*p.root) : p.problem;
      if (!problem.empty()) {
        out.problem = "entry " + std::to_string(i) + ": " + problem;
        return out;
      }
    }
    out.entries.push_back(std::move(e));
  }
  return out;
}

void clear_layout(ReportsState& r) {
  for (std::string& t : r.titles) t.assign(title_line_chars, ' ');
  for (std::string& h : r.headers) h.assign(layout_width, ' ');
  r.columns.clear();
  r.market_value_flag = false;
}

void update_market_value_flag(ReportsState& r) {
  // The flag is worked out from the whole table, because after a deletion another column may still
  // need market values. Code that changes r.columns has to call this afterwards.
  r.market_value_flag = std::any_of(r.columns.begin(), r.columns.end(), [](const ReportColumn& c) {
    return reference_market_value(c.reference);
  });
}

ColumnResult add_column(ReportsState& r, const CatalogueEntry& e, int p) {
  const int w = e.width;
  if (p + w >= layout_width) return ColumnResult::too_far;
  // All refusals come before the first change, so a refused column leaves headers and table as
  // they were.
  for (const ReportColumn& c : r.columns)
    if (meets(c, p, w)) return ColumnResult::overlaps;
  for (std::string& h : r.headers) h.resize(layout_width, ' ');
  const std::size_t at = static_cast<std::size_t>(p);
  // Captions take the column's width but at most caption_chars, while the dashes span the full
  // width. A column of width 25 gets 19 caption characters and 25 dashes; one of width 8 gets 8 of
  // each. Each replacement is as long as what it replaces, so the text to the right stays in
  // place.
  const std::size_t n = static_cast<std::size_t>(std::min(w, caption_chars));
  r.headers[0].replace(at, n, e.caption1.substr(0, n));
  r.headers[1].replace(at, n, e.caption2.substr(0, n));
  r.headers[2].replace(at, static_cast<std::size_t>(w), static_cast<std::size_t>(w), '-');
  r.columns.push_back({e.reference, p, w, 0, 0});
  update_market_value_flag(r);
  return ColumnResult::added;
}

bool delete_column_at(ReportsState& r, int p) {
  auto it = std::find_if(r.columns.begin(), r.columns.end(),
                         [p](const ReportColumn& c) { return c.start == p; });
  if (it == r.columns.end()) return false;
  // The header text is blanked while `it` is still valid; the erase below invalidates it. Other
  // columns do not move, so a gap stays where the column was.
  for (std::string& h : r.headers) {
    h.resize(layout_width, ' ');
    h.replace(static_cast<std::size_t>(it->start), static_cast<std::size_t>(it->width),
              static_cast<std::size_t>(it->width), ' ');
  }
  r.columns.erase(it);
  update_market_value_flag(r);
  return true;
}

bool insert_layout_blank(ReportsState& r, int x) {
  // x equal to a column's start is accepted, and that column then moves as a whole. With a column
  // at 10 of width 5, x = 10 and x = 15 pass, and 11 to 14 are refused.
  for (const ReportColumn& c : r.columns)
    if (x > c.start && x < c.start + c.width) return false;
  // A column pushed past the layout's end would be cut: refuse that too.
  for (const ReportColumn& c : r.columns)
    if (c.start >= x && c.start + c.width + 1 > layout_width) return false;
  for (ReportColumn& c : r.columns)
    if (c.start >= x) ++c.start;
  // Headers shift together with the column starts, so captions stay above their columns. The last
  // resize cuts the character pushed past the layout. x must lie between 0 and layout_width, or
  // insert throws.
  for (std::string& h : r.headers) {
    h.resize(layout_width, ' ');
    h.insert(static_cast<std::size_t>(x), 1, ' ');
    h.resize(layout_width);
  }
  return true;
}

bool delete_layout_position(ReportsState& r, int x) {
  for (const ReportColumn& c : r.columns)
    if (x >= c.start && x < c.start + c.width) return false;
  // No column starts at x itself, since the loop above refused that, so each column either lies
  // wholly before x or moves. The headers lose the same position and get a blank at the end to
  // keep their length.
  for (ReportColumn& c : r.columns)
    if (c.start > x) --c.start;
  for (std::string& h : r.headers) {
    h.resize(layout_width, ' ');
    h.erase(static_cast<std::size_t>(x), 1);
    h.resize(layout_width, ' ');
  }
  return true;
}

int last_column_end(const ReportsState& r) {
  // "Last" means last in table order, which is the order of adding or of the definition file, not
  // the rightmost: columns added at 40 and then at 0, each of width 10, give 10.
  return r.columns.empty() ? 0 : r.columns.back().start + r.columns.back().width;
}

// The order written here must match the order parse_definition reads, as the lines carry no
// labels. With the counts given in the header, n columns make 63 + 3n lines, so two columns make
// 69.
std::vector<std::string> format_definition(const ReportsState& r) {
  std::vector<std::string> out;
  for (const std::string& t : r.titles) out.push_back(t);
  for (const std::string& h : r.headers) out.push_back(h);
  out.push_back(number_line(static_cast<long>(r.columns.size())));
  for (const ReportColumn& c : r.columns) {
    out.push_back(c.reference);
    out.push_back(number_line(c.start));
    out.push_back(number_line(c.width));
  }
  for (const std::string& n : r.file_names) out.push_back(n);
  for (std::int16_t v : r.options) out.push_back(number_line(v));
  return out;
}

std::string parse_definition(ReportsState& r, std::span<const std::string> lines) {
  std::size_t at = 0;
  auto next = [&]() -> const std::string* { return at < lines.size() ? &lines[at++] : nullptr; };
  auto ended = [&] { return "it ends at line " + std::to_string(at + 1); };
  std::array<std::string, title_line_count> titles;
  for (std::string& t : titles) {
    const std::string* l = next();
    if (!l) return ended();
    t = field(*l, 0, title_line_chars);
  }
  std::array<std::string, header_line_count> headers;
  for (std::string& h : headers) {
    const std::string* l = next();
    if (!l) return ended();
    h = field(*l, 0, layout_width);
  }
  long count = 0;
  const std::string* l = next();
  if (!l) return ended();
  // Columns are at least one position wide and may not overlap, so more than layout_width of them
  // could never fit.
  if (!number_of(*l, count) || count < 0 || count > layout_width)
    return "line " + std::to_string(at) + " is not a column count";
  std::vector<ReportColumn> columns;
  for (long i = 0; i < count; ++i) {
    const std::string* ref = next();
    const std::string* start = next();
    const std::string* width = next();
    if (!ref || !start || !width) return ended();
    long p = 0, w = 0;
    if (!number_of(*start, p) || !number_of(*width, w))
      return "column " + std::to_string(i + 1) + " has no position or width";
    // Both numbers have at most 9 digits, so p + w stays below 2,000,000,000 and cannot overflow a
    // 32-bit long. Once this test passes, the casts to int below lose nothing.
    if (p < 0 || w < 1 || p + w > layout_width)
      return "column " + std::to_string(i + 1) + " passes column " + std::to_string(layout_width);
    // Each column is compared with the ones already accepted, so the message names the later
    // column of an overlapping pair.
    for (const ReportColumn& c : columns)
      if (meets(c, static_cast<int>(p), static_cast<int>(w)))
        return "column " + std::to_string(i + 1) + " overlaps another";
    ReferenceParse parsed = parse_reference(*ref);
    const std::string problem = parsed.root ? check_reference(*parsed.root) : parsed.problem;
    if (!problem.empty()) return "column " + std::to_string(i + 1) + ": " + problem;
    columns.push_back({*ref, static_cast<int>(p), static_cast<int>(w), 0, 0});
  }
  std::array<std::string, 4> names;
  for (std::string& n : names) {
    const std::string* nl = next();
    if (!nl) return ended();
    n = field(*nl, 0, option_file_name_chars);
    if (!is_plain_file_name(n)) return "a file name holds a path";
  }
  std::array<std::int16_t, report_option_count> options{};
  for (std::int16_t& o : options) {
    const std::string* ol = next();
    long v = 0;
    if (!ol) return ended();
    // The range is that of std::int16_t, so the cast below keeps the value.
    if (!number_of(*ol, v) || v < -32768 || v > 32767)
      return "line " + std::to_string(at) + " is not an option value";
    o = static_cast<std::int16_t>(v);
  }
  // Up to here everything was gathered in locals, so each early return leaves r unchanged. Keep
  // new checks above this point. The market value flag is not stored in the file and is derived
  // again from the new columns.
  r.titles = titles;
  r.headers = headers;
  r.columns = std::move(columns);
  r.file_names = names;
  r.options = options;
  update_market_value_flag(r);
  return "";
}

int save_definition(System& s, std::string_view name) {
  const std::vector<std::string> lines = format_definition(s.reports);
  return write_text_lines(s, report_file_name(s, name), lines);
}

int read_definition(System& s, std::string_view name, std::string& refused) {
  // Clearing first keeps a message from an earlier call from being taken for a refusal when the
  // file could not be read.
  refused.clear();
  const std::string full = report_file_name(s, name);
  const auto lines = read_text_lines(s, full);
  if (!lines) return -1;
  const std::string problem = parse_definition(s.reports, *lines);
  if (problem.empty()) return 0;
  refused = problem;
  return -1;
}

}  // namespace orx
