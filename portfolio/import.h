// The import of purchase transactions (menu 0 item 5): the rows of a
// worksheet (a name containing ".WKS") or of a text file, each posted as a
// new lot of the current portfolio through the posting engine, with its
// cash records to the brokerage account the user names.
//
// A row has nine columns: symbol, security name (read, not posted),
// security type (read, not posted: a lot takes its security's own type),
// transaction code (and qualifier), date, quantity, price, commission and
// amount.  Each column's text is cut to its field's width (7, 25, 2, 2, 8,
// 12, 11, 8 and 12 characters); the four numbers are read back as
// decimals or fractions ("3 1/2").  A text file's columns are separated by
// blanks, so a name of several words must be written joined: otherwise
// every later column moves by one.
//
// The file is read once.  The rows are posted in write units of up to
// import_rows_per_unit rows, the portfolios revalued once before each unit
// commits; a stop part-way keeps the rows of the units committed before
// it, and IMPORT.POS says where a second run goes on.  A row is skipped
// (and counted) when its symbol is not in the security list, its code does
// not open a lot (B, H, D, G), its date is not a date, a number is below
// 0, or the posting refuses it (no quantity, for one); a row with nothing
// in it is passed over.  The import ends with a notice of the rows posted and skipped, and
// the first skipped row's number (from 1) and why.
//
// Screen strings: 231 the form, 276 an account code that names no
// brokerage account, 211 no current portfolio, 184/185 the notice while it
// works.  Help topic 64.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "portfolio/transaction_records.h"
#include "ui/texts.h"

namespace orx {

struct System;
struct SeriesFile;

inline constexpr int import_columns = 9;

// Where an import stands: IMPORT.POS in the portfolio directory, one line
// "ORXIMPORT identity rows next-row portfolio name", written in the write
// unit of the rows it counts and removed when the whole file is in.
inline constexpr std::string_view import_progress_name = "IMPORT.POS";
// The most rows one write unit of an import holds: the syncs of a unit are
// paid once for as many rows.
inline constexpr int import_rows_per_unit = 256;
struct ImportProgress {
  std::uint32_t identity = 0;  // of the file's contents (file_identity)
  int rows = 0;                // the rows the file has
  int next_row = 0;            // the first row not yet taken (from 0)
  std::string portfolio;       // the code of the portfolio imported into ("-": blank)
  std::string file_name;       // as typed
};

// What an import did.
struct ImportResult {
  int status = 0;   // 0, or -1 when a posting failed (the rows before it stay posted)
  int posted = 0;
  int skipped = 0;
  int first_skipped_row = 0;  // from 1; 0 when none was skipped
  std::string first_skip_reason;
  int first_row = 0;  // the row it began at (from 0): > 0 when it went on after an earlier run
  int next_row = 0;   // the first row not taken: the rows count when the whole file is in
  std::string error;  // why the import stopped before the end ("" when it did not): the
                      // file could not be read or is damaged, a failed posting
};

// One row's columns as the pending transaction of its security: the
// fields cut to their widths, the numbers read back, the amounts
// reconciled.  The type is `security_type`.  Nothing (with `reason`) when
// the row cannot be a lot: its code does not open one, its date is not a
// date, or its quantity, price or commission is below 0.
std::optional<TransactionRecord> import_record(const std::vector<std::string>& columns,
                                               std::string_view security_type, int record,
                                               std::string& reason);

// Posts every row of the file into the current portfolio with the cash to
// account `account_code`.
// A checksum of the file's rows: an earlier import's progress is of this
// file only when it matches.
std::uint32_t file_identity(const SeriesFile& file);
// The progress an earlier import left (nothing when there is none, or it
// does not read).
std::optional<ImportProgress> read_import_progress(System& s);
// Asked every few rows while an import posts: true stops it before the
// next row, the rows before it posted and committed, with the error
// "Stopped by Esc before row N".  The screen's looks for a waiting Esc
// (esc_waiting, ui/keys.h); an empty one never stops.
using ImportStop = std::function<bool()>;

// Posts every row of the file from first_row on into the current portfolio
// with the cash to account `account_code`; the progress names the file as
// file_name.
ImportResult import_file(System& s, const SeriesFile& file, std::string_view account_code,
                         int first_row = 0, std::string_view file_name = {},
                         const ImportStop& stop = {}, int rows_per_unit = import_rows_per_unit);

// Reads the file `name` once and imports it (import_file).
// go_on: asked when an earlier import of the same file into the same
// portfolio stopped part-way; true goes on after its last posted row,
// false starts again.  Without it the import starts at the first row.
ImportResult import_named_file(System& s, std::string_view name, std::string_view account_code,
                               const std::function<bool(const ImportProgress&)>& go_on = {},
                               const ImportStop& stop = {},
                               int rows_per_unit = import_rows_per_unit);

// The two lines of the notice that ends an import.
std::array<std::string, 2> import_notice(const ImportResult& r);

// import_transactions (portfolio/portfolio.h, in import_screen.cpp): the
// form, then the import under its notices.

}  // namespace orx
