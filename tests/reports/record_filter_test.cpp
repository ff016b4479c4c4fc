// The record filter: the selection lists' include flags narrow a small data
// set, and the date and transaction-code tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "portfolio/records.h"
#include "reports/option_list.h"
#include "reports/record_filter.h"
#include "reports/state.h"
#include "reports_fixture.h"

namespace orx::test {
namespace {

CashRecord cash(const std::string& portfolio, const std::string& symbol, const std::string& type,
                const std::string& account, const std::string& date = "06/01/87",
                char code = 'B') {
  CashRecord r = new_cash_record();
  set_portfolio_code(r, portfolio);
  set_symbol(r, symbol);
  set_type_code(r, type);
  set_account_code(r, account);
  set_date(r, date);
  set_code(r, code);
  return r;
}

class RecordFilterTest : public ReportsTest {
 protected:
  RecordFilterTest() {
    make_portfolio("SIDE");
    portfolio_with({"AAA", "BBB", "CCC"});  // MAIN, current
    make_account("ACC1");
    make_account("ACC2");
    // every date and every code passes unless a test says otherwise
    s->reports.start_date = "01/01/80";
    s->reports.end_date = "12/31/99";
    set_report_option(s->reports, '5', 1);
    set_report_option(s->reports, 'D', 1);
  }

  // The records, each one step from the first, and the names of those that pass.
  std::string passing() const {
    const std::vector<std::pair<std::string, CashRecord>> records = {
        {"base", cash("MAIN", "CCC", "B ", "ACC1")},  {"side", cash("SIDE", "CCC", "B ", "ACC1")},
        {"bbb", cash("MAIN", "BBB", "B ", "ACC1")},   {"type", cash("MAIN", "CCC", "S ", "ACC1")},
        {"acc2", cash("MAIN", "CCC", "B ", "ACC2")},
    };
    std::string out;
    for (const auto& [name, r] : records)
      if (cash_passes(*s, r)) out += (out.empty() ? "" : " ") + name;
    return out;
  }
};

TEST_F(RecordFilterTest, TheSelectionListsTickFlagsThatTheFilterHonours) {
  write("sel.inf", option_file(52, 10, {
      option_line(1, 2, '0', '1', 1, 1, false, "Selected portfolios"),
      option_line(2, 2, '1', '1', 2, 1, false, "Selected securities"),
      option_line(3, 2, '2', '1', 3, 1, false, "Selected types"),
      option_line(4, 2, '3', '1', 4, 1, false, "Selected accounts"),
  }));
  // a: the portfolio list (MAIN, SIDE): SIDE off.  b: the securities: BBB
  // off.  c: SOME, then the type grid: its first type (S) off.  d: the
  // accounts: ACC2 off.
  front.press('a').press(key::down).press(' ').press(key::f10);
  front.press('b').press(key::down).press(' ').press(key::f10);
  front.press('c').press('S').press('I').press(key::esc);
  front.press('d').press(key::down).press(' ').press(key::f10);
  front.press(key::f10);
  ASSERT_EQ(run_window("sel.inf"), key::f10);
  EXPECT_EQ(passing(), "base");

  struct Case {
    char option;
    const char* passing;
  };
  const std::vector<Case> cases = {
      {'0', "base bbb type acc2"}, {'1', "base side type acc2"},
      {'2', "base side bbb acc2"}, {'3', "base side bbb type"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    for (char o : {'0', '1', '2', '3'}) set_report_option(s->reports, o, o == c.option ? 1 : 0);
    EXPECT_EQ(passing(), c.passing);
  }
  for (char o : {'0', '1', '2', '3'}) set_report_option(s->reports, o, 0);
  EXPECT_EQ(passing(), "base side bbb type acc2");

  // Records of a security, a holding and a lot go through the same tests.
  set_report_option(s->reports, '1', 1);
  const auto& secs = s->portfolio.master.securities;
  EXPECT_TRUE(security_passes(*s, secs[0]));
  EXPECT_FALSE(security_passes(*s, secs[1]));
  EXPECT_FALSE(holding_passes(*s, "MAIN", new_holding_record(secs[1])));
  EXPECT_TRUE(holding_passes(*s, "MAIN", new_holding_record(secs[2])));
}

TEST_F(RecordFilterTest, AnUnknownOrBlankKeyIsExcludedAndAnAtSkipsTheTest) {
  for (char o : {'0', '1', '2', '3'}) set_report_option(s->reports, o, 1);
  EXPECT_TRUE(cash_passes(*s, cash("MAIN", "CCC", "B ", "ACC1")));
  EXPECT_FALSE(cash_passes(*s, cash("ZZZZ", "CCC", "B ", "ACC1")));
  EXPECT_FALSE(cash_passes(*s, cash("MAIN", "", "B ", "ACC1")));      // a cash line: no symbol
  EXPECT_FALSE(cash_passes(*s, cash("MAIN", "CCC", "  ", "ACC1")));   // blank type
  EXPECT_FALSE(cash_passes(*s, cash("MAIN", "CCC", "CM", "ACC1")));   // past entry 29
  EXPECT_FALSE(cash_passes(*s, cash("MAIN", "CCC", "B ", "NONE")));
  EXPECT_TRUE(record_filter(*s, "@", "@", "@", "@", "@", '@'));
}

TEST_F(RecordFilterTest, DatesAndTransactionCodes) {
  struct Case {
    int range;  // option '5'
    const char* date;
    bool passes;
  };
  s->reports.start_date = "03/01/87";
  s->reports.end_date = "06/30/87";
  const std::vector<Case> dates = {
      {0, "03/01/87", true},  {0, "02/28/87", true},  {0, "03/02/87", false},
      {1, "03/01/87", true},  {1, "06/30/87", true},  {1, "02/28/87", false},
      {1, "07/01/87", false}, {1, "01/05/01", false},  // 2001 sorts after 1987
  };
  for (const Case& c : dates) {
    SCOPED_TRACE(std::to_string(c.range) + " " + c.date);
    set_report_option(s->reports, '5', static_cast<std::int16_t>(c.range));
    EXPECT_EQ(record_filter(*s, "@", "@", "@", "@", c.date, '@'), c.passes);
  }
  // A range with a blank start date has no lower bound.
  s->reports.start_date = "        ";
  set_report_option(s->reports, '5', 1);
  for (const auto& [date, passes] : std::vector<std::pair<const char*, bool>>{
           {"01/02/70", true}, {"06/30/87", true}, {"07/01/87", false}, {"12/31/99", false}}) {
    SCOPED_TRACE(date);
    EXPECT_EQ(record_filter(*s, "@", "@", "@", "@", date, '@'), passes);
  }

  // Without 'D' only the codes whose own option is set: E is B, K is S, Q is A.
  set_report_option(s->reports, 'D', 0);
  set_report_option(s->reports, 'E', 1);
  set_report_option(s->reports, 'Q', 1);
  for (const auto& [code, passes] : std::vector<std::pair<char, bool>>{
           {'B', true}, {'A', true}, {'S', false}, {'X', false}, {' ', false}, {'@', true}}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(record_filter(*s, "@", "@", "@", "@", "@", code), passes);
  }
}

}  // namespace
}  // namespace orx::test
