// The cash register screen: records added on the edit line, a change that
// moves a record keeping date order and balances, a delete after its
// confirmation, an unknown symbol refused, scrolling past a page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "portfolio/account_screens.h"
#include "portfolio/cash_register.h"
#include "screens_fixture.h"

namespace orx::test {
namespace {

class CashScreen : public ScreensTest {
 public:
  void SetUp() override {
    make_account("AA");
    make_portfolio("MAIN");
    make_security("AAA");
    s->app.today = "06/30/88";
  }
  // F2, then symbol, portfolio, broker, code, date, description, amount.
  void add(const std::string& sym, const std::string& cd, const std::string& date,
           const std::string& amount) {
    front.press(key::f2).type(sym).press(key::enter).press(key::enter).press(key::enter);
    front.type(cd).press(key::enter).type(date).press(key::enter).press(key::enter);
    front.press(key::alt_b).type(amount).press(key::f2);
  }
  struct Row {
    std::string date;
    double amount, balance;
    bool operator==(const Row&) const = default;
  };
  std::vector<Row> register_rows() {
    std::vector<CashRecord> out;
    EXPECT_EQ(load_cash_records(*s, s->portfolio.master.accounts[0], out, 1000), MasterResult::ok);
    std::vector<Row> rows;
    for (const CashRecord& r : out) rows.push_back({date(r), amount(r), balance(r)});
    return rows;
  }
};

TEST_F(CashScreen, AddChangeAndDeleteKeepDateOrderAndBalances) {
  add("", "S ", "01/15/88", "1000");
  add("AAA", "W ", "03/01/88", "500");
  front.press(key::esc);
  EXPECT_EQ(run_cash_register(*s, 0), key::esc);
  EXPECT_TRUE(front.script_done());
  EXPECT_EQ(register_rows(), (std::vector<Row>{{"01/15/88", 1000, 1000}, {"03/01/88", 500, 500}}));

  // The receipt moved after the withdrawal: the balances follow.
  front.press(key::home).press(key::f3);
  for (int i = 0; i < 4; ++i) front.press(key::enter);
  front.type("04/01/88").press(key::f2);
  shot_then(key::esc);
  EXPECT_EQ(run_cash_register(*s, 0), key::esc);
  EXPECT_EQ(register_rows(), (std::vector<Row>{{"03/01/88", 500, -500}, {"04/01/88", 1000, 500}}));
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_TRUE(shows(0, "AAA")) << shots[0];

  // ALT-D asks; N keeps the record, Y deletes it.
  front.press(key::home).press(key::alt_d).type("n");
  front.press(key::alt_d);
  shot_then('y');
  front.press(key::esc);
  EXPECT_EQ(run_cash_register(*s, 0), key::esc);
  ASSERT_FALSE(line(152).empty());
  EXPECT_TRUE(shows(1, line(152))) << shots[1];
  EXPECT_TRUE(shows(1, line(154))) << shots[1];
  EXPECT_EQ(register_rows(), (std::vector<Row>{{"04/01/88", 1000, 1000}}));
}

TEST_F(CashScreen, AnUnknownSymbolIsRefusedAndNothingSaved) {
  add("ZZZ", "D ", "01/15/88", "10");
  shot_then(' ');
  front.press(key::esc).press(key::esc);
  EXPECT_EQ(run_cash_register(*s, 0), key::esc);
  EXPECT_TRUE(front.script_done());
  EXPECT_TRUE(shows(0, line(215))) << shots[0];
  EXPECT_TRUE(register_rows().empty());
}

TEST_F(CashScreen, ScrollsThroughEveryRecordOfTheAccount) {
  for (int d = 1; d <= 14; ++d) {
    CashRecord r = new_cash_record();
    set_account_code(r, "AA  ");
    set_code(r, 'S');
    set_date(r, (d < 10 ? "01/0" : "01/") + std::to_string(d) + "/88");
    set_amount(r, d);
    ASSERT_EQ(insert_cash_record(*s, r), MasterResult::ok);
  }
  front.press(key::pgdn);
  shot_then(key::end);
  shot_then(key::esc);
  EXPECT_EQ(run_cash_register(*s, 0), key::esc);
  EXPECT_TRUE(shows(0, "01/11/88"));
  EXPECT_FALSE(shows(0, "01/02/88"));
  EXPECT_TRUE(shows(1, "105.00")) << shots[1];  // the last balance: 1 + ... + 14
}

}  // namespace
}  // namespace orx::test
