// Reading worksheets and text series files (see worksheet_reader.h).
//
// What flows through here: a file's bytes, read once through the file
// layer, become a SeriesFile; the scan counts its rows and finds its first
// and last dates; the row readers cut one row into column texts, or into
// the 52-character row that charts load.
#include "reports/worksheet_reader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "core/files.h"
#include "core/numbers.h"
#include "core/state.h"
#include "core/text.h"

namespace orx {
namespace {

// Low byte first: the bytes 14, 0 give 14. Nothing is bounds-checked here, so a caller must
// already know that off + 1 lies inside the span.
std::uint16_t u16(ByteView b, std::size_t off) {
  return static_cast<std::uint16_t>(b[off] | (b[off + 1] << 8));
}

// The content length each cell record needs at least.
constexpr std::size_t integer_content = 7;
// A cell record holds its column at 1, its row at 3 and its value from 5, so an 8-byte double
// needs 5 + 8 = 13 bytes.
constexpr std::size_t number_content = 13;
constexpr std::size_t label_content = 7;
// The double at 5 to 12 and the formula's own length at 13 and 14; the formula bytes start at 15.
constexpr std::size_t formula_content = 15;
constexpr std::size_t active_range_content = 8;

std::string offset_text(std::size_t at) { return "byte " + std::to_string(at); }

// The date of a formula that is the date function of three constants.
std::string formula_date(ByteView formula) {
  // Three constants of 3 bytes each, the function and the end opcode make 11 bytes.
  if (formula.size() < 11) return {};
  if (formula[0] != 0x05 || formula[3] != 0x05 || formula[6] != 0x05 || formula[9] != 0x36 ||
      formula[10] != 0x03)
    return {};
  const int year = get_i16(formula, 1);
  const int month = get_i16(formula, 4);
  const int day = get_i16(formula, 7);
  // The century is dropped below: years 24 and 124 both come out as 24.
  if (year < 0 || year > 199) return {};
  const DateParts d{year % 100, month, day};
  const std::string text = date_text(d);
  // An impossible date such as month 13 becomes "", and cell_text then shows the formula's stored
  // value instead.
  return is_valid_date_text(text) ? text : std::string{};
}

// Civil date of a count of days since 01/01/1970.
DateParts civil_from_days(long z) {
  // Worked example, day 0: z = 719468, era 4, doe 135080, yoe 369, doy 306, mp 10, which gives day
  // 1, month 1 and year 369 + 1600 + 1 = 1970.
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months are counted from March (mp 0), so a leap day falls at the end of the counted year;
  // January and February (mp 10 and 11) therefore get one year added below.
  const long mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  return DateParts{static_cast<int>(year), month, day};
}

// A spreadsheet day serial as a date text ("" when it is none).  The
// spreadsheet counts a 02/29/1900 (serial 60) that never was.
std::string serial_date(double value) {
  // The finite test must come first: casting a NaN or an infinity to long is undefined.
  if (!std::isfinite(value) || value < 1 || value > 2958465) return {};
  const long serial = static_cast<long>(std::floor(value));
  if (serial == 60) return {};
  // Serial 25569 is 01/01/1970; below 61 the phantom day is not yet counted.
  const long days = serial < 60 ? serial - 25568 : serial - 25569;
  // Serial 1 gives day -25567, 01/01/1900; serial 61 gives -25508, 03/01/1900, the day after the
  // real 02/28/1900 (serial 59).
  DateParts d = civil_from_days(days);
  d.year %= 100;
  return date_text(d);
}

std::string number_text(double v) {
  if (!std::isfinite(v)) return "0";
  char buf[64];
  const double a = std::fabs(v);
  if (a >= 1e10) {
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
  }
  // Whole digits and decimals together make 10: 36.5 has 2 whole digits, prints with 8 decimals as
  // "36.50000000" and is trimmed to "36.5".
  int whole_digits = a < 1 ? 1 : static_cast<int>(std::floor(std::log10(a))) + 1;
  const int decimals = std::max(0, 10 - whole_digits);
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string t = buf;
  // Only zeros behind a point may go: 1234567890 prints with no decimals and must keep its last
  // digit.
  if (t.find('.') != std::string::npos) {
    while (!t.empty() && t.back() == '0') t.pop_back();
    if (!t.empty() && t.back() == '.') t.pop_back();
  }
  // A tiny negative such as -1e-12 prints as "-0.000000000" and is trimmed to "-0".
  if (t == "-0") t = "0";
  return t;
}

bool is_separator(char c) { return c == ' ' || c == '\t'; }

// Separator runs between the fields of a line.
int separators(std::string_view line) {
  // The limit is set high so that the count is not cut off. Blanks at either end of the line make
  // no field, so "a b c d" gives 3 with or without them.
  const std::vector<std::string> f = text_fields(line, 1 << 20);
  return f.empty() ? 0 : static_cast<int>(f.size()) - 1;
}

std::string first_eight(std::string_view text) {
  std::string t(text.substr(0, std::min<std::size_t>(8, text.size())));
  t.resize(8, ' ');
  return t;
}

// The active range's last row, or the last cell's row when a cell lies
// beyond it: the report writer's worksheets keep the template's range of
// one cell, and a file is never read short of its cells.
int last_row_of(const Worksheet& w) {
  int last = w.last_row;
  for (const WorksheetCell& c : w.cells) last = std::max(last, c.row);
  return last;
}

std::string value_text(double v) {
  char buf[64];
  // 11 characters with 4 decimals; a value too wide for them is cut to
  // its first 11, as a fixed-width field is.
  std::snprintf(buf, sizeof buf, "%11.4f", std::isfinite(v) ? v : 0.0);
  // 36.5 becomes "    36.5000"; 1234567.5 prints 12 characters and is cut to "1234567.500". The
  // fixed 11 characters keep every value of a series row at its offset.
  return std::string(buf).substr(0, 11);
}

// A value of a series row: a number as a program writes it ("1e12",
// "2.5E-1") read whole, else as the system reads a typed one ("36 1/2").
double series_value(std::string_view f) {
  const std::string t = trimmed(f);
  if (t.empty()) return 0;
  double v = 0;
  // from_chars does not accept a leading '+', so it is stepped over; a lone "+" leaves an empty
  // range and reads as 0.
  const char* begin = t.data() + (t.front() == '+' ? 1 : 0);
  const auto [end, ec] = std::from_chars(begin, t.data() + t.size(), v);
  // Stopping before the end means the text is not one plain number: "36 1/2" stops after 36, and
  // the whole field goes to parse_number.
  if (end != t.data() + t.size()) return parse_number(f, static_cast<int>(f.size()));
  if (ec == std::errc::result_out_of_range) {
    // Beyond a double: the largest (which no chart takes), or nothing.
    const double r = std::strtod(t.c_str(), nullptr);
    // from_chars leaves v untouched when out of range, so strtod tells the two cases apart:
    // "-1e999" becomes the most negative double, "1e-999" becomes 0 or nearly so.
    return std::isfinite(r) ? r : std::copysign(std::numeric_limits<double>::max(), r);
  }
  return v;
}

}  // namespace

// Walks the records by their headings: a 16-bit opcode, a 16-bit content length, then the content.
// On damage it returns the cells gathered so far with `damage` set; scan_series and read_row_texts
// refuse such a sheet, so a caller using the cells directly must test `damage` itself.
Worksheet read_worksheet(ByteView b) {
  Worksheet w;
  std::size_t at = 0;
  while (at < b.size()) {
    if (b.size() - at < 4) {
      w.damage = "a record heading is cut short at " + offset_text(at);
      return w;
    }
    const std::uint16_t op = u16(b, at);
    const std::size_t len = u16(b, at + 2);
    // Compares against the bytes left after the heading; the check above guarantees at least 4, so
    // the unsigned subtraction cannot wrap.
    if (b.size() - at - 4 < len) {
      w.damage = "the record at " + offset_text(at) + " runs past the end of the file";
      return w;
    }
    const ByteView c = b.subspan(at + 4, len);
    const auto short_cell = [&](std::size_t need) {
      if (len >= need) return false;
      w.damage = "the cell record at " + offset_text(at) + " is too short";
      return true;
    };
    at += 4 + len;
    if (op == worksheet_opcode::end_of_file) {
      w.ended = true;
      return w;
    }
    WorksheetCell cell;
    switch (op) {
      case worksheet_opcode::active_range:
        if (len >= active_range_content) w.last_row = u16(c, 6);
        // Goes on to the next record; a break would store an empty cell below.
        continue;
      case worksheet_opcode::integer_cell:
        if (short_cell(integer_content)) return w;
        cell.kind = CellKind::integer;
        cell.value = get_i16(c, 5);
        break;
      case worksheet_opcode::number_cell:
        if (short_cell(number_content)) return w;
        cell.kind = CellKind::number;
        cell.value = get_f64(c, 5);
        break;
      case worksheet_opcode::label_cell: {
        // The length check also keeps len - 7 from wrapping: a record of exactly 7 bytes is an
        // empty label.
        if (short_cell(label_content)) return w;
        cell.kind = CellKind::label;
        std::string text = get_text(c, 6, len - 7);
        // A text ends at a zero byte, whatever the length says.
        if (const std::size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
        cell.text = std::move(text);
        break;
      }
      case worksheet_opcode::formula_cell: {
        if (short_cell(formula_content)) return w;
        cell.kind = CellKind::formula;
        cell.value = get_f64(c, 5);
        // The formula's stated length is capped by what the record holds: with len 26, a stated 40
        // is taken as 11.
        const std::size_t flen = std::min<std::size_t>(u16(c, 13), len - formula_content);
        cell.text = formula_date(c.subspan(formula_content, flen));
        break;
      }
      default:
        continue;  // skipped by its length
    }
    // Every cell kind keeps column and row at the same offsets, and each minimum length checked
    // above covers them.
    cell.column = u16(c, 1);
    cell.row = u16(c, 3);
    w.cells.push_back(std::move(cell));
  }
  // Reached when the bytes run out exactly at a record boundary, and also for empty input.
  w.damage = "the end-of-file record is missing";
  return w;
}

std::string cell_text(const WorksheetCell& cell) {
  switch (cell.kind) {
    case CellKind::label: return cell.text;
    case CellKind::formula:
      if (!cell.text.empty()) return cell.text;
      return number_text(cell.value);
    case CellKind::integer:
    case CellKind::number: return number_text(cell.value);
  }
  return {};
}

// Only for a column known to hold dates: a plain 36.5 would be taken as serial 36, 02/05/1900.
// Numbers outside the serial range keep their number text.
std::string cell_date_text(const WorksheetCell& cell) {
  if (cell.kind == CellKind::label || !cell.text.empty()) return cell_text(cell);
  std::string d = serial_date(cell.value);
  return d.empty() ? cell_text(cell) : d;
}

// Gives at most `width` fields and ignores the rest of the line. A run of blanks and tabs is one
// separator, so no field is ever empty.
std::vector<std::string> text_fields(std::string_view line, int width) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (static_cast<int>(out.size()) < width) {
    while (i < line.size() && is_separator(line[i])) ++i;
    if (i >= line.size()) break;
    const std::size_t start = i;
    while (i < line.size() && !is_separator(line[i])) ++i;
    out.emplace_back(line.substr(start, i - start));
  }
  return out;
}

bool is_worksheet_name(std::string_view name) {
  return upper(name).find(".WKS") != std::string::npos;
}

bool is_series_file_name(std::string_view name) {
  if (is_worksheet_name(name)) return true;
  // The last dot must belong to the file name and have something after it: "DIR.X\PRICES" and
  // "PRICES." are both refused.
  const std::size_t dot = name.rfind('.');
  const std::size_t sep = name.find_last_of("\\:/");
  return dot != std::string_view::npos && (sep == std::string_view::npos || dot > sep) &&
         dot + 1 < name.size();
}

SeriesFile parse_series_file(std::string_view name, ByteView bytes) {
  SeriesFile f;
  f.worksheet = is_worksheet_name(name);
  if (f.worksheet) {
    f.sheet = read_worksheet(bytes);
    return f;
  }
  std::string line;
  for (std::uint8_t byte : bytes) {
    if (byte == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      f.lines.push_back(std::move(line));
      line.clear();
    } else {
      line.push_back(static_cast<char>(byte));
    }
  }
  // Keeps a last line that has no newline, while a closing newline adds no extra row. Blank lines
  // in between do count as rows.
  if (!line.empty()) {
    if (line.back() == '\r') line.pop_back();
    f.lines.push_back(std::move(line));
  }
  return f;
}

// Returns the row count, 0 for an empty text file and -1 for a damaged worksheet. `out` is reset
// first, so its dates are blanks unless found.
int scan_series(const SeriesFile& f, SeriesScan& out) {
  out = SeriesScan{};
  out.first_date = std::string(8, ' ');
  out.last_date = std::string(8, ' ');
  if (!f.worksheet) {
    out.rows = static_cast<int>(f.lines.size());
    if (out.rows == 0) return 0;
    // Three separator runs mean at least four fields; only the first line decides the kind for the
    // whole text file.
    if (separators(f.lines.front()) >= 3) out.kind = series_high_low_close;
    out.first_date = first_eight(f.lines.front());
    out.last_date = first_eight(f.lines.back());
    return out.rows;
  }
  const Worksheet& w = f.sheet;
  if (!w.damage.empty()) return -1;
  const int last = last_row_of(w);
  for (const WorksheetCell& c : w.cells) {
    if (c.row > last) continue;
    if (c.column >= 2) out.kind = series_high_low_close;
    if (c.column != 0) continue;
    if (c.row == 0) out.first_date = first_eight(cell_date_text(c));
    // Not an else branch: in a sheet of one row the same cell is both the first and the last date.
    if (c.row == last) out.last_date = first_eight(cell_date_text(c));
  }
  out.rows = last + 1;
  return out.rows;
}

// Columns without a field or cell stay "". `date_column` matters for worksheets only; text fields
// are returned as written.
std::optional<std::vector<std::string>> read_row_texts(const SeriesFile& f, int row, int width,
                                                        int date_column) {
  if (row < 0 || width < 0) return std::nullopt;
  std::vector<std::string> out(static_cast<std::size_t>(width));
  if (!f.worksheet) {
    if (row >= static_cast<int>(f.lines.size())) return std::nullopt;
    std::vector<std::string> fields = text_fields(f.lines[static_cast<std::size_t>(row)], width);
    for (std::size_t i = 0; i < fields.size(); ++i) out[i] = std::move(fields[i]);
    return out;
  }
  const Worksheet& w = f.sheet;
  if (!w.damage.empty() || row > last_row_of(w)) return std::nullopt;
  for (const WorksheetCell& c : w.cells) {
    if (c.row != row || c.column >= width) continue;
    out[static_cast<std::size_t>(c.column)] =
        c.column == date_column ? cell_date_text(c) : cell_text(c);
  }
  return out;
}

std::optional<std::string> series_row(const SeriesFile& f, int row) {
  // Five columns: the date and up to four values, which make 8 + 4 x 11 = 52 characters.
  const std::optional<std::vector<std::string>> t = read_row_texts(f, row, 5, 0);
  if (!t) return std::nullopt;
  const std::vector<std::string>& c = *t;
  bool high_low_close = false;
  if (f.worksheet) {
    for (std::size_t i = 2; i < c.size(); ++i) high_low_close = high_low_close || !c[i].empty();
  } else {
    // Decided by this row alone, so it can differ from the kind that scan_series took from the
    // first line.
    high_low_close = separators(f.lines[static_cast<std::size_t>(row)]) >= 3;
  }
  const auto value = [&](std::size_t i) { return series_value(c[i]); };
  std::string out = first_eight(c[0]);
  if (high_low_close) {
    for (std::size_t i = 1; i <= 4; ++i) out += value_text(value(i));
  } else {
    // A row with a single value repeats it three times and sets the fourth to 0; charts thus load
    // one layout for both kinds.
    const std::string v = value_text(value(1));
    out += v + v + v + value_text(0.0);
  }
  return out;
}

std::optional<SeriesFile> load_series_file(CoreState& s, std::string_view name) {
  DataFile f;
  set_file_name(f, "", name);
  const std::int64_t length = file_length(s, f, false);
  if (length < 0 || length > 0x7fffffff) return std::nullopt;
  if (length == 0) return parse_series_file(name, {});
  // The whole file is read as one record, number 0, which is why its length must fit an int.
  f.record_length = static_cast<int>(length);
  if (open_read(s, f, false) < 0) return std::nullopt;
  std::optional<Bytes> all = read_record(s, f, 0, false);
  // Released before the result is tested, so a failed read does not leave the file held.
  release_file(s, f);
  if (!all) return std::nullopt;
  return parse_series_file(name, *all);
}

int scan_series_file(CoreState& s, std::string_view name, SeriesScan& out) {
  const std::optional<SeriesFile> f = load_series_file(s, name);
  if (!f) return -1;
  return scan_series(*f, out);
}

// Loads and parses the whole file on each call; to read many rows, load once and call series_row.
std::optional<std::string> read_series_row(CoreState& s, std::string_view name, int row) {
  const std::optional<SeriesFile> f = load_series_file(s, name);
  if (!f) return std::nullopt;
  return series_row(*f, row);
}

}  // namespace orx
