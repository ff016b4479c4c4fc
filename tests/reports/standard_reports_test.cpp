// The standard reports: the row buffers (income sums by code and
// qualifier, the price-history change, the share of a portfolio), the
// edge cases of the walks on small data sets, and the baselines of the
// eight reports on the demo data set (std_baselines/):
//
//   # what the file covers
//   report NAME WHICH      holdings-by-portfolio, transactions, income,
//                          holdings-by-security or price-history; WHICH 0 or 1
//   dates START [END]      one date: as of; two: a range ("-": a blank start)
//   output
//   the expected lines (trailing blanks and trailing empty lines aside)
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/text.h"
#include "portfolio/master_files.h"
#include "portfolio/transactions.h"
#include "prices/history.h"
#include "reports/reports.h"
#include "reports/baselines.h"
#include "reports/standard_reports.h"
#include "report_writer_fixture.h"
#include "ui/keys.h"

namespace orx::test {
namespace {

// ------------------------------------------------------------ rows

TEST(IncomeRow, EachAmountGoesToTheSumsOfItsCodeAndQualifier) {
  struct Case {
    int which;
    char code;
    char qualifier;
    std::array<double, 5> sums;  // after adding 10
  };
  const Case cases[] = {
      {0, 'I', 'L', {10, 10, 10, 0, 0}}, {0, 'I', 'M', {10, 10, 0, 0, 0}},
      {0, 'I', 'N', {10, 0, 10, 0, 0}},  {0, 'I', 'O', {0, 10, 10, 0, 0}},
      {0, 'I', 'P', {10, 0, 0, 0, 0}},   {0, 'I', 'Q', {0, 10, 0, 0, 0}},
      {0, 'I', 'R', {0, 0, 10, 0, 0}},   {0, 'I', ' ', {0, 0, 0, 0, 10}},
      {0, 'I', 'X', {0, 0, 0, 0, 10}},   {0, 'A', 'L', {0, 0, 0, 10, 0}},
      {0, 'D', 'L', {0, 0, 0, 0, 0}},    {1, 'G', ' ', {0, 10, 0, 0, 0}},
      {1, 'R', 'L', {0, 0, 10, 0, 0}},   {1, 'D', 'Q', {10, 0, 0, 0, 0}},
      {1, 'D', ' ', {0, 0, 0, 10, 0}},   {1, 'I', 'L', {0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Bytes row = make_income_row("ABC");
    const bool added = add_income(row, c.which, c.code, c.qualifier, 10);
    bool any = false;
    for (int n = 1; n <= 5; ++n) {
      EXPECT_EQ(income_sum(row, n), c.sums[static_cast<std::size_t>(n - 1)])
          << c.which << c.code << c.qualifier << " sum " << n;
      any = any || c.sums[static_cast<std::size_t>(n - 1)] != 0;
    }
    EXPECT_EQ(added, any) << c.which << c.code << c.qualifier;
  }
}

TEST(HistoryRow, ChangeIsAgainstThePreviousCloseAndBlankAfterAZeroClose) {
  const Bytes first = make_history_row({"03/01/90", 50, 51, 49, 1000}, nullptr);
  EXPECT_EQ(get_f64(first, history_row::change), 0);
  EXPECT_EQ(get_f64(first, history_row::percent_change), 0);
  const double previous = 40;
  const Bytes next = make_history_row({"03/02/90", 50, 51, 49, 1000}, &previous);
  EXPECT_EQ(get_f64(next, history_row::change), 10);
  EXPECT_EQ(get_f64(next, history_row::percent_change), 25);  // 10 of 40, not of 50
  EXPECT_EQ(get_text(next, 0, 8), "03/02/90");
  const double zero = 0;
  const Bytes after_zero = make_history_row({"03/05/90", 5, 5, 5, 0}, &zero);
  EXPECT_EQ(get_f64(after_zero, history_row::change), 5);
  EXPECT_TRUE(field_is_blank(after_zero, history_row::percent_change, 8));
}

TEST(HoldingRow, ShareOfAPortfolioWorthNothingIsZero) {
  HoldingRecord h;
  set_market_value(h, 250);
  EXPECT_EQ(get_f64(make_holding_row(h, 1000), holding_row::share), 25);
  EXPECT_EQ(get_f64(make_holding_row(h, 0), holding_row::share), 0);
  EXPECT_EQ(holding_share(-5, 0), 0);
}

// ------------------------------------------------- reports on small sets

class StandardReportTest : public ReportWriterTest {
 protected:
  StandardReportTest() {
    copy_shipped("RPT.INF");
    for (const char* f : {"HOLDPORT.DEF", "HOLDSEC.DEF", "INCOME.DEF", "PRICEHST.DEF"})
      copy_shipped(f);
  }
  // Sets the holding's amounts in the portfolio's .sym file (with no lots
  // behind them: the data-set check at the end is off).
  void holding(const std::string& portfolio, const std::string& sym, double q, double c,
               double mv, double inc = 0) {
    const int p = find_portfolio(*s, pad(portfolio, 4));
    const int i = find_security(*s, pad(sym, 7));
    ASSERT_GE(p, 0);
    ASSERT_GE(i, 0);
    const SecurityRecord& sec = s->portfolio.master.securities[static_cast<std::size_t>(i)];
    HoldingRecord h = new_holding_record(sec);
    set_quantity(h, q);
    set_cost(h, c);
    set_market_value(h, mv);
    set_unrealized_gain(h, mv - c);
    set_income(h, inc);
    set_total_gain(h, mv - c + inc);
    ASSERT_EQ(write_holding(*s, p, h), 0);
    check_at_end = false;
  }
  // Runs a report through its option list (F10) and the viewer (Esc).
  std::vector<std::string> report(const std::function<int()>& run) {
    front.press(key::f10).pause_ticks(1).press(27);
    EXPECT_EQ(run(), 0);
    return output();
  }
  static bool has(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }
};

TEST_F(StandardReportTest, EmptyHoldingsPrintNothingAndIncomeAloneCountsOnlyByPortfolio) {
  make_portfolio("P1");
  make_portfolio("P2");
  make_security("ABC", "S ");
  make_security("XYZ", "S ");
  holding("P1", "ABC", 10, 100, 150);
  holding("P1", "XYZ", 0, 0, 0, 12.5);  // income only
  // P2 holds nothing at all.
  const auto by_portfolio = report([&] { return holdings_by_portfolio_report(*s, 0); });
  EXPECT_TRUE(has(by_portfolio, "Portfolio: P1"));
  EXPECT_FALSE(has(by_portfolio, "Portfolio: P2"));
  EXPECT_TRUE(has(by_portfolio, "XYZ     XYZ INC"));
  const auto by_security = report([&] { return holdings_by_security_report(*s); });
  EXPECT_TRUE(has(by_security, "Security: ABC INC"));
  EXPECT_FALSE(has(by_security, "XYZ INC"));
  EXPECT_FALSE(has(by_security, "P2"));
}

TEST_F(StandardReportTest, APortfolioWorthNothingShowsAShareOfZero) {
  make_portfolio("P1");
  make_security("ABC", "S ");
  holding("P1", "ABC", 10, 100, 0);
  const auto lines = report([&] { return holdings_by_portfolio_report(*s, 0); });
  ASSERT_TRUE(has(lines, "ABC     ABC INC"));
  for (const std::string& l : lines)
    if (l.rfind("ABC ", 0) == 0) {
      EXPECT_EQ(l.substr(72), "   0.00") << l;
    }
}

TEST_F(StandardReportTest, IncomeSumsByQualifier) {
  make_portfolio("P1");
  make_security("ABC", "S ");
  make_account("AA");
  cash("AA", "P1", "ABC", "S ", "AA", 'I', "01/05/87", "INCOME", 100);
  cash("AA", "P1", "ABC", "S ", "AA", 'I', "01/06/87", "OTHER", 7);
  // The qualifiers: the cash register sets none, so set them on disk.
  std::vector<CashRecord> records;
  ASSERT_EQ(load_cash_records(*s, s->portfolio.master.accounts[0], records), MasterResult::ok);
  ASSERT_EQ(records.size(), 2u);
  put_record("cash.tr", record_number(records[0]), static_cast<int>(cash_layout::length), "L", 24);
  put_record("cash.tr", record_number(records[1]), static_cast<int>(cash_layout::length), "Z", 24);
  const auto lines = report([&] { return income_report(*s, 0); });
  // Sums 1, 2 and 3 hold the L amount; the Z amount is other income.
  EXPECT_TRUE(has(lines, "ABC     ABC INC              100.00     100.00     100.00       7.00       0.00"))
      << ::testing::PrintToString(lines);
}

TEST_F(StandardReportTest, PriceHistorySkipsEmptySlotsAndStartsTheRangeAtZero) {
  make_security("ABC", "S ");
  HistoryEntry e;
  e.rec = new_history_entry();
  set_field_text(e.rec, history_layout::symbol, pad("ABC", 7));
  set_field_text(e.rec, history_layout::type, "S ");
  set_history_start_date(e.rec, "03/01/90");  // a Thursday
  ASSERT_EQ(add_history_entry(*s, e), 0);
  ASSERT_EQ(write_day(*s, e, 0, HistoryDay{40, 41, 39, 100}), 0);
  ASSERT_EQ(write_day(*s, e, 1, HistoryDay{50, 51, 49, 200}), 0);
  // slot 2 (03/05/90) stays empty
  ASSERT_EQ(write_day(*s, e, 3, HistoryDay{45, 46, 44, 300}), 0);
  s->reports.start_date = "03/02/90";
  s->reports.end_date = "03/06/90";
  std::string rpt = read("RPT.INF");
  rpt.replace(rpt.find("*H"), 2, " H");
  rpt.replace(rpt.find(" I  From           to"), 30, "*I  From  03/02/90 to 03/06/90");
  write("RPT.INF", rpt);
  const auto lines = report([&] { return price_history_report(*s); });
  std::vector<std::string> days;
  for (const std::string& l : lines)
    if (l.size() > 8 && l[2] == '/' && l[5] == '/') days.push_back(l);
  ASSERT_EQ(days.size(), 2u) << ::testing::PrintToString(lines);
  EXPECT_EQ(days[0].substr(0, 42), "03/02/90        50.00        0.00     0.00");
  EXPECT_EQ(days[1].substr(0, 42), "03/06/90        45.00       -5.00   -10.00");
}

TEST_F(StandardReportTest, AMissingDefinitionOrEscEndsTheReportBeforeAnyOutput) {
  s->files.dialog = [](bool, std::string_view, std::string_view) { return 'C'; };
  remove("HOLDPORT.DEF");
  remove("HOLDSEC.DEF");
  EXPECT_EQ(holdings_by_portfolio_report(*s, 0), -1);
  EXPECT_EQ(holdings_by_security_report(*s), 27);
  EXPECT_EQ(transactions_report(*s, 0), 27);  // TRANSACT.DEF is not there either
  front.press(key::esc);                      // the option list
  EXPECT_EQ(income_report(*s, 0), 27);
  EXPECT_TRUE(front.script_done());
  EXPECT_FALSE(exists("temp.rpt"));
}

TEST_F(StandardReportTest, WithoutAPriceHistoryTheReportSaysSoAndWritesNothing) {
  make_security("ABC", "S ");
  ASSERT_FALSE(exists("HISTORY.LST"));
  std::vector<std::string> shown;
  front.check([&](const VideoMemory& v) { shown.push_back(screen_text(v)); }).press(' ');
  EXPECT_EQ(price_history_report(*s), 27);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find(line(std_report_string::no_history)), std::string::npos) << shown[0];
  EXPECT_FALSE(exists("temp.rpt"));
}

TEST_F(StandardReportTest, AHistoryListThatCannotBeReadGivesAMessageAndNoReport) {
  check_at_end = false;  // the history list is damaged on purpose
  make_security("ABC", "S ");
  // One entry, and a number of days kept that no list has.
  write("HISTORY.LST", i16(1) + std::string(8, ' ') + "999" + std::string(40, ' ') +
                           pad("ABC", 7) + std::string(46, ' '));
  std::vector<std::string> shown;
  for (int i = 0; i < 2; ++i)
    front.check([&](const VideoMemory& v) { shown.push_back(screen_text(v)); }).press(' ');
  EXPECT_EQ(price_history_report(*s), 27);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[1].find("THE PRICE HISTORY LIST HISTORY.LST CANNOT BE READ"), std::string::npos)
      << shown[1];
  EXPECT_FALSE(exists("temp.rpt"));
}

// The printer's page pause asks for the next sheet, not for help.
TEST_F(StandardReportTest, ThePagePauseAsksForTheNextSheet) {
  write_devices("LPT1 = " + path("printer.out") + "\n");
  restart();
  s->settings.page_pause = true;
  s->reports.options['4' - '0'] = 1;
  ASSERT_EQ(open_output(*s, 80), 0);
  for (int i = 0; i < 54; ++i) ASSERT_EQ(output_line(*s, "row"), 0);
  std::string shown;
  front.pause_ticks(1).check([&](const VideoMemory& v) { shown = screen_text(v); }).press(' ');
  EXPECT_EQ(output_line(*s, "last of the page"), 0);  // the 60th line: the page prints
  EXPECT_NE(shown.find(screen_string(*s, report_string::page_pause)), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Press the space bar for help"), std::string::npos) << shown;
  EXPECT_NE(read("printer.out").find("last of the page"), std::string::npos);
  finish_output(*s);
}

// ------------------------------------------------------ the baselines

SystemSetup demo_report_setup() {
  SystemSetup u;
  u.fresh_installation = true;
  u.steps = step::recover | step::display | step::strings | step::capacities | step::master_lists;
  u.start = false;
  return u;
}


std::vector<std::string> words_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// A standard report on the demo set with the option list's dates as a
// user leaves them (one: as of; two: a range, "-" a blank start): the
// lines of the file it wrote, trailing blanks and empty lines aside.
std::vector<std::string> demo_report(const std::string& name, int which,
                                     const std::vector<std::string>& dates) {
  TestSystem t(demo_report_setup());
  for (const auto& e : std::filesystem::directory_iterator(ORX_DEMO_DIR))
    std::filesystem::copy_file(e.path(), t.path(e.path().filename().string()),
                               std::filesystem::copy_options::overwrite_existing);
  std::string rpt = t.read("RPT.INF");
  if (dates.size() == 1) {
    rpt.replace(rpt.find("H  As of   ") + 10, 8, dates[0]);
  } else {
    rpt.replace(rpt.find("*H"), 2, " H");
    const std::string from = dates[0] == "-" ? std::string(8, ' ') : dates[0];
    rpt.replace(rpt.find(" I  From           to"), 30, "*I  From  " + from + " to " + dates[1]);
  }
  t.write("RPT.INF", rpt);
  t.start();
  System& s = *t.s;
  EXPECT_EQ(load_transaction_header(s), MasterResult::ok);
  t.front.press(key::f10).pause_ticks(1).press(27);
  int rc = -2;
  if (name == "holdings-by-portfolio") rc = holdings_by_portfolio_report(s, which);
  if (name == "holdings-by-security") rc = holdings_by_security_report(s);
  if (name == "transactions") rc = transactions_report(s, which);
  if (name == "income") rc = income_report(s, which);
  if (name == "price-history") rc = price_history_report(s);
  EXPECT_EQ(rc, 0) << name;
  std::vector<std::string> got;
  std::ifstream out(t.path("temp.rpt"));
  for (std::string l; std::getline(out, l);) {
    got.push_back(trimmed_right(l));
  }
  while (!got.empty() && got.back().empty()) got.pop_back();
  return got;
}

void run_baseline(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line, name;
  int which = 0;
  std::vector<std::string> dates, expected;
  bool in_output = false;
  while (std::getline(in, line)) {
    if (in_output) {
      expected.push_back(line);
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    const auto w = words_of(line);
    if (w[0] == "output") {
      in_output = true;
    } else if (w[0] == "report") {
      ASSERT_GE(w.size(), 2u) << line;
      name = w[1];
      which = w.size() > 2 ? std::stoi(w[2]) : 0;
    } else if (w[0] == "dates") {
      dates.assign(w.begin() + 1, w.end());
    } else {
      FAIL() << file << ": unknown line " << line;
    }
  }
  ASSERT_FALSE(dates.empty()) << file;
  const std::vector<std::string> got = demo_report(name, which, dates);
  while (!expected.empty() && expected.back().empty()) expected.pop_back();
  expect_baseline(file, expected, got);
}

// The grand-total line of a report: the one above its "=" line.
std::vector<std::string> grand_totals(const std::vector<std::string>& lines) {
  for (std::size_t i = 1; i < lines.size(); ++i)
    if (lines[i].find("====") != std::string::npos) return words_of(lines[i - 1]);
  return {};
}

// Two standard reports agree on the same figure: the gains report keeps a
// holding sold out in the period (OSTWCH of RET, 343.00).
TEST(StandardReportsAgree, RealizedGainOfTheGainsReportAndTheRealizedGainsReport) {
  const auto gains = grand_totals(demo_report("holdings-by-portfolio", 1, {"03/16/90"}));
  const auto sales = grand_totals(demo_report("transactions", 1, {"-", "03/16/90"}));
  ASSERT_EQ(gains.size(), 5u);  // cost, realized, unrealized, income, total
  ASSERT_EQ(sales.size(), 3u);  // proceeds, cost, realized
  EXPECT_EQ(gains[1], sales[2]);
  EXPECT_EQ(gains[1], "2062.25");
}

TEST(StandardBaselines, OneForEachReport) { EXPECT_EQ(baseline_files(ORX_STD_BASELINE_DIR).size(), 8u); }

class StandardBaseline : public ::testing::Test {
 public:
  explicit StandardBaseline(std::filesystem::path p) : path_(std::move(p)) {}
  void TestBody() override { run_baseline(path_); }

 private:
  std::filesystem::path path_;
};

const bool registered = register_baselines(
    "StandardBaseline", ORX_STD_BASELINE_DIR, [](std::filesystem::path p) -> ::testing::Test* { return new StandardBaseline(std::move(p)); });

}  // namespace
}  // namespace orx::test

#include "support/fault_rerun.h"

namespace orx::test {
namespace {

// Every file operation of the holdings by portfolio on the demo data set
// failing in turn (the disk dialog cancelled each time): the report stops or goes on,
// nothing hangs, and the data set is as it was.
TEST(StandardReportFaults, EachFailingFileOperationStopsTheReportCleanly) {
  SystemSetup u = demo_report_setup();
  u.fresh_installation = false;  // only what the report reads: each run copies it all
  u.shipped = {"screen.inf", "type.inf", "memory.inf", "HOLDPORT.DEF", "RPT.INF"};
  TestSystem t(u);
  for (const auto& e : std::filesystem::directory_iterator(ORX_DEMO_DIR))
    std::filesystem::copy_file(e.path(), t.path(e.path().filename().string()),
                               std::filesystem::copy_options::overwrite_existing);
  // To the printer, a file: no viewer at the end.
  t.write_devices("LPT1 = " + t.path("printer.out") + "\n");
  std::string rpt = t.read("RPT.INF");
  rpt.replace(rpt.find("*J"), 2, " J");
  rpt.replace(rpt.find(" K"), 2, "*K");
  t.write("RPT.INF", rpt);
  t.start();
  const Files before = t.files();
  const auto kept = [&] {
    for (const auto& [name, bytes] : t.files()) {
      if (name == "printer.out") continue;
      const auto it = before.find(name);
      EXPECT_TRUE(it != before.end() && it->second == bytes) << name << " changed";
    }
  };
  const int fired = for_each_fault(
      t, FaultKind::IoError, fault_ops::any,
      [&](System& sys) {
        sys.files.dialog = [](bool, std::string_view, std::string_view) { return 'C'; };
        sys.settings.page_pause = false;
        t.front.press(key::f10);
        const int rc = holdings_by_portfolio_report(sys, 0);
        EXPECT_TRUE(rc == 0 || rc == -1 || rc == 27) << rc;
        // A report that stopped before its option list leaves its key.
        while (sys.pc.key_ready()) read_key_code(sys);
        return true;
      },
      [&](bool) { kept(); });
  EXPECT_GT(fired, 10) << fired;
  EXPECT_NE(t.read("printer.out").find("Portfolio: GROW"), std::string::npos);
}

}  // namespace
}  // namespace orx::test
