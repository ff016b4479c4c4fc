// The report writer: field references, columns, definitions, the page
// buffer and its outputs, totals, the grouped transaction report.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "core/numbers.h"
#include "reports/field_reference.h"
#include "reports/reports.h"
#include "report_writer_fixture.h"
#include "support/data_dir.h"
#include "ui/keys.h"

namespace orx::test {
namespace {

// ------------------------------------------------------ field references

ReferenceContext row_context(const std::string& row) {
  static const NumberSettings numbers;
  ReferenceContext c;
  c.numbers = &numbers;
  c.portfolio_code = "MAIN";
  c.record_number = 3;
  c.row_buffer = row;
  return c;
}

TEST(FieldReference, DataHoldingReferenceCharactersIsNeverReadAsAReference) {
  // A description of "(x:y:1:2:3:4:5)" shows as itself.
  std::string row(row_buffer_bytes, ' ');
  row.replace(33, 15, "(x:y:1:2:3:4:5)");
  auto p = parse_reference("(!::*:200:33:19:0)");
  ASSERT_TRUE(p.root);
  ReferenceValue v = evaluate_reference(*p.root, row_context(row));
  ASSERT_TRUE(v.ok);
  EXPECT_EQ(v.text, "(x:y:1:2:3:4:5)    ");
}

TEST(FieldReference, NestedReferencesReadTheRecordTheInnerOneNames) {
  // The outer record number comes from the row: " 12" at offset 0.
  std::string row(row_buffer_bytes, ' ');
  row.replace(0, 3, " 12");
  std::vector<std::pair<std::string, long>> reads;
  ReferenceContext c = row_context(row);
  c.read = [&](const std::string& file, long rec, int length) -> std::optional<Bytes> {
    reads.emplace_back(file, rec);
    Bytes b(static_cast<std::size_t>(length), ' ');
    std::memcpy(b.data() + 5, "HELLO", 5);
    return b;
  };
  auto p = parse_reference("(*:.sym:(!::*:200:0:3:0):40:5:5:0)");
  ASSERT_TRUE(p.root) << p.problem;
  ReferenceValue v = evaluate_reference(*p.root, c);
  ASSERT_TRUE(v.ok);
  EXPECT_EQ(v.text, "HELLO");
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0].first, "MAIN.sym");
  EXPECT_EQ(reads[0].second, 12);
  // Record -1 gives blanks and reads nothing.
  row.replace(0, 3, " -1");
  c.row_buffer = row;
  reads.clear();
  v = evaluate_reference(*p.root, c);
  EXPECT_TRUE(v.ok);
  EXPECT_EQ(v.text, "     ");
  EXPECT_TRUE(reads.empty());
}

TEST(FieldReference, RefusedReferences) {
  struct Case {
    const char* text;
    const char* problem;  // part of the message
  };
  const Case cases[] = {
      {"(..\\x:.dat:1:80:0:7:0)", "outside the portfolio directory"},
      {"(sub/x:.dat:1:80:0:7:0)", "outside the portfolio directory"},
      {"(symbol:.dat:1:80:75:7:0)", "outside its record"},
      {"(MODEM:.KEY:0:32:0:32:0)", "not a record file"},
      {"(memopad:.mem:0:80:0:7:0)", "not a record file"},
      {"(!::*:250:0:7:0)", "past the current row"},
      {"(x:.dat:1:80:0:7)", "parts, not 7"},
      {"(x:.dat:1:80:0:7:0", "not closed"},
      {"x:.dat:1:80:0:7:0)", "begins with"},
  };
  for (const Case& c : cases) {
    auto p = parse_reference(c.text);
    const std::string problem = p.root ? check_reference(*p.root) : p.problem;
    EXPECT_NE(problem.find(c.problem), std::string::npos) << c.text << ": " << problem;
  }
  // A stem made by a nested reference is refused when it is evaluated.
  std::string row(row_buffer_bytes, ' ');
  row.replace(0, 4, "..\\A");
  auto p = parse_reference("((!::*:200:0:4:0):.dat:1:80:0:7:0)");
  ASSERT_TRUE(p.root);
  EXPECT_TRUE(check_reference(*p.root).empty());
  ReferenceValue v = evaluate_reference(*p.root, row_context(row));
  EXPECT_FALSE(v.ok);
  EXPECT_NE(v.problem.find("outside"), std::string::npos);
  // ... and so is one that names a file no report reads.
  row.replace(0, 4, "MODE");
  p = parse_reference("((!::*:200:0:4:0)M:.KEY:0:32:0:32:0)");
  ASSERT_TRUE(p.root);
  v = evaluate_reference(*p.root, row_context(row));
  EXPECT_FALSE(v.ok);
  EXPECT_NE(v.problem.find("not a record file"), std::string::npos) << v.problem;
}

// Every file the shipped catalogues, standard definitions and screening
// form read is one a reference may read: each parses whole.
TEST(FieldReference, TheShippedReferencesReadOnlyRecordFiles) {
  auto lines_of = [](const char* name) {
    std::ifstream in(shipped_data_dir() / name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  };
  for (const char* name : {"symbol.hed", "transact.hed"})
    EXPECT_EQ(parse_catalogue(lines_of(name)).problem, "") << name;
  for (const char* name : {"HOLDPORT.DEF", "HOLDSEC.DEF", "HOLDGAIN.DEF", "INCOME.DEF",
                           "REINVEST.DEF", "REALGAIN.DEF", "TRANSACT.DEF", "PRICEHST.DEF",
                           "RETURNS.DEF"}) {
    ReportsState scratch;
    EXPECT_EQ(parse_definition(scratch, lines_of(name)), "") << name;
  }
  for (const std::string& line : lines_of("SCREENIN.FRM")) {
    const auto p = parse_reference(line);
    ASSERT_TRUE(p.root) << line;
    EXPECT_EQ(check_reference(*p.root), "") << line;
  }
}

TEST(FieldReference, Markers) {
  NumberSettings n;
  n.quantity_decimals = 3;
  n.price_decimals = 4;
  EXPECT_TRUE(reference_totaled("(!::*:200:52:11:7=|)"));
  EXPECT_FALSE(reference_totaled("(!::*:200:52:11:7|=)"));
  EXPECT_TRUE(reference_numeric("(!::*:200:52:11:7|)"));
  EXPECT_TRUE(reference_market_value("(!::*:200:160:12:7=|&)"));
  EXPECT_EQ(total_decimals(n, "(!::*:200:74:10:2=)"), 0);
  EXPECT_EQ(total_decimals(n, "(!::*:200:74:10:5=)"), 3);
  EXPECT_EQ(total_decimals(n, "(!::*:200:74:10:6=)"), 4);
  EXPECT_EQ(total_decimals(n, "(!::*:200:74:10:7=)"), 2);
}

// ---------------------------------------------------------------- columns

CatalogueEntry wide_entry(int width) {
  return {"WIDE", "A CAPTION OF TWENTY-FIVE..", "SECOND CAPTION LONGER THAN", width,
          "(!::*:200:0:4:0)"};
}

TEST(Columns, PositionAndCaptionRules) {
  ReportsState r;
  clear_layout(r);
  EXPECT_EQ(add_column(r, wide_entry(12), 240), ColumnResult::too_far);
  EXPECT_EQ(add_column(r, wide_entry(9), 240), ColumnResult::added);
  EXPECT_EQ(add_column(r, wide_entry(30), 0), ColumnResult::added);
  // Captions are cut to 19 even in a column of 30; the dashes fill it.
  EXPECT_EQ(r.headers[0].substr(0, 30), "A CAPTION OF TWENTY           ");
  EXPECT_EQ(r.headers[1].substr(0, 20), "SECOND CAPTION LONG ");
  EXPECT_EQ(r.headers[1][19], ' ');
  EXPECT_EQ(r.headers[2].substr(0, 31), std::string(30, '-') + " ");
  EXPECT_EQ(add_column(r, wide_entry(5), 29), ColumnResult::overlaps);
  EXPECT_EQ(add_column(r, wide_entry(5), 30), ColumnResult::added);
  // Deleting from inside a column does nothing; from its start deletes it.
  EXPECT_FALSE(delete_column_at(r, 5));
  EXPECT_EQ(r.columns.size(), 3u);
  EXPECT_TRUE(delete_column_at(r, 0));
  EXPECT_EQ(r.columns.size(), 2u);
  EXPECT_EQ(r.headers[2].substr(0, 31), std::string(30, ' ') + "-");
  // Ins inside a column is refused; at a column's start it moves it.
  EXPECT_FALSE(insert_layout_blank(r, 32));
  EXPECT_TRUE(insert_layout_blank(r, 30));
  EXPECT_EQ(r.columns[1].start, 31);
  EXPECT_FALSE(delete_layout_position(r, 33));
  EXPECT_TRUE(delete_layout_position(r, 0));
  EXPECT_EQ(r.columns[1].start, 30);
}

TEST_F(ReportWriterTest, AltDInsideAColumnDoesNothingOnTheLayoutScreen) {
  // Enter places the first catalogue entry (Account, 4 wide) at 0; the
  // cursor moves to 5.  Left twice puts it inside the column: Alt-D keeps
  // it.  Home and Alt-D delete it; F10 then asks for a column.
  for (int k : {key::enter, key::left, key::left, key::alt_d}) front.press(k);
  front.check([this](const VideoMemory&) { EXPECT_EQ(s->reports.columns.size(), 1u); });
  for (int k : {key::home, key::alt_d}) front.press(k);
  front.check([this](const VideoMemory&) { EXPECT_TRUE(s->reports.columns.empty()); });
  front.press(key::f10).press(' ').press(key::enter).press(key::f10);
  EXPECT_EQ(column_layout_editor(*s, "transact.hed"), key::f10);
  ASSERT_EQ(s->reports.columns.size(), 1u);
  EXPECT_EQ(s->reports.columns[0].start, 0);
}

// ------------------------------------------------------------ definitions

TEST_F(ReportWriterTest, DefinitionRoundTripAndRefusals) {
  check_at_end = false;  // the refused definitions stay in the directory
  ReportsState& r = s->reports;
  r.titles[0] = std::string("Holdings #date#").append(63, ' ');
  r.titles[4] = std::string(78, 'x');
  column("transact.hed", "Date", 0);
  column("transact.hed", "Market value", 10);
  r.file_names = {"a.def       ", "b.def       ", "temp.rpt    ", "out.wks     "};
  r.options['9' - '0'] = 1;
  r.options[13] = 2;
  r.options[14] = -1;
  ASSERT_EQ(save_definition(*s, "held.def"), 0);
  const ReportsState before = r;
  clear_layout(r);
  r.options = {};
  r.file_names = {};
  ASSERT_EQ(load_definition(*s, "held.def"), 0);
  EXPECT_EQ(r.titles, before.titles);
  EXPECT_EQ(r.headers, before.headers);
  ASSERT_EQ(r.columns.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(r.columns[i].reference, before.columns[i].reference);
    EXPECT_EQ(r.columns[i].start, before.columns[i].start);
    EXPECT_EQ(r.columns[i].width, before.columns[i].width);
  }
  EXPECT_EQ(r.options, before.options);
  EXPECT_EQ(r.file_names, before.file_names);
  EXPECT_TRUE(r.market_value_flag);

  // Damaged definitions are refused whole, with the file named.
  const auto good = file_lines("held.def");
  const std::size_t first_column = 9;  // reference, start, width from here
  struct Case {
    std::size_t line;
    std::string text;
    const char* problem;
  };
  const Case cases[] = {
      {first_column + 1, "       245", "passes column 250"},
      {first_column + 4, "         5", "overlaps"},
      {first_column, "(!::*:200:195:8:1)", "outside its record"},
      {first_column, "(../x:.dat:1:80:0:7:0)", "outside the portfolio"},
  };
  for (const Case& c : cases) {
    auto lines = good;
    lines[c.line] = c.text;
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    write("bad.def", text);
    ReportsState kept = r;
    std::string shown;
    front.check([&](const VideoMemory& v) { shown = screen_text(v); }).press(key::esc);
    EXPECT_EQ(load_definition(*s, "bad.def"), -1) << c.problem;
    EXPECT_NE(shown.find(c.problem), std::string::npos) << shown;
    EXPECT_NE(shown.find("bad.def"), std::string::npos) << shown;
    EXPECT_EQ(r.columns.size(), kept.columns.size());
  }
}

// ----------------------------------------------------------------- output

TEST_F(ReportWriterTest, ExactlySixtyLinesMakeOnePageAndAnEmptyLastFlush) {
  s->reports.titles = {};
  ASSERT_EQ(open_output(*s, 10), 0);  // the five title lines
  for (int i = 0; i < 55; ++i) ASSERT_EQ(output_line(*s, "line " + std::to_string(i)), 0);
  front.pause_ticks(1).press(key::esc);
  finish_output(*s);
  const auto lines = file_lines("temp.rpt");
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(page_lines));
  EXPECT_EQ(lines[59], "line 54   ");
  EXPECT_EQ(lines[60], std::string(10, ' '));
}

// A report of many pages reaches its file whole and in order, the last
// page blank-padded, and the viewer opens on its first lines.
TEST_F(ReportWriterTest, AReportOfManyPagesReachesItsFileWhole) {
  s->reports.titles = {};
  ASSERT_EQ(open_output(*s, 80), 0);
  const int before = s->reports.output.lines_output;
  constexpr int rows = 2000;  // about 160 KB of lines
  for (int i = 0; i < rows; ++i) ASSERT_EQ(output_line(*s, "row " + std::to_string(i)), 0);
  std::string shown;
  front.pause_ticks(1).check([&](const VideoMemory& v) { shown = screen_text(v); }).press(key::esc);
  finish_output(*s);
  // Each page holds page_report_lines of the report's lines and is
  // written as page_lines lines.
  const auto lines = file_lines("temp.rpt");
  const int pages = (before + rows + page_report_lines - 1) / page_report_lines;
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(pages * page_lines));
  for (int i = 0; i < rows; ++i) {
    const int n = before + i;
    std::string expected = "row " + std::to_string(i);
    expected.resize(80, ' ');
    ASSERT_EQ(lines[static_cast<std::size_t>(n / page_report_lines * page_lines + n % page_report_lines)],
              expected)
        << i;
  }
  EXPECT_EQ(lines.back(), std::string(80, ' '));
  EXPECT_NE(shown.find("row 0 "), std::string::npos) << shown;
}

TEST_F(ReportWriterTest, TitlesAreCentredWithTheReportDate) {
  ReportsState& r = s->reports;
  r.start_date = "01/01/88";
  r.end_date = "12/31/88";
  r.options['5' - '0'] = 1;
  const std::string from = title_line(r, "Gains #date#xxxxxxxxxxxxxxxxxxxxxxxx", "earliest", date_order_mdy);
  EXPECT_EQ(from.size(), 80u);
  // The 25 characters of the range overwrite the marker and what follows.
  EXPECT_NE(from.find("Gains From 01/01/88 to 12/31/88xxxx"), std::string::npos) << from;
  // A blank start date is said, in the date's 8 places.
  r.start_date = "        ";
  EXPECT_NE(title_line(r, "#date#xxxxxxxxxxxxxxxxxxxxxxxxx", "earliest", date_order_mdy)
                .find("From earliest to 12/31/88xx"),
            std::string::npos);
  // The dates as the user sees them elsewhere: day first under dd/mm/yy.
  EXPECT_NE(title_line(r, "#date#", "earliest", date_order_dmy).find("From earliest to 31/12/88"),
            std::string::npos);
  r.start_date = "01/01/88";
  r.options['5' - '0'] = 0;
  EXPECT_EQ(title_line(r, "ab", "", date_order_mdy), std::string(39, ' ') + "ab" + std::string(39, ' '));
  EXPECT_EQ(title_line(r, "abc", "", date_order_mdy), std::string(38, ' ') + "abc" + std::string(39, ' '));
  EXPECT_NE(title_line(r, "#date#", "", date_order_mdy).find("As of 01/01/88"), std::string::npos);
}

TEST_F(ReportWriterTest, ScrambledFilesReadBackForTheViewer) {
  const std::vector<std::string> lines{"first", "", "x\ty"};
  const std::string bytes = scramble_lines(lines);
  EXPECT_EQ(bytes.find("first"), std::string::npos);
  EXPECT_EQ(unscramble_lines(bytes), lines);
  EXPECT_FALSE(unscramble_lines("plain text\n").has_value());
  // A report to a .SID file holds the same lines as a text file would.
  s->reports.file_names[3] = "out.sid     ";
  s->reports.options['9' - '0'] = 1;
  ASSERT_EQ(open_output(*s, 12), 0);
  ASSERT_EQ(output_line(*s, "scrambled"), 0);
  front.pause_ticks(1).press(key::esc);
  finish_output(*s);
  auto back = unscramble_lines(read("out.sid"));
  ASSERT_TRUE(back.has_value());
  ASSERT_EQ(back->size(), static_cast<std::size_t>(page_lines));
  EXPECT_EQ((*back)[5], "scrambled   ");
}

TEST_F(ReportWriterTest, PrintingWithAFileOptionWritesTheFileToo) {
  write_devices("LPT1 = " + path("printer.out") + "\n");
  restart();
  s->reports.options['D' - '0'] = 1;
  s->reports.start_date = "12/31/30";
  s->settings.page_pause = false;
  s->reports.options['4' - '0'] = 1;
  s->reports.options['9' - '0'] = 1;
  s->reports.file_names[3] = "copy.txt    ";
  // Code sequences 1 and 3 go first, 2 and 4 last.
  s->settings.printer_codes = {{{'<', '1'}, {'>', '2'}, {'<', '3'}, {'>', '4'}}};
  ASSERT_EQ(open_output(*s, 20), 0);
  ASSERT_EQ(output_line(*s, "to both"), 0);
  finish_output(*s);  // printing: no viewer
  EXPECT_EQ(file_lines("copy.txt").at(5), "to both" + std::string(13, ' '));
  const std::string printed = read("printer.out");
  EXPECT_NE(printed.find("to both"), std::string::npos);
  EXPECT_EQ(printed.substr(0, 4), "<1<3");
  EXPECT_EQ(printed.substr(printed.size() - 4), ">2>4");
}

TEST_F(ReportWriterTest, FormatTwoTotalsHaveNoDecimals) {
  make_portfolio("MAIN");
  make_account("ACC1");
  cash("ACC1", "MAIN", "ABC", "S ", "BRK1", 'B', "01/05/88", "Bought", 10.25, 100.4);
  cash("ACC1", "MAIN", "ABC", "S ", "BRK1", 'B', "01/06/88", "Bought", 20.5, 200.3);
  column("transact.hed", "Shares (whole)", 0);
  column("transact.hed", "Amount", 20);
  ASSERT_EQ(run(true), 0);
  const auto out = output();
  // Rows, the subtotal block, the grand-total block.
  std::vector<std::string> tail(out.end() - 7, out.end());
  // The cells show 100 and 200; a total is the sum of the values, 300.7,
  // rounded once when shown.
  EXPECT_EQ(tail[2], "       301                30.75");
  EXPECT_EQ(tail[6], "==========          ===========");
  EXPECT_EQ(tail[5], "       301                30.75");
}

// -------------------------------------------------------------- worksheets

TEST(WorksheetCells, BytesOfEachKind) {
  const std::string label = label_cell(1, 2, "AB", 4);
  EXPECT_EQ(label, std::string("\x0F\x00\x0B\x00\xF5\x01\x00\x02\x00\x1B" "AB  \x00", 15));
  for (double v : {-12.5, 0.5, 2.0, 4.0}) {
    const std::string n = number_cell(0, 0, v);
    ASSERT_EQ(n.size(), 17u);
    double back = 0;
    std::memcpy(&back, n.data() + 9, 8);
    EXPECT_EQ(back, v);
  }
  const auto d = date_cell(0, 3, "01/31/88");
  ASSERT_TRUE(d.has_value());
  ASSERT_EQ(d->size(), 30u);
  EXPECT_EQ(d->substr(0, 5), std::string("\x10\x00\x1A\x00\xF2", 5));
  EXPECT_EQ(d->substr(17), std::string("\x0B\x00\x05\x58\x00\x05\x01\x00\x05\x1F\x00\x36\x03", 13));
  double serial = 0;
  std::memcpy(&serial, d->data() + 9, 8);
  EXPECT_EQ(serial, 32173);  // 31 January 1988 in the spreadsheet's count
  // 2026 is year 126 of the date function.
  const auto later = date_cell(0, 0, "03/01/26");
  ASSERT_TRUE(later.has_value());
  EXPECT_EQ(static_cast<unsigned char>((*later)[20]), 126);
  EXPECT_FALSE(date_cell(0, 0, "N/A").has_value());
  EXPECT_EQ(spreadsheet_serial(1900, 1, 1), 1);
  EXPECT_EQ(spreadsheet_serial(1900, 3, 1), 61);
}

// A date column's cell is the stored date in every display order: 6 Feb
// 1989 stays 6 Feb, and a day above 12 stays a date.
TEST(WorksheetCells, DatesComeFromTheStoredDateInEveryDisplayOrder) {
  const std::string date_column = "(!::*:200:25:8:1)";
  for (const char* stored : {"02/06/89", "02/13/89"}) {
    for (int order : {date_order_mdy, date_order_dmy, date_order_ymd}) {
      SCOPED_TRACE(std::string(stored) + " order " + std::to_string(order));
      EXPECT_EQ(worksheet_cell(date_column, 0, 1, date_for_display(stored, order), 8, 0, order),
                *date_cell(0, 1, stored));
    }
  }
  // a text column's date-like text is a label; a blank date too
  EXPECT_EQ(worksheet_cell("(!::*:200:25:8:0)", 0, 1, "13/02/89", 8, 0, date_order_dmy),
            label_cell(0, 1, "13/02/89", 8));
  EXPECT_EQ(worksheet_cell(date_column, 0, 1, "        ", 8, 0, date_order_dmy),
            label_cell(0, 1, "        ", 8));
}

TEST_F(ReportWriterTest, WorksheetOutputOverTheTemplate) {
  std::filesystem::copy_file(ORX_DEFAULT_WKS, path("default.wks"));
  const std::string tmpl = read("default.wks");
  ASSERT_EQ(tmpl.size(), worksheet_template_bytes);
  EXPECT_TRUE(well_formed_worksheet(tmpl));
  make_portfolio("MAIN");
  make_account("ACC1");
  cash("ACC1", "MAIN", "N/A", "S ", "BRK1", 'B', "01/31/88", "Bought 1/2", -3.5);
  column("transact.hed", "Symbol", 0);
  column("transact.hed", "Date", 10);
  column("transact.hed", "Amount", 20);
  s->reports.file_names[3] = "out.wks     ";
  s->reports.options['9' - '0'] = 1;
  ASSERT_EQ(run(true), 0);
  const std::string wks = read("out.wks");
  EXPECT_TRUE(well_formed_worksheet(wks));
  EXPECT_EQ(wks.substr(0, worksheet_leading_bytes), tmpl.substr(0, worksheet_leading_bytes));
  EXPECT_EQ(wks.substr(wks.size() - worksheet_closing_bytes), tmpl.substr(worksheet_leading_bytes));
  // "N/A" is a label (its column is text), the date a date, the amount a number.
  EXPECT_NE(wks.find(std::string("\x1B" "N/A    \x00", 9)), std::string::npos);
  EXPECT_NE(wks.find(std::string("\x10\x00\x1A\x00\xF2\x01\x00", 7)), std::string::npos);
  EXPECT_NE(wks.find(std::string("\x0E\x00\x0D\x00\xFF\x02\x00", 7)), std::string::npos);
}

}  // namespace
}  // namespace orx::test

namespace orx::test {
namespace {

// ------------------------------------------------------------- the flow

TEST_F(ReportWriterTest, TheWholeFlowToASavedDefinitionAndBack) {
  make_security("ABC");
  make_security("XYZ");
  // The options as shipped (a security report to the screen) plus "save
  // definition" (R) named flow.def; the layout gets Symbol and Name.
  front.press('r');
  front.type("flow.def    ").press(key::enter);
  front.press(key::f10);
  front.press(key::enter);                           // Symbol at 0
  front.press(key::down).press(key::down).press(key::enter);  // Name after it
  front.press(key::f10);
  front.pause_ticks(1).press(key::esc);              // the viewer
  EXPECT_EQ(report_writer(*s, 0), 0);
  const auto out = output();
  ASSERT_GE(out.size(), 10u);
  EXPECT_EQ(out[6], "Symbol  Name");
  EXPECT_EQ(out[9], "ABC     ABC INC");
  EXPECT_EQ(out[10], "XYZ     XYZ INC");
  ASSERT_TRUE(exists("flow.def"));

  // Loading it (Q, the name) runs the same report without the layout.
  remove("temp.rpt");
  // (The window's ticks were not saved with F2: "save" is off again.)
  front.press('q');
  front.type("flow.def    ").press(key::enter);
  front.press(key::f10);
  front.press(key::f10);  // the loaded choices, shown before they run
  front.pause_ticks(1).press(key::esc);
  EXPECT_EQ(report_writer(*s, 0), 0);
  EXPECT_EQ(output(), out);
}

// A loaded definition's choices are what the window shows before the run:
// its output file and its date mode, not the ones the window had.
TEST_F(ReportWriterTest, ALoadedDefinitionsChoicesAreShownBeforeTheyRun) {
  make_security("ABC");
  // Saved with "also to file" mytrn.txt and a from/to range.
  front.press('n').press(key::enter).press(key::enter);
  front.press('s').press(key::alt_b).type("mytrn.txt").press(key::enter);
  front.press('r').press(key::alt_b).type("mytrn.def").press(key::enter);
  front.press(key::f10);
  front.press(key::enter).press(key::f10);  // Symbol
  front.pause_ticks(1).press(key::esc);
  ASSERT_EQ(report_writer(*s, 0), 0);
  ASSERT_TRUE(exists("mytrn.def"));
  ASSERT_TRUE(exists("mytrn.txt"));
  remove("mytrn.txt");

  // Now the window says as of today and mytrn.wks; the definition is loaded.
  front.press('m').press('s').press(key::alt_b).type("mytrn.wks").press(key::enter);
  front.press('q').press(key::alt_b).type("mytrn.def").press(key::enter);
  front.press(key::f10);
  shot_then(key::f10);
  front.pause_ticks(1).press(key::esc);
  ASSERT_EQ(report_writer(*s, 0), 0);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_TRUE(shows(0, "Also to file:   mytrn.txt"));
  // the range ticked again, with the window's own dates (a definition
  // keeps the mode, not the dates)
  EXPECT_TRUE(shows(0, "From  earliest to 06/15/87"));
  EXPECT_EQ(report_option(s->reports, '5'), 1);
  EXPECT_FALSE(shows(0, "Save definition mytrn.def"));  // off: not saved again
  EXPECT_EQ(report_option(s->reports, '7'), 0);
  EXPECT_TRUE(exists("mytrn.txt"));
  EXPECT_FALSE(exists("mytrn.wks"));
  EXPECT_NE(read("mytrn.txt").find("ABC"), std::string::npos);
}

TEST_F(ReportWriterTest, GroupingNeedsALevelOne) {
  // '2' for broker alone: F10 says level 1 is missing; then '1' for
  // portfolio and '2' stays for broker.
  std::string shown;
  front.press('2').press(key::f10);
  front.check([&](const VideoMemory& v) { shown = screen_text(v); }).press(key::esc);
  front.press(key::down).press('1').press(key::f10);
  EXPECT_EQ(grouping_window(*s), key::f10);
  EXPECT_NE(shown.find(line(131)), std::string::npos);
  EXPECT_EQ(s->reports.options[first_group_level_index], 1);
  EXPECT_EQ(s->reports.options[first_group_level_index + 1], 0);
  EXPECT_EQ(s->reports.options[first_group_level_index + 2], -1);
}

}  // namespace
}  // namespace orx::test

namespace orx::test {
namespace {

TEST_F(ReportWriterTest, AKeyWhilePrintingDropsTheRestOfThePage) {
  write_devices("LPT1 = " + path("printer.out") + "\n");
  restart();
  s->settings.page_pause = false;
  s->reports.options['4' - '0'] = 1;
  s->reports.titles = {};
  s->reports.titles[0] = "first line";
  ASSERT_EQ(open_output(*s, 80), 0);
  for (int i = 0; i < 54; ++i) ASSERT_EQ(output_line(*s, "row"), 0);
  // The 60th line flushes the page; the key comes after its first line.
  front.press('x');
  EXPECT_EQ(output_line(*s, "last of the page"), 'x');
  const std::string printed = read("printer.out");
  EXPECT_NE(printed.find("first line"), std::string::npos);
  EXPECT_EQ(printed.find("row"), std::string::npos);
  // Esc then ends the report.
  front.press(key::esc);
  EXPECT_EQ(output_line(*s, "next page"), 27);
  EXPECT_EQ(output_line(*s, "more"), 27);
  finish_output(*s);  // the lines before the Esc still print, none after it
  EXPECT_NE(read("printer.out").find("next page"), std::string::npos);
  EXPECT_EQ(read("printer.out").find("more"), std::string::npos);
}

}  // namespace
}  // namespace orx::test

#include "support/fault_rerun.h"

namespace orx::test {
namespace {

// Every file operation of a printed transaction report with a copy to a
// text file failing in turn: the report stops or goes on, the data set is
// untouched, nothing hangs (the disk dialog is cancelled each time).
TEST_F(ReportWriterTest, FaultsInAReportStopItCleanly) {
  write_devices("LPT1 = " + path("printer.out") + "\n");
  restart();
  make_portfolio("MAIN");
  make_account("ACC1");
  cash("ACC1", "MAIN", "ABC", "S ", "BRK1", 'B', "01/05/88", "Bought ABC", 1000, 100, 10);
  cash("ACC1", "MAIN", "XYZ", "S ", "BRK2", 'B', "01/06/88", "Bought XYZ", 50, 5, 10);
  const std::string cash_before = read("cash.tr");
  int stopped = 0;
  const int fired = for_each_fault(
      *this, FaultKind::IoError, fault_ops::any,
      [&](System& sys) {
        sys.files.dialog = [](bool, std::string_view, std::string_view) { return 'C'; };
        sys.settings.page_pause = false;
        ReportsState& r = sys.reports;
        clear_layout(r);
        CatalogueEntry date{"Date", "Date", "", 8, "(!::*:200:25:8:1)"};
        CatalogueEntry amount{"Amount", "Amount", "", 11, "(!::*:200:52:11:7=|)"};
        add_column(r, date, 0);
        add_column(r, amount, 10);
        r.options['D' - '0'] = 1;
        r.options[';' - '0'] = 1;
        r.options['4' - '0'] = 1;
        r.options['9' - '0'] = 1;
        r.file_names[3] = "copy.txt    ";
        r.start_date = "12/31/30";
        for (int l = 0; l < group_level_count; ++l)
          r.options[static_cast<std::size_t>(first_group_level_index + l)] = -1;
        r.options[first_group_level_index] = 0;  // by broker
        const bool ok = transaction_report(sys) == 0;
        if (!ok) ++stopped;
        return ok;
      },
      [&](bool ok) {
        EXPECT_EQ(read("cash.tr"), cash_before);
        if (ok) {
          EXPECT_NE(read("copy.txt").find("1050.00"), std::string::npos);
        }
      });
  EXPECT_GT(fired, 5);
  EXPECT_GT(stopped, 0);
}

}  // namespace
}  // namespace orx::test

namespace orx::test {
namespace {

TEST_F(ReportWriterTest, TheOutputFileNamedInTheOptionsSurvivesTheCodesWindow) {
  make_portfolio("MAIN");
  make_account("ACC1");
  cash("ACC1", "MAIN", "ABC", "S ", "BRK1", 'B', "01/05/88", "Bought ABC", 1000, 100, 10);
  std::filesystem::copy_file(ORX_DEFAULT_WKS, path("default.wks"));
  // A transaction report (C) also to OUT.WKS (S); every code; Account and
  // Amount; a worksheet shows no viewer.
  front.press('c').press('s').type("OUT.WKS     ").press(key::enter).press(key::f10);
  front.press(key::f10);
  front.press(key::enter).press(key::tab).press(key::down).press(key::enter).press(key::f10);
  EXPECT_EQ(report_writer(*s, 1), 0);
  EXPECT_EQ(s->reports.file_names[3], "OUT.WKS     ");
  ASSERT_TRUE(exists("OUT.WKS"));
  EXPECT_TRUE(well_formed_worksheet(read("OUT.WKS")));
  EXPECT_TRUE(front.script_done());
}

}  // namespace
}  // namespace orx::test

namespace orx::test {
namespace {

TEST_F(ReportWriterTest, TitlesAndHeadersAreEditedOnTheLayoutScreen) {
  // Account at 0 (the cursor goes to 5); Shift-F3: two title lines.
  front.press(key::enter).press(key::shift_f3);
  front.type("First title").press(key::down).type("Second").press(key::f10);
  // F3 at position 5: x over the caption line, Home, Ins at the column's
  // start moves it right; Del inside it is refused (a message).
  front.press(key::f3).type("x").press(key::home).press(key::ins);
  front.press(key::right).press(key::del).press(key::esc);  // the message
  front.press(key::f10).press(key::f10);
  EXPECT_EQ(column_layout_editor(*s, "transact.hed"), key::f10);
  const ReportsState& r = s->reports;
  EXPECT_EQ(r.titles[0].substr(0, 12), "First title ");
  EXPECT_EQ(r.titles[1].substr(0, 7), "Second ");
  ASSERT_EQ(r.columns.size(), 1u);
  EXPECT_EQ(r.columns[0].start, 1);
  EXPECT_EQ(r.headers[0].substr(0, 8), " Acct x ");
  EXPECT_EQ(r.headers[2].substr(0, 6), " ---- ");
}

}  // namespace
}  // namespace orx::test
