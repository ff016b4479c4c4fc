// The transaction-history screen: nothing to show, a closing record
// deleted (its quantity goes back to the lot), a lot's price and amount
// changed through the change dialogue with its adjustment cash record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "portfolio/cash_register.h"
#include "portfolio/entry_screen.h"
#include "portfolio/posting.h"
#include "portfolio/transactions.h"
#include "portfolio/valuation.h"
#include "screens_fixture.h"

namespace orx::test {
namespace {

// Runs the transaction-history screen from a scripted keyboard and checks its screen shots as well
// as the lots and cash records it leaves behind. SetUp makes one portfolio, one security and one
// account and makes the first two current, which post relies on. A test posts its records through
// the engine, queues keys and shots, and only then calls transaction_history, which consumes that
// script. The results are then read back from the lots, the cash records and the holding.
class HistoryScreen : public ScreensTest {
 public:
  void SetUp() override {
    make_portfolio("MAIN");
    make_security("AAA");
    make_account("AA");
    s->app.today = "06/30/88";
    ASSERT_EQ(select_portfolio(*s, find_portfolio(*s, "MAIN")), MasterResult::ok);
    ASSERT_GE(select_security(*s, find_security(*s, "AAA    ")), 0);
    ASSERT_EQ(rebuild_holding_totals(*s), 0);
  }
  // The quantity goes in before recompute_amounts, which works the amount out from it: 100 at 10
  // gives 1000. The choices name no lots to close, and the tests post a sale only while a single
  // lot is open.
  void post(char c, const char* date, double q, double p) {
    const SecurityRecord* sec = current_security_record(*s);
    TransactionRecord t = new_pending_transaction(symbol(*sec), type_code(*sec), date, p,
                                                  record_count(s->portfolio.transaction_header));
    set_code(t, c);
    set_quantity_b(t, q);
    recompute_amounts(t, AmountMode::amount_from_b);
    PostingChoices ch;
    ch.account_code = "AA";
    ASSERT_TRUE(post_transaction(*s, t, ch).posted());
    ASSERT_EQ(rebuild_holding_totals(*s), 0);
  }
  std::vector<double> open_quantities() {
    // EXPECT rather than ASSERT, since gtest's ASSERT macros need a function returning void.
    EXPECT_EQ(rebuild_holding_totals(*s), 0);
    std::vector<double> out;
    for (const TransactionRecord& l : s->portfolio.lots) out.push_back(quantity_a(l));
    return out;
  }
  std::vector<CashRecord> cash() {
    std::vector<CashRecord> out;
    // Account 0 is AA, the one account SetUp makes.
    EXPECT_EQ(load_cash_records(*s, s->portfolio.master.accounts[0], out, 1000), MasterResult::ok);
    return out;
  }
};

TEST_F(HistoryScreen, WithoutTransactionsItSaysSoAndCloses) {
  shot_then(' ');
  EXPECT_EQ(transaction_history(*s), key::esc);
  EXPECT_TRUE(front.script_done());
  EXPECT_TRUE(shows(0, line(235)));
}

TEST_F(HistoryScreen, DeletingASaleGivesItsQuantityBackToTheLot) {
  post('B', "01/04/88", 100, 10);
  post('S', "02/01/88", 40, 12);
  EXPECT_EQ(open_quantities(), std::vector<double>{60});
  // The lot, the sale, the remainder: ALT-D on the remainder does nothing.
  front.press(key::end).press(key::alt_d);
  front.press(key::up);
  // The shot is taken before ALT-D is handled, so it still shows the sale; the next one follows
  // the confirming y.
  shot_then(key::alt_d);
  front.type("y");
  shot_then(key::esc);
  EXPECT_EQ(transaction_history(*s), key::esc);
  EXPECT_TRUE(front.script_done());
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_TRUE(shows(0, "AAA      S   S  02/01/88           40")) << shots[0];
  EXPECT_FALSE(shows(1, "02/01/88")) << shots[1];
  // 60 left open plus the 40 sold.
  EXPECT_EQ(open_quantities(), std::vector<double>{100});
}

TEST_F(HistoryScreen, AChangedAmountPostsItsAdjustment) {
  post('B', "01/04/88", 100, 10);
  front.press(key::f3);
  shot_then(key::tab);  // the dialogue: its headings over its fields, its own key line
  front.press(key::tab);
  // Two tabs from the date reach the price, and two more pass the 0.00 field to reach the amount.
  front.press(key::alt_b).type("12").press(key::tab).press(key::tab);
  front.press(key::alt_b).type("1200").press(key::f2);
  shot_then(key::esc);  // the list's keys again
  EXPECT_EQ(transaction_history(*s), key::esc);
  EXPECT_TRUE(front.script_done());
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_TRUE(shows(0, line(153))) << shots[0];
  EXPECT_TRUE(shows(0, "01/04/88          100       10.00     0.00      1000.00 AA")) << shots[0];
  EXPECT_TRUE(shows(0, line(367))) << shots[0];
  EXPECT_FALSE(shows(0, line(141))) << shots[0];
  EXPECT_TRUE(shows(1, line(141))) << shots[1];
  EXPECT_FALSE(shows(1, line(367))) << shots[1];
  ASSERT_EQ(rebuild_holding_totals(*s), 0);
  ASSERT_EQ(s->portfolio.lots.size(), 1u);
  EXPECT_DOUBLE_EQ(amount_a(s->portfolio.lots[0]), 1200);
  const std::vector<CashRecord> c = cash();
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(description(c[1]).substr(0, 10), "ADJUSTMENT");
  // The adjustment is 1200 - 1000 = 200, held as a positive amount although it takes the balance
  // down from -1000 to -1200.
  EXPECT_DOUBLE_EQ(amount(c[1]), 200);
  EXPECT_DOUBLE_EQ(balance(c[1]), -1200);
}

TEST_F(HistoryScreen, AChangedPriceOfASaleRecomputesItsAmountGainAndAdjustment) {
  post('B', "01/04/88", 100, 10);
  post('S', "02/01/88", 40, 12);  // 480: a gain of 80
  front.press(key::end).press(key::up).press(key::f3);
  front.press(key::tab).press(key::tab).type("13").press(key::f2);  // typed over 12
  front.press(key::esc);
  EXPECT_EQ(transaction_history(*s), key::esc);
  EXPECT_TRUE(front.script_done());
  const std::vector<CashRecord> c = cash();
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(description(c[2]).substr(0, 10), "ADJUSTMENT");
  // Record 0 is the buy, 1 the sale and 2 the adjustment of 520 - 480.
  EXPECT_DOUBLE_EQ(amount(c[2]), 40);  // 40 x 13 = 520
  EXPECT_DOUBLE_EQ(balance(c[2]), -1000 + 520);
  // 40 x (13 - 10) = 120. No rebuild precedes this read, so the screen itself must leave the
  // holding's gain up to date.
  EXPECT_DOUBLE_EQ(realized_gain(*current_holding_record(*s)), 120);
}

}  // namespace
}  // namespace orx::test
