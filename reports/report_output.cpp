// The page buffer, its flushes to the printer and the output file, the
// title, header, row and total lines, and the finish with the viewer.
#include "reports/report_output.h"

#include <algorithm>

#include "core/files.h"
#include "core/numbers.h"
#include "core/options.h"
#include "core/text.h"
#include "reports/field_reference.h"
#include "reports/option_list.h"
#include "ui/keys.h"
#include "ui/message_box.h"
#include "ui/screen.h"
#include "ui/text_window.h"
#include "ui/texts.h"
#include "ui/window.h"

namespace orx {

namespace {

constexpr int esc = 27;
constexpr std::string_view date_marker = "#date#";
constexpr int title_width = 80;
constexpr int notice_row = 14;
constexpr int viewer_width = 76;
constexpr int viewer_height = 19;
// When the cache holds this many records, read_portfolio_record empties it completely before
// adding the next one.
constexpr std::size_t record_cache_limit = 4096;

// Exclusive-or with the same mask undoes itself, so this one function both scrambles and
// unscrambles: 'A' (0x41) becomes 0xE4, and 0xE4 becomes 0x41 again.
std::string scrambled(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(static_cast<unsigned char>(c) ^ sid_mask);
  return out;
}

// Writes bytes at the end of a file (created when `create`).  0 or -1.
int put_bytes(System& s, std::string_view full_name, std::string_view bytes, bool create) {
  const auto [dir, name] = split_file_name(full_name);
  DataFile f(1);
  set_file_name(f, dir, name);
  if ((create ? open_create(s, f, false) : open_update(s, f, false)) != 0) return -1;
  std::int64_t at = 0;
  if (!create) at = file_length(s, f, false);
  int rc = at < 0 ? -1 : 0;
  if (rc == 0 && !bytes.empty()) {
    const ByteView b(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    rc = write_record_part(s, f, b, 0, static_cast<int>(at), static_cast<int>(b.size()), false);
  }
  if (close_file(s, f, false) != 0) rc = -1;
  return rc;
}

std::optional<std::string> get_bytes(System& s, std::string_view full_name) {
  const auto [dir, name] = split_file_name(full_name);
  DataFile f(1);
  set_file_name(f, dir, name);
  if (open_read(s, f, false) != 0) return std::nullopt;
  const std::int64_t n = file_length(s, f, false);
  std::optional<std::string> out;
  if (n == 0) out = "";
  if (n > 0 && n < (1 << 26)) {
    auto b = read_record_part(s, f, 0, 0, static_cast<int>(n), false);
    if (b) out = std::string(b->begin(), b->end());
  }
  release_file(s, f);
  return out;
}

// An index outside the portfolio list gives four blanks instead of reading past the list.
std::string portfolio_code_of(const System& s, int b) {
  const auto& list = s.portfolio.master.portfolios;
  if (b < 0 || b >= static_cast<int>(list.size())) return "    ";
  return code(list[static_cast<std::size_t>(b)]);
}

std::optional<Bytes> read_portfolio_record(System& s, const std::string& file, long record,
                                           int length) {
  ReportOutput& o = s.reports.output;
  const std::string key = file + "|" + std::to_string(length) + "|" + std::to_string(record);
  if (auto it = o.record_cache.find(key); it != o.record_cache.end()) return it->second;
  DataFile f(length);
  set_file_name(f, s.settings.portfolio_dir, file);
  if (open_read(s, f, false) != 0) return std::nullopt;
  auto rec = read_record(s, f, static_cast<std::int32_t>(record), false);
  release_file(s, f);
  if (rec) {
    if (o.record_cache.size() >= record_cache_limit) o.record_cache.clear();
    o.record_cache[key] = *rec;
  }
  return rec;
}

// The result has exactly the asked width, cut or padded with blanks; a negative width counts as 0.
std::string fitted(std::string_view t, int width) {
  std::string out(t.substr(0, std::min(t.size(), static_cast<std::size_t>(std::max(width, 0)))));
  out.resize(static_cast<std::size_t>(std::max(width, 0)), ' ');
  return out;
}

// The flushed pages held for the output file, written at its end.
int write_file_bytes(System& s) {
  ReportOutput& o = s.reports.output;
  if (o.file_bytes.empty()) return 0;
  const int rc = put_bytes(s, o.file_name, o.file_bytes, false);
  o.file_bytes.clear();
  return rc == 0 ? 0 : esc;
}

// The page's lines as the file and the printer get them; the file's
// bytes are written once a run of them is held (`last`: whatever is held).
int flush_page(System& s, bool last) {
  ReportOutput& o = s.reports.output;
  if (o.line_counter == 0) return last ? write_file_bytes(s) : 0;  // nothing since the last flush
  const std::size_t w = static_cast<std::size_t>(std::clamp(o.width, 0, layout_width));
  int rc = 0;
  if (o.to_file && o.kind != OutputFileKind::worksheet) {
    std::string& bytes = o.file_bytes;
    for (const std::string& l : o.page) {
      if (o.kind == OutputFileKind::scrambled) {
        bytes += scrambled(l.substr(0, w));
        bytes += scrambled(sid_line_end);
      } else {
        bytes.append(l, 0, w);
        bytes += '\n';
      }
    }
    if (last || bytes.size() >= output_file_run_bytes) rc = write_file_bytes(s);
  }
  if (rc == 0 && o.to_printer) {
    for (const std::string& l : o.page) {
      if (print_string(s, s.settings.printer_port, l.substr(0, w) + "\n") != 0) {
        rc = esc;
        break;
      }
      // A key drops the rest of the page; the caller reads it.
      if (s.pc.key_ready()) break;
    }
    if (rc == 0 && s.settings.page_pause)
      message_box_wait(s, report_string::page_pause, ui_string::press_a_key);
  }
  for (std::string& l : o.page) l.assign(layout_width, ' ');
  o.line_counter = 0;
  return rc;
}

// "temp.rpt" as the viewer's frame shows a name: "TEMP    .RPT".
std::string eight_three(std::string_view name) {
  const std::string n = trimmed_right(upper(name));
  const std::size_t dot = n.find('.');
  std::string stem = n.substr(0, std::min<std::size_t>(dot, 8));
  std::string ext = dot == std::string::npos ? "" : n.substr(dot + 1, 3);
  stem.resize(8, ' ');
  ext.resize(3, ' ');
  return stem + "." + ext;
}

// The flag stays set until the next open_output, so after one ESC every later output_line and
// output_row returns ESC at once, and finish_output reports it too.
int stop(System& s) {
  s.reports.output.stopped = true;
  return esc;
}

}  // namespace

// The extension is looked for anywhere in the name, in either case, and ".SID" is tested first, so
// a name holding both is scrambled text.
OutputFileKind output_kind(std::string_view name) {
  const std::string u = upper(name);
  if (u.find(".SID") != std::string::npos) return OutputFileKind::scrambled;
  if (u.find(".WKS") != std::string::npos) return OutputFileKind::worksheet;
  return OutputFileKind::text;
}

std::string scramble_lines(const std::vector<std::string>& lines) {
  std::string out = scrambled(sid_header);
  for (const std::string& l : lines) out += scrambled(l) + scrambled(sid_line_end);
  return out;
}

// A last line without a line end is kept, and a line end at the very end adds no empty line:
// "A\r\nB" and "A\r\nB\r\n" both give two lines.
std::optional<std::vector<std::string>> unscramble_lines(std::string_view bytes) {
  if (bytes.size() < sid_header.size() || scrambled(bytes.substr(0, sid_header.size())) != sid_header)
    return std::nullopt;
  const std::string plain = scrambled(bytes.substr(sid_header.size()));
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < plain.size()) {
    const std::size_t end = plain.find(sid_line_end, at);
    if (end == std::string::npos) {
      out.push_back(plain.substr(at));
      break;
    }
    out.push_back(plain.substr(at, end - at));
    at = end + sid_line_end.size();
  }
  return out;
}

namespace {

std::string worksheet_cell_of(bool numeric, int format, int column, int row, std::string_view shown,
                              int width, double value, int date_order) {
  if (numeric) return number_cell(column, row, value);
  if (format == 1)
    if (auto d = date_cell(column, row, date_from_display(shown, date_order))) return *d;
  return label_cell(column, row, shown, width);
}

// The column's parsed reference, parsed when the output has none for its
// text yet; null when it cannot be parsed.
const ParsedColumn* parsed_column(ReportOutput& o, std::size_t i, const ReportColumn& col) {
  if (o.parsed_columns.size() <= i) o.parsed_columns.resize(i + 1);
  ParsedColumn& p = o.parsed_columns[i];
  if (p.root && p.reference == col.reference) return &p;
  ReferenceParse parse = parse_reference(col.reference);
  if (!parse.root) return nullptr;
  p.reference = col.reference;
  p.root = std::move(parse.root);
  p.numeric = reference_numeric(col.reference);
  p.totaled = reference_totaled(col.reference);
  p.format = reference_format(col.reference);
  return &p;
}

// Whether the column is totaled, from its parse when it has one.
bool column_totaled(ReportOutput& o, std::size_t i, const ReportColumn& col) {
  const ParsedColumn* p = parsed_column(o, i, col);
  return p ? p->totaled : reference_totaled(col.reference);
}

}  // namespace

std::string worksheet_cell(std::string_view reference, int column, int row, std::string_view shown,
                           int width, double value, int date_order) {
  return worksheet_cell_of(reference_numeric(reference), reference_format(reference), column, row,
                           shown, width, value, date_order);
}

std::string title_line(const ReportsState& r, std::string_view title, std::string_view no_start,
                       int date_order) {
  std::string t(title);
  if (const std::size_t at = t.find(date_marker); at != std::string::npos) {
    const ReportDates dates = report_choices(r).dates;
    std::string from = date_for_display(dates.from, date_order);
    if (is_blank_date(from)) from = std::string(no_start).substr(0, 8);
    from.resize(8, ' ');
    const std::string date = dates.range
                                 ? "From " + from + " to " + date_for_display(dates.to, date_order)
                                 : "As of " + date_for_display(dates.to, date_order);
    if (t.size() < at + date.size()) t.resize(at + date.size(), ' ');
    t.replace(at, date.size(), date);
  }
  std::string line(title_width, ' ');
  const std::string text = trimmed(t).substr(0, title_width);
  if (text.empty()) return line;
  const std::size_t left = (title_width - text.size()) / 2;
  line.replace(left, text.size(), text);
  return line;
}

int open_output(System& s, int width) {
  ReportsState& r = s.reports;
  ReportOutput& o = r.output;
  o = ReportOutput{};
  o.width = std::clamp(width, 1, layout_width);
  const ReportChoices chosen = report_choices(r);
  o.to_printer = chosen.to_printer;
  o.to_file = chosen.also_to_file || !o.to_printer;
  o.file_name = report_file_name(s, chosen.output_file);
  o.kind = output_kind(o.file_name);
  o.open = true;
  o.previous_window = current_window(s);
  s.numbers.report_open = true;
  for (ReportColumn& c : r.columns) c.grand_total = c.group_total = 0;
  if (o.to_file) {
    std::string first;
    if (o.kind == OutputFileKind::scrambled) first = scrambled(sid_header);
    if (o.kind == OutputFileKind::worksheet) {
      const auto t = get_bytes(s, s.settings.portfolio_dir + worksheet_template_name);
      if (!t || !o.worksheet.start(*t)) {
        if (t)
          message_box_wait(s, "THE WORKSHEET TEMPLATE DEFAULT.WKS IS DAMAGED",
                           screen_string(s, ui_string::press_a_key));
        return stop(s);
      }
      first = o.worksheet.finish();
    }
    if (put_bytes(s, o.file_name, first, true) != 0) return stop(s);
    o.file_created = true;
  }
  if (o.to_printer && (send_printer_codes(s, 1) != 0 || send_printer_codes(s, 3) != 0))
    return stop(s);
  // The notice window, while the lines are made.
  const std::string& a = screen_string(s, ui_string::working);
  const std::string& b = screen_string(s, ui_string::working_stop);
  const int w = static_cast<int>(std::max(a.size(), b.size())) + 2;
  o.notice_window = open_window(s, true, notice_row, (80 - (w + 2)) / 2, w, 3, Border::single_line);
  if (o.notice_window >= 0) {
    write_at(s, 0, (w - static_cast<int>(a.size())) / 2, a);
    write_at(s, 2, (w - static_cast<int>(b.size())) / 2, b);
  }
  for (const std::string& t : r.titles) {
    const int k = output_line(
        s, title_line(r, t, screen_string(s, report_string::no_start_date), s.numbers.date_order));
    if (k == esc) return stop(s);
  }
  return 0;
}

int output_line(System& s, std::string_view text) {
  ReportOutput& o = s.reports.output;
  if (o.stopped) return esc;
  // The page's line keeps its buffer: written over, cut or blank-padded.
  std::string& line = o.page[static_cast<std::size_t>(o.line_counter)];
  line.assign(text.substr(0, std::min(text.size(), static_cast<std::size_t>(layout_width))));
  line.resize(layout_width, ' ');
  ++o.line_counter;
  ++o.lines_output;
  if (o.line_counter == page_report_lines && flush_page(s, false) == esc) return stop(s);
  if (s.pc.key_ready()) {
    const int k = read_key_code(s);
    if (k == esc) return stop(s);
    return k;
  }
  return 0;
}

int blank_lines(System& s, int n) {
  for (int i = 0; i < n; ++i)
    if (output_line(s, "") == esc) return esc;
  return 0;
}

int header_lines(System& s) {
  for (const std::string& h : s.reports.headers)
    if (output_line(s, h) == esc) return esc;
  return 0;
}

int output_row(System& s, int b, long r) {
  ReportsState& rs = s.reports;
  ReportOutput& o = rs.output;
  if (o.stopped) return esc;
  ReferenceContext c;
  c.numbers = &s.numbers;
  c.portfolio_code = portfolio_code_of(s, b);
  c.record_number = r;
  c.row_buffer = rs.row_buffer;
  c.read = [&s](const std::string& file, long rec, int length) {
    return read_portfolio_record(s, file, rec, length);
  };
  std::string line(layout_width, ' ');
  for (std::size_t i = 0; i < rs.columns.size(); ++i) {
    ReportColumn& col = rs.columns[i];
    const ParsedColumn* p = parsed_column(o, i, col);
    if (!p) return stop(s);
    ReferenceValue v = evaluate_reference(*p->root, c);
    if (!v.ok) {
      if (!v.problem.empty())
        message_box_wait(s, "REPORT COLUMN " + std::to_string(i + 1) + " CANNOT BE SHOWN:",
                         v.problem);
      return stop(s);
    }
    const std::string cell = fitted(v.text, col.width);
    const bool worksheet = o.to_file && o.kind == OutputFileKind::worksheet;
    // The value the cell's text reads as, where no field value stands for
    // it: a volume shows thousands separators, and its total reads past them.
    double value = 0;
    if (worksheet || !v.value) {
      std::string digits = cell;
      digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
      value = parse_number(digits, col.width);
    }
    if (worksheet)
      o.worksheet.write(worksheet_cell_of(p->numeric, p->format, static_cast<int>(i),
                                          o.worksheet.row, cell, col.width, value,
                                          s.numbers.date_order));
    line.replace(static_cast<std::size_t>(col.start), cell.size(), cell);
    // Totals add the values, not their rounded texts: rounded once, when shown.
    const double exact = v.value.value_or(value);
    col.grand_total += exact;
    col.group_total += exact;
  }
  const int k = output_line(s, line);
  if (o.to_file && o.kind == OutputFileKind::worksheet) o.worksheet.next_row();
  return k;
}

namespace {

std::string dash_line(ReportsState& r, char dash) {
  std::string line(layout_width, ' ');
  for (std::size_t i = 0; i < r.columns.size(); ++i) {
    const ReportColumn& c = r.columns[i];
    if (column_totaled(r.output, i, c))
      line.replace(static_cast<std::size_t>(c.start), static_cast<std::size_t>(c.width),
                   static_cast<std::size_t>(c.width), dash);
  }
  return line;
}

std::string total_line(System& s, bool grand) {
  ReportsState& r = s.reports;
  std::string line(layout_width, ' ');
  for (std::size_t i = 0; i < r.columns.size(); ++i) {
    const ReportColumn& c = r.columns[i];
    if (!column_totaled(r.output, i, c)) continue;
    const ParsedColumn* p = parsed_column(r.output, i, c);
    const int decimals = p ? format_total_decimals(s.numbers, p->format) : total_decimals(s.numbers, c.reference);
    line.replace(static_cast<std::size_t>(c.start), static_cast<std::size_t>(c.width),
                 format_number(s.numbers, grand ? c.grand_total : c.group_total, decimals, c.width));
  }
  return line;
}

}  // namespace

int subtotal_block(System& s) {
  if (output_line(s, dash_line(s.reports, '-')) == esc) return esc;
  // The line has to be made before the loop below clears the group totals. The grand totals are
  // left alone and keep running across the groups.
  const std::string totals = total_line(s, false);
  for (ReportColumn& c : s.reports.columns) c.group_total = 0;
  if (output_line(s, totals) == esc) return esc;
  return blank_lines(s, 1);
}

// The totals are not cleared here; open_output does that for the next report.
int grand_total_block(System& s) {
  if (output_line(s, dash_line(s.reports, '-')) == esc) return esc;
  if (output_line(s, total_line(s, true)) == esc) return esc;
  return output_line(s, dash_line(s.reports, '=')) == esc ? esc : 0;
}

int finish_output(System& s) {
  ReportOutput& o = s.reports.output;
  if (!o.open) return esc;
  int rc = o.stopped ? esc : 0;
  if (flush_page(s, true) == esc) rc = esc;
  if (o.to_printer) {
    send_printer_codes(s, 2);
    send_printer_codes(s, 4);
  }
  const bool wrote_file = o.file_created;
  if (wrote_file && o.kind == OutputFileKind::worksheet &&
      put_bytes(s, o.file_name, o.worksheet.finish(), true) != 0)
    rc = esc;
  if (o.notice_window >= 0) {
    close_window(s);
    o.notice_window = -1;
    if (o.previous_window >= 0) select_window(s, o.previous_window);
  }
  s.numbers.report_open = false;
  o.open = false;
  if (!wrote_file || o.to_printer) return rc;
  TextLines lines;
  if (o.kind == OutputFileKind::worksheet) return rc;  // a worksheet is not text
  const auto bytes = get_bytes(s, o.file_name);
  if (!bytes) return rc;
  if (o.kind == OutputFileKind::scrambled) {
    auto l = unscramble_lines(*bytes);
    if (!l) return rc;
    lines = std::move(*l);
  } else {
    // Lines end in LF or CR LF; a CR elsewhere is dropped as well.
    const std::string_view all = *bytes;
    std::size_t at = 0;
    while (at < all.size()) {
      std::size_t end = all.find('\n', at);
      const bool ended = end != std::string_view::npos;
      if (!ended) end = all.size();
      std::string line(all.substr(at, end - at));
      if (line.find('\r') != std::string::npos) std::erase(line, '\r');
      if (ended || !line.empty()) lines.push_back(std::move(line));
      at = end + 1;
    }
  }
  if (lines.empty()) lines.emplace_back();
  TextWindowLayout setup;
  setup.top_row = 2;
  setup.height = viewer_height;
  setup.width = viewer_width;
  setup.directory = s.settings.report_dir + "*.rpt";
  setup.file_name = eight_three(s.reports.file_names[3]);
  setup.title = "  Report Writer  ";
  setup.footer = "<F3> Resize  <F2> Save  <Shift F2> Load";
  setup.key_set = std::string(memo_key_set());
  text_window(s, lines, setup);
  return rc;
}

}  // namespace orx
