// The averaging worksheet and the systematic-withdrawal schedule.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/numbers.h"
#include "desk/planning.h"
#include "desk/planning_form.h"
#include "ui/text_window.h"
#include "ui/edit.h"
#include "ui/message_box.h"
#include "ui/screen.h"
#include "ui/state.h"
#include "ui/texts.h"

namespace orx {
namespace {

// ----------------------------------------------------------- worksheet

// A worksheet row record: amount, price and units, each a double.
constexpr std::size_t row_amount = 0;
// These offsets place three 8-byte doubles in a 30-byte record: amount in bytes 0 to 7, price in 8
// to 15, units in 19 to 26. The bytes between and after them belong to no cell, so the offsets
// cannot be worked out from a packed layout.
constexpr std::size_t row_price = 8;
constexpr std::size_t row_units = 19;
constexpr std::size_t row_size = 30;
// Sheet row r is drawn at window row 5 + r and the totals stand at row 16, so worksheet_rows must
// not exceed 11 or the last purchases would be drawn over the totals.
constexpr int first_sheet_row = 5;
constexpr int totals_row = 16;

struct SheetCell {
  int col;
  int width;
  std::size_t offset;
};
// The order is the field number used by averaging_worksheet: 0 amount, 1 price, 2 units.
// draw_totals repeats these columns and widths (2/8, 11/11, 23/11) as plain numbers, so a change
// here has to be made there too.
constexpr std::array<SheetCell, 3> cells{{{2, 8, row_amount}, {11, 11, row_price}, {23, 11, row_units}}};

using Sheet = std::array<Bytes, worksheet_rows>;

void draw_sheet_row(UiState& s, const Sheet& sheet, int r) {
  for (const SheetCell& c : cells)
    draw_record_field(s, first_sheet_row + r, c.col, 15, 1, sheet[static_cast<std::size_t>(r)],
                      static_cast<int>(c.offset), c.width, 4);
}

// An amount in width with 2 decimals, or "N.A." right-aligned when it is
// not a number.
std::string figure(const UiState& s, double v, int width) {
  // Catches infinities as well as NaN, so callers can pass NaN on purpose to mean that there is no
  // figure.
  if (!std::isfinite(v)) {
    std::string text(static_cast<std::size_t>(width), ' ');
    const std::string na = not_available_text;
    // The width must be at least the length of the text, since the subtraction is unsigned and
    // would wrap. With width 8 and the four characters of "N.A." the text starts at position 4.
    text.replace(text.size() - na.size(), na.size(), na);
    return text;
  }
  return format_number(s.numbers, v, 2, width);
}

// The rows' units recomputed into the records; the totals of the counted rows.
WorksheetTotals recompute(Sheet& sheet) {
  // Amounts and prices are copied out of the byte records into plain rows, worksheet_totals fills
  // in the units, and only the units are written back. Whatever stood in a units cell is therefore
  // replaced by amount / price on each call.
  std::array<WorksheetRow, worksheet_rows> rows;
  for (std::size_t r = 0; r < rows.size(); ++r)
    rows[r] = {field_number(sheet[r], row_amount), field_number(sheet[r], row_price), 0.0};
  const WorksheetTotals t = worksheet_totals(rows);
  for (std::size_t r = 0; r < rows.size(); ++r) put_f64(sheet[r], row_units, rows[r].units);
  return t;
}

void draw_totals(UiState& s, const WorksheetTotals& t) {
  set_colors(s, 15, 1);
  write_at(s, totals_row, 2, figure(s, t.amount, 8));
  // The plain mean of the counted prices, not weighted by amount. With no counted row the NaN
  // makes figure print the not-available text instead of dividing by zero.
  write_at(s, totals_row, 11, figure(s, t.count > 0 ? t.price / t.count : std::nan(""), 11));
  write_at(s, totals_row, 23, figure(s, t.units, 11));
}

void show_analysis(UiState& s, const WorksheetTotals& t) {
  set_next_window_colors(s, 14, 0);
  ScopedWindow window(s);
  window.open(true, 10, 35, 42, 10, Border::single_line);
  set_colors(s, 15, 0);
  draw_screen(s, analysis_layout_strings);
  draw_screen(s, analysis_layout_strings + 1);
  // The six figures go to rows 2 to 7 in the order worksheet_analysis returns them, so that order
  // has to match the labels of the layout strings.
  const std::array<double, 6> figures = worksheet_analysis(t);
  for (std::size_t i = 0; i < figures.size(); ++i)
    write_at(s, 2 + static_cast<int>(i), 28, figure(s, figures[i], 11));
  wait_key(s, {});
}

// ---------------------------------------------------------- withdrawal

constexpr std::size_t wd_balance = 0;
// Four doubles packed 8 bytes apart, 32 bytes in all. The form fields edit the record at these
// offsets and withdrawal_calculator reads it back at the same ones.
constexpr std::size_t wd_return = 8;
constexpr std::size_t wd_percent = 16;
constexpr std::size_t wd_fixed = 24;
constexpr std::size_t wd_size = 32;

constexpr std::array<FormField, 4> withdrawal_fields{{
    {2, 30, wd_balance, 8, 4, true},
    {3, 30, wd_return, 8, 4, true},
    {4, 30, wd_percent, 8, 4, true},
    {5, 30, wd_fixed, 8, 4, true},
}};

// Writes text over line from col (the line keeps its length).
void put_at(std::string& line, int col, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::size_t at = static_cast<std::size_t>(col) + i;
    // Characters that would fall past the end are dropped, so a long number can never lengthen a
    // schedule line.
    if (at < line.size()) line[at] = text[i];
  }
}

std::string template_line(std::string text) {
  // Cuts a long template and pads a short one, which gives put_at the full line width to write
  // figures into.
  text.resize(schedule_line_chars, ' ');
  return text;
}

// The inputs are indexed without a check: exactly the order balance, return, percent, fixed amount
// is expected, with at least four entries.
void show_schedule(UiState& s, const std::vector<double>& inputs) {
  const int previous = message_box(s, screen_string(s, ui_string::working),
                                   screen_string(s, ui_string::working_stop));
  std::string pattern = s.settings.portfolio_dir + "*" + ".SYS";
  pattern.erase(std::remove(pattern.begin(), pattern.end(), ' '), pattern.end());
  std::array<std::string, 10> templates;
  // All ten templates are expanded, although a schedule uses either number 3 or number 9 for its
  // terms line.
  for (std::size_t i = 0; i < templates.size(); ++i)
    templates[i] = expand_layout_text(screen_string(s, schedule_template_strings + static_cast<int>(i)));
  TextLines lines =
      withdrawal_schedule(s.numbers, templates, inputs[0], inputs[1], inputs[2], inputs[3]);
  close_message_box(s, previous);

  TextWindowLayout setup;
  setup.top_row = 2;
  setup.height = 15;
  setup.width = 76;
  setup.directory = pattern;
  setup.file_name = "WITHDRWL.SYS";
  setup.title = "Systematic Withdrawal";
  setup.key_set = std::string(memo_key_set());
  setup.footer = "<F3> Resize  <Shift F2> Load  <F2> Save";
  text_window(s, lines, setup);
}

}  // namespace

// -------------------------------------------------------- computations

WorksheetTotals worksheet_totals(std::array<WorksheetRow, worksheet_rows>& rows) {
  WorksheetTotals t;
  for (WorksheetRow& r : rows) {
    // Units are set for each row, counted or not, and a price of 0.001 or less gives 0 rather than
    // a division by nearly nothing.
    r.units = r.price > 0.001 ? r.amount / r.price : 0.0;
    // Only the amount decides whether a row counts. Example: 1000 at 10 and 1000 at 20 give units
    // 100 and 50, so count 2, amount 2000, price sum 30, units 150 and last_price 20.
    if (r.amount <= 0.001) continue;
    ++t.count;
    t.amount += r.amount;
    t.price += r.price;
    t.units += r.units;
    t.last_price = r.price;
  }
  return t;
}

// The value is the units at the price of the last counted row: with rows
// left empty between purchases, the row numbered count - 1 may be an empty
// one, which would give a value of 0 and a gain of -100 %.
std::array<double, 6> worksheet_analysis(const WorksheetTotals& t) {
  const double nan = std::nan("");
  const double value = t.count > 0 ? t.last_price * t.units : nan;
  // In order: average price, average cost per unit, units, amount, value, gain in percent. For
  // 1000 at 10 and 1000 at 20 these are 15, 13.33, 150, 2000, 3000 and 50. A figure without a
  // usable divisor is NaN, which figure shows as not available.
  return {
      t.count > 0 ? t.price / t.count : nan,
      t.units > 0.0 ? t.amount / t.units : nan,
      t.units,
      t.amount,
      value,
      t.amount > 0.0 ? (value - t.amount) / t.amount * 100.0 : nan,
  };
}

std::vector<std::string> withdrawal_schedule(const NumberSettings& n,
                                             const std::array<std::string, 10>& templates,
                                             double a, double b, double c, double d) {
  std::vector<std::string> lines(schedule_lines, std::string(schedule_line_chars, ' '));
  const auto amount = [&](double v) { return format_number(n, v, 2, 12); };
  const auto percent = [&](double v) { return format_number(n, v, 2, 6); };
  for (int i = 0; i < 3; ++i) lines[i] = template_line(templates[i]);
  put_at(lines[2], 41, amount(a));
  // A fixed amount other than zero takes precedence over the percentage. It is turned into a
  // percentage of the start, so one loop serves both: 6000 from 100000 makes c = 6.
  if (d == 0.0) {
    lines[3] = template_line(templates[3]);
    put_at(lines[3], 22, percent(b));
    put_at(lines[3], 62, percent(c));
  } else {
    lines[3] = template_line(templates[9]);
    put_at(lines[3], 22, percent(b));
    put_at(lines[3], 63, amount(d));
    // The fixed amount as a percentage of the start; nothing to take from
    // an empty start.
    c = a != 0.0 ? d / a * 100.0 : 0.0;
  }
  for (int i = 4; i <= 8; ++i) lines[static_cast<std::size_t>(i)] = template_line(templates[i]);

  double balance = a;
  const double start = a;
  // The closing balance is worked out before a row is written, and the table ends when it would be
  // zero or less. Example: 1000 at 10 % with 50 % withdrawn closes at 600, then 160; the third row
  // would close at -324 and is not written.
  for (int l = 9; l < schedule_lines && balance + balance * b / 100.0 - start * c / 100.0 > 0.0;
       ++l) {
    std::string& line = lines[static_cast<std::size_t>(l)];
    put_at(line, 6, format_number(n, l - 8, 0, 3));
    const double growth = b / 100.0 * balance;
    put_at(line, 12, amount(growth));
    balance += growth;
    put_at(line, 26, amount(balance));
    // Taken from the starting balance, not the current one, so the withdrawal is the same in each
    // row while the growth follows the balance.
    const double withdrawal = c / 100.0 * start;
    put_at(line, 40, amount(withdrawal));
    balance -= withdrawal;
    put_at(line, 54, amount(balance));
  }
  return lines;
}

// ------------------------------------------------------------- screens

KeyCode averaging_worksheet(UiState& s) {
  HelpTopicScope help(s, worksheet_help_topic);
  set_next_window_colors(s, 14, 0);
  ScopedWindow window(s);
  window.open(true, 1, 0, 36, 19, Border::single_line);
  set_colors(s, 15, 1);
  draw_screen(s, worksheet_layout_strings);
  draw_screen(s, worksheet_layout_strings + 1);
  set_colors(s, normal_colors);
  write_at(s, 0, 1, screen_string(s, worksheet_title_string));
  write_at(s, 18, 1, screen_string(s, worksheet_keys_string));

  Sheet sheet;
  sheet.fill(Bytes(row_size, 0));
  // Run once on the empty sheet so that units and totals exist before the first drawing.
  WorksheetTotals totals = recompute(sheet);
  for (int r = 0; r < worksheet_rows; ++r) draw_sheet_row(s, sheet, r);
  draw_totals(s, totals);

  int row = 0;
  int field = 0;
  for (;;) {
    draw_sheet_row(s, sheet, row);
    const SheetCell& c = cells[static_cast<std::size_t>(field)];
    const KeyCode k = edit_record_field(s, 4, first_sheet_row + row, c.col, c.offset, c.width, 15,
                                        0, sheet[static_cast<std::size_t>(row)], form_exit_keys,
                                        true, false, field, 0, 1);
    // Done after each return from the editor, before the key is looked at, so the units, the
    // totals and the analysis opened by '?' include the value just typed.
    totals = recompute(sheet);
    for (int r = 0; r < worksheet_rows; ++r) draw_sheet_row(s, sheet, r);
    draw_totals(s, totals);
    if (ends_calculator(k)) return k;
    // Row moves stop at the first and last row and do not wrap. The cell within the row is left to
    // edit_record_field, which is handed field; nothing else in this loop changes it.
    if (k == key::up) row = std::max(row - 1, 0);
    if (k == key::down) row = std::min(row + 1, worksheet_rows - 1);
    if (k == key::home) row = 0;
    if (k == key::end) row = worksheet_rows - 1;
    if (k == '?') show_analysis(s, totals);
  }
}

KeyCode withdrawal_calculator(UiState& s) {
  PlanningFrame frame(s, 39, 8, withdrawal_help_topic, {withdrawal_layout_string});
  Bytes rec(wd_size, 0);
  // The record is captured by reference, so '?' builds the schedule from what the form holds at
  // that moment. Other keys need nothing here.
  return run_calculator_form(s, rec, withdrawal_fields, [&](KeyCode k, int&) {
    if (k != '?') return;
    show_schedule(s, {field_number(rec, wd_balance), field_number(rec, wd_return),
                      field_number(rec, wd_percent), field_number(rec, wd_fixed)});
  });
}

}  // namespace orx
