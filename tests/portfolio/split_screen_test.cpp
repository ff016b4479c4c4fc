// The split screen: its labels, key line and counts, the preview of the old and new price, a 2-for-1 split
// applied to two of three portfolios chosen in split.inf's option list,
// a count of 0 doing nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text.h"
#include "portfolio/entry_screen.h"
#include "portfolio/posting.h"
#include "portfolio/transactions.h"
#include "portfolio/valuation.h"
#include "screens_fixture.h"

namespace orx::test {
namespace {

// Three portfolios each hold the same lot of AAA, 100 shares at 50, so the quantity left in each
// one tells whether a split reached it.
class SplitScreen : public ScreensTest {
 public:
  void SetUp() override {
    // The base fixture ships just screen.inf and type.inf, so the split screen's own file has to
    // be added before it opens.
    copy_shipped("split.inf");
    make_account("AA");
    make_security("AAA");
    // The date field starts out with this date, which the label test looks for.
    s->app.today = "06/30/88";
    for (const char* p : {"P1", "P2", "P3"}) {
      make_portfolio(p);
      choose(p);
      lot("01/04/88", 100, 50);
    }
    // The loop leaves P3 current; the screen tests start from P1.
    choose("P1");
  }
  // The order matters: the holding belongs to the current portfolio and security together, and the
  // rebuild then loads that holding's lots, which the tests read.
  void choose(const std::string& port) {
    ASSERT_EQ(select_portfolio(*s, find_portfolio(*s, padded(port, 4))), MasterResult::ok);
    ASSERT_GE(select_security(*s, find_security(*s, "AAA    ")), 0);
    ASSERT_EQ(rebuild_holding_totals(*s), 0);
  }
  void lot(const char* date, double q, double p) {
    const SecurityRecord* sec = current_security_record(*s);
    TransactionRecord t = new_pending_transaction(symbol(*sec), type_code(*sec), date, p,
                                                  record_count(s->portfolio.transaction_header));
    set_quantity_b(t, q);
    // The amount is worked out from the B quantity and price, so the quantity has to be set first.
    recompute_amounts(t, AmountMode::amount_from_b);
    PostingChoices c;
    c.account_code = "AA";
    ASSERT_TRUE(post_transaction(*s, t, c).posted());
  }
  std::vector<double> quantities_in(const std::string& port) {
    // This changes the current portfolio and leaves it changed, which later checks on the lots
    // rely on.
    choose(port);
    std::vector<double> out;
    for (const TransactionRecord& l : s->portfolio.lots) out.push_back(quantity_a(l));
    return out;
  }
  // Kind and date kept, then the new and old share counts.
  void counts(const std::string& new_count, const std::string& old_count) {
    // The two Enters step over kind and date; Alt-B then empties each count before the new one is
    // typed.
    front.press(key::enter).press(key::enter);
    front.press(key::alt_b).type(new_count).press(key::enter);
    front.press(key::alt_b).type(old_count).press(key::enter);
  }
};

TEST_F(SplitScreen, TheScreenShowsItsLabelsItsKeyLineAndFourDecimalCounts) {
  // With 0 configured, the counts must still show four decimals, and the setting must be back at 0
  // afterwards.
  s->numbers.quantity_decimals = 0;  // the shipped display options
  shot_then(key::esc);
  EXPECT_EQ(split_screen(*s), key::esc);
  ASSERT_EQ(shots.size(), 1u);
  for (const char* row : {"Kind (S split, D dividend) S", "Date                       06/30/88",
                          "New shares                   1.0000", "Old shares                   1.0000",
                          "Stock dividend percent       0.0000",
                          "<F2> CHOOSE PORTFOLIOS AND APPLY  <ESC> EXIT"}) {
    EXPECT_TRUE(shows(0, row)) << row << "\n" << shots[0];
  }
  EXPECT_FALSE(shows(0, "PRINTER")) << shots[0];
  EXPECT_EQ(s->numbers.quantity_decimals, 0) << "the configured decimals are given back";
}

TEST_F(SplitScreen, ATwoForOneSplitOfTwoOfThreePortfolios) {
  counts("2", "1");
  shot_then(key::f2);  // the preview
  front.press('b').press(key::end).press(' ').press(key::f10).press(key::f10);  // P3 off
  shot_then(' ');
  EXPECT_EQ(split_screen(*s), key::esc);
  EXPECT_TRUE(front.script_done());
  ASSERT_EQ(shots.size(), 2u);
  // The old price is the lot's 50, and 50 * 1 / 2 gives 25.
  EXPECT_TRUE(shows(0, "Old price    50.0000   New price    25.0000")) << shots[0];
  EXPECT_TRUE(shows(1, "Applied to 2 portfolios")) << shots[1];
  EXPECT_EQ(quantities_in("P1"), std::vector<double>{200});
  EXPECT_EQ(quantities_in("P2"), std::vector<double>{200});
  EXPECT_EQ(quantities_in("P3"), std::vector<double>{100});
  // P3 is still current from the line above, so this is the price of the lot left out of the
  // split.
  EXPECT_DOUBLE_EQ(price_a(s->portfolio.lots[0]), 50);
  choose("P1");
  EXPECT_DOUBLE_EQ(price_a(s->portfolio.lots[0]), 25);
}

TEST_F(SplitScreen, ACountOfZeroDoesNothing) {
  counts("0", "1");
  // No keys for a preview or a portfolio choice are queued, so the screen has to end right after
  // F2.
  front.press(key::f2);
  EXPECT_EQ(split_screen(*s), key::esc);
  EXPECT_TRUE(front.script_done());
  EXPECT_EQ(quantities_in("P1"), std::vector<double>{100});
}

}  // namespace
}  // namespace orx::test
