// Posting: the acceptance checks and the lot selection, closings (smallest
// lot first, ties in chain order, commissions shared, the lot's remaining
// cost), returns of capital, exercises, transfers, the price update, the
// cash records of each code; a posting is all or nothing under a fault at
// every step and a kill at every write.
#include <cmath>
#include <string>
#include <vector>

#include "core/text.h"
#include "platform/faults.h"
#include "portfolio/cash_posting.h"
#include "portfolio/cash_register.h"
#include "portfolio/master_fixture.h"
#include "portfolio/posting.h"
#include "portfolio/transactions.h"
#include "portfolio/valuation.h"
#include "support/check.h"
#include "support/fault_rerun.h"
#include "support/kill_rerun.h"

namespace orx::test {
namespace {

// Portfolios P1 and P2; a stock AAA, a bond BND and an option OPT; account
// AA.  Every start loads buy.inf and the screen strings and selects P1 and
// the security named by `current`.
class Posting : public MasterTest {
 public:
  // The master records are added under the plain start of the base class. Only then do the screen
  // strings and the on_start hook enter the setup, and restart() puts them into effect. P1 sorts
  // before P2, so index 0 is P1. The fixed value of today is the date that an adjustment gets.
  void SetUp() override {
    ASSERT_EQ(add_port("P1"), MasterResult::ok);
    ASSERT_EQ(add_port("P2"), MasterResult::ok);
    ASSERT_EQ(add_sec("AAA", "S "), MasterResult::ok);
    ASSERT_EQ(add_sec("BND", "B "), MasterResult::ok);
    ASSERT_EQ(add_sec("OPT", "O "), MasterResult::ok);
    ASSERT_EQ(add_acct("AA"), MasterResult::ok);
    copy_shipped("screen.inf");
    setup().steps |= step::strings;
    setup().on_start = [this](System& sys) {
      sys.app.today = "06/30/88";
      EXPECT_EQ(load_transaction_header(sys), MasterResult::ok);
      EXPECT_EQ(select_portfolio(sys, 0), MasterResult::ok);
      // The hook reads current at each start, so a restart comes back to the security last given
      // to use().
      select_security(sys, find_security(sys, padded(current, 7)));
    };
    restart();
  }
  // Stores the symbol as well as selecting it, because the next restart selects by current.
  // Symbols are held padded to 7 characters, so the search needs the padded form.
  void use(const std::string& symbol) {
    current = symbol;
    ASSERT_GE(select_security(*s, find_security(*s, padded(symbol, 7))), 0);
  }

  // Puts quantity, price and commission on the b side and has the amount worked out from them. It
  // needs a selected security, whose symbol and type it takes over. A test that wants an amount
  // without a quantity must set it after this call, since the recomputation would overwrite it.
  TransactionRecord pending(char code, const char* date, double q, double p, double c = 0) {
    const SecurityRecord* sec = current_security_record(*s);
    TransactionRecord t = new_pending_transaction(symbol(*sec), type_code(*sec), date, p,
                                                  record_count(s->portfolio.transaction_header));
    set_code(t, code);
    set_quantity_b(t, q);
    set_commission_b(t, c);
    recompute_amounts(t, AmountMode::amount_from_b);
    return t;
  }
  // With no lots given, a sale or cover has to find its lot by itself, which works only while a
  // single open lot fits; otherwise the caller marks them.
  static PostingChoices in_aa(std::vector<int> lots = {}) {
    PostingChoices c;
    c.account_code = "AA";
    c.selected_lots = std::move(lots);
    return c;
  }
  // A posting that went through is followed by a consistency check of the data directory; a
  // refused one is left for the caller to examine.
  PostingResult post(char code, const char* date, double q, double p, double c = 0,
                     PostingChoices choices = in_aa()) {
    PostingResult r = post_transaction(*s, pending(code, date, q, p, c), choices);
    if (r.outcome == PostingOutcome::posted) expect_consistent(dir);
    return r;
  }
  // Gives back the record number of the new lot, by which the tests mark it and read it again.
  // Code H opens a short lot this way, and D one from a reinvested dividend.
  int buy(const char* date, double q, double p, double c = 0, char code = 'B') {
    const PostingResult r = post(code, date, q, p, c);
    EXPECT_TRUE(r.posted()) << r.message_line << " " << r.message;
    return r.lot;
  }

  // Gives the lots of the current holding in chain order. Lots closed down to 0 are still among
  // them, so a test that wants the open ones passes the result through open_lots.
  std::vector<TransactionRecord> lots() {
    std::vector<TransactionRecord> out;
    EXPECT_EQ(load_lots(*s, *current_holding_record(*s), out), MasterResult::ok);
    return out;
  }
  // Reads the record at each call and returns a copy, so ask again after a posting instead of
  // keeping an old one. The record n must exist.
  TransactionRecord lot(int n) { return *read_transaction(*s, n); }
  // Closing records belong to the lot they closed, so a sale from two lots has to be looked up
  // under both.
  std::vector<TransactionRecord> closings(int n) {
    std::vector<TransactionRecord> out;
    EXPECT_EQ(load_closings(*s, lot(n), out), MasterResult::ok);
    return out;
  }
  // The records come in date order, each with the running balance. An account that is not in the
  // table fails the test and gives an empty list.
  std::vector<CashRecord> cash(const char* account = "AA") {
    std::vector<CashRecord> out;
    const int i = find_account(*s, padded(account, 4));
    EXPECT_GE(i, 0);
    if (i >= 0) {
      EXPECT_EQ(load_cash_records(*s, s->portfolio.master.accounts[static_cast<std::size_t>(i)], out), MasterResult::ok);
    }
    return out;
  }
  HoldingRecord holding() { return *current_holding_record(*s); }

  std::string current = "AAA";
};

// The numbers of a closing record: quantity, commission and cost of the
// lot side, commission and proceeds of the closing side, gain.
struct Closed {
  double q, comm_a, amount_a, comm_b, amount_b, gain;
};
// The a side is the part taken out of the lot, the b side what the closing paid or brought. The
// tolerance allows for rounding in the shared amounts.
void expect_closing(const TransactionRecord& r, const Closed& want, const std::string& what) {
  EXPECT_NEAR(quantity_a(r), want.q, 1e-9) << what;
  EXPECT_NEAR(commission_a(r), want.comm_a, 1e-9) << what;
  EXPECT_NEAR(amount_a(r), want.amount_a, 1e-9) << what;
  EXPECT_NEAR(commission_b(r), want.comm_b, 1e-9) << what;
  EXPECT_NEAR(amount_b(r), want.amount_b, 1e-9) << what;
  EXPECT_NEAR(gain(r), want.gain, 1e-9) << what;
}

// ------------------------------------------------------------ acceptance

TEST_F(Posting, AcceptanceChecksInTheirOrder) {
  // The two lots make 150 long, and the table plays against that: 151 is more than the holding,
  // 101 more than the January lot alone, and 120 fits only when both are marked.
  const int jan = buy("01/01/88", 100, 10);
  const int feb = buy("02/01/88", 50, 12);
  struct Case {
    const char* what;
    const char* symbol;
    char code;
    double q;
    std::vector<int> marks;
    int line;
    double price = 1;
  };
  // The sale of 151 exceeds the marked quantity as well, so getting 220 and not 223 shows that the
  // holding is checked first. In the case for 418 the quantity of 10000000 and the price of 1000
  // each pass, and only their product is too wide.
  const Case cases[] = {
      {"a code the entry does not take", "AAA", 'X', 10, {}, 218},
      {"an exercise of a stock", "AAA", 'E', 0, {}, 219},
      {"a sale above the long quantity", "AAA", 'S', 151, {jan, feb}, 220},
      {"a cover without a short lot", "AAA", 'C', 1, {}, 220},
      {"a reinvested dividend of a bond", "BND", 'D', 10, {}, 219},
      {"a return of capital of an option", "OPT", 'R', 0, {}, 219},
      {"a purchase of nothing", "AAA", 'B', 0.00001, {}, 221},
      {"a purchase at a negative price", "AAA", 'B', 10, {}, 414, -5},
      {"a quantity shown only as stars", "AAA", 'B', 1e12, {}, 415},
      {"a price shown only as stars", "AAA", 'B', 1, {}, 416, 99999999999},
      {"an amount shown only as stars", "AAA", 'B', 10000000, {}, 418, 1000},
      {"a sale of two lots none marked", "AAA", 'S', 10, {}, 222},
      {"a sale above the marked lot", "AAA", 'S', 101, {jan}, 223},
      {"a lot that is not the holding's", "AAA", 'S', 10, {99}, 225},
      {"a sale within the marked lots", "AAA", 'S', 120, {jan, feb}, 0},
  };
  for (const Case& c : cases) {
    use(c.symbol);
    // This only judges the transaction and posts nothing, so AAA stays at 150 for the whole table.
    EXPECT_EQ(check_acceptance(*s, pending(c.code, "03/01/88", c.q, c.price), in_aa(c.marks)),
              c.line)
        << c.what;
  }
  // A refused posting writes nothing.
  use("AAA");
  // A refusal must leave two things as they were: the files, compared with this snapshot, and the
  // pending_update flag, which is cleared first so that a change would show.
  const Files before = files();
  s->portfolio.pending_update = false;
  const PostingResult r = post('S', "03/01/88", 101, 1, 0, in_aa({jan}));
  EXPECT_EQ(r.outcome, PostingOutcome::refused);
  EXPECT_EQ(r.message_line, 223);
  EXPECT_EQ(files(), before);
  EXPECT_FALSE(s->portfolio.pending_update);
}

TEST_F(Posting, OneOpenLotIsSelectedByItself) {
  const int only = buy("01/01/88", 100, 10);
  std::vector<TransactionRecord> all = lots();
  EXPECT_EQ(auto_select_lots(all, 'S'), std::vector<int>{only});
  EXPECT_TRUE(auto_select_lots(all, 'C').empty()) << "a long lot does not fit a cover";
  // No lot is marked, yet the sale finds the one open lot and leaves 60 of its 100.
  const PostingResult r = post('S', "02/01/88", 40, 12, 0, in_aa());
  ASSERT_TRUE(r.posted()) << r.message_line;
  EXPECT_EQ(quantity_a(lot(only)), 60);
  buy("01/15/88", 10, 10);
  EXPECT_TRUE(auto_select_lots(lots(), 'S').empty()) << "two open lots: the window asks";
}

// -------------------------------------------------------------- closing

TEST_F(Posting, SaleOf150FromTwoLotsOf100TakesTheEarlierOnATie) {
  // With the commission included the two lots cost 1010 and 1210.
  const int jan = buy("01/01/88", 100, 10, 10);
  const int feb = buy("02/01/88", 100, 12, 10);
  // The marks name February first, but their order has no say. Both lots hold 100, so smallest
  // first ends in a tie and the chain decides: January is closed whole and February gives the
  // remaining 50.
  const PostingResult r = post('S', "03/01/88", 150, 15, 15, in_aa({feb, jan}));
  ASSERT_TRUE(r.posted()) << r.message_line << r.message;
  EXPECT_EQ(r.closing_records, 2);
  EXPECT_EQ(r.message_line, 227);
  // January: 100 at cost 1010, proceeds 1500 - 10; February: 50 of it.
  ASSERT_EQ(closings(jan).size(), 1u);
  ASSERT_EQ(closings(feb).size(), 1u);
  // The commission of 15 is shared 100 to 50, hence 10 and 5. January gains 1490 - 1010 = 480.
  // February gives half its lot and with it half its cost, 605, against 750 - 5 = 745, a gain of
  // 140.
  expect_closing(closings(jan)[0], {100, 10, 1010, 10, 1490, 480}, "the January lot");
  expect_closing(closings(feb)[0], {50, 5, 605, 5, 745, 140}, "the February lot");
  EXPECT_EQ(lot_code(closings(feb)[0]), "B ");
  EXPECT_EQ(date_a(closings(feb)[0]), "02/01/88");
  EXPECT_NEAR(r.realized_gain, 620, 1e-9);
  EXPECT_NEAR(realized_gain(holding()), 620, 1e-9);
  EXPECT_EQ(realized_gain_text(*s, r.realized_gain), "Realized Gain:     620.00");
  // What remains of the February lot carries the cost of what remains.
  EXPECT_EQ(quantity_a(lot(jan)), 0);
  EXPECT_EQ(quantity_a(lot(feb)), 50);
  EXPECT_NEAR(commission_a(lot(feb)), 5, 1e-9);
  EXPECT_NEAR(amount_a(lot(feb)), 605, 1e-9);
  // The posting clears the marks of the lots it closed from, so they are not carried into the next
  // sale.
  EXPECT_FALSE(selected(lot(jan)) || selected(lot(feb)));
  // Two purchases paid, two closings received.
  const std::vector<CashRecord> c = cash();
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(code(c[2]), 'S');
  // Only the sum of the two closings is tested, so either may come first. The final balance is
  // -2220 + 2235 = 15.
  EXPECT_NEAR(amount(c[2]) + amount(c[3]), 1490 + 745, 1e-9);
  EXPECT_EQ(description(c[2]), padded("SOLD", 19));
  EXPECT_NEAR(balance(c[3]), -1010 - 1210 + 1490 + 745, 1e-9);
  EXPECT_FALSE(s->portfolio.pending_update) << "the posting revalued the portfolios in its own unit";
}

TEST_F(Posting, SellingTheWholeLongQuantityEmptiesEveryLot) {
  const int a = buy("01/01/88", 100, 10);
  const int b = buy("02/01/88", 50, 12);
  const int c = buy("02/15/88", 30, 11);
  // 180 is 100 + 50 + 30. Each quantity must come out as exactly 0, because a remainder would keep
  // the lot among the open ones.
  ASSERT_TRUE(post('S', "03/01/88", 180, 13, 0, in_aa({a, b, c})).posted());
  for (int n : {a, b, c}) {
    EXPECT_EQ(quantity_a(lot(n)), 0) << n;
    EXPECT_NEAR(amount_a(lot(n)), 0, 1e-9) << n;
  }
  EXPECT_TRUE(open_lots(lots()).empty());
  EXPECT_EQ(lots().size(), 3u) << "the lots stay in the chain";
  // A lot marked with nothing left to close gets no closing record.
  const int d = buy("04/01/88", 10, 10);
  const int e = buy("04/02/88", 40, 10);
  // Lot d with 10 is smaller than e with 40, so it is taken first and covers the whole sale of 5.
  const PostingResult r = post('S', "05/01/88", 5, 12, 0, in_aa({d, e}));
  ASSERT_TRUE(r.posted());
  EXPECT_EQ(r.closing_records, 1);
  EXPECT_EQ(quantity_a(lot(d)), 5);
  EXPECT_TRUE(closings(e).empty());
}

TEST_F(Posting, ASaleOfWhatTheScreenShowsAfterAStockDividendLeavesNoDust) {
  const int a = buy("01/01/88", 100, 10);
  const int b = buy("02/01/88", 50, 12);
  SplitParameters ten;
  ten.kind = SplitKind::dividend;
  ten.percentage = 10;
  ten.date = "03/01/88";
  ASSERT_EQ(apply_split(*s, 0, ten, {0}), SplitResult::done);
  // This guards the test itself: if the quantity were exactly 110, the sale below would leave no
  // remainder in this lot and would prove little.
  EXPECT_NE(quantity_a(lot(a)), 110) << "110 and 55 only to the last bits";
  // 165 is the sum of the rounded 110 and 55. The tiny differences have to count as closed, or a
  // lot would stay open with next to nothing in it.
  ASSERT_TRUE(post('S', "04/01/88", 165, 13, 0, in_aa({a, b})).posted());
  EXPECT_TRUE(open_lots(lots()).empty()) << quantity_a(lot(a)) << " " << quantity_a(lot(b));
}

TEST_F(Posting, ShortSaleAndCover) {
  const int shorted = buy("01/01/88", 100, 20, 10, 'H');
  EXPECT_NEAR(amount_a(lot(shorted)), 1990, 1e-9) << "the short sale's proceeds";
  // The short sale brought 100 x 20 - 10 = 1990 and the cover costs 100 x 15 + 10 = 1510. For a
  // short lot the gain is the a amount less the b amount, 480. It is the only short lot, so no
  // mark is needed.
  const PostingResult r = post('C', "02/01/88", 100, 15, 10, in_aa());
  ASSERT_TRUE(r.posted()) << r.message_line;
  expect_closing(closings(shorted)[0], {100, 10, 1990, 10, 1510, 480}, "the cover");
  EXPECT_EQ(code(cash().back()), 'C');
}

TEST_F(Posting, BondAndOptionAmounts) {
  use("BND");
  const int bond = buy("01/01/88", 10000, 98.5, 25);
  // A bond's price is per 100 of face value: 10000 x 98.5 / 100 + 25 = 9875.
  EXPECT_NEAR(amount_a(lot(bond)), 9875, 1e-9);
  EXPECT_NEAR(amount(cash().back()), 9875, 1e-9);
  use("OPT");
  const int opt = buy("01/01/88", 2, 2, 10);
  // An option's price is multiplied by 100: 2 x 2 x 100 + 10 = 410. The sale below brings 2 x 3.25
  // x 100 - 15 = 635, a gain of 225.
  EXPECT_NEAR(amount_a(lot(opt)), 410, 1e-9);
  ASSERT_TRUE(post('S', "02/01/88", 2, 3.25, 15, in_aa()).posted());
  expect_closing(closings(opt)[0], {2, 10, 410, 15, 635, 225}, "the option sale");
  EXPECT_NEAR(amount(cash().back()), 635, 1e-9);
}

TEST_F(Posting, ReturnOfCapitalAboveALotsCostGoesToIncome) {
  const int small = buy("01/01/88", 10, 1);    // cost 10
  const int large = buy("02/01/88", 30, 10);   // cost 300
  TransactionRecord t = pending('R', "03/01/88", 0, 0);
  // Set after pending(), which works the amount out as 0 from the zero quantity and price.
  set_amount_b(t, 80);
  const PostingResult r = post_transaction(*s, t, in_aa({small, large}));
  ASSERT_TRUE(r.posted()) << r.message_line << r.message;
  expect_consistent(dir);
  // Shared by quantity: 20 and 60.
  EXPECT_EQ(quantity_a(lot(small)), 10);
  // The small lot's share of 20 is more than its cost of 10, so the cost stops at 0 and the other
  // 10 become income. The large lot falls from 300 to 240, which over its 30 gives a price of 8.
  EXPECT_NEAR(amount_a(lot(small)), 0, 1e-9);
  EXPECT_NEAR(price_a(lot(small)), 0, 1e-9);
  EXPECT_NEAR(amount_a(lot(large)), 240, 1e-9);
  EXPECT_NEAR(price_a(lot(large)), 8, 1e-9);
  EXPECT_NEAR(income(holding()), 10, 1e-9);
  EXPECT_NEAR(amount_a(closings(large)[0]), 60, 1e-9);
  // One cash record for the whole return.
  const CashRecord last = cash().back();
  EXPECT_EQ(code(last), 'R');
  // Cash receives the full 80, including the 10 that went to income.
  EXPECT_NEAR(amount(last), 80, 1e-9);
  EXPECT_EQ(description(last), padded("RETURN OF CAPITAL", 19));
}

TEST_F(Posting, AnExerciseClosesEveryLotWhateverItsQuantity) {
  use("OPT");
  const int a = buy("01/01/88", 2, 1.5, 10);
  const int b = buy("01/02/88", 3, 1.25, 10);
  const int c = buy("01/03/88", 5, 2, 0, 'H');
  // The exercise carries no quantity and no price, only a commission of 10. No lot is marked
  // either, although two long lots are open and a sale would be refused with 222; an exercise
  // takes them all, long and short.
  TransactionRecord t = pending('E', "03/01/88", 0, 0, 10);
  const PostingResult r = post_transaction(*s, t, in_aa());
  ASSERT_TRUE(r.posted()) << r.message_line << r.message;
  EXPECT_EQ(r.closing_records, 3);
  for (int n : {a, b, c}) {
    EXPECT_EQ(quantity_a(lot(n)), 0) << n;
    ASSERT_EQ(closings(n).size(), 1u);
    const TransactionRecord k = closings(n)[0];
    // Sharing by the transaction's own quantity would divide 0 by 0. A NaN stored here would carry
    // on into every sum that uses the record.
    for (double v : {amount_a(k), amount_b(k), commission_b(k), gain(k)})
      EXPECT_FALSE(std::isnan(v)) << "lot " << n;
  }
  // Without a quantity the commission goes by the lots' quantities (2, 3, 5 of 10).
  EXPECT_NEAR(commission_b(closings(a)[0]), 2, 1e-9);
  EXPECT_NEAR(commission_b(closings(b)[0]), 3, 1e-9);
  // A short lot's exercise gains its cost less what the exercise paid.
  EXPECT_NEAR(gain(closings(c)[0]), amount_a(closings(c)[0]) - amount_b(closings(c)[0]), 1e-9);
}

// ----------------------------------------------------- price and cash

TEST_F(Posting, OnlyANewerTransactionSetsTheCurrentPrice) {
  // Reads the price at each call, so it shows the state after the latest posting.
  auto price = [&] {
    CurrentPrice p;
    EXPECT_EQ(read_current_price(*s, *current_security_record(*s), p), 0);
    return p;
  };
  const int first = buy("03/01/88", 100, 10);
  EXPECT_EQ(price().price, 10);
  EXPECT_EQ(price().date, "03/01/88");
  ASSERT_TRUE(post('S', "02/01/88", 10, 15, 0, in_aa({first})).posted());
  EXPECT_EQ(price().price, 10) << "a sale dated before the price date leaves the price";
  buy("03/01/88", 1, 11);
  EXPECT_EQ(price().price, 11) << "the same date is on or after";
  // The price of 99 would show if the posting took it over. The date is later than the price date,
  // so only the code R can hold it back.
  TransactionRecord r = pending('R', "12/01/88", 0, 99);
  set_amount_b(r, 5);
  ASSERT_TRUE(post_transaction(*s, r, in_aa({first})).posted());
  EXPECT_EQ(price().price, 11) << "a return of capital sets no price";
}

TEST_F(Posting, AReinvestedDividendPostsTwoCashRecords) {
  buy("01/01/88", 100, 10);
  // 10 at 12 make 120, which is booked as income and spent at once on the new lot.
  const int d = buy("02/01/88", 10, 12, 0, 'D');
  EXPECT_NEAR(income(holding()), 120, 1e-9);
  EXPECT_EQ(lot_code(lot(d)), "D ");
  const std::vector<CashRecord> c = cash();
  // One record is for the first purchase and two are for the dividend, received before it is
  // spent.
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(code(c[1]), 'D');
  EXPECT_EQ(description(c[1]), padded("DIVIDEND REINVESTED", 19));
  EXPECT_EQ(code(c[2]), 'B');
  EXPECT_EQ(description(c[2]), padded("BOUGHT", 19));
  EXPECT_NEAR(amount(c[1]), 120, 1e-9);
  EXPECT_NEAR(amount(c[2]), 120, 1e-9);
  EXPECT_NEAR(balance(c[2]), balance(c[0]), 1e-9) << "the balance is unchanged";
  EXPECT_EQ(portfolio_code(c[1]), "P1  ");
  EXPECT_EQ(symbol(c[1]), "AAA    ");
}

TEST_F(Posting, ACashRecordDatedBeforeAllOthersShiftsEveryBalance) {
  buy("03/01/88", 10, 10);   // -100
  buy("04/01/88", 10, 20);   // -200
  // Posted last but dated first, this goes to the head of the register and lowers the balances
  // after it by 50: -100 becomes -150 and -300 becomes -350.
  buy("01/01/88", 1, 50);    // -50, first
  const std::vector<CashRecord> c = cash();
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(date(c[0]), "01/01/88");
  EXPECT_NEAR(balance(c[0]), -50, 1e-9);
  EXPECT_NEAR(balance(c[1]), -150, 1e-9);
  EXPECT_NEAR(balance(c[2]), -350, 1e-9);
}

TEST_F(Posting, TheAccountWindow) {
  use("BND");
  PostingChoices c = in_aa();
  c.account_code = "CC";
  c.broker_code = "BRK";
  c.accrued_interest = 12.5;
  c.alert_high = 110;
  const PostingResult r = post_transaction(*s, pending('B', "01/01/88", 1000, 99), c);
  ASSERT_TRUE(r.posted()) << r.message_line << r.message;
  EXPECT_EQ(account_codes(), (std::vector<std::string>{"AA  ", "CC  "})) << "a new account is added";
  EXPECT_EQ(account_code(lot(r.lot)), "CC  ");
  EXPECT_EQ(broker_code(lot(r.lot)), "BRK ");
  const std::vector<CashRecord> cc = cash("CC");
  // The purchase and its accrued interest are separate records, the interest second.
  ASSERT_EQ(cc.size(), 2u);
  EXPECT_EQ(description(cc[1]), padded("ACCRUED INTEREST", 19));
  EXPECT_NEAR(amount(cc[1]), 12.5, 1e-9);
  // Esc in the window: nothing at all is written.
  const Files before = files();
  // The other choices have just been accepted, so it is this flag alone that stops the posting.
  c.account_window_cancelled = true;
  const PostingResult esc = post_transaction(*s, pending('B', "02/01/88", 10, 99), c);
  EXPECT_EQ(esc.outcome, PostingOutcome::cancelled);
  EXPECT_FALSE(esc.posted());
  EXPECT_EQ(files(), before);
}

TEST_F(Posting, AccruedInterestIsPaidOnAPurchaseOrCoverAndReceivedOnASaleOrShortSale) {
  use("BND");
  struct Case {
    char code;
    double change;  // of the balance by the accrued interest
  };
  buy("01/01/88", 100, 98.5);
  // With one long and one short lot, both the sale and the cover have something to close.
  buy("01/01/88", 100, 98.5, 0, 'H');
  for (const Case& c : std::vector<Case>{{'B', -150}, {'S', 150}, {'H', 150}, {'C', -150}}) {
    PostingChoices choices = in_aa();
    // Marks each lot that the code can close. The B case has added a second long lot before S
    // comes, and H a second short one before C, so a posting without marks would no longer find a
    // single lot to take.
    for (const TransactionRecord& l : lots())
      if (lot_fits(c.code, l)) choices.selected_lots.push_back(record_number(l));
    choices.accrued_interest = 150;
    // The posting adds two records at the end, its own and the interest, and the balance moves by
    // both. For B that is 10 x 98.5 / 100 + 25 = 34.85 and another 150, so it falls by 184.85.
    const double before = balance(cash().back());
    const TransactionRecord t = pending(c.code, "02/01/88", 10, 98.5, 25);
    const double own = signed_cash_amount(c.code, amount_b(t));
    const PostingResult r = post_transaction(*s, t, choices);
    ASSERT_EQ(r.outcome, PostingOutcome::posted) << c.code << " " << r.message_line << r.message;
    const CashRecord accrued = cash().back();
    EXPECT_EQ(description(accrued), padded("ACCRUED INTEREST", 19)) << c.code;
    EXPECT_NEAR(balance(accrued) - before, own + c.change, 1e-9) << c.code;
    expect_consistent(dir);
  }
}

TEST_F(Posting, AdjustmentsAndCodeQ) {
  s->settings.default_cash_account = "AA  ";
  TransactionRecord t = pending('Q', "01/01/88", 0, 0);
  set_amount_b(t, 40);
  ASSERT_EQ(post_transaction_cash(*s, 0, t), MasterResult::ok);
  // The same record serves for the adjustment. Its code S would mean money received, but the -15
  // is taken with its own sign, and the new cash record bears today's date instead of the 01/01/88
  // in t.
  set_code(t, 'S');
  set_account_code(t, "AA");
  ASSERT_EQ(post_adjustment(*s, 0, t, -15), MasterResult::ok);
  const std::vector<CashRecord> c = cash();
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(description(c[0]), padded("TRANSFER", 19));
  EXPECT_NEAR(balance(c[0]), -40, 1e-9) << "Q pays out of the default account";
  EXPECT_EQ(description(c[1]), padded("ADJUSTMENT", 19));
  EXPECT_EQ(date(c[1]), "06/30/88");
  EXPECT_NEAR(balance(c[1]), -55, 1e-9);
  expect_consistent(dir);
}

// ------------------------------------------------------------- transfer

TEST_F(Posting, ATransferMovesTheLotWithItsRealizedGain) {
  const int a = buy("01/01/88", 100, 10);
  const int b = buy("02/01/88", 50, 12);
  // The gain is 40 x (15 - 10) = 200, and 60 remain in lot a.
  ASSERT_TRUE(post('S', "03/01/88", 40, 15, 0, in_aa({a})).posted());  // gain 200 on lot a
  PostingChoices c;
  c.selected_lots = {a};
  // Two destinations that must be refused come before the real transfer, and the file comparison
  // shows that neither wrote anything.
  c.destination_portfolio = "P1";
  TransactionRecord t = pending('T', "04/01/88", 0, 0);
  const Files before = files();
  PostingResult r = post_transaction(*s, t, c);
  EXPECT_EQ(r.outcome, PostingOutcome::refused) << "not into its own portfolio";
  EXPECT_FALSE(r.message.empty());
  c.destination_portfolio = "ZZ";
  EXPECT_EQ(post_transaction(*s, t, c).message_line, 224);
  EXPECT_EQ(files(), before);

  c.destination_portfolio = "P2";
  r = post_transaction(*s, t, c);
  ASSERT_TRUE(r.posted()) << r.message_line << r.message;
  expect_consistent(dir);
  EXPECT_EQ(lots().size(), 1u);
  EXPECT_EQ(record_number(lots()[0]), b);
  // The gain of 200 left P1 together with its lot.
  EXPECT_NEAR(realized_gain(holding()), 0, 1e-9);
  const std::vector<CashRecord> cr = cash();
  // Ends the test here if there are fewer than two records, since the next lines count back from
  // the end.
  ASSERT_GE(cr.size(), 2u);
  EXPECT_EQ(code(cr[cr.size() - 2]), 'T');
  EXPECT_EQ(portfolio_code(cr[cr.size() - 2]), "P1  ");
  EXPECT_EQ(portfolio_code(cr.back()), "P2  ");
  EXPECT_NEAR(amount(cr.back()), 0, 1e-9);
  // In P2 the lot arrives with its quantity, cost and realized gain.
  ASSERT_EQ(select_portfolio(*s, 1), MasterResult::ok);
  // Selects AAA again under P2, so that lots() and holding() look at the holding there.
  use("AAA");
  ASSERT_EQ(lots().size(), 1u);
  // The record number is unchanged: the lot itself went over to P2, and its closing record with
  // it.
  EXPECT_EQ(record_number(lots()[0]), a);
  EXPECT_EQ(closings(a).size(), 1u);
  EXPECT_NEAR(realized_gain(holding()), 200, 1e-9);
}

// ---------------------------------------------------- all or nothing

// A sale of two lots with its cash records.
class PostingUnits : public Posting {
 public:
  // The restart gives a freshly loaded System with both lots on disk, the state from which the
  // sale is tried.
  void SetUp() override {
    Posting::SetUp();
    jan = buy("01/01/88", 100, 10, 10);
    feb = buy("02/01/88", 100, 12, 10);
    restart();
  }
  // The sale takes 100 from one lot and 50 from the other, so a single posting has two lots, two
  // closings and the cash to write, with many steps at which it can be broken off. It works on the
  // fixture's s, so the lambdas below ignore the System they are handed.
  bool sell() {
    return post_transaction(*s, pending('S', "03/01/88", 150, 15, 15), in_aa({jan, feb})).posted();
  }
  // Runs the sale once undisturbed to learn what the finished files look like, leaves the journal
  // out of that set, and puts the starting files back. The restart is needed because s still holds
  // the state of the sale that was just undone.
  Files after_sale() {
    const Files start = files();
    EXPECT_TRUE(sell());
    Files after = files();
    after.erase("ORMELUX.JNL");
    put_files(start);
    restart();
    return after;
  }
  int jan = -1, feb = -1;
};

TEST_F(PostingUnits, AFaultAtAnyStepLeavesTheSetBeforeOrAfter) {
  // Taken before after_sale(), which really sells and then restores these same files.
  const Files before = files();
  const Files after = after_sale();
  int befores = 0;
  const int fired = for_each_fault(*this, FaultKind::IoError, fault_ops::any,
                                   [&](System&) { return sell(); },
                                   [&](bool ok) {
                                     const bool is_after = expect_before_or_after(files(), before, after);
                                     EXPECT_EQ(is_after, ok) << "the result tells what was posted";
                                     // Counts the runs that ended with the old set.
                                     befores += !is_after;
                                   });
  // Without these lower bounds the test would pass even if no fault ever struck.
  EXPECT_GT(fired, 10);
  EXPECT_GT(befores, 10) << "a fault that breaks the posting leaves nothing of it";
}

TEST_F(PostingUnits, AKillAtAnyWriteLeavesTheSetBeforeOrAfter) {
  const Files before = files();
  const Files after = after_sale();
  const int kills = for_each_kill(*this, [&](System&) { return sell(); },
                                  [&](const KillRun& run) {
                                    const bool is_after = expect_before_or_after(files(), before, after);
                                    // A killed run has no result to compare, so either set will
                                    // do. A run that reached its end must show the sale.
                                    if (!run.killed) {
                                      EXPECT_TRUE(is_after) << run.step;
                                    }
                                  });
  // Makes sure that the posting really was interrupted, and at more than a few writes.
  EXPECT_GT(kills, 10);
}

}  // namespace
}  // namespace orx::test
