// The planning calculators of the main menu: growth of a lump sum, present
// value, a gross-up of a rate by a percentage (the taxable equivalent of a
// tax-free yield), a ten-row averaging worksheet for periodic purchases, and
// a systematic-withdrawal schedule shown, edited, saved (.SYS), loaded and
// printed in the text window.
//
// Every label, heading and menu text is a screen string; the calculators
// supply only the numbers.  Their fields are small record buffers edited
// with edit_record_field and shown by format code; nothing survives a
// calculator but a schedule saved from the text window.  A result that
// cannot be computed (a division by zero, a power that is not a number)
// shows "N.A." instead of a number.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "ui/keys.h"
#include "ui/texts.h"

namespace orx {

struct System;
struct NumberSettings;
struct UiState;

// The text shown for a result that cannot be computed.
inline constexpr const char* not_available_text = "N.A.";

// ------------------------------------------------------- computations

// Periods per year of a compounding letter (D 365, M 12, Q 4, A 1); 0 for
// any other letter.
int compounding_periods(char letter);

// amount x (1 + rate / 100 / n) ^ (years x n), n the periods of the letter.
double growth_value(double amount, double rate_percent, char letter, double years);
// amount x (1 + rate / 100) ^ -years.
double present_value(double amount, double rate_percent, double years);
// value / (1 - percent / 100); not a number when percent is 100.
double gross_up(double value, double percent);

// One row of the averaging worksheet.
struct WorksheetRow {
  double amount = 0.0;
  double price = 0.0;
  double units = 0.0;
};
inline constexpr int worksheet_rows = 10;

// The sums of the counted rows (amount above 0.001), with each row's units
// made amount / price (0 without a price above 0.001).
struct WorksheetTotals {
  int count = 0;             // counted rows
  double amount = 0.0;
  double price = 0.0;
  double units = 0.0;
  double last_price = 0.0;   // the price of the last counted row
};
WorksheetTotals worksheet_totals(std::array<WorksheetRow, worksheet_rows>& rows);

// The analysis lines' figures, rows 2 to 7 of the analysis window: the
// average price, the average cost, the units, the amount, the value at the
// last price, the gain in percent.  Not a number where the figure would
// divide by zero.
std::array<double, 6> worksheet_analysis(const WorksheetTotals& t);

// The withdrawal schedule: 100 lines of 80 characters from the ten template
// lines, for starting balance a, annual return b percent, yearly
// withdrawal c percent of the starting balance, or a fixed yearly amount d
// (which, when not 0, replaces c).  One line per year from line 9 while the
// year would close with a balance above 0, at most 91 years.
inline constexpr int schedule_lines = 100;
inline constexpr int schedule_line_chars = 80;
std::vector<std::string> withdrawal_schedule(const NumberSettings& n,
                                             const std::array<std::string, 10>& templates,
                                             double a, double b, double c, double d);

// ------------------------------------------------------------ screens

// Each runs until Esc, ALT-X or a quick-view function key and returns it.
KeyCode growth_calculator(UiState& s);
KeyCode present_value_calculator(UiState& s);
KeyCode gross_up_calculator(UiState& s);
KeyCode averaging_worksheet(UiState& s);
KeyCode withdrawal_calculator(UiState& s);

// The planning menu (menu 2).  from_menu is 1 when the main menu calls it:
// a quick-view key a calculator ends with then runs its screen; otherwise
// the menu leaves with that key.  Returns the key that ended the menu.
int planning_menu(System& s, int from_menu);

}  // namespace orx
