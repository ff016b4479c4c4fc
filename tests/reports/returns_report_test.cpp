// The returns report: its row buffer, its period, the text states of a
// return in the shipped layout, and baselines on the demo data set
// (returns_baselines/):
//
//   # what the file covers
//   period FROM TO         the option list's from/to line (FROM "-": blank)
//   as-of DATE             the option list's year-to-date line
//   output
//   the expected lines (trailing blanks and trailing empty lines aside)
//
// ORX_WRITE_BASELINES=1 rewrites the expected lines from what the report wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "portfolio/master_files.h"
#include "portfolio/transactions.h"
#include "reports/definition.h"
#include "reports/report_writer.h"
#include "reports/report_choices.h"
#include "reports/report_output.h"
#include "reports/returns_report.h"
#include "reports/worksheet_reader.h"
#include "reports/baselines.h"
#include "support/system_fixture.h"
#include "ui/keys.h"

namespace orx::test {
namespace {

// Only the three returns vary. The amounts are fixed because the layout test expects them as
// 1000.00, -250.50 and 1400.00, and the symbol and type are padded to the seven and two characters
// the row tests read back.
ReturnRow holding_row(ReturnValue mw, ReturnValue tw, ReturnValue index) {
  ReturnRow r;
  r.portfolio = "GROW";
  r.symbol = "ABC    ";
  r.type = "S ";
  r.name = "ABC Industries";
  r.start_value = 1000;
  r.net_flows = -250.5;
  r.end_value = 1400;
  r.money_weighted = mw;
  r.time_weighted = tw;
  r.index = index;
  return r;
}

// Each return gets a different state, so one row covers a figure and two of the texts.
TEST(ReturnsRow, HoldsTheTextsAndTheNumbersOfTheReturns) {
  const Bytes row = make_return_row(holding_row({ReturnState::value, 12.345},
                                                {ReturnState::no_rate, 0},
                                                {ReturnState::many_rates, 0}));
  // Fatal, because the reads below use fixed offsets that a short row would not hold.
  ASSERT_EQ(row.size(), returns_row::length);
  EXPECT_EQ(get_text(row, 0, 4), "GROW");
  EXPECT_EQ(get_text(row, 5, 7), "ABC    ");
  EXPECT_EQ(get_text(row, 13, 2), "S ");
  EXPECT_EQ(get_text(row, 16, 14), "ABC Industries");
  // These three amounts are exact in binary, so plain equality holds; 12.345 is not, hence the
  // tolerance further down.
  EXPECT_EQ(get_f64(row, returns_row::start_value), 1000);
  EXPECT_EQ(get_f64(row, returns_row::net_flows), -250.5);
  EXPECT_EQ(get_f64(row, returns_row::end_value), 1400);
  // The text is rounded to two decimals and right-justified in eight characters, while the number
  // field keeps 12.345 unrounded.
  EXPECT_EQ(get_text(row, 70, 8), "   12.35");
  EXPECT_EQ(get_text(row, 78, 8), " no rate");
  EXPECT_EQ(get_text(row, 86, 8), " several");
  EXPECT_NEAR(get_f64(row, returns_row::money_weighted), 12.345, 1e-12);
  // A return that is only a text leaves its number blank, never 0.
  EXPECT_TRUE(field_is_blank(row, returns_row::time_weighted, 8));
  EXPECT_TRUE(field_is_blank(row, returns_row::index, 8));
}

// The blank symbol is what marks a total: the row still has type "S " from holding_row, yet its
// type must come out blank and the code GROW must fill the symbol's seven characters. Default-made
// returns read as n/a.
TEST(ReturnsRow, ATotalRowCarriesThePortfolioCodeAndNoType) {
  ReturnRow total = holding_row({}, {}, {});
  total.symbol = "       ";
  total.name = "Growth";
  const Bytes row = make_return_row(total);
  EXPECT_EQ(get_text(row, 5, 7), "GROW   ");
  EXPECT_EQ(get_text(row, 13, 2), "  ");
  EXPECT_EQ(get_text(row, 70, 8), "     n/a");
  // A rate that rounds to nothing shows no sign.
  total.money_weighted = {ReturnState::value, -0.001};
  // At two decimals -0.001 would print as -0.00; the minus must be dropped.
  EXPECT_EQ(get_text(make_return_row(total), 70, 8), "    0.00");
}

TEST(ReturnsPeriod, TheYearToTheAsOfDateOrTheRangeChosen) {
  ReportsState r;
  r.start_date = "03/16/90";
  r.end_date = "12/31/90";
  set_report_option(r, '5', 0);
  ReturnPeriod p = report_return_period(report_choices(r).dates);
  EXPECT_EQ(p.from, "01/01/90");
  EXPECT_EQ(p.to, "03/16/90");
  set_report_option(r, '5', 1);
  p = report_return_period(report_choices(r).dates);
  EXPECT_EQ(p.from, "03/16/90");
  EXPECT_EQ(p.to, "12/31/90");
}

// ------------------------------------------------------ on the demo set

SystemSetup demo_setup() {
  // The system is left unstarted so that a test can first put its files in the data directory;
  // each test then calls start() itself.
  SystemSetup u;
  u.fresh_installation = true;
  u.steps = step::recover | step::display | step::strings | step::capacities | step::master_lists;
  u.start = false;
  return u;
}

// Call this before choose(), or a demo file of the same name would replace the edited one.
// copy_file takes plain files only, so the demo directory must have no subdirectories.
void lay_demo_over(TestSystem& t) {
  for (const auto& e : std::filesystem::directory_iterator(ORX_DEMO_DIR))
    std::filesystem::copy_file(e.path(), t.path(e.path().filename().string()),
                               std::filesystem::copy_options::overwrite_existing);
}

// RETURNS.INF with the dates and the file name as a user leaves them:
// `from` empty chooses the year to `to`; "-" leaves the start date blank.
void choose(TestSystem& t, const std::string& from, const std::string& to,
            const std::string& file = "") {
  std::string inf = t.read("RETURNS.INF");
  if (from.empty()) {
    inf.replace(inf.find("C  As of  ") + 10, 8, to);
  } else {
    inf.replace(inf.find("*C"), 2, " C");
    const std::string first = from == "-" ? std::string(8, ' ') : from;
    inf.replace(inf.find(" D  From           to"), 30, "*D  From  " + first + " to " + to);
  }
  if (!file.empty()) {
    const std::size_t at = inf.find(" G  Also to file:   ");
    inf.replace(at, 1, "*");
    inf.replace(at + 20, 12, (file + std::string(12, ' ')).substr(0, 12));
  }
  t.write("RETURNS.INF", inf);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    // On an all-blank line find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole line
    // is erased.
    l.erase(l.find_last_not_of(' ') + 1);
    out.push_back(l);
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

// Runs the report through its option list (F10) and the viewer (Esc).
int run_report(TestSystem& t) {
  t.start();
  // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns a
  // value.
  EXPECT_EQ(load_transaction_header(*t.s), MasterResult::ok);
  // The keys are queued before the call because returns_report comes back only once the option
  // list and the viewer are done with.
  t.front.press(key::f10).pause_ticks(1).press(27);
  return returns_report(*t.s);
}


void run_baseline(const std::filesystem::path& file) {
  TestSystem t(demo_setup());
  lay_demo_over(t);
  std::ifstream in(file);
  std::vector<std::string> expected;
  std::string from, to;
  bool in_output = false;
  for (std::string line; std::getline(in, line);) {
    // After the output line everything is expected text, even blank lines and those starting with
    // #.
    if (in_output) {
      line.erase(line.find_last_not_of(' ') + 1);
      expected.push_back(line);
      continue;
    }
    // A line of blanks is not empty, so it falls through to the unknown-line failure.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string w;
    words >> w;
    if (w == "output") {
      in_output = true;
    } else if (w == "period") {
      words >> from >> to;
    } else if (w == "as-of") {
      // `from` stays empty here, which makes choose() take the year-to-date line.
      words >> to;
    } else {
      FAIL() << file << ": unknown line " << line;
    }
  }
  while (!expected.empty() && expected.back().empty()) expected.pop_back();
  ASSERT_FALSE(to.empty()) << file;
  choose(t, from, to);
  ASSERT_EQ(run_report(t), 0) << file;
  const std::vector<std::string> got = lines_of(t.read("temp.rpt"));
  expect_baseline(file, expected, got);
}

// With a wrong or empty directory no baseline would be registered and the run would still pass;
// this test makes that show.
TEST(ReturnsBaselines, ThereAreSome) { EXPECT_GE(baseline_files(ORX_RETURNS_BASELINE_DIR).size(), 2u); }

// One instance runs one baseline file. The path comes through the constructor, which the TEST
// macros do not allow, so TestBody is overridden by hand.
class ReturnsBaseline : public ::testing::Test {
 public:
  explicit ReturnsBaseline(std::filesystem::path p) : path_(std::move(p)) {}
  void TestBody() override { run_baseline(path_); }

 private:
  std::filesystem::path path_;
};

// The initialiser runs before main, so the tests exist by the time gtest runs them. gtest owns and
// deletes the test the factory makes.
const bool registered = register_baselines(
    "ReturnsBaseline", ORX_RETURNS_BASELINE_DIR, [](std::filesystem::path p) -> ::testing::Test* { return new ReturnsBaseline(std::move(p)); });

// The texts of the returns stand in their columns of the shipped layout,
// right-justified as the numbers are.
TEST(ReturnsLayout, TextReturnsStandInTheirColumns) {
  TestSystem t(demo_setup());
  t.start();
  System& s = *t.s;
  clear_layout(s.reports);
  ASSERT_EQ(load_definition(s, returns_definition), 0);
  ASSERT_EQ(open_output(s, 80), 0);
  const ReturnRow rows[] = {
      holding_row({ReturnState::no_rate, 0}, {ReturnState::value, -3.5}, {ReturnState::value, 7}),
      holding_row({ReturnState::many_rates, 0}, {ReturnState::no_data, 0}, {ReturnState::value, 7}),
  };
  for (const ReturnRow& r : rows) {
    const Bytes b = make_return_row(r);
    s.reports.row_buffer.assign(b.begin(), b.end());
    // The row is padded with blanks to the full buffer size.
    s.reports.row_buffer.resize(row_buffer_bytes, ' ');
    ASSERT_EQ(output_row(s, 0, 0), 0);
  }
  t.front.pause_ticks(1).press(27);
  ASSERT_EQ(finish_output(s), 0);
  const auto lines = lines_of(t.read("temp.rpt"));
  ASSERT_GE(lines.size(), 2u);
  // The rows are the last two lines, whatever headings stand above, because lines_of has dropped
  // the empty lines at the end.
  const std::string& a = lines[lines.size() - 2];
  const std::string& b = lines[lines.size() - 1];
  // The amounts end at character 56 and three returns of eight characters follow, which makes 80.
  EXPECT_EQ(a, "ABC     ABC Industries     1000.00    -250.50    1400.00 no rate   -3.50    7.00");
  EXPECT_EQ(b, "ABC     ABC Industries     1000.00    -250.50    1400.00 several     n/a    7.00");
}

TEST(ReturnsReport, AWorksheetHoldsTheValuesAsNumbers) {
  TestSystem t(demo_setup());
  lay_demo_over(t);
  std::filesystem::copy_file(ORX_DEFAULT_WKS, t.path("default.wks"));
  choose(t, "01/01/89", "03/16/90", "RETURNS.WKS");
  ASSERT_EQ(run_report(t), 0);
  ASSERT_TRUE(t.exists("RETURNS.WKS"));
  const std::string bytes = t.read("RETURNS.WKS");
  const Worksheet sheet = read_worksheet(Bytes(bytes.begin(), bytes.end()));
  ASSERT_EQ(sheet.damage, "");
  // Each row's values are number cells; the portfolio's total row is
  // keyed by its code, and the returns stay as their texts.
  bool total_row = false, value_number = false, return_label = false;
  for (const WorksheetCell& c : sheet.cells) {
    // A prefix match, so padding after the code does not matter.
    if (c.column == 0 && c.kind == CellKind::label && c.text.rfind("GROW", 0) == 0) total_row = true;
    // Above zero, so that a zero cell cannot pass for a value.
    if (c.column == 4 && c.kind == CellKind::number && c.value > 0) value_number = true;
    if (c.column == 5 && c.kind == CellKind::label) return_label = true;
  }
  EXPECT_TRUE(total_row);
  EXPECT_TRUE(value_number);
  EXPECT_TRUE(return_label);
}

// Selected portfolios (those whose include flag is YES) to the printer:
// no file, no viewer, the printer gets the chosen portfolios only.
TEST(ReturnsReport, SelectedPortfoliosGoToThePrinter) {
  TestSystem t(demo_setup());
  lay_demo_over(t);
  // The printer port is directed to a file, which the test can then read.
  t.write_devices("LPT1 = " + t.path("printer.out") + "\n");
  choose(t, "01/01/89", "03/16/90");
  std::string inf = t.read("RETURNS.INF");
  // In each pair the old tick is cleared as the new one is set, leaving a single choice ticked.
  inf.replace(inf.find("*A  All"), 2, " A");
  inf.replace(inf.find(" B  Selected"), 2, "*B");
  inf.replace(inf.find("*E  To the screen"), 2, " E");
  inf.replace(inf.find(" F  To the printer"), 2, "*F");
  t.write("RETURNS.INF", inf);
  t.start();
  System& s = *t.s;
  // No key is queued for a pause between pages.
  s.settings.page_pause = false;
  // Done after start(), when the portfolios are loaded. Codes are compared with their padding,
  // hence "INC ".
  for (PortfolioRecord& p : s.portfolio.master.portfolios)
    set_included(p, code(p) == "GROW" || code(p) == "INC ");
  t.front.press(key::f10);
  ASSERT_EQ(returns_report(s), 0);
  EXPECT_FALSE(t.exists("temp.rpt"));
  const std::string printed = t.read("printer.out");
  EXPECT_NE(printed.find("Portfolio: GROW"), std::string::npos) << printed;
  EXPECT_NE(printed.find("Portfolio: INC"), std::string::npos);
  EXPECT_EQ(printed.find("Portfolio: RET"), std::string::npos);
  EXPECT_EQ(printed.find("Portfolio: RISK"), std::string::npos);
}

// The report hands back the key code of Esc, 27, where a finished report gives 0.
TEST(ReturnsReport, EscInTheOptionListMakesNoReport) {
  TestSystem t(demo_setup());
  lay_demo_over(t);
  t.start();
  t.front.press(27);
  EXPECT_EQ(returns_report(*t.s), 27);
  EXPECT_FALSE(t.exists("temp.rpt"));
}

TEST(ReturnsReport, APeriodBackwardsIsRefusedWithAMessage) {
  TestSystem t(demo_setup());
  lay_demo_over(t);
  choose(t, "03/16/90", "01/01/90");
  t.start();
  std::string shown;
  // The screen is captured while the message is still up; the space then dismisses it. The result
  // is 27, the same as for Esc in the option list.
  t.front.press(key::f10)
      .pause_ticks(1)
      .check([&](const VideoMemory& v) { shown = screen_text(v); })
      .press(' ');
  EXPECT_EQ(returns_report(*t.s), 27);
  EXPECT_NE(shown.find("THE RETURNS CANNOT BE FIGURED"), std::string::npos) << shown;
  EXPECT_FALSE(t.exists("temp.rpt"));
}

// A damaged history is said first, in the history's own words; then the
// report says it cannot figure the returns.
TEST(ReturnsReport, ADamagedHistoryIsShownBeforeTheRefusal) {
  TestSystem t(demo_setup());
  lay_demo_over(t);
  choose(t, "01/01/89", "03/16/90");
  t.put_record("HISTORY.LST", 0, 53, "999", 10);
  t.start();
  std::vector<std::string> shown;
  t.front.press(key::f10).pause_ticks(1);
  for (int i = 0; i < 2; ++i)
    t.front.check([&](const VideoMemory& v) { shown.push_back(screen_text(v)); }).press(' ');
  EXPECT_EQ(returns_report(*t.s), 27);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[0].find("HISTORY.LST: the number of days kept is damaged"), std::string::npos)
      << shown[0];
  EXPECT_NE(shown[1].find("THE RETURNS CANNOT BE FIGURED: THE PRICE HISTORY CANNOT BE READ"),
            std::string::npos)
      << shown[1];
  EXPECT_TRUE(t.front.script_done());
  EXPECT_FALSE(t.exists("temp.rpt"));
}

}  // namespace
}  // namespace orx::test
