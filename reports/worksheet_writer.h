// Worksheet output: a report written as a spreadsheet worksheet over the
// template default.wks of the portfolio directory.
//
// A worksheet is a run of records: opcode (2 bytes), content length (2),
// content; little-endian integers, IEEE doubles.  The template is 1536
// bytes: its first 1524 bytes the leading records, its last 12 the closing
// records (ending in the end-of-file record).  Cells are written after the
// leading records, the closing records after the last cell.
//
// Cells written:
//   label   opcode 15, length w + 7: format 0xF5, column (2), row (2),
//           prefix 0x1B, the text (exactly w characters), a zero byte
//   number  opcode 14, length 13: format 0xFF, column, row, double
//   date    opcode 16, length 26: format 0xF2, column, row, cached value
//           (the date's spreadsheet serial: days from 12/30/1899, the
//           spreadsheet counting a 29th of February 1900), formula length
//           11 (2), then the date function of three integer constants:
//           0x05 year, 0x05 month, 0x05 day (16 bits each; the year as
//           years since 1900, 0 to 199), 0x36, 0x03
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "reports/worksheet_format.h"

namespace orx {

inline constexpr std::size_t worksheet_template_bytes = 1536;
inline constexpr std::size_t worksheet_leading_bytes = 1524;
inline constexpr std::size_t worksheet_closing_bytes = 12;
inline constexpr const char* worksheet_template_name = "default.wks";

// The three cells' records.
std::string label_cell(int column, int row, std::string_view text, int width);
std::string number_cell(int column, int row, double value);
// A date text "mm/dd/yy"; nothing when it is not a valid date.
std::optional<std::string> date_cell(int column, int row, std::string_view date_text);

// The spreadsheet serial of a date (1 = 01/01/1900).
long spreadsheet_serial(int year, int month, int day);
// The four-digit year of a stored two-digit year (the dates' pivot).
int full_year(int two_digit_year);

// A worksheet being written in memory, from the template's image.
struct WorksheetWriter {
  std::string image;  // leading records, then the cells
  std::string closing;
  int row = 0;

  // From the 1536 template bytes; false when they are not a template.
  bool start(std::string_view template_bytes);
  void write(std::string_view record) { image += record; }
  void next_row() { ++row; }
  // The whole file: the image and the closing records.
  std::string finish() const { return image + closing; }
};

// Whether bytes are a run of well-formed records ending in the end-of-file
// record (the template's check, and the tests').
bool well_formed_worksheet(std::string_view bytes);

}  // namespace orx
