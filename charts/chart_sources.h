// Where the price charts get their daily values: the price history
// (prices/history.h: HISTORY.LST and HISTORY.PRC) and the series files
// (reports/worksheet_reader.h: a worksheet, or a text file of dated rows,
// handed on in the 52-character row layout).  This is the charts' side of
// them: a symbol's entry, and the values of a row.
#pragma once

#include <string_view>

#include "system/system.h"
#include "prices/history.h"
#include "reports/worksheet_reader.h"

namespace orx {

// The live history entry of the symbol (compared as 7 blank-padded
// characters).  1 found, 0 not tracked (or no HISTORY.LST), -1 a file
// error (its dialog has been shown) or a damaged HISTORY.LST (`damage`
// says what is wrong).
int find_chart_history(System& s, std::string_view symbol, HistoryEntry& out,
                       std::string& damage);

// The values of a row in the row layout: high at 8, low at 19, close at
// 30 and volume at 41 (a blank field 0).
HistoryDay series_row_values(std::string_view row);

}  // namespace orx
