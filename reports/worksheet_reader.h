// Reading worksheets and text series files: the dated series that charts
// draw and the rows that the transaction import posts.
//
// A file is read once, whole, and parsed into a SeriesFile; the scan and
// the row readers then work on it in memory.  A name containing ".WKS"
// (any case) is read as a worksheet, any other as a text series file.
//
// Worksheet: a sequence of records, each a 2-byte opcode and a 2-byte
// content length (both unsigned little-endian), then the content.  The
// records read (offsets within the content):
//
//   record        opcode  content
//   end of file      1    -
//   active range     6    6  2  last row
//   integer cell    13    0  1  format byte; 1 2 column; 3 2 row; 5 2 value (i16)
//   number cell     14    0  1  format; 1 2 column; 3 2 row; 5 8 value (double)
//   label cell      15    0  1  format; 1 2 column; 3 2 row; 5 1 prefix;
//                         6  n  text, n = content length - 7; a zero byte
//   formula cell    16    0  1  format; 1 2 column; 3 2 row; 5 8 cached value;
//                         13 2  formula length; 15 formula bytes
//
// Every other record is skipped by its length.  A formula that is the date
// function of three integer constants (05 yy, 05 mm, 05 dd, 36, 03; the
// year as two digits or as years since 1900) is read as that date.  A
// record that runs past the end of the file, a cell record too short for
// its fields, or a file without the end-of-file record is damage: the
// whole file is refused with a message that says where, never read in
// part.
//
// Text series file: lines of fields separated by runs of blanks (or tabs);
// the first field of a line is an 8-character date mm/dd/yy.  A line of
// at least three separators holds high, low and close (and a volume).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.h"

namespace orx {

struct CoreState;
struct NumberSettings;

namespace worksheet_opcode {
inline constexpr std::uint16_t end_of_file = 1;
inline constexpr std::uint16_t active_range = 6;
inline constexpr std::uint16_t integer_cell = 13;
inline constexpr std::uint16_t number_cell = 14;
inline constexpr std::uint16_t label_cell = 15;
inline constexpr std::uint16_t formula_cell = 16;
}  // namespace worksheet_opcode

// The kind flag of a scan: one value a row, or high, low and close a row.
inline constexpr int series_one_value = 256;
inline constexpr int series_high_low_close = 259;

// The 52-character row a series row is handed on as: the date at 0 (8
// characters), then high at 8, low at 19, close at 30 and volume at 41,
// each 11 characters with 4 decimals.
inline constexpr int series_row_chars = 52;

enum class CellKind { integer, number, label, formula };

struct WorksheetCell {
  int column = 0;
  int row = 0;
  CellKind kind = CellKind::label;
  double value = 0.0;  // integer, number, formula (the cached value)
  std::string text;    // label: its text; formula of the date function: mm/dd/yy
};

struct Worksheet {
  std::vector<WorksheetCell> cells;  // in file order
  int last_row = -1;                 // of the active range; -1 when there is none
  bool ended = false;                // the end-of-file record was found
  std::string damage;                // "" when the file is whole
};

// The records of a worksheet image.
Worksheet read_worksheet(ByteView bytes);

// A cell as text: a label's text, an integer in digits, a number in at
// most 10 significant digits without exponent (trailing zeros dropped), a
// formula of the date function as its date, another formula as its
// cached number.
std::string cell_text(const WorksheetCell& cell);
// A cell of a date column as a date text: a date formula's date, a number
// (or a formula's cached value) that is a spreadsheet day serial (1 is
// 01/01/1900) as mm/dd/yy, anything else as cell_text.
std::string cell_date_text(const WorksheetCell& cell);

// The fields of a text line: each runs up to the next blank; runs of
// blanks (and tabs) between fields, before the first and after the last
// are skipped.  At most `width` fields (the rest of the line is ignored);
// fewer when the line has fewer.
std::vector<std::string> text_fields(std::string_view line, int width);

// A series or import file read into memory.
struct SeriesFile {
  bool worksheet = false;
  Worksheet sheet;                 // a worksheet's records
  std::vector<std::string> lines;  // a text file's lines (LF or CR LF ends)
};

// Whether the name is read as a worksheet: it contains ".WKS", any case.
bool is_worksheet_name(std::string_view name);
// Whether a chart's entry names a series file rather than a symbol: a
// worksheet name, or a name with an extension.
bool is_series_file_name(std::string_view name);

// The image of the file `name` parsed as the name says.
SeriesFile parse_series_file(std::string_view name, ByteView bytes);

// What a scan found.
struct SeriesScan {
  int rows = 0;                 // rows 0 .. rows - 1 may be read
  std::string first_date;       // 8 characters (blanks when none)
  std::string last_date;
  int kind = series_one_value;  // series_one_value or series_high_low_close
};

// The scan.  Worksheet: the rows run to the active range's last row (to
// the last cell's row without one); the date cell (column 0) of row 0
// gives the first date and that of the last row the last date; a cell in
// column 2 or beyond makes the kind 259.  Text file: every line is a row;
// the first line's separators decide the kind, its first 8 characters
// are the first date, the last line's the last date.  Returns the number
// of rows, or -1 for a damaged worksheet.
int scan_series(const SeriesFile& file, SeriesScan& out);

// Row `row` as `width` texts, one a column (blank where the row has
// nothing); a worksheet's cells of a later column are ignored, as are the
// fields of a text line after the last column.  Column `date_column`
// (-1 none) of a worksheet is read with cell_date_text.  Nothing for a row
// outside the file or a damaged worksheet.
std::optional<std::vector<std::string>> read_row_texts(const SeriesFile& file, int row,
                                                        int width, int date_column);

// Row `row` in the 52-character layout: column 0 the date; with values in
// columns 1 to 4 (at least three separators on a text line, or a cell in
// column 2 or beyond), high, low, close and volume; with one value, that
// value as high, low and close.  Nothing for a row outside the file.
std::optional<std::string> series_row(const SeriesFile& file, int row);

// ------------------------------------------------ through the file layer
// Each of these reads the file whole; a caller that reads many rows loads
// the file once (load_series_file) and uses series_row or read_row_texts.

// Reads the file (a DOS name, as the user typed it) once, whole, through
// the file layer (its dialog when it cannot be opened or read).  Nothing
// when it cannot be read.
std::optional<SeriesFile> load_series_file(CoreState& s, std::string_view name);
// The scan of a file by name: the number of rows, or -1 when the file
// cannot be read or is damaged.
int scan_series_file(CoreState& s, std::string_view name, SeriesScan& out);
// One row of a file by name in the 52-character layout, or nothing.
std::optional<std::string> read_series_row(CoreState& s, std::string_view name, int row);

}  // namespace orx
