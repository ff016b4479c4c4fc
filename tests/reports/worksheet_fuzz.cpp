// libFuzzer target: any bytes as a worksheet and as a text series file.
//
// Checked: a worksheet is either damaged (and then every scan and row
// read refuses it) or whole, and every cell, scan and row the readers
// give is within its bounds: rows and columns 16-bit, 8-character dates,
// rows of exactly 52 characters, nine column texts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "reports/worksheet_reader.h"

namespace {

using namespace orx;

void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "worksheet_fuzz: %s\n", what);
  std::abort();
}

void check(const SeriesFile& f) {
  SeriesScan scan;
  const int rows = scan_series(f, scan);
  if (f.worksheet && !f.sheet.damage.empty()) {
    require(rows == -1, "a damaged worksheet is scanned");
    require(!read_row_texts(f, 0, 9, 4), "a damaged worksheet gives a row");
    return;
  }
  require(rows >= 0 && (rows <= 65536 || !f.worksheet), "a row count out of range");
  require(scan.first_date.size() == 8 && scan.last_date.size() == 8, "a date not 8 characters");
  require(scan.kind == series_one_value || scan.kind == series_high_low_close, "a kind");
  for (const WorksheetCell& c : f.sheet.cells) {
    require(c.column >= 0 && c.column <= 0xFFFF && c.row >= 0 && c.row <= 0xFFFF, "a cell address");
    cell_text(c);
    cell_date_text(c);
  }
  // The first rows and the last: a whole file of rows is too slow to read
  // row by row for every input.
  for (int r : {0, 1, 2, rows - 1, rows}) {
    if (r < 0) continue;
    const auto texts = read_row_texts(f, r, 9, 4);
    require(texts.has_value() == (r < rows), "a row inside the file not read, or one outside it");
    if (texts) require(texts->size() == 9, "not nine columns");
    const auto row = series_row(f, r);
    require(row.has_value() == (r < rows), "a series row inside the file not read");
    if (row) require(row->size() == static_cast<std::size_t>(series_row_chars), "not 52 characters");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ByteView bytes(data, size);
  check(parse_series_file("FUZZ.WKS", bytes));
  check(parse_series_file("fuzz.txt", bytes));
  return 0;
}
