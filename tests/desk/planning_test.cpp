// The planning calculators: their figures, their forms on the screen, the
// withdrawal schedule and the menu, with the shipped screen strings.
#include "desk/planning.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "system/system.h"
#include "platform/headless.h"
#include "platform/pc.h"
#include "ui/help_topics.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace orx {
namespace {

// Reads data/screen.inf below ORX_SOURCE_DIR, or below the working directory when the variable is
// unset. A file that cannot be opened gives no lines and a failed parse gives an empty set;
// neither is reported here, only by the tests that go on to use the strings.
ScreenStrings shipped_strings() {
  const char* root = std::getenv("ORX_SOURCE_DIR");
  std::ifstream in(std::string(root ? root : ".") + "/data/screen.inf", std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  auto parsed = parse_screen_strings(lines);
  return parsed ? *parsed : ScreenStrings{};
}

std::array<std::string, 10> shipped_templates() {
  const ScreenStrings strings = shipped_strings();
  std::array<std::string, 10> t;
  // The templates are ten consecutive strings. at() throws when the set is too short, so missing
  // strings fail the test instead of reading past the end.
  for (std::size_t i = 0; i < t.size(); ++i)
    t[i] = expand_layout_text(strings.strings.at(schedule_template_strings + i));
  return t;
}

TEST(PlanningFigures, FormulaCalculators) {
  // The yearly rate is split over the periods its letter stands for: 12 percent with M is 1
  // percent applied 12 times a year, 36.5 with D is 0.1 percent applied 365 times, 8 with Q is 2
  // percent applied 4 times.
  EXPECT_DOUBLE_EQ(growth_value(1000, 12, 'M', 1), 1000 * std::pow(1.01, 12));
  EXPECT_DOUBLE_EQ(growth_value(1000, 10, 'A', 2), 1210);
  EXPECT_NEAR(growth_value(1000, 36.5, 'D', 1), 1000 * std::pow(1.001, 365), 1e-9);
  EXPECT_DOUBLE_EQ(growth_value(1000, 8, 'Q', 1), 1000 * std::pow(1.02, 4));
  // Discounting divides: 1000 / 1.1^2 = 826.446. Grossing up divides by what is left after the
  // percentage, 7 / 0.72 = 9.7222; at 100 percent nothing is left to divide by, hence NaN.
  EXPECT_NEAR(present_value(1000, 10, 2), 826.446, 0.001);
  EXPECT_NEAR(gross_up(7, 28), 9.7222, 0.0001);
  EXPECT_TRUE(std::isnan(gross_up(7, 100)));
  EXPECT_EQ(compounding_periods('X'), 0);
}

TEST(PlanningFigures, WorksheetTotalsAndAnalysis) {
  std::array<WorksheetRow, worksheet_rows> rows{};
  rows[0] = {100, 10, 0};
  rows[1] = {100, 20, 0};
  rows[2] = {0, 55, 0};     // a price alone does not count
  rows[4] = {50, 0, 0};     // counts, buys nothing: no price
  // The call also writes the units back into the rows, amount / price: 100 / 10 = 10 and 100 / 20
  // = 5. Rows 0, 1 and 4 have an amount, so three count and the amounts add up to 250.
  const WorksheetTotals t = worksheet_totals(rows);
  EXPECT_EQ(t.count, 3);
  EXPECT_DOUBLE_EQ(rows[0].units, 10);
  EXPECT_DOUBLE_EQ(rows[1].units, 5);
  EXPECT_DOUBLE_EQ(rows[4].units, 0);
  EXPECT_DOUBLE_EQ(t.amount, 250);
  EXPECT_DOUBLE_EQ(t.units, 15);
  EXPECT_DOUBLE_EQ(t.last_price, 0) << "the last counted row, here row 4";

  std::array<WorksheetRow, worksheet_rows> two{};
  two[0] = {100, 10, 0};
  two[1] = {100, 20, 0};
  const auto a = worksheet_analysis(worksheet_totals(two));
  // In order: mean price (10 + 20) / 2 = 15, cost per unit 200 / 15 = 13.33, units 10 + 5 = 15,
  // amount 200, value at the last price 15 * 20 = 300, and gain (300 - 200) / 200 = 50 percent.
  EXPECT_DOUBLE_EQ(a[0], 15);
  EXPECT_NEAR(a[1], 13.333, 0.001);
  EXPECT_DOUBLE_EQ(a[2], 15);
  EXPECT_DOUBLE_EQ(a[3], 200);
  EXPECT_DOUBLE_EQ(a[4], 300);
  EXPECT_DOUBLE_EQ(a[5], 50);

  // Rows left empty between purchases: the value is taken at the price of
  // the last counted row (row 5), not of row count - 1 (row 1, empty).
  std::array<WorksheetRow, worksheet_rows> gaps{};
  gaps[0] = {100, 10, 0};
  gaps[5] = {100, 20, 0};
  const auto g = worksheet_analysis(worksheet_totals(gaps));
  EXPECT_DOUBLE_EQ(g[4], 300);
  EXPECT_DOUBLE_EQ(g[5], 50);

  std::array<WorksheetRow, worksheet_rows> none{};
  const auto n = worksheet_analysis(worksheet_totals(none));
  // With no row counted, the averages, the value and the gain have nothing to rest on and must be
  // NaN, which the form shows as N.A. Figures 2 and 3 are plain sums and are not tested here.
  for (int i : {0, 1, 4, 5}) EXPECT_TRUE(std::isnan(n[static_cast<std::size_t>(i)])) << i;
}

// ------------------------------------------------------- the schedule

struct Schedule : ::testing::Test {
  NumberSettings numbers;
  // Read anew for each test, since gtest builds a fresh fixture every time.
  std::array<std::string, 10> templates = shipped_templates();

  std::vector<std::string> build(double a, double b, double c, double d) {
    return withdrawal_schedule(numbers, templates, a, b, c, d);
  }
};

TEST_F(Schedule, AGrowingBalanceRunsToTheLineLimit) {
  const auto lines = build(10000, 10, 5, 0);
  // Nine heading lines and 91 years make up the limit of 100 lines.
  ASSERT_EQ(lines.size(), 100u);
  for (const auto& l : lines) EXPECT_EQ(l.size(), 80u);
  EXPECT_EQ(lines[2].substr(41, 12), "    10000.00");
  EXPECT_EQ(lines[3].substr(22, 7), " 10.00%");
  EXPECT_EQ(lines[3].substr(62, 7), "  5.00%");
  // The withdrawal is taken from the opening balance, not from the grown one: 5 percent of 10000
  // is 500, not 550, which leaves 11000 - 500 = 10500.
  EXPECT_EQ(lines[9].substr(0, 66),
            "        1        1000.00      11000.00        500.00      10500.00");
  EXPECT_EQ(lines[99].substr(6, 3), " 91") << "year 91 on the last line";
  EXPECT_NE(lines[3].find("Yearly withdrawal"), std::string::npos);
  EXPECT_EQ(lines[5].substr(5, 4), "Year");
}

TEST_F(Schedule, AFixedWithdrawalEndsBeforeTheFirstYearAtOrBelowZero) {
  const auto lines = build(10000, 10, 99, 2000);  // d replaces c: 20 percent
  EXPECT_NE(lines[3].find("Fixed yearly withdrawal"), std::string::npos);
  EXPECT_EQ(lines[3].substr(22, 7), " 10.00%");
  EXPECT_EQ(lines[3].substr(63, 12), "     2000.00");
  EXPECT_EQ(lines[9].substr(0, 66),
            "        1        1000.00      11000.00       2000.00       9000.00");
  // Year n stands on line n + 8. Year 7 opens with 2284.39, grows by 228.44 to 2512.83 and keeps
  // 512.83 after the withdrawal; year 8 would reach only 564.11 before 2000 is taken.
  EXPECT_EQ(lines[15].substr(0, 66),
            "        7         228.44       2512.83       2000.00        512.83");
  EXPECT_EQ(lines[16], std::string(80, ' ')) << "year 8 would close below zero";
}

TEST_F(Schedule, NothingToWithdrawFrom) {
  // The second case is the delicate one: expressing a fixed 100 as a percentage of a balance of 0
  // would divide by zero, and the result must not get into the heading.
  for (const auto& lines : {build(0, 10, 5, 0), build(0, 10, 0, 100)}) {
    EXPECT_EQ(lines[9], std::string(80, ' '));
    for (const auto& l : lines) {
      EXPECT_EQ(l.find("nan"), std::string::npos);
      EXPECT_EQ(l.find("inf"), std::string::npos);
    }
  }
}

// --------------------------------------------------------- the screens

struct PlanningScreen : ::testing::Test {
  // The order of these members matters: each one is built on those declared above it.
  VirtualClock clock;
  HeadlessFrontEnd front{&clock};
  Pc pc{front, clock};
  System s{pc};

  void SetUp() override {
    s.screens = shipped_strings();
    init_display(s);
    open_base_window(s);
  }
  // Keys and checks are queued before the calculator runs. A script with something left over means
  // the calculator returned early and some checks never ran.
  void TearDown() override { EXPECT_TRUE(front.script_done()) << front.keys_left() << " keys left"; }
  // A calculator's interior (row, col), n cells, as it is shown now.
  std::string at(int row, int col, int n) const { return row_bytes(pc.video, row + 2, col + 1, n); }
  // Types a number into the current field, over whatever it held.
  void enter(const std::string& text) { front.press(key::alt_b).type(text).press(key::enter); }
  void expect_at(int row, int col, std::string text) {
    // The check runs later, once the calculator has read the script this far, so the row, column
    // and text are captured by value.
    front.check([row, col, text](const VideoMemory& v) {
      EXPECT_EQ(row_bytes(v, row + 2, col + 1, static_cast<int>(text.size())), text)
          << "at " << row << ", " << col;
    });
  }
};

TEST_F(PlanningScreen, GrowthShowsTheSentence) {
  enter("1000");
  enter("12");
  enter("M");
  enter("1");
  // Figures are centred in their gaps with underscores, an odd spare cell going to the right:
  // 12.00 in eight cells gets one before and two after.
  expect_at(7, 2, "__1000__");
  expect_at(7, 19, "_12.00__");
  expect_at(8, 12, "__monthly__");
  expect_at(9, 2, "1_");
  // 1000 * 1.01^12 = 1126.825, shown with two decimals.
  expect_at(10, 3, "___1126.83___");
  front.press(key::esc);
  EXPECT_EQ(growth_calculator(s), key::esc);
  EXPECT_EQ(screen_text(pc.video).find("GROWTH"), std::string::npos) << "window closed";
}

// The display multiplier scales stored values; a calculator's typed figures
// are not stored values, so 1000 at 10 % for 2 years is 1210 under any
// multiplier, and the user's multiplier is back when the calculator closes.
TEST_F(PlanningScreen, TheDisplayMultiplierLeavesTypedFiguresAsTheyAre) {
  s.numbers.value_multiplier = 6.0;
  enter("1000");
  enter("10");
  enter("A");
  enter("2");
  expect_at(7, 19, "_10.00__");
  expect_at(10, 3, "___1210.00___");
  front.press(key::esc);
  EXPECT_EQ(growth_calculator(s), key::esc);
  EXPECT_EQ(s.numbers.value_multiplier, 6.0);

  // This form has no compounding letter, so three entries complete it: 1000 / 1.1^2 = 826.45.
  enter("1000");
  enter("10");
  enter("2");
  expect_at(10, 3, "___826.45____");
  front.press(key::esc);
  EXPECT_EQ(present_value_calculator(s), key::esc);
  EXPECT_EQ(s.numbers.value_multiplier, 6.0);
}

TEST_F(PlanningScreen, AnUnknownCompoundingLetterIsAnnualAndAskedAgain) {
  // Two tabs pass the amount and the percentage and land on the letter.
  front.press(key::tab).press(key::tab);
  enter("X");
  expect_at(4, 24, "A");
  expect_at(8, 12, "_annually__");
  enter("Q");  // still on the letter
  expect_at(8, 12, "_quarterly_");
  front.press(key::esc);
  EXPECT_EQ(growth_calculator(s), key::esc);
}

TEST_F(PlanningScreen, PresentValue) {
  // Stands for the caller's topic: the calculator shows 41 while open and must give 40 back, even
  // when ALT-X ends it.
  push_help_topic(s, 40);
  enter("1000");
  enter("10");
  enter("2");
  expect_at(10, 3, "___826.45____");
  expect_at(8, 1, "_10.00__");
  expect_at(8, 16, "2_");
  expect_at(9, 1, "__1000__");
  front.check([this](const VideoMemory&) { EXPECT_EQ(help_topic(s), 41); });
  front.press(key::alt_x);
  EXPECT_EQ(present_value_calculator(s), key::alt_x);
  EXPECT_EQ(help_topic(s), 40);
}

TEST_F(PlanningScreen, GrossUpAndAHundredPercent) {
  enter("7");
  enter("28");
  expect_at(7, 1, "__9.72__");
  expect_at(5, 21, "__7.00__");
  expect_at(8, 1, "_28.00__");
  front.press(key::shift_tab);  // back to the percentage
  enter("100");
  // The NaN from gross_up must reach the screen as N.A., not as a number.
  expect_at(7, 1, "__N.A.__");
  front.press(key::f5);
  EXPECT_EQ(gross_up_calculator(s), key::f5) << "a quick-view key ends the calculator";
}

TEST_F(PlanningScreen, WorksheetRowsTotalsAndAnalysis) {
  // The analysis window's interior starts at screen row 11, column 36.
  const auto analysis = [this](int row, std::string text) {
    // The figures start 28 cells into the analysis window; its rows 2 to 7 hold results 0 to 5 of
    // worksheet_analysis.
    front.check([row, text](const VideoMemory& v) {
      EXPECT_EQ(row_bytes(v, row + 11, 28 + 36, 11), text) << "analysis row " << row;
    });
  };
  front.type("?");  // nothing counted yet
  analysis(2, "       N.A.");
  analysis(3, "       N.A.");
  analysis(6, "       N.A.");
  analysis(7, "       N.A.");
  front.press(key::enter);  // closes the analysis
  expect_at(16, 11, "       N.A.");
  enter("100");
  enter("10");
  // Down moves on to the next row, so the following two entries are the second purchase's amount
  // and price.
  front.press(key::down);
  enter("100");
  enter("20");
  expect_at(5, 23, "      10.00");
  expect_at(6, 23, "       5.00");
  // The totals line holds the amount, the mean price (10 + 20) / 2 and the units 10 + 5; the last
  // two are both 15 here only by the choice of figures.
  expect_at(16, 2, "  200.00");
  expect_at(16, 11, "      15.00");
  expect_at(16, 23, "      15.00");
  front.type("?");
  analysis(2, "      15.00");
  analysis(3, "      13.33");
  analysis(4, "      15.00");
  analysis(5, "     200.00");
  analysis(6, "     300.00");
  analysis(7, "      50.00");
  front.press(key::esc);  // any key closes the analysis
  front.press(key::esc);
  EXPECT_EQ(averaging_worksheet(s), key::esc);
}

TEST_F(PlanningScreen, WithdrawalScheduleShowsInTheTextWindow) {
  enter("10000");
  enter("10");
  // Down skips the withdrawal percentage, so 2000 goes into the fixed amount.
  front.press(key::down);
  enter("2000");
  front.type("?");
  front.check([](const VideoMemory& v) {
    const std::string text = screen_text(v);
    EXPECT_NE(text.find("Systematic Withdrawal"), std::string::npos);
    EXPECT_NE(text.find("SYSTEMATIC WITHDRAWAL SCHEDULE"), std::string::npos);
    // The closing balance of year 1, 10000 + 1000 - 2000, proves that the typed figures reached
    // the schedule.
    EXPECT_NE(text.find("9000.00"), std::string::npos);
  });
  front.press(key::esc);  // the text window
  front.press(key::esc);  // the form
  EXPECT_EQ(withdrawal_calculator(s), key::esc);
  // The text window must not leave these flags set: a set memo_pad flag keeps ALT-M from opening
  // the pad.
  EXPECT_FALSE(s.keys.busy.memo_pad);
  EXPECT_FALSE(s.keys.busy.file_directory);
}

TEST_F(PlanningScreen, MenuRunsItemsAndPassesKeysOn) {
  int f5_runs = 0;
  // Stands in for the F5 screen. Its Esc closes only that screen; the menu stays open and reads
  // on.
  s.keys.quick_view.f5 = [&] {
    ++f5_runs;
    return KeyCode{key::esc};
  };
  const std::string before = screen_text(pc.video);
  // Enter on the second item, Esc back; a quick-view key from a calculator
  // runs its screen; ALT-X in a calculator leaves the menu.
  front.check([this](const VideoMemory&) {
    EXPECT_EQ(row_attrs(pc.video, 2, 1, 1), "4F");  // item 0 highlighted
  });
  front.press(key::down).press(key::enter);
  front.check([this](const VideoMemory&) { EXPECT_EQ(help_topic(s), 41); });
  front.press(key::esc);
  // A letter picks its item at once. F5 ends the calculator, the menu runs the hook, and topic 40
  // shows that the menu is back in front.
  front.type("T").press(key::f5);
  front.check([this](const VideoMemory&) { EXPECT_EQ(help_topic(s), 40); });
  // Item letters work in lower case too.
  front.type("d").press(key::alt_x);
  EXPECT_EQ(planning_menu(s, 1), key::alt_x);
  EXPECT_EQ(f5_runs, 1);
  EXPECT_EQ(screen_text(pc.video), before);

  front.type("P").press(key::f5);
  // With 0 as the second argument the menu does not run the quick view itself but returns F5, so
  // the count stays at 1.
  EXPECT_EQ(planning_menu(s, 0), key::f5) << "not from the main menu: the caller's key";
  EXPECT_EQ(f5_runs, 1);
}

}  // namespace
}  // namespace orx
