// The worksheet and text series readers: the records read and skipped,
// cells as text and as dates, damage refused, the scans, the column and
// 52-character row readers, and the read through the file layer.
#include "reports/worksheet_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/worksheet_bytes.h"
#include "support/system_fixture.h"

namespace orx::test {
namespace {

// The name passed to parse_series_file picks the reader, so these two helpers differ in the ending
// of the name they give: .WKS for worksheet bytes, .txt for lines of text.
SeriesFile sheet(const SheetBytes& b) { return parse_series_file("A.WKS", b.image()); }
SeriesFile text(const std::string& t) {
  return parse_series_file("prices.txt", Bytes(t.begin(), t.end()));
}

TEST(WorksheetReader, ReadsEveryCellKindAndSkipsOtherRecords) {
  // The bytes behind the end record would read as a heading whose length is far more than what is
  // left, so reading on would report damage. The records with opcodes 0 and 12 are well formed,
  // and must be stepped over by their lengths without giving a cell.
  const Worksheet w = read_worksheet(SheetBytes()
                                         .record(0, SheetBytes::w16(0x404))  // beginning of file
                                         .range(3)
                                         .label(0, 0, "3 1/2")
                                         .integer(1, 0, -12)
                                         .number(2, 1, 0.5)
                                         .number(3, 1, -24.125)
                                         .record(12, std::string(5, '\0'))  // a blank cell
                                         .date(0, 2, 88, 1, 31, 32173)
                                         .date(0, 3, 126, 1, 5)
                                         .end()
                                         .raw("after the end is never read")
                                         .image());
  ASSERT_EQ(w.damage, "");
  EXPECT_TRUE(w.ended);
  // The last row is the one the range record gives, counted from 0, so 3 means four rows.
  EXPECT_EQ(w.last_row, 3);
  std::vector<std::string> texts;
  for (const WorksheetCell& c : w.cells)
    texts.push_back(std::to_string(c.column) + "," + std::to_string(c.row) + " " + cell_text(c));
  // Cells keep the order of their records. The quote that label() puts before its text is not part
  // of the cell's text. The second date has a cached value of 0, so its text has to come from the
  // year, month and day in the formula: 1900 + 126 is 2026, shown as 26.
  EXPECT_EQ(texts, (std::vector<std::string>{"0,0 3 1/2", "1,0 -12", "2,1 0.5", "3,1 -24.125",
                                             "0,2 01/31/88", "0,3 01/05/26"}));
}

TEST(WorksheetReader, NumbersAsTextAndDaySerialsAsDates) {
  struct Case {
    CellKind kind;
    double value;
    std::string text, date;
  } cases[] = {
      {CellKind::number, 1234.5, "1234.5", "05/18/03"},
      {CellKind::number, 1.0 / 3.0, "0.333333333", "0.333333333"},  // no serial below 1
      {CellKind::number, 32173, "32173", "01/31/88"},
      {CellKind::number, 46027, "46027", "01/05/26"},
      {CellKind::integer, 59, "59", "02/28/00"},   // 1900, before the day that never was
      {CellKind::number, 60, "60", "60"},          // 02/29/1900, which never was
      {CellKind::number, 61, "61", "03/01/00"},
      {CellKind::number, -3, "-3", "-3"},
      {CellKind::number, 12345678901.0, "12345678901", "12345678901"},
      {CellKind::formula, 2.25, "2.25", "01/02/00"},  // a formula not of a date: its value
  };
  // The cells are filled in directly, so only the conversion is tested. A value that is no usable
  // serial falls back to its plain text, and a fraction of a day is dropped: 1234.5 is day 1234,
  // 05/18/03. Serials from 61 on count one day that never was, which is why 59 and 61 are
  // neighbouring dates.
  for (const Case& c : cases) {
    WorksheetCell cell;
    cell.kind = c.kind;
    cell.value = c.value;
    EXPECT_EQ(cell_text(cell), c.text) << c.value;
    EXPECT_EQ(cell_date_text(cell), c.date) << c.value;
  }
}

// Damage is refused whole, with where it is; never a partial read.
TEST(WorksheetReader, DamagedFilesAreRefused) {
  // The whole file is 28 bytes: 12 of range, 12 of label and 4 of end. Cutting 6 takes the end
  // record and the last 2 bytes of the label, whose heading still promises 8. The short number and
  // formula records below are one byte under the 13 and 15 that their fixed fields take.
  const std::string whole = SheetBytes().range(0).label(0, 0, "X").end().str();
  struct Case {
    const char* what;
    std::string bytes;
    const char* damage;
  } cases[] = {
      {"empty", "", "the end-of-file record is missing"},
      {"no end", SheetBytes().label(0, 0, "X").str(), "the end-of-file record is missing"},
      {"cut in a heading", whole.substr(0, 2), "a record heading is cut short at byte 0"},
      {"cut in a record", whole.substr(0, whole.size() - 6), "runs past the end"},
      {"short number", SheetBytes().record(14, std::string(12, '\0')).end().str(), "too short"},
      {"short label", SheetBytes().record(15, std::string(6, 'a')).end().str(), "too short"},
      {"short formula", SheetBytes().record(16, std::string(14, '\0')).end().str(), "too short"},
      {"length past the end", SheetBytes().u16(15).u16(0xFFFF).raw("abc").str(), "past the end"},
  };
  for (const Case& c : cases) {
    const SeriesFile f = parse_series_file("d.wks", Bytes(c.bytes.begin(), c.bytes.end()));
    // The table holds only a part of each message, so this looks for it inside the damage text.
    EXPECT_NE(f.sheet.damage.find(c.damage), std::string::npos) << c.what << ": " << f.sheet.damage;
    SeriesScan scan;
    // -1 keeps a refused file apart from an empty one, which scans as 0 rows.
    EXPECT_EQ(scan_series(f, scan), -1) << c.what;
    EXPECT_FALSE(read_row_texts(f, 0, 9, 4)) << c.what;
    EXPECT_FALSE(series_row(f, 0)) << c.what;
  }
  // A formula whose length says more than the record holds reads what is there.
  const Worksheet w = read_worksheet(
      SheetBytes().record(16, std::string(13, '\0') + SheetBytes::w16(500) + "\x05").end().image());
  EXPECT_EQ(w.damage, "");
  ASSERT_EQ(w.cells.size(), 1u);
  // The formula is too incomplete to be a date, so the text is the cached value, 0.
  EXPECT_EQ(cell_text(w.cells[0]), "0");
}

TEST(WorksheetReader, TheScanOfAWorksheet) {
  SeriesScan scan;
  // One value a row; the dates from column 0 of the first and the last row.
  EXPECT_EQ(scan_series(sheet(SheetBytes()
                                  .range(2)
                                  .date(0, 0, 88, 1, 4)
                                  .number(1, 0, 10)
                                  .number(0, 2, 32177)  // a day serial: 02/04/88
                                  .number(1, 2, 11)
                                  .end()),
                        scan),
            3);
  // The range gives rows 0 to 2, so the count is 3 although row 1 has no cells.
  EXPECT_EQ(scan.first_date, "01/04/88");
  EXPECT_EQ(scan.last_date, "02/04/88");
  EXPECT_EQ(scan.kind, series_one_value);
  // A cell in column 2 makes it high, low and close; without an active
  // range the last cell's row is the last row.
  EXPECT_EQ(scan_series(sheet(SheetBytes().label(0, 0, "01/04/88").number(2, 4, 1).end()), scan), 5);
  EXPECT_EQ(scan.kind, series_high_low_close);
  // Row 4 has no cell in column 0. Its date is eight blanks, not an empty string and not the date
  // of an earlier row.
  EXPECT_EQ(scan.last_date, "        ");
  // Only the template's records: one blank row.
  EXPECT_EQ(scan_series(sheet(SheetBytes().range(0).end()), scan), 1);
  EXPECT_EQ(scan.first_date, "        ");
}

TEST(WorksheetReader, TheScanOfATextFile) {
  SeriesScan scan;
  // The carriage return must not count as part of a field or as a field of its own, or the kind
  // and the last date would come out wrong.
  EXPECT_EQ(scan_series(text("01/04/88 10.5\r\n01/05/88 11\r\n01/06/88 12\r\n"), scan), 3);
  EXPECT_EQ(scan.kind, series_one_value);
  EXPECT_EQ(scan.first_date, "01/04/88");
  EXPECT_EQ(scan.last_date, "01/06/88");
  // A run of blanks separates only once, and a last line without a line end still counts as a row.
  EXPECT_EQ(scan_series(text("01/04/88  12  10   11 500\n01/05/88 12 11 11.5"), scan), 2);
  EXPECT_EQ(scan.kind, series_high_low_close);
  EXPECT_EQ(scan.last_date, "01/05/88");
  EXPECT_EQ(scan_series(text(""), scan), 0);
}

TEST(WorksheetReader, TextFieldsRunToTheNextBlank) {
  // A name with a blank in it takes two fields, which moves the texts after it one column on.
  EXPECT_EQ(text_fields("AAA Acme Corp S B", 9),
            (std::vector<std::string>{"AAA", "Acme", "Corp", "S", "B"}));
  EXPECT_EQ(text_fields("  AAA \t AcmeCorp   S  ", 9),
            (std::vector<std::string>{"AAA", "AcmeCorp", "S"}));
  // Fields beyond the limit are dropped: 11 in the line, 9 returned.
  EXPECT_EQ(text_fields("1 2 3 4 5 6 7 8 9 10 11", 9).size(), 9u);
  EXPECT_TRUE(text_fields("   ", 9).empty());
}

TEST(WorksheetReader, RowsAsColumnTexts) {
  const SeriesFile w = sheet(SheetBytes()
                                 .range(1)
                                 .label(0, 1, "AAA")
                                 .number(4, 1, 32173)  // the date column: a day serial
                                 .label(5, 1, "3 1/2")
                                 .number(8, 1, 7)
                                 .label(9, 1, "IGNORED")  // column 9 is not read
                                 .label(5, 0, "other row")
                                 .end());
  // The arguments after the file are the row, the number of columns and the column to read as a
  // date.
  const auto row = read_row_texts(w, 1, 9, 4);
  ASSERT_TRUE(row);
  // Columns without a cell give empty texts, so positions stay fixed. The number in column 4
  // becomes a date, while the one in column 8 stays a plain 7.
  EXPECT_EQ(*row, (std::vector<std::string>{"AAA", "", "", "", "01/31/88", "3 1/2", "", "", "7"}));
  EXPECT_FALSE(read_row_texts(w, 2, 9, 4));  // past the active range
  const SeriesFile t = text("AAA Acme Corp S B 03/01/89\n");
  // With -1 no column is read as a date.
  EXPECT_EQ(read_row_texts(t, 0, 4, -1), (std::vector<std::string>{"AAA", "Acme", "Corp", "S"}));
  EXPECT_FALSE(read_row_texts(t, 1, 9, -1));
}

TEST(WorksheetReader, SeriesRowsInTheFiftyTwoCharacterLayout) {
  // Eight characters of date and four fields of 11, each with four decimals: 8 + 44 = 52.
  const std::string hlc = "01/04/88    12.0000    10.0000    11.2500   500.0000";
  const std::string one = "01/04/88    10.5000    10.5000    10.5000     0.0000";
  ASSERT_EQ(hlc.size(), static_cast<std::size_t>(series_row_chars));
  EXPECT_EQ(series_row(text("01/04/88 12 10 11.25 500"), 0), hlc);
  // A single value fills high, low and close, and the missing last figure becomes 0.
  EXPECT_EQ(series_row(text("01/04/88 10.5"), 0), one);
  // The same row from cells of mixed kinds must match the text file's row exactly; the label 11
  // 1/4 is read as 11.25.
  EXPECT_EQ(series_row(sheet(SheetBytes()
                                 .date(0, 0, 88, 1, 4)
                                 .number(1, 0, 12)
                                 .number(2, 0, 10)
                                 .label(3, 0, "11 1/4")
                                 .integer(4, 0, 500)
                                 .end()),
                       0),
            hlc);
  EXPECT_EQ(series_row(sheet(SheetBytes().label(0, 0, "01/04/88").number(1, 0, 10.5).end()), 0), one);
  EXPECT_FALSE(series_row(text("01/04/88 1"), 1));
}

TEST(WorksheetReader, NamesDecideTheReader) {
  EXPECT_TRUE(is_worksheet_name("C:\\DATA\\PRICES.WKS"));
  EXPECT_TRUE(is_worksheet_name("prices.wks"));
  EXPECT_FALSE(is_worksheet_name("prices.txt"));
  EXPECT_TRUE(is_series_file_name("prices.txt"));
  EXPECT_FALSE(is_series_file_name("IBM"));
  // Only a dot in the last part of the path counts, and it needs an ending after it.
  EXPECT_FALSE(is_series_file_name("C:\\A.B\\IBM"));
  EXPECT_FALSE(is_series_file_name("IBM."));
}

// Through the file layer: the file read once, a missing one -1 after the
// dialog (answered Cancel here).
TEST(WorksheetReader, FilesByName) {
  TestSystem t;
  t.write("SERIES.WKS", SheetBytes().range(0).label(0, 0, "01/04/88").number(1, 0, 3).end().str());
  t.write("series.txt", "01/04/88 3\n01/05/88 4\n");
  SeriesScan scan;
  // The file was written under an upper-case name and is found by a lower-case one; the next line
  // adds a drive prefix.
  EXPECT_EQ(scan_series_file(*t.s, "series.wks", scan), 1);
  EXPECT_EQ(scan_series_file(*t.s, "C:SERIES.TXT", scan), 2);
  // Row 1 is the second line. The first 19 characters are the date and the first 11-character
  // value.
  EXPECT_EQ(read_series_row(*t.s, "series.txt", 1)->substr(0, 19), "01/05/88     4.0000");
  // The count is taken just before the failing read, so the check below sees only dialogs that
  // this read shows.
  const int dialogs = t.s->files.dialogs_shown;
  EXPECT_EQ(scan_series_file(*t.s, "missing.txt", scan), -1);
  EXPECT_GT(t.s->files.dialogs_shown, dialogs);
  t.write("empty.txt", "");
  // An existing file with nothing in it is 0 rows, not the -1 of a missing one.
  EXPECT_EQ(scan_series_file(*t.s, "empty.txt", scan), 0);
}

}  // namespace
}  // namespace orx::test
