// Where the price charts get their daily values: the price history
// (HISTORY.LST and HISTORY.PRC on the PRICE data disk) and the series
// files (a worksheet, a name containing ".WKS", or a text file of dated
// rows).  The chart data (charts/chart_data.h) asks only these four
// questions, so the history and worksheet modules answer them wherever
// they keep their files.
//
// History: entry k of HISTORY.LST (53-byte records, record 0 the header:
// the count at 0 as an i16, the days kept at 10 as three digits) owns the
// 16-byte slots (k - 1) x days .. of HISTORY.PRC, slot i the business day
// i after its start date (34, 8 characters); its last date (42) is the
// latest day stored.  A slot is close, high, low and volume as floats; 16
// blanks hold nothing.
//
// Series rows come back in the 52-character row layout: the date at 0 (8
// characters), high at 8, low at 19, close at 30 and volume at 41, each 11
// characters with 4 decimals; a row of a one-value file carries its value
// as the close.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/app/system.h"

namespace orx {

struct ChartHistoryEntry {
  int record = 0;  // 1 .. count
  int days = 0;    // the days each entry keeps
  std::string start_date;  // the day of slot 0
  std::string last_date;   // blanks: nothing stored yet
};

struct ChartDay {
  float close = 0;
  float high = 0;
  float low = 0;
  float volume = 0;
};

// The live entry of the 7-character symbol (blank-padded, as stored).
// 1 found, 0 not tracked (or no HISTORY.LST), -1 a file error.
int find_chart_history(System& s, std::string_view symbol, ChartHistoryEntry& out);
// One slot: 1 with its values, 0 blank or outside the entry's block, -1 a
// file error.
int read_chart_day(System& s, const ChartHistoryEntry& e, int slot, ChartDay& day);

// What the scan of a series file finds.
inline constexpr int series_one_value = 256;
inline constexpr int series_high_low_close = 259;
struct SeriesFileScan {
  int rows = 0;
  std::string first_date;
  std::string last_date;
  int kind = series_one_value;
};
// The rows of the file, or -1 when it cannot be opened or read.
int scan_chart_series(System& s, std::string_view name, SeriesFileScan& out);
// Row `row` (0 first) in the row layout; nothing past the end or on a
// read failure.
std::optional<std::string> read_chart_series_row(System& s, std::string_view name, int row);

// The values of a row in the row layout (blank fields 0).
ChartDay series_row_values(std::string_view row);

}  // namespace orx
