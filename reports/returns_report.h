// The returns report: for each chosen portfolio, each holding's and the
// portfolio's money-weighted and time-weighted returns over a period,
// beside the market index's return over the same period
// (portfolio/returns.h computes them).  It runs as the standard reports
// do: the shipped definition RETURNS.DEF, the option list RETURNS.INF
// (the portfolios, the period, the screen, the printer or a file, a text
// file or a worksheet by the name), and one row buffer per row that the
// definition's "!" references read.
//
// The period: option '5' 1, the from and to dates of the list; 0, the
// year to date, from January 1 of the as-of date's year to that date.
// The report's titles then show it as a from/to range.
//
// Return row, 120 bytes (the rest of the row buffer is blanks):
//     0   4  portfolio code
//     5   7  the symbol; on a portfolio's total row its code
//    13   2  security type (blanks on a total row)
//    16  30  the security's name, or the portfolio's
//    46   8  value at the start of the period (double)
//    54   8  net flows: taken out minus put in, inside the period (double)
//    62   8  value at the end of the period (double)
//    70   8  money-weighted return as text, right-justified: "12.34",
//            "no rate", "several" or "n/a" (portfolio/returns.h)
//    78   8  time-weighted return as text
//    86   8  the market index's return as text
//    94   8  money-weighted return (double; blanks when it is text only)
//   102   8  time-weighted return (double; blanks likewise)
//   110   8  the market index's return (double; blanks likewise)
// The returns are yearly percentages for a period of a year or more, the
// period's own otherwise.
#pragma once

#include <string_view>

#include "system/system.h"
#include "core/record.h"
#include "portfolio/returns.h"
#include "reports/report_choices.h"
#include "ui/texts.h"

namespace orx {

namespace returns_row {
inline constexpr std::size_t length = 120;
inline constexpr RecordField portfolio{0, 4};
inline constexpr RecordField key{5, 7};
inline constexpr RecordField type{13, 2};
inline constexpr RecordField name{16, 30};
inline constexpr std::size_t start_value = 46;
inline constexpr std::size_t net_flows = 54;
inline constexpr std::size_t end_value = 62;
inline constexpr RecordField money_weighted_text{70, 8};
inline constexpr RecordField time_weighted_text{78, 8};
inline constexpr RecordField index_text{86, 8};
inline constexpr std::size_t money_weighted = 94;
inline constexpr std::size_t time_weighted = 102;
inline constexpr std::size_t index = 110;
}  // namespace returns_row

// The shipped definition and option list of the report.
inline constexpr std::string_view returns_definition = "RETURNS.DEF";
inline constexpr std::string_view returns_options = "RETURNS.INF";
// The help topic of the report's option list.

// The row buffer of one row of portfolio/returns.h.
Bytes make_return_row(const ReturnRow& row);

// The period the report covers, by the dates its option list chose: a
// from/to range as chosen, or the year to the as-of date.
ReturnPeriod report_return_period(const ReportDates& d);

// The report (Reports menu).  Returns 0 once it has run, ESC when the
// option list was left or could not be read.
int returns_report(System& s);

}  // namespace orx
