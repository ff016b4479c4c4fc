// The returns report: the definition and the option list, the period,
// the rows of portfolio/returns.h turned into row buffers, and per
// portfolio a label, the header lines, its holdings, a dash line and its
// total row.  Returns are not sums, so no column is totalled.
#include "reports/returns_report.h"

#include <algorithm>

#include "core/text.h"
#include "portfolio/master_files.h"
#include "reports/definition.h"
#include "reports/report_writer.h"
#include "reports/option_list.h"
#include "reports/record_filter.h"
#include "reports/report_output.h"
#include "ui/help_topics.h"
#include "ui/message_box.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace orx {

namespace {

constexpr int esc = 27;
constexpr int label_chars = 80;

std::string right_justified(const std::string& t, std::size_t width) {
  if (t.size() >= width) return t.substr(0, width);
  return std::string(width - t.size(), ' ') + t;
}

void put_return(Bytes& row, RecordField text, std::size_t number, const ReturnValue& v) {
  std::string t = return_text(v);
  if (t == "-0.00") t = "0.00";  // a rate that rounds to nothing has no sign
  set_field_text(row, text, right_justified(t, text.width));
  if (v.state == ReturnState::value) put_f64(row, number, v.percent);
}

// The notes under the titles: what the percentages are and the index,
// and a second line when the index does not cover the period.
std::vector<std::string> note_lines(const ReturnRows& rows) {
  std::string t = rows.annualized ? "Returns in percent a year"
                                  : "Returns in percent over the period, which is under a year";
  const std::string index = trimmed(rows.index_symbol);
  t += index.empty() ? "; no market index is tracked" : "; market index " + index;
  std::vector<std::string> out{padded(t, label_chars)};
  std::string part;
  if (rows.index_without_prices) {
    part = "The market index " + index + " has no prices in the period";
  } else if (!rows.index_from.empty() || !rows.index_to.empty()) {
    part = "The index covers only part of the period: measured from " +
           (rows.index_from.empty() ? std::string("its start") : rows.index_from) + " to " +
           (rows.index_to.empty() ? std::string("its end") : rows.index_to);
  }
  if (!part.empty()) out.push_back(padded(part, label_chars));
  return out;
}

int finish(System& s) {
  finish_output(s);
  return 0;
}

void set_row(System& s, const Bytes& row) {
  std::string& r = s.reports.row_buffer;
  r.assign(row.begin(), row.end());
  r.resize(row_buffer_bytes, ' ');
}

}  // namespace

Bytes make_return_row(const ReturnRow& r) {
  Bytes row = blank_record(returns_row::length);
  set_field_text(row, returns_row::portfolio, r.portfolio);
  const bool total = trimmed(r.symbol).empty();
  set_field_text(row, returns_row::key, total ? r.portfolio : r.symbol);
  if (!total) set_field_text(row, returns_row::type, r.type);
  set_field_text(row, returns_row::name, r.name);
  put_f64(row, returns_row::start_value, r.start_value);
  put_f64(row, returns_row::net_flows, r.net_flows);
  put_f64(row, returns_row::end_value, r.end_value);
  put_return(row, returns_row::money_weighted_text, returns_row::money_weighted, r.money_weighted);
  put_return(row, returns_row::time_weighted_text, returns_row::time_weighted, r.time_weighted);
  put_return(row, returns_row::index_text, returns_row::index, r.index);
  return row;
}

ReturnPeriod report_return_period(const ReportDates& d) {
  if (d.range) return {d.from, d.to};
  const std::string& to = d.to;
  return {"01/01/" + (to.size() >= 8 ? to.substr(6, 2) : std::string("  ")), to};
}

int returns_report(System& s) {
  HelpTopicScope topic(s, returns_report_topic);
  ReportsState& r = s.reports;
  clear_layout(r);
  if (load_definition(s, returns_definition) != 0) return esc;
  const ReportChoices options = option_list_window(s, report_file_name(s, returns_options));
  if (!options.ran()) return esc;

  // The period, shown as a range in the titles whichever way it was chosen.
  const ReturnPeriod period = report_return_period(options.dates);
  set_report_option(r, '5', 1);
  r.start_date = period.from;
  r.end_date = period.to;

  std::vector<int> chosen;
  const MasterLists& m = s.portfolio.master;
  for (std::size_t b = 0; b < m.portfolios.size(); ++b) {
    const std::string c = code(m.portfolios[b]);
    if (code_names_files(c) && record_filter(s, c, not_tested, not_tested, not_tested, not_tested, '@'))
      chosen.push_back(static_cast<int>(b));
  }
  ReturnRows rows;
  std::string why;
  if (fill_return_rows(s, chosen, period, rows, why) != 0) {
    show_damage(s, rows.damage);
    const std::string text = upper(why);
    message_box_wait(s, "THE RETURNS CANNOT BE FIGURED: " + text.substr(0, 44),
                     screen_string(s, ui_string::press_a_key));
    return esc;
  }

  if (open_output(s, std::max(80, last_column_end(r))) == esc) return finish(s);
  for (const std::string& note : note_lines(rows))
    if (output_line(s, note) == esc) return finish(s);
  if (blank_lines(s, 1) == esc) return finish(s);
  // The rows of one portfolio run up to its total row.
  std::size_t first = 0;
  for (std::size_t i = 0; i < rows.rows.size(); ++i) {
    const ReturnRow& total = rows.rows[i];
    if (!trimmed(total.symbol).empty()) continue;
    const std::size_t holdings = i - first;
    const std::size_t begin = first;
    first = i + 1;
    if (holdings == 0) continue;  // nothing held or moved in the period
    const int b = find_portfolio(s, total.portfolio);
    const std::string label =
        padded("Portfolio: " + trimmed(total.portfolio) + "  " + trimmed(total.name), label_chars);
    if (output_line(s, label) == esc || header_lines(s) == esc || blank_lines(s, 1) == esc)
      return finish(s);
    for (std::size_t h = begin; h < i; ++h) {
      set_row(s, make_return_row(rows.rows[h]));
      if (output_row(s, b, 0) == esc) return finish(s);
    }
    // The third header line, the dashes under the columns, closes the holdings.
    if (output_line(s, r.headers[2]) == esc) return finish(s);
    set_row(s, make_return_row(total));
    if (output_row(s, b, 0) == esc || blank_lines(s, 1) == esc) return finish(s);
  }
  return finish(s);
}

}  // namespace orx
