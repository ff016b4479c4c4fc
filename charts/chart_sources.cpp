// The history and series-file reads of the price charts: the fixed record
// layouts of HISTORY.LST and HISTORY.PRC, the worksheet records a series is
// read from (1 end, 6 active range, 13 integer, 14 number, 15 label, 16
// formula; every other record skipped by its length) and the text series
// file of blank-separated fields.
#include "charts/chart_sources.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "core/files.h"
#include "core/numbers.h"

namespace orx {
namespace {

constexpr int entry_length = 53;
constexpr int slot_length = 16;
constexpr RecordField history_count{0, 2};
constexpr RecordField history_days{10, 3};
constexpr RecordField entry_symbol{0, 7};
constexpr RecordField entry_start{34, 8};
constexpr RecordField entry_last{42, 8};

bool is_deleted(ByteView rec) {
  for (std::uint8_t b : rec)
    if (b != 'x') return false;
  return true;
}

// The whole file, quietly: nothing when it cannot be opened or read.
std::optional<std::string> read_whole(System& s, std::string_view directory,
                                      std::string_view name) {
  DataFile f;
  set_file_name(f, directory, name);
  const std::int64_t length = file_length(s, f, true);
  if (length < 0 || length > (1 << 22)) return std::nullopt;
  if (open_read(s, f, true) != 0) return std::nullopt;
  std::string bytes;
  if (length > 0) {
    f.record_length = static_cast<int>(length);
    const auto all = read_record(s, f, 0, true);
    if (!all) {
      close_file(s, f, true);
      return std::nullopt;
    }
    bytes.assign(all->begin(), all->end());
  }
  close_file(s, f, true);
  return bytes;
}

bool has_wks(std::string_view name) {
  std::string u(name);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u.find(".WKS") != std::string::npos;
}

// --------------------------------------------------------- worksheets

struct WorksheetRow {
  std::string date;
  std::vector<double> values;  // columns 1 onward
  std::vector<bool> present;
};

std::uint16_t u16(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) |
                                    (static_cast<std::uint8_t>(b[at + 1]) << 8));
}

// The date of a day number, as its date text ("" when none matches).
std::string date_of_serial(long serial) {
  for (int yy = 0; yy < 100; ++yy)
    for (int m = 1; m <= 12; ++m) {
      const long first = date_serial(yy, m, 1);
      if (first == 0 || serial < first || serial > first + 30) continue;
      const int d = static_cast<int>(serial - first) + 1;
      if (date_serial(yy, m, d) == serial) return date_text(DateParts{yy, m, d});
    }
  return "";
}

// The rows of a worksheet's cells; false when its records run past the
// file's end.  kind: 259 when a cell lies in column 2 or beyond.
bool read_worksheet(const std::string& b, std::vector<WorksheetRow>& rows, int& last_row,
                    int& kind) {
  rows.clear();
  last_row = -1;
  kind = series_one_value;
  std::size_t at = 0;
  auto row_of = [&rows](int r) -> WorksheetRow& {
    if (static_cast<int>(rows.size()) <= r) rows.resize(static_cast<std::size_t>(r) + 1);
    return rows[static_cast<std::size_t>(r)];
  };
  while (at + 4 <= b.size()) {
    const int op = u16(b, at);
    const std::size_t len = u16(b, at + 2);
    const std::size_t c = at + 4;
    if (c + len > b.size()) return false;
    if (op == 1) return true;
    if (op == 6 && len >= 8) last_row = u16(b, c + 6);
    if ((op >= 13 && op <= 16) && len >= 5) {
      const int col = u16(b, c + 1);
      const int row = u16(b, c + 3);
      if (row > 8191) return false;
      if (col >= 2) kind = series_high_low_close;
      std::optional<double> value;
      std::string label;
      if (op == 13 && len >= 7) value = static_cast<std::int16_t>(u16(b, c + 5));
      if ((op == 14 || op == 16) && len >= 13) {
        Bytes v(b.begin() + static_cast<long>(c + 5), b.begin() + static_cast<long>(c + 13));
        value = get_f64(v, 0);
      }
      if (op == 15 && len >= 7) label = b.substr(c + 6, len - 7);
      WorksheetRow& r = row_of(row);
      if (col == 0) {
        if (op == 16 && len >= 26 && static_cast<std::uint8_t>(b[c + 15]) == 5) {
          // A date cell: the date function of year, month and day.
          const int yy = u16(b, c + 16), mm = u16(b, c + 19), dd = u16(b, c + 22);
          r.date = date_text(DateParts{yy % 100, mm, dd});
        } else if (value) {
          r.date = date_of_serial(static_cast<long>(*value));
        } else {
          r.date = label.substr(0, 8);
        }
      } else if (value && col <= 4) {
        const std::size_t i = static_cast<std::size_t>(col - 1);
        if (r.values.size() <= i) {
          r.values.resize(i + 1, 0);
          r.present.resize(i + 1, false);
        }
        r.values[i] = *value;
        r.present[i] = true;
      }
    }
    at = c + len;
  }
  return false;  // no end-of-file record
}

// ----------------------------------------------------------- text rows

std::vector<std::string> split_fields(std::string_view line) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
    if (j > i) out.emplace_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

std::vector<std::string> text_lines(const std::string& all) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < all.size()) {
    std::size_t end = all.find('\n', at);
    if (end == std::string::npos) end = all.size();
    std::string line = all.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!split_fields(line).empty()) lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

std::string field11(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%11.4f", v);
  std::string t(buf);
  if (t.size() > 11) t = std::string(11, '*');
  return t;
}

// The row layout of a date and up to four values: high, low, close and
// volume, or one value as the close.
std::string row_text(std::string date, const std::vector<std::optional<double>>& v) {
  date.resize(8, ' ');
  std::string row = date + std::string(44, ' ');
  auto put = [&row](std::size_t at, const std::optional<double>& x) {
    if (x) row.replace(at, 11, field11(*x));
  };
  if (v.size() == 1) {
    put(30, v[0]);
  } else {
    for (std::size_t i = 0; i < v.size() && i < 4; ++i) put(8 + 11 * i, v[i]);
  }
  return row;
}

}  // namespace

// ------------------------------------------------------------- history

int find_chart_history(System& s, std::string_view symbol, ChartHistoryEntry& out) {
  DataFile f;
  set_file_name(f, s.settings.price_dir, "HISTORY.LST");
  const int there = file_exists(s, f, true);
  if (there <= 0) return there;
  const std::int64_t length = file_length(s, f, true);
  if (length < 0) return -1;
  if (open_read(s, f, false) != 0) return -1;
  f.record_length = entry_length;
  int result = 0;
  const auto header = read_record(s, f, 0, false);
  if (!header) {
    close_file(s, f, true);
    return length < entry_length ? 0 : -1;
  }
  const int count = field_i16(*header, history_count);
  const int days = parse_count(field_text(*header, history_days), 3);
  std::string key(symbol.substr(0, 7));
  key.resize(7, ' ');
  for (int k = 1; k <= count && static_cast<std::int64_t>(k + 1) * entry_length <= length; ++k) {
    const auto rec = read_record(s, f, k, false);
    if (!rec) {
      result = -1;
      break;
    }
    if (is_deleted(*rec) || field_text(*rec, entry_symbol) != key) continue;
    out.record = k;
    out.days = days;
    out.start_date = field_text(*rec, entry_start);
    out.last_date = field_text(*rec, entry_last);
    result = 1;
    break;
  }
  close_file(s, f, true);
  return result;
}

int read_chart_day(System& s, const ChartHistoryEntry& e, int slot, ChartDay& day) {
  if (slot < 0 || slot >= e.days || e.record < 1) return 0;
  DataFile f;
  set_file_name(f, s.settings.price_dir, "HISTORY.PRC");
  const std::int64_t at = (static_cast<std::int64_t>(e.record - 1) * e.days + slot) * slot_length;
  const std::int64_t length = file_length(s, f, true);
  if (length < 0) return file_exists(s, f, true) == 0 ? 0 : -1;
  if (at + slot_length > length) return 0;
  if (open_read(s, f, false) != 0) return -1;
  f.record_length = slot_length;
  const auto rec = read_record(s, f, static_cast<std::int32_t>(at / slot_length), false);
  close_file(s, f, true);
  if (!rec) return -1;
  if (field_is_blank(*rec, 0, slot_length)) return 0;
  day.close = get_f32(*rec, 0);
  day.high = get_f32(*rec, 4);
  day.low = get_f32(*rec, 8);
  day.volume = get_f32(*rec, 12);
  return 1;
}

// -------------------------------------------------------- series files

int scan_chart_series(System& s, std::string_view name, SeriesFileScan& out) {
  const std::optional<std::string> all = read_whole(s, "", name);
  if (!all) return -1;
  out = SeriesFileScan{};
  if (has_wks(name)) {
    std::vector<WorksheetRow> rows;
    int last = -1;
    if (!read_worksheet(*all, rows, last, out.kind)) return -1;
    if (last < 0) last = static_cast<int>(rows.size()) - 1;
    if (last < 0) return 0;
    out.rows = last + 1;
    out.first_date = rows.empty() ? "" : rows.front().date;
    out.last_date = static_cast<int>(rows.size()) > last ? rows[static_cast<std::size_t>(last)].date : "";
    return out.rows;
  }
  const std::vector<std::string> lines = text_lines(*all);
  if (lines.empty()) return 0;
  out.kind = split_fields(lines.front()).size() >= 4 ? series_high_low_close : series_one_value;
  out.rows = static_cast<int>(lines.size());
  out.first_date = lines.front().substr(0, 8);
  out.last_date = lines.back().substr(0, 8);
  return out.rows;
}

std::optional<std::string> read_chart_series_row(System& s, std::string_view name, int row) {
  const std::optional<std::string> all = read_whole(s, "", name);
  if (!all || row < 0) return std::nullopt;
  if (has_wks(name)) {
    std::vector<WorksheetRow> rows;
    int last = -1, kind = 0;
    if (!read_worksheet(*all, rows, last, kind)) return std::nullopt;
    if (row >= static_cast<int>(rows.size())) return std::nullopt;
    const WorksheetRow& r = rows[static_cast<std::size_t>(row)];
    std::vector<std::optional<double>> v;
    const std::size_t n = kind == series_high_low_close ? 4 : 1;
    for (std::size_t i = 0; i < n; ++i)
      v.push_back(i < r.values.size() && r.present[i] ? std::optional<double>(r.values[i])
                                                       : std::nullopt);
    return row_text(r.date, v);
  }
  const std::vector<std::string> lines = text_lines(*all);
  if (row >= static_cast<int>(lines.size())) return std::nullopt;
  const std::vector<std::string> fields = split_fields(lines[static_cast<std::size_t>(row)]);
  std::vector<std::optional<double>> v;
  for (std::size_t i = 1; i < fields.size() && i <= 4; ++i)
    v.push_back(parse_number(fields[i], static_cast<int>(fields[i].size())));
  if (v.empty()) v.push_back(std::nullopt);
  return row_text(fields.empty() ? std::string() : fields[0].substr(0, 8), v);
}

ChartDay series_row_values(std::string_view row) {
  auto at = [row](std::size_t off) -> float {
    if (row.size() < off + 11) return 0;
    return static_cast<float>(parse_number(row.substr(off, 11), 11));
  };
  return ChartDay{at(30), at(8), at(19), at(41)};
}

}  // namespace orx
