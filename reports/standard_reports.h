// The eight ready-made reports of the reports menu: each loads a shipped
// report definition (named by a screen string), runs the option list
// rpt.inf, and feeds the report output one row buffer per row, which the
// definition's field references ("!" stems) read.
//
// Row buffers (the rest of each row is blanks):
//   holding row, 180 bytes (holdings by portfolio and by security)
//     0  160  the HoldingRecord of the portfolio and security
//   160    8  the holding's share of its portfolio, market value x 100 /
//             the portfolio's total market value (double; 0 when that
//             total is 0)
//   income row, 80 bytes (income and reinvestments by security)
//     0    7  symbol
//     8, 20, 32, 44, 56   sums 1 to 5 (doubles)
//   price-history row, 80 bytes
//     0    8  the day's date "mm/dd/yy"
//     9    8  close              21  8  change against the previous close
//    29    8  percent change (blanks when the previous close is 0)
//    37    8  high               49  8  low           61  8  volume
//
// The report routines themselves are the entry points of reports/reports.h.
#pragma once

#include <string>
#include <string_view>

#include "core/record.h"
#include "portfolio/records.h"
#include "ui/texts.h"

namespace orx {

// The report option list of every standard report (and of screening).
inline constexpr std::string_view std_report_options = "rpt.inf";

namespace holding_row {
inline constexpr std::size_t length = 180;
inline constexpr std::size_t share = 160;
}  // namespace holding_row

namespace income_row {
inline constexpr std::size_t length = 80;
inline constexpr RecordField symbol{0, 7};
inline constexpr std::size_t sum_count = 5;
// The offset of sum n (1 to 5).
constexpr std::size_t sum(int n) { return 8 + 12 * static_cast<std::size_t>(n - 1); }
}  // namespace income_row

namespace history_row {
inline constexpr std::size_t length = 80;
inline constexpr RecordField date{0, 8};
inline constexpr std::size_t close = 9;
inline constexpr std::size_t change = 21;
inline constexpr std::size_t percent_change = 29;
inline constexpr std::size_t high = 37;
inline constexpr std::size_t low = 49;
inline constexpr std::size_t volume = 61;
}  // namespace history_row

// Whether a holding has nothing to show: by portfolio all six amounts
// (quantity, cost, market value, unrealized gain, income, total gain) lie
// within 0.001 of 0, and with `realized` its realized gain too (the gains
// report keeps a holding sold out in the period); by security only
// quantity, cost and market value.
bool holding_is_empty(const HoldingRecord& h, bool all_six, bool realized = false);

// The holding's share of a portfolio of that total market value, in
// percent; 0 when the total is 0.
double holding_share(double market_value, double portfolio_total);

// The holding row of a holding in a portfolio of that total.
Bytes make_holding_row(const HoldingRecord& h, double portfolio_total);

// A fresh income row for the symbol: the sums at 0.
Bytes make_income_row(std::string_view symbol);
// Adds a cash record's amount to the income row by its code and
// qualifier: `which` 0 income (code I by class, A accrued interest),
// 1 reinvestments (G, R, and D by class).  True when anything was added.
bool add_income(Bytes& row, int which, char code, char qualifier, double amount);
double income_sum(ByteView row, int n);

// The price-history row of a day; `previous_close` is nothing on the
// first day of the range (change and percent change 0).
struct HistoryRowDay {
  std::string date;
  double close = 0;
  double high = 0;
  double low = 0;
  double volume = 0;
};
Bytes make_history_row(const HistoryRowDay& day, const double* previous_close);

}  // namespace orx
