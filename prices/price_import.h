// Price import from files: daily prices and quotes as CSV with a header
// row, or price directives ("P 2026-01-05 ACME 42.25", a commodity symbol
// before or after the number allowed), brought into price.cur and the
// price history.
//
// CSV: the columns are found by their names in the header (case-blind,
// blanks and quotes around them cut): Date and Close are required; High,
// Low, Volume (and Open, which nothing keeps) are optional; Symbol names
// each row's security, and a file without it is the prices of the
// security its file name names (ACME.csv).  A header separated by ';'
// means decimal commas ("42,25", "1.234,50"); one separated by ',' or tabs
// decimal points.  Dates are YYYY-MM-DD (or with '/' or '.'), or in the
// display order of the options with a two- or four-digit year.
//
// What is stored: the latest day of each security becomes its current
// price in price.cur, unless price.cur already holds a later one; every
// day that lies inside the kept range of a history entry of the security
// goes into that entry's slot in HISTORY.PRC, and the entry's last date
// moves on to the latest stored.  A file is one write unit, with the
// revaluation of the holdings at its new prices.  Rows that
// cannot be read and symbols that are not in the security master are
// skipped and reported.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system/system.h"

namespace orx {

// One day of one security as a file gives it.
struct ImportedPrice {
  std::string symbol;
  std::string date;  // mm/dd/yy
  double close = 0;
  std::optional<double> high, low, volume;
  int line = 0;  // 1-based line of the file
};

struct SkippedLine {
  int line = 0;
  std::string why;
  std::string symbol;  // the row's security, when it was read before the fault
};

struct ParsedPriceFile {
  std::vector<ImportedPrice> rows;
  std::vector<SkippedLine> skipped;
  std::string problem;  // the whole file cannot be read as prices (no header...)
};

// Reads the lines of a price file.  file_name: the name the file came by
// (its stem is the symbol of a CSV file without a Symbol column).
ParsedPriceFile parse_price_file(const std::vector<std::string>& lines, std::string_view file_name,
                                 int date_order);

struct UnknownSymbol {
  std::string symbol;
  int rows = 0;
};

struct PriceImportReport {
  std::string file;
  int rows = 0;              // rows that held a price
  int securities = 0;        // securities whose current price was written
  int kept_newer = 0;        // securities whose price.cur already held a later day
  int history_days = 0;      // days stored in HISTORY.PRC
  int outside_history = 0;   // days of tracked securities outside the kept range
  std::vector<SkippedLine> skipped;
  std::vector<UnknownSymbol> unknown;
  bool stopped = false;      // Esc between securities: what came before is kept
  std::string problem;       // the file could not be imported at all (nothing stored)
};

// Called after each security with the number done and the total; false
// stops the import there (what came before is kept).
using ImportProgress = std::function<bool(int done, int total)>;

// Imports one file's lines as one write unit, the holdings revalued at
// the new prices inside it, then runs the alert check.  0, or -1 when
// nothing was stored (report.problem says why).
int import_price_lines(System& s, std::string_view file_name, const std::vector<std::string>& lines,
                       PriceImportReport& report, const ImportProgress& progress = {});

// The same for rows read already (the quotes of an internet quote
// source): report.file and report.skipped are the caller's.
int import_price_rows(System& s, std::vector<ImportedPrice> rows, PriceImportReport& report,
                      const ImportProgress& progress = {});

// The report as lines of at most 78 characters: the counts, the skipped
// rows and why, the unknown symbols with their rows.
std::vector<std::string> import_report_lines(const PriceImportReport& report);

}  // namespace orx

namespace orx {

// The Prices menu's import: the file picker on the portfolio directory,
// the import with its progress (Esc stops between securities), then the
// report in a text window.
void import_prices_screen(System& s);

}  // namespace orx
