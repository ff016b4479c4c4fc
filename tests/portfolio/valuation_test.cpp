// Valuation: the holding totals and the lot gains as a table; the
// HoldingRecord at the current price; splits and stock dividends across
// portfolios; the pending-update flush of every portfolio; mod.tr; the
// history's delete and change; a fault at every step and a kill at every
// write of a split and of the flush leave the files as before or after.
#include <cmath>

#include "platform/faults.h"
#include "portfolio/cash_register.h"
#include "portfolio/history.h"
#include "portfolio/master_fixture.h"
#include "portfolio/transactions.h"
#include "portfolio/valuation.h"
#include "support/check.h"
#include "support/fault_rerun.h"
#include "support/kill_rerun.h"

namespace orx::test {
namespace {

// --------------------------------------------------------- the totals

struct LotSpec {
  // The code decides the side of a lot: in the cases below B and D lots count as long and H lots
  // as short.
  char code;
  double q, price, commission, amount;
};

// The A fields of a lot hold what is still open, and these are what the totals and gains are
// computed from. The B fields stay as new_transaction_record() leaves them.
TransactionRecord lot_record(const LotSpec& l) {
  TransactionRecord t = new_transaction_record();
  set_code(t, l.code);
  set_lot_code(t, std::string(1, l.code));
  set_quantity_a(t, l.q);
  set_price_a(t, l.price);
  set_commission_a(t, l.commission);
  set_amount_a(t, l.amount);
  return t;
}

TEST(HoldingTotals, StepsOneToFiveOverLongShortAndSoldOutLots) {
  struct Case {
    const char* what;
    std::vector<LotSpec> lots;
    // m scales quantity times price to money: 1 for shares, 0.01 for a bond quoted per 100 of
    // face, so 10000 of face at 100 is worth 10000.
    double price, m;
    double net, long_q, short_q, average, cost, commission, unrealized;
    // The number of lots handed back through the last argument, which leaves out those with
    // nothing open.
    std::size_t kept;
  };
  // The average leaves out commission while the cost includes it. For the two long lots the
  // average is (100 * 10 + 50 * 12) / 150, the cost 1010 + 605 = 1615 and the gain 150 * 11 - 1615
  // = 35. Short lots count negative in net quantity and cost but add to the average: with 100 long
  // and 40 short the cost is 1000 - 600 = 400, the value 60 * 12 = 720 and the gain 320.
  const Case cases[] = {
      {"two long lots", {{'B', 100, 10, 10, 1010}, {'B', 50, 12, 5, 605}}, 11, 1,
       150, 150, 0, 1600.0 / 150, 1615, 15, 35, 2},
      {"a sold-out lot is passed over",
       {{'B', 100, 10, 10, 1010}, {'B', 0, 99, 7, 0}, {'B', 50, 12, 5, 605}}, 11, 1,
       150, 150, 0, 1600.0 / 150, 1615, 15, 35, 2},
      {"a short lot", {{'H', 100, 20, 0, 2000}}, 18, 1, -100, 0, 100, 20, -2000, 0, 200, 1},
      {"a bond per 100 of face", {{'B', 10000, 98.5, 25, 9875}}, 100, 0.01,
       10000, 10000, 0, 98.5, 9875, 25, 125, 1},
      {"long and short together", {{'B', 100, 10, 0, 1000}, {'H', 40, 15, 0, 600}}, 12, 1,
       60, 100, 40, 1600.0 / 140, 400, 0, 320, 2},
      {"no lots", {}, 12, 1, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    std::vector<TransactionRecord> lots;
    for (const LotSpec& l : c.lots) lots.push_back(lot_record(l));
    std::vector<TransactionRecord> kept;
    const HoldingTotals t = holding_totals(lots, c.price, c.m, &kept);
    EXPECT_NEAR(t.net_quantity, c.net, 1e-9) << c.what;
    EXPECT_NEAR(t.long_quantity, c.long_q, 1e-9) << c.what;
    EXPECT_NEAR(t.short_quantity, c.short_q, 1e-9) << c.what;
    EXPECT_NEAR(t.average_price, c.average, 1e-9) << c.what;
    EXPECT_NEAR(t.total_cost, c.cost, 1e-9) << c.what;
    EXPECT_NEAR(t.total_commission, c.commission, 1e-9) << c.what;
    EXPECT_NEAR(t.unrealized_gain, c.unrealized, 1e-6) << c.what;
    EXPECT_EQ(kept.size(), c.kept) << c.what;
  }
}

TEST(HoldingTotals, EachLotsGainIsValueLessCostLongAndCostLessValueShort) {
  std::vector<TransactionRecord> lots{lot_record({'B', 100, 10, 10, 1010}),
                                      lot_record({'D', 10, 10, 0, 100}),
                                      lot_record({'H', 100, 20, 0, 2000})};
  // At a price of 18 the 100 short shares cost 1800 to buy back against 2000 received, a gain of
  // 200. The D lot is valued like any long lot.
  compute_lot_gains(lots, 18, 1);
  EXPECT_NEAR(gain(lots[0]), 1800 - 1010, 1e-9);
  EXPECT_NEAR(gain(lots[1]), 180 - 100, 1e-9);
  EXPECT_NEAR(gain(lots[2]), 2000 - 1800, 1e-9);
}

TEST(HoldingTotals, SplitFactors) {
  struct Case {
    SplitKind kind;
    double new_count, old_count, percentage;
    SplitResult want;
    double factor;
  };
  // A split's factor is new over old, so 1 for 4 gives 0.25; a dividend's is 1 + percentage / 100,
  // so 10 gives 1.1 and -50 gives 0.5. A count of zero means there is nothing to do. A negative
  // count, or a percentage that brings the factor to zero or below, is refused.
  const Case cases[] = {
      {SplitKind::split, 2, 1, 0, SplitResult::done, 2},
      {SplitKind::split, 1, 4, 0, SplitResult::done, 0.25},
      {SplitKind::split, 0, 1, 0, SplitResult::nothing, 0},
      {SplitKind::split, 3, 0, 0, SplitResult::nothing, 0},
      {SplitKind::split, -2, 1, 0, SplitResult::refused, 0},
      {SplitKind::dividend, 0, 0, 10, SplitResult::done, 1.1},
      {SplitKind::dividend, 0, 0, -50, SplitResult::done, 0.5},
      {SplitKind::dividend, 0, 0, -100, SplitResult::refused, 0},
      {SplitKind::dividend, 0, 0, -150, SplitResult::refused, 0},
  };
  for (const Case& c : cases) {
    SplitParameters p;
    p.kind = c.kind;
    p.new_count = c.new_count;
    p.old_count = c.old_count;
    p.percentage = c.percentage;
    // The start value of -1 shows that split_factor sets the factor to 0 itself when it does
    // nothing or refuses.
    double f = -1;
    EXPECT_EQ(split_factor(p, f), c.want) << c.new_count << "/" << c.old_count << " " << c.percentage;
    EXPECT_NEAR(f, c.factor, 1e-12);
  }
}

// ------------------------------------------------------------ fixture

// Portfolios P1, P2 and P3, securities AAA (record 0) and BBB (1), account
// AA; P1 and AAA current.
class Valuation : public MasterTest {
 public:
  void SetUp() override {
    for (const char* p : {"P1", "P2", "P3"}) ASSERT_EQ(add_port(p), MasterResult::ok);
    for (const char* sym : {"AAA", "BBB"}) ASSERT_EQ(add_sec(sym), MasterResult::ok);
    ASSERT_EQ(add_acct("AA"), MasterResult::ok);
    s->app.today = "06/30/88";
    // The tests start from what the files hold, not from what the set-up left in memory.
    reopen();
  }
  // The date, the transaction header and the selection are set up again after each restart, since
  // the tests depend on all three.
  void reopen(int portfolio = 0, int security = 0) {
    restart();
    s->app.today = "06/30/88";
    ASSERT_EQ(load_transaction_header(*s), MasterResult::ok);
    select(portfolio, security);
  }
  // The portfolio comes first, because the security is then selected within it and the two
  // together decide what holding() returns.
  void select(int portfolio, int security = 0) {
    ASSERT_EQ(select_portfolio(*s, portfolio), MasterResult::ok);
    ASSERT_EQ(select_security(*s, security), 0);
  }
  // Writes the date at byte 37 and the price right after it, at byte 45, straight into the price
  // file. No holding is revalued by this, so stored values stay stale until revalue() or a flush.
  void set_price(int security_record, double price, const char* date) {
    put_record("price.cur", security_record, 260, pad(date, 8) + f64(price), 37);
  }
  // The reference belongs to the current portfolio and security and should be fetched again after
  // a new selection. Calling this with no current holding would dereference a null pointer.
  HoldingRecord& holding() { return *current_holding_record(*s); }
  // Reads the 160-byte record from the portfolio's .sym file, one record for each security, so a
  // check on it covers what was written and not what is in memory.
  HoldingRecord holding_on_disk(const char* portfolio, int security_record) {
    return HoldingRecord{to_bytes(record(std::string(portfolio) + ".sym", security_record, 160))};
  }
  static Bytes to_bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }
  TransactionRecord transaction(int n) {
    std::optional<TransactionRecord> t = read_transaction(*s, n);
    EXPECT_TRUE(t.has_value()) << n;
    // A missing record fails the test through the line above; the empty record returned here lets
    // the remaining checks run without touching an empty optional.
    return t ? *t : new_transaction_record();
  }

  // A lot of the current holding posted as a purchase: its record number.
  int buy(const char* date, double q, double price, double commission = 0, char c = 'B') {
    const SecurityRecord& sec = *current_security_record(*s);
    // The record number is passed as -1 because the lot has no place in the file yet. insert_lot
    // gives it one, which buy returns at the end.
    TransactionRecord t = new_pending_transaction(symbol(sec), type_code(sec), date, price, -1);
    set_code(t, c);
    set_quantity_b(t, q);
    set_commission_b(t, commission);
    set_account_code(t, "AA");
    recompute_amounts(t, AmountMode::amount_from_b);
    // Copies the entry's B fields onto the lot's own fields within the same record. This has to
    // follow recompute_amounts, or the lot would open without its cost.
    copy_fields(t.bytes, t.bytes, lot_from_entry_map);
    EXPECT_EQ(insert_lot(*s, s->portfolio.current_portfolio, holding(), t), MasterResult::ok);
    // Lots with these codes also count as income of the holding. Adding it here gives a later
    // delete something to take back.
    if (c == 'D' || c == 'G') {
      set_income(holding(), income(holding()) + amount_a(t));
      EXPECT_EQ(write_current_holding(*s), 0);
    }
    revalue();
    return record_number(t);
  }
  // Sells q of a lot as the closing procedure does: its closing record.
  int sell(int lot_no, double q, double price, const char* date = "05/01/88") {
    TransactionRecord lot = transaction(lot_no);
    TransactionRecord p = new_transaction_record();
    set_symbol(p, symbol(lot));
    set_type_code(p, type_code(lot));
    set_code(p, 'S');
    set_lot_code(p, lot_code(lot));
    set_date_a(p, date_a(lot));
    set_date_b(p, date);
    set_quantity_a(p, q);
    set_quantity_b(p, q);
    set_price_a(p, price_a(lot));
    set_price_b(p, price);
    set_account_code(p, "AA");
    // The commission share is measured against the opening quantity, not the remaining one, so
    // successive sales add up to the whole. Selling 40 of 100 bought with a commission of 10 moves
    // 4 to the closing record and leaves 6 on the lot.
    const double share = commission_b(lot) * q / opening_quantity(lot);
    set_commission_a(p, share);
    // Two passes are needed: the first sets amount A, the cost of the part sold, and the second
    // amount B, the proceeds. The gain below is the difference of the two.
    recompute_amounts(p, AmountMode::lot_cost);
    recompute_amounts(p, AmountMode::amount_from_b);
    set_gain(p, amount_b(p) - amount_a(p));
    // The lot shrinks in memory first, so that append_closing receives the reduced lot together
    // with its closing record.
    set_quantity_a(lot, quantity_a(lot) - q);
    set_commission_a(lot, commission_a(lot) - share);
    recompute_amounts(lot, AmountMode::lot_cost);
    EXPECT_EQ(append_closing(*s, lot, p), MasterResult::ok);
    // The gain is added to the holding and written before revalue() renews the figures that depend
    // on the open lots.
    set_realized_gain(holding(), realized_gain(holding()) + gain(p));
    EXPECT_EQ(write_current_holding(*s), 0);
    revalue();
    return record_number(p);
  }
  // The totals must be rebuilt from the lots before the holding record is updated, as the record
  // is filled from them.
  void revalue() {
    ASSERT_EQ(rebuild_holding_totals(*s), 0);
    ASSERT_EQ(update_holding_record(*s), 0);
  }
  // Gives one line for each cash record of the account, with the balance after the equals sign:
  // "06/30/88 S ADJUSTMENT -600=-600" is an amount of -600 that leaves a balance of -600.
  std::vector<std::string> cash_of(const char* account) {
    std::vector<CashRecord> recs;
    const int i = find_account(*s, account);
    EXPECT_GE(i, 0);
    EXPECT_EQ(load_cash_records(*s, s->portfolio.master.accounts[static_cast<std::size_t>(i)], recs),
              MasterResult::ok);
    std::vector<std::string> out;
    for (const CashRecord& c : recs) {
      char buf[80];
      // Cutting the description to ten characters keeps just the word ADJUSTMENT and drops
      // whatever follows it.
      std::snprintf(buf, sizeof buf, "%s %c %s %g=%g", date(c).c_str(), code(c),
                    description(c).substr(0, 10).c_str(), amount(c), balance(c));
      out.push_back(buf);
    }
    return out;
  }
};

// ------------------------------------------ the holding and its record

TEST_F(Valuation, TheTwoLotHoldingIsWrittenAtTheCurrentPrice) {
  set_price(0, 11, "05/01/88");
  buy("01/04/88", 100, 10, 10);
  buy("02/01/88", 50, 12, 5);
  set_income(holding(), 20);
  ASSERT_EQ(write_current_holding(*s), 0);
  // The flag is cleared after the purchases, which have revalued too, so the check further down
  // shows that this one revalue() sets it.
  s->portfolio.pending_update = false;
  revalue();
  const HoldingTotals& t = s->portfolio.totals;
  EXPECT_NEAR(t.net_quantity, 150, 1e-9);
  EXPECT_NEAR(t.total_cost, 1615, 1e-9);
  EXPECT_NEAR(t.total_commission, 15, 1e-9);
  EXPECT_NEAR(t.average_price, 10.6667, 5e-5);
  EXPECT_NEAR(t.unrealized_gain, 35, 1e-9);
  EXPECT_EQ(t.price, 11);
  EXPECT_EQ(t.price_date, "05/01/88");
  ASSERT_EQ(s->portfolio.lots.size(), 2u);
  EXPECT_NEAR(gain(s->portfolio.lots[0]), 1100 - 1010, 1e-9);
  // The second lot is at a loss: 550 - 605 = -55. With the first lot's 90 this makes the holding's
  // 35.
  EXPECT_NEAR(gain(s->portfolio.lots[1]), 550 - 605, 1e-9);
  EXPECT_TRUE(s->portfolio.pending_update) << "the portfolio is marked changed";
  const HoldingRecord h = holding_on_disk("P1", 0);
  EXPECT_EQ(quantity(h), 150);
  EXPECT_NEAR(cost(h), 1615, 1e-9);
  EXPECT_NEAR(market_value(h), 1650, 1e-9);
  EXPECT_NEAR(unrealized_gain(h), 35, 1e-9);
  // The total gain adds the income of 20 to the unrealized 35; nothing has been realized yet.
  EXPECT_NEAR(total_gain(h), 55, 1e-9);
  EXPECT_EQ(income(h), 20);
}

TEST_F(Valuation, ASaleKeepsItsRealizedGainAndSoldOutLotsLeaveTheTable) {
  set_price(0, 30, "05/01/88");
  const int a = buy("01/04/88", 100, 10);
  buy("02/01/88", 50, 20);
  // The whole first lot goes: 100 * 15 less its cost of 1000 realizes 500. What stays is the
  // second lot, 50 shares costing 1000 and worth 1500 at 30.
  sell(a, 100, 15);
  EXPECT_EQ(s->portfolio.lots.size(), 1u) << "the sold-out lot stays in the chain, not in the table";
  const HoldingRecord h = holding_on_disk("P1", 0);
  EXPECT_EQ(quantity(h), 50);
  EXPECT_NEAR(cost(h), 1000, 1e-9);
  EXPECT_NEAR(realized_gain(h), 500, 1e-9);
  EXPECT_NEAR(market_value(h), 1500, 1e-9);
}

TEST_F(Valuation, AMissingPriceRecordIsAPriceOfZero) {
  // With the price file gone the purchase must still post. The holding is then worth 0, and its
  // full cost of 100 shows as an unrealized loss.
  remove("price.cur");
  buy("01/04/88", 10, 10);
  EXPECT_EQ(market_value(holding_on_disk("P1", 0)), 0);
  EXPECT_NEAR(unrealized_gain(holding_on_disk("P1", 0)), -100, 1e-9);
}

// ------------------------------------------------------------- splits

SplitParameters split_of(double new_count, double old_count, const char* date) {
  SplitParameters p;
  p.kind = SplitKind::split;
  p.new_count = new_count;
  p.old_count = old_count;
  p.date = date;
  return p;
}
// A dividend is described by its percentage alone; the counts keep their defaults.
SplitParameters dividend_of(double percent, const char* date) {
  SplitParameters p;
  p.kind = SplitKind::dividend;
  p.percentage = percent;
  p.date = date;
  return p;
}

TEST_F(Valuation, ATwoForOneSplitDoublesTheLotAndAppendsItsNewShares) {
  set_price(0, 50, "03/01/88");
  // One lot for each path through the split: this one is open and older than the split date, the
  // next is too new, and the third has nothing left to split.
  const int a = buy("01/04/88", 100, 50);
  const int late = buy("04/01/88", 10, 40);  // after the split date: untouched
  const int sold = buy("01/05/88", 20, 45);
  sell(sold, 20, 48);  // sold out: passed over
  const TransactionRecord late_before = transaction(late);
  const TransactionRecord sold_before = transaction(sold);
  ASSERT_EQ(apply_split(*s, 0, split_of(2, 1, "03/15/88"), {0}), SplitResult::done)
      << s->portfolio.master.damage;

  // The factor of 2 turns 100 shares at 50 into 200 at 25. The opening quantity grows along with
  // the open one, so that later shares of the commission are still measured against the right
  // total.
  const TransactionRecord lot = transaction(a);
  EXPECT_EQ(quantity_a(lot), 200);
  EXPECT_EQ(price_a(lot), 25);
  EXPECT_EQ(amount_a(lot), 5000) << "the cost is unchanged";
  EXPECT_EQ(opening_quantity(lot), 200);
  ASSERT_NE(last_closing(lot), -1);
  // The 100 extra shares are recorded as a closing record on the lot's own chain. It has no
  // proceeds and no gain, and as the first closing it points back to the lot itself.
  const TransactionRecord added = transaction(last_closing(lot));
  EXPECT_EQ(quantity_b(added), 100);
  EXPECT_EQ(price_a(added), 25);
  EXPECT_EQ(gain(added), 0);
  EXPECT_EQ(price_b(added), 0);
  EXPECT_EQ(amount_b(added), 0);
  EXPECT_EQ(prev_closing(added), a);
  // Comparing the raw bytes shows that not even a link or a spare field of the passed-over lots
  // was touched.
  EXPECT_EQ(transaction(late).bytes, late_before.bytes);
  EXPECT_EQ(transaction(sold).bytes, sold_before.bytes);

  // The price is newer than its date: price / 2, dated the split date.
  const std::string price = record("price.cur", 0, 260);
  EXPECT_EQ(price.substr(37, 8), "03/15/88");
  EXPECT_EQ(price.substr(45, 8), f64(25));
  const HoldingRecord h = holding_on_disk("P1", 0);
  // The 200 split shares and the 10 bought later make 210. The cost is 5000 + 400, and the lot
  // bought at 40 is valued at the new price of 25 like the rest.
  EXPECT_EQ(quantity(h), 210);
  EXPECT_NEAR(cost(h), 5400, 1e-9);
  EXPECT_NEAR(market_value(h), 210 * 25, 1e-9);
  EXPECT_FALSE(s->portfolio.pending_update) << "the split revalued the portfolios in its own unit";
  expect_consistent(dir);
}

TEST_F(Valuation, ATenPercentStockDividendAcrossTheChosenPortfoliosOnly) {
  set_price(0, 22, "06/01/88");  // newer than the dividend: kept
  buy("01/04/88", 100, 22);
  buy("02/04/88", 50, 11);
  select(1);
  buy("01/10/88", 200, 33);
  select(2);
  const int untouched = buy("01/10/88", 70, 7);
  const TransactionRecord before = transaction(untouched);
  // The last argument lists portfolio indexes; P3, index 2, is left out and must keep its lot byte
  // for byte.
  ASSERT_EQ(apply_split(*s, 0, dividend_of(10, "03/01/88"), {0, 1}), SplitResult::done);
  // Quantities are multiplied by 1.1 and prices divided by it: 100 at 22 becomes 110 at 20, 50 at
  // 11 becomes 55 at 10, and 200 at 33 becomes 220 at 30.
  const struct {
    const char* portfolio;
    std::vector<std::pair<double, double>> lots;  // quantity, price
  } want[] = {{"P1", {{110, 20}, {55, 10}}}, {"P2", {{220, 30}}}};
  for (const auto& w : want) {
    select(w.portfolio == std::string("P1") ? 0 : 1);
    std::vector<TransactionRecord> lots;
    ASSERT_EQ(load_lots(*s, holding(), lots), MasterResult::ok);
    ASSERT_EQ(lots.size(), w.lots.size()) << w.portfolio;
    for (std::size_t i = 0; i < lots.size(); ++i) {
      EXPECT_NEAR(quantity_a(lots[i]), w.lots[i].first, 1e-9) << w.portfolio << i;
      EXPECT_NEAR(price_a(lots[i]), w.lots[i].second, 1e-9) << w.portfolio << i;
    }
  }
  EXPECT_EQ(transaction(untouched).bytes, before.bytes);
  EXPECT_NEAR(quantity(holding_on_disk("P1", 0)), 165, 1e-9);
  EXPECT_NEAR(quantity(holding_on_disk("P3", 0)), 70, 1e-9);
  // The 16 bytes are the date and the price behind it. Neither may change when the price is dated
  // after the dividend, unlike in the test before, where the older price was halved.
  EXPECT_EQ(record("price.cur", 0, 260).substr(37, 16), "06/01/88" + f64(22));
  expect_consistent(dir);
}

TEST_F(Valuation, RefusedSplitsChangeNothing) {
  buy("01/04/88", 100, 50);
  // Comparing the whole set of files at the end catches a partial write by any of the refused
  // calls.
  const Files before = files();
  EXPECT_EQ(apply_split(*s, 0, dividend_of(-100, "03/01/88"), {0}), SplitResult::refused);
  EXPECT_EQ(apply_split(*s, 0, dividend_of(-250, "03/01/88"), {0}), SplitResult::refused);
  EXPECT_EQ(apply_split(*s, 0, split_of(0, 1, "03/01/88"), {0}), SplitResult::nothing);
  // Security 5 does not exist, and neither does portfolio 9 on the next line; both report
  // bad_security.
  EXPECT_EQ(apply_split(*s, 5, split_of(2, 1, "03/01/88"), {0}), SplitResult::bad_security);
  EXPECT_EQ(apply_split(*s, 0, split_of(2, 1, "03/01/88"), {9}), SplitResult::bad_security);
  EXPECT_EQ(files(), before);
}

// -------------------------------------------------------------- flush

TEST_F(Valuation, TheFlushRevaluesEveryHoldingAndRebuildsThePortfolioTotals) {
  buy("01/04/88", 100, 10);      // P1 AAA: cost 1000
  select(0, 1);
  buy("01/04/88", 10, 100, 5);   // P1 BBB: cost 1005
  select(1, 0);
  buy("01/04/88", 40, 12);       // P2 AAA: cost 480
  set_price(0, 15, "06/01/88");
  set_price(1, 90, "06/01/88");
  s->portfolio.pending_update = true;
  ASSERT_EQ(revalue_portfolios(*s), 0);
  EXPECT_FALSE(s->portfolio.pending_update);
  // P1 is worth 100 * 15 + 10 * 90 = 2400 against a cost of 1000 + 1005. P3 holds nothing, and its
  // totals must come out as zero.
  const struct {
    int index;
    double cost, value;
  } want[] = {{0, 2005, 1500 + 900}, {1, 480, 600}, {2, 0, 0}};
  for (const auto& w : want) {
    const PortfolioRecord p{to_bytes(record("port.inf", w.index, 120))};
    EXPECT_NEAR(total_cost(p), w.cost, 1e-9) << w.index;
    EXPECT_NEAR(total_value(p), w.value, 1e-9) << w.index;
    EXPECT_NEAR(total_gain(p), w.value - w.cost, 1e-9) << w.index;
    // The portfolio table in memory must match the file, or later screens would show the old
    // totals.
    EXPECT_EQ(s->portfolio.master.portfolios[static_cast<std::size_t>(w.index)].bytes, p.bytes);
  }
  EXPECT_NEAR(market_value(holding_on_disk("P1", 1)), 900, 1e-9);
  EXPECT_NEAR(unrealized_gain(holding_on_disk("P1", 1)), -105, 1e-9);
  // P2 was selected last, so the holdings table in memory is P2's.
  EXPECT_EQ(s->portfolio.master.holdings[0].bytes, holding_on_disk("P2", 0).bytes)
      << "the current portfolio's table follows";
  expect_consistent(dir);

  // A second flush finds nothing to change and writes nothing: it goes
  // through even on a disk that refuses every write.
  const Files after = files();
  s->portfolio.pending_update = true;
  pc->faults.arm(1, FaultKind::WriteProtected, fault_ops::write, true);
  EXPECT_EQ(revalue_portfolios(*s), 0);
  pc->faults.disarm();
  Files now = files();
  // The journal is left out of the comparison; it is the data files that must be unchanged.
  now.erase("ORMELUX.JNL");
  EXPECT_EQ(now, after);
}

TEST_F(Valuation, AFlushThatCannotReadAHoldingLeavesTheFlagAndTheFiles) {
  buy("01/04/88", 100, 10);
  // Without a new price P1 would have nothing to change, and the test could not tell whether P1
  // had been written before P2 failed.
  set_price(0, 15, "06/01/88");
  const std::string sym = read("P2.sym");
  write("P2.sym", sym.substr(0, 160));  // P2 lost BBB's holding
  const Files before = files();
  s->portfolio.pending_update = true;
  EXPECT_EQ(revalue_portfolios(*s), -1);
  EXPECT_TRUE(s->portfolio.pending_update);
  Files now = files();
  now.erase("ORMELUX.JNL");
  EXPECT_EQ(now, before) << "P1's holding and totals are not written either";
}

// ------------------------------------------------------------ history

// "code:quantity B" of each mod.tr record ("-" a remainder, "" a blank).
std::vector<std::string> history_of(const std::string& text) {
  std::vector<std::string> out;
  // Records are 180 bytes long; an incomplete one at the end of the text is not read.
  for (std::size_t at = 0; at + 180 <= text.size(); at += 180) {
    TransactionRecord r{Bytes(text.begin() + static_cast<std::ptrdiff_t>(at),
                              text.begin() + static_cast<std::ptrdiff_t>(at + 180))};
    if (code(r) == ' ') {
      // A blank separator must consist of spaces throughout, not merely have a blank code.
      EXPECT_EQ(text.substr(at, 180), std::string(180, ' '));
      EXPECT_TRUE(is_history_separator(r));
      out.push_back("");
      continue;
    }
    char buf[64];
    if (code(r) == '-') {
      EXPECT_TRUE(is_history_separator(r));
      // A lot with shares left shows quantity, price and amount. For one that is sold out, the raw
      // text of a later slot is taken instead, to show that its dashes were left in place.
      if (quantity_b(r) != 0)
        std::snprintf(buf, sizeof buf, "-:%g %g %g", quantity_b(r), price_b(r), amount_b(r));
      else  // only the quantity: the other slots keep their dashes
        std::snprintf(buf, sizeof buf, "-:0 %s", text.substr(at + 99, 11).c_str());
    } else {
      EXPECT_FALSE(is_history_separator(r));
      std::snprintf(buf, sizeof buf, "%c:%g", code(r), quantity_b(r));
    }
    out.push_back(buf);
  }
  return out;
}

TEST_F(Valuation, ModTrHoldsEachLotItsClosingsAndItsRemainder) {
  const int a = buy("01/04/88", 100, 10);
  buy("02/01/88", 50, 12);
  const int c = buy("03/01/88", 30, 20);
  sell(a, 40, 15);
  sell(a, 10, 16);
  sell(c, 30, 25);
  // The ten records are four for the first lot (purchase, two sales, remainder), a blank, the
  // second lot, a blank, and three for the third. A lot without closings gets no remainder line,
  // and no blank follows the last lot.
  ASSERT_EQ(rebuild_history(*s), 10);
  const std::vector<std::string> want = {"B:100", "S:40", "S:10", "-:50 10 500", "",
                                         "B:50",  "",     "B:30", "S:30", "-:0 -----------"};
  EXPECT_EQ(history_of(read("mod.tr")), want);
  // A rebuild starts from scratch.
  ASSERT_EQ(rebuild_history(*s), 10);
  // Ten records of 180 bytes; a rebuild that appended to the old file would have left 3600.
  EXPECT_EQ(read("mod.tr").size(), 1800u);
}

TEST_F(Valuation, DeletingAClosingGivesItsQuantityBackToItsLot) {
  set_price(0, 10, "01/04/88");
  const int a = buy("01/04/88", 100, 10, 10);
  const int sale = sell(a, 40, 15);
  // The gain is read now because the delete frees this record.
  const double sale_gain = gain(transaction(sale));
  ASSERT_NEAR(realized_gain(holding()), sale_gain, 1e-9);
  ASSERT_EQ(delete_transaction(*s, sale), HistoryResult::done) << s->portfolio.master.damage;
  const TransactionRecord lot = transaction(a);
  EXPECT_EQ(quantity_a(lot), 100);
  // The lot keeps 6 of its commission after the sale, and the delete brings back the 4 that went
  // with the 40 shares.
  EXPECT_NEAR(commission_a(lot), 10, 1e-9);
  EXPECT_NEAR(amount_a(lot), 1010, 1e-9);
  EXPECT_EQ(first_closing(lot), -1);
  EXPECT_EQ(last_closing(lot), -1);
  EXPECT_EQ(free_head(s->portfolio.transaction_header), sale);
  const HoldingRecord h = holding_on_disk("P1", 0);
  EXPECT_EQ(quantity(h), 100);
  EXPECT_NEAR(cost(h), 1010, 1e-9);
  EXPECT_NEAR(realized_gain(h), 0, 1e-9);
  // The register held nothing before (the fixture's lots post no cash).
  EXPECT_EQ(cash_of("AA"), (std::vector<std::string>{"06/30/88 S ADJUSTMENT -600=-600"}));
  // Nothing here calls rebuild_history, so the delete itself must have renewed mod.tr.
  EXPECT_EQ(history_of(read("mod.tr")), (std::vector<std::string>{"B:100"}));
  expect_consistent(dir);
}

TEST_F(Valuation, DeletingALotFreesItsClosingsAndYearEndPostsNoCash) {
  const int a = buy("01/04/88", 100, 10);
  const int b = buy("02/01/88", 50, 12);
  const int s1 = sell(a, 60, 15);
  const int s2 = sell(a, 40, 11);
  // With CashReversal::none the register must stay empty even though a purchase and two sales
  // disappear.
  ASSERT_EQ(delete_transaction(*s, a, CashReversal::none), HistoryResult::done);
  EXPECT_TRUE(cash_of("AA").empty());
  // The deleted lot was the older of two, so the remaining one becomes both the first and the last
  // of the chain.
  EXPECT_EQ(first_lot(holding()), b);
  EXPECT_EQ(last_lot(holding()), b);
  const HoldingRecord h = holding_on_disk("P1", 0);
  EXPECT_EQ(quantity(h), 50);
  EXPECT_NEAR(realized_gain(h), 0, 1e-9);
  // The three records are on the free chain, the lot at its head.
  EXPECT_EQ(free_head(s->portfolio.transaction_header), a);
  // Freed records are linked through the same field that links lots. The closings were freed in
  // their order and the lot last, each going to the head, which gives a, s2, s1.
  EXPECT_EQ(next_lot(transaction(a)), s2);
  EXPECT_EQ(next_lot(transaction(s2)), s1);
  expect_consistent(dir);

  // The history's own form takes the lot's cost back out of the register.
  ASSERT_EQ(delete_transaction(*s, b), HistoryResult::done);
  // The lot cost 50 * 12 = 600, and deleting it puts that money back.
  EXPECT_EQ(cash_of("AA"), (std::vector<std::string>{"06/30/88 B ADJUSTMENT -600=600"}));
  EXPECT_EQ(quantity(holding_on_disk("P1", 0)), 0);
  EXPECT_EQ(delete_transaction(*s, b), HistoryResult::not_found) << "no longer in the holding";
  expect_consistent(dir);

  // A reinvested dividend: its income goes, and both of its cash records
  // are taken back.
  const int d = buy("03/01/88", 10, 12, 0, 'D');
  ASSERT_NEAR(income(holding()), 120, 1e-9);
  ASSERT_EQ(delete_transaction(*s, d), HistoryResult::done);
  EXPECT_NEAR(income(holding_on_disk("P1", 0)), 0, 1e-9);
  EXPECT_EQ(cash_of("AA"), (std::vector<std::string>{"06/30/88 B ADJUSTMENT -600=600",
                                                     "06/30/88 D ADJUSTMENT -120=480",
                                                     "06/30/88 B ADJUSTMENT -120=600"}));
  expect_consistent(dir);
}

TEST_F(Valuation, ChangingATransactionPostsTheDifferenceOfItsAmount) {
  const int a = buy("01/04/88", 100, 10);
  const int b = buy("02/01/88", 50, 12);
  // A lot without closings: a new quantity, price and date; it moves.
  TransactionRecord e = transaction(b);
  // The amount goes from 50 * 12 = 600 to 60 * 11 = 660, so the register is charged the difference
  // of 60. The new date, 01/02/88, lies before the other lot's 01/04/88, which moves this lot to
  // the front of the chain.
  set_quantity_b(e, 60);
  set_price_b(e, 11);
  set_amount_b(e, 660);
  set_date_b(e, "01/02/88");
  ASSERT_EQ(change_transaction(*s, b, e), HistoryResult::done) << s->portfolio.master.damage;
  const TransactionRecord lot = transaction(b);
  EXPECT_EQ(quantity_a(lot), 60);
  EXPECT_EQ(opening_quantity(lot), 60);
  EXPECT_EQ(amount_a(lot), 660);
  EXPECT_EQ(date_a(lot), "01/02/88");
  EXPECT_EQ(first_lot(holding()), b) << "now the oldest lot";
  EXPECT_EQ(next_lot(lot), a);
  EXPECT_EQ(cash_of("AA"), (std::vector<std::string>{"06/30/88 B ADJUSTMENT 60=-60"}));
  EXPECT_NEAR(cost(holding_on_disk("P1", 0)), 1660, 1e-9);
  expect_consistent(dir);

  // A closing record: a new price; its gain and the realized gain follow.
  const int sale = sell(a, 50, 15);
  TransactionRecord c = transaction(sale);
  set_price_b(c, 17);
  set_amount_b(c, 850);
  ASSERT_EQ(change_transaction(*s, sale, c), HistoryResult::done);
  EXPECT_NEAR(gain(transaction(sale)), 350, 1e-9);
  EXPECT_NEAR(realized_gain(holding_on_disk("P1", 0)), 350, 1e-9);
  EXPECT_EQ(cash_of("AA").back(), "06/30/88 S ADJUSTMENT 100=40");

  // What a record cannot change.
  TransactionRecord q = transaction(sale);
  // The quantity of a closing record is tied to what its lot has left, so it is refused here even
  // though a price change was accepted.
  set_quantity_b(q, 10);
  EXPECT_EQ(change_transaction(*s, sale, q), HistoryResult::refused);
  TransactionRecord l = transaction(a);
  set_amount_b(l, 1);
  EXPECT_EQ(change_transaction(*s, a, l), HistoryResult::refused) << "a lot with closings keeps its amounts";
  TransactionRecord d = transaction(a);
  // Month 13 and day 45 do not exist. The same copy is then given a valid date and tried again.
  set_date_b(d, "13/45/88");
  EXPECT_EQ(change_transaction(*s, a, d), HistoryResult::refused);
  // A sold lot may still take a new date: it moves, its closings follow.
  set_date_b(d, "01/01/88");
  ASSERT_EQ(change_transaction(*s, a, d), HistoryResult::done);
  // 01/01/88 is a day before the other lot's date, so the order of the two lots turns round once
  // more. The closing record carries its lot's date in date A, which has to move too.
  EXPECT_EQ(first_lot(holding()), a);
  EXPECT_EQ(next_lot(transaction(a)), b);
  EXPECT_EQ(date_a(transaction(sale)), "01/01/88");
  EXPECT_EQ(cash_of("AA").size(), 2u) << "no amount changed";
  expect_consistent(dir);
}

TEST_F(Valuation, ChangingASplitsRecordRealizesNothing) {
  const int a = buy("01/04/88", 100, 50);
  // This sale gives the holding a realized gain that the later change of the split's record must
  // leave alone.
  sell(a, 40, 60);  // a gain of 400
  ASSERT_EQ(apply_split(*s, 0, split_of(2, 1, "03/15/88"), {0}), SplitResult::done);
  // The change then works on the split as the files hold it.
  reopen();
  // The split's record was added after the sale, so it is the last closing of the lot, not the
  // first.
  const int split = last_closing(transaction(a));
  TransactionRecord t = transaction(split);
  // The date and the qualifier change but no amount does. The record has no proceeds, and its gain
  // must stay 0 instead of being worked out as if the shares had been sold for nothing.
  set_date_b(t, "03/16/88");
  set_qualifier(t, 'X');
  ASSERT_EQ(change_transaction(*s, split, t), HistoryResult::done);
  EXPECT_EQ(gain(transaction(split)), 0);
  EXPECT_NEAR(realized_gain(holding()), 400, 1e-9);
  expect_consistent(dir);
}

// ------------------------------------------------------ faults, kills

TEST_F(Valuation, ASplitIsAllOrNothingUnderAFaultAtEveryStep) {
  // The prices set here are not yet revalued: the set before holds stale
  // totals on purpose.
  check_options.totals_against_holdings = false;
  set_price(0, 50, "03/01/88");
  const int a = buy("01/04/88", 100, 50);
  select(1);
  buy("01/04/88", 30, 40);
  // One undisturbed run supplies the two permitted states, before and after. The files are then
  // put back so that the runs with faults start from the first.
  const Files before = files();
  ASSERT_EQ(apply_split(*s, 0, split_of(3, 1, "03/15/88"), {0, 1}), SplitResult::done);
  const Files after = files();
  put_files(before);
  // The split is run again with an I/O error placed at one step after another, and the files are
  // compared after each run.
  const int fired = for_each_fault(
      *this, FaultKind::IoError, fault_ops::any,
      [&](System& sys) { return apply_split(sys, 0, split_of(3, 1, "03/15/88"), {0, 1}) == SplitResult::done; },
      [&](bool ok) {
        // A failed call may leave either state, for the error can strike after the change is
        // already complete. A call that reported success must leave the new state, which the next
        // line checks.
        const bool is_after = expect_before_or_after(files(), before, after);
        EXPECT_TRUE(!ok || is_after) << "a posting that reported success is whole";
      });
  // Guards against a test that passes because hardly any fault was reached.
  EXPECT_GT(fired, 10);
  (void)a;
}

TEST_F(Valuation, TheFlushIsAllOrNothingUnderAFaultAtEveryStep) {
  // The prices set here are not yet revalued: the set before holds stale
  // totals on purpose.
  check_options.totals_against_holdings = false;
  buy("01/04/88", 100, 10);
  select(1);
  buy("01/04/88", 30, 40);
  // The new price comes after both purchases, so both portfolios have stale values and the flush
  // has something to write in each.
  set_price(0, 15, "06/01/88");
  const Files before = files();
  ASSERT_EQ(revalue_portfolios(*s), 0);
  const Files after = files();
  put_files(before);
  const int fired = for_each_fault(
      *this, FaultKind::IoError, fault_ops::any, [&](System& sys) { return revalue_portfolios(sys) == 0; },
      [&](bool ok) {
        const bool is_after = expect_before_or_after(files(), before, after);
        EXPECT_TRUE(!ok || is_after) << "a posting that reported success is whole";
      });
  EXPECT_GT(fired, 5);
}

TEST_F(Valuation, AKillAtAnyWriteOfASplitLeavesBeforeOrAfterWithItsTotals) {
  // The prices set here are not yet revalued: the set before holds stale
  // totals on purpose.
  check_options.totals_against_holdings = false;
  set_price(0, 50, "03/01/88");
  buy("01/04/88", 100, 50);
  select(2);
  buy("01/04/88", 30, 40);
  const Files before = files();
  ASSERT_EQ(apply_split(*s, 0, split_of(2, 1, "03/15/88"), {0, 2}), SplitResult::done);
  const Files split = files();
  // Flushing right after the split gives a third set of files, which is compared with the split's
  // own at the end of the test.
  ASSERT_EQ(revalue_portfolios(*s), 0);
  const Files flushed = files();

  put_files(before);
  // Each run is cut off at a different write, and the files it leaves are then compared with the
  // two complete sets.
  int kills = for_each_kill(
      *this, [&](System& sys) { return apply_split(sys, 0, split_of(2, 1, "03/15/88"), {0, 2}) == SplitResult::done; },
      [&](const KillRun& run) {
        const bool is_after = expect_before_or_after(files(), before, split);
        // A killed run may leave either state, but one that was not killed has to show the
        // finished split.
        EXPECT_TRUE(run.killed || is_after) << "a run to its end is whole";
      });
  EXPECT_GT(kills, 5);
  // The split's own unit revalued the portfolios: nothing is left to flush.
  EXPECT_EQ(flushed, split);
}

}  // namespace
}  // namespace orx::test
