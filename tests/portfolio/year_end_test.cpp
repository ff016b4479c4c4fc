// Year end: sold-out lots acquired on or before the cut-off leave their
// chains with their closing records, cash records on or before it leave
// their registers for a balance-forward record, the portfolio filter
// chooses the portfolios, Esc changes nothing, and a kill at any write
// leaves the data set before or after.
#include <filesystem>
#include <string>
#include <vector>

#include "portfolio/cash_register.h"
#include "portfolio/master_fixture.h"
#include "portfolio/posting.h"
#include "portfolio/transactions.h"
#include "portfolio/year_end.h"
#include "reports/state.h"
#include "support/check.h"
#include "support/fault_rerun.h"
#include "support/kill_rerun.h"

namespace orx::test {
namespace {

// The demo data set over a fresh installation, as the run command lays it out.
SystemSetup demo_setup() {
  SystemSetup u;
  u.fresh_installation = true;
  u.steps = step::recover | step::capacities | step::lists;
  u.start = false;
  return u;
}

// Portfolios P1 and P2 (P2 excluded from the selection lists), a stock AAA,
// account AA.
class YearEnd : public MasterTest {
 public:
  void SetUp() override {
    ASSERT_EQ(add_port("P1"), MasterResult::ok);
    ASSERT_EQ(add_port("P2"), MasterResult::ok);
    ASSERT_EQ(add_sec("AAA", "S "), MasterResult::ok);
    ASSERT_EQ(add_acct("AA"), MasterResult::ok);
    setup().on_start = [](System& sys) { EXPECT_EQ(load_transaction_header(sys), MasterResult::ok); };
    restart();
  }

  int lot_in(const char* portfolio, char c, const char* date, double q, double p,
             std::vector<int> lots = {}) {
    EXPECT_EQ(select_portfolio(*s, find_portfolio(*s, pad(portfolio, 4))), MasterResult::ok);
    EXPECT_GE(select_security(*s, find_security(*s, pad("AAA", 7))), 0);
    TransactionRecord t = new_pending_transaction(pad("AAA", 7), "S ", date, p,
                                                  record_count(s->portfolio.transaction_header));
    set_code(t, c);
    set_quantity_b(t, q);
    recompute_amounts(t, AmountMode::amount_from_b);
    PostingChoices choices;
    choices.account_code = "AA";
    choices.selected_lots = std::move(lots);
    const PostingResult r = post_transaction(*s, t, choices);
    EXPECT_TRUE(r.posted()) << r.message_line << " " << r.message;
    return r.lot;
  }
  std::vector<TransactionRecord> lots_of(const char* portfolio) {
    EXPECT_EQ(select_portfolio(*s, find_portfolio(*s, pad(portfolio, 4))), MasterResult::ok);
    EXPECT_GE(select_security(*s, find_security(*s, pad("AAA", 7))), 0);
    std::vector<TransactionRecord> out;
    EXPECT_EQ(load_lots(*s, *current_holding_record(*s), out), MasterResult::ok);
    return out;
  }
  std::vector<CashRecord> cash() {
    std::vector<CashRecord> out;
    EXPECT_EQ(load_cash_records(*s, s->portfolio.master.accounts[0], out), MasterResult::ok);
    return out;
  }
  void filter_portfolios(bool on) {
    set_report_option(s->reports, '0', on ? 1 : 0);
    PortfolioRecord p2 = s->portfolio.master.portfolios[static_cast<std::size_t>(find_portfolio(*s, "P2  "))];
    set_included(p2, !on);
    ASSERT_EQ(write_portfolio(*s, p2), 0);
    ASSERT_EQ(load_portfolios(*s), MasterResult::ok);
  }
};

TEST_F(YearEnd, ClearsSoldOutLotsUpToTheCutOffAndKeepsTheRest) {
  const int early = lot_in("P1", 'B', "03/01/89", 100, 10);       // sold out: goes
  lot_in("P1", 'S', "04/01/89", 100, 12, {early});
  const int on_cut_off = lot_in("P1", 'B', "12/31/89", 50, 11);  // bought and sold out on the day: goes
  lot_in("P1", 'S', "12/31/89", 50, 13, {on_cut_off});
  const int open = lot_in("P1", 'B', "06/01/89", 30, 10);        // still held: stays
  const int late = lot_in("P1", 'B', "02/01/90", 20, 14);        // sold out, but after: stays
  lot_in("P1", 'S', "02/15/90", 20, 15, {late});
  const int sold_after = lot_in("P1", 'B', "11/01/89", 10, 10);  // bought before, sold after: stays
  lot_in("P1", 'S', "01/20/90", 10, 12, {sold_after});
  const HoldingRecord before = *current_holding_record(*s);

  ASSERT_EQ(clear_year(*s, "12/31/89"), 0);
  std::vector<int> left;
  for (const TransactionRecord& l : lots_of("P1")) left.push_back(record_number(l));
  EXPECT_EQ(left, (std::vector<int>{open, sold_after, late}));
  // The deleted lots' records are free again, their closings with them.
  const HoldingRecord& after = *current_holding_record(*s);
  EXPECT_EQ(quantity(after), quantity(before));
  EXPECT_EQ(cost(after), cost(before));
  expect_consistent(dir);
}

// On the demo data set a year end at 12/31/89 keeps every holding's
// quantity and cost and every balance after the cut-off.
TEST(YearEndDemo, KeepsHoldingsAndLaterBalancesAndTheSetStaysConsistent) {
  TestSystem t(demo_setup());
  for (const auto& e : std::filesystem::directory_iterator(ORX_DEMO_DIR))
    std::filesystem::copy_file(e.path(), t.path(e.path().filename().string()),
                               std::filesystem::copy_options::overwrite_existing);
  t.start();
  System& sys = *t.s;
  ASSERT_EQ(load_transaction_header(sys), MasterResult::ok);
  struct Seen {
    std::vector<double> quantities, costs, balances;
  };
  const auto look = [&] {
    Seen seen;
    for (int p = 0; p < static_cast<int>(sys.portfolio.master.portfolios.size()); ++p) {
      EXPECT_EQ(select_portfolio(sys, p), MasterResult::ok);
      for (const HoldingRecord& h : sys.portfolio.master.holdings) {
        seen.quantities.push_back(quantity(h));
        seen.costs.push_back(cost(h));
      }
    }
    for (const AccountRecord& a : sys.portfolio.master.accounts) {
      std::vector<CashRecord> records;
      EXPECT_EQ(load_cash_records(sys, a, records), MasterResult::ok);
      for (const CashRecord& c : records)
        if (date_key(date(c)) > date_key("12/31/89")) seen.balances.push_back(balance(c));
    }
    return seen;
  };
  const Seen before = look();
  ASSERT_EQ(clear_year(sys, "12/31/89"), 0);
  const Seen after = look();
  EXPECT_EQ(after.quantities, before.quantities);
  EXPECT_EQ(after.costs, before.costs);
  EXPECT_EQ(after.balances, before.balances);
  ASSERT_FALSE(after.balances.empty());
  expect_consistent(t.dir);
}

TEST_F(YearEnd, CashRecordsUpToTheCutOffBecomeOneBalanceForwardAndLaterBalancesStay) {
  const int lot = lot_in("P1", 'B', "03/01/89", 100, 10);  // pays 1000 on 03/01/89
  lot_in("P1", 'S', "01/10/90", 40, 12, {lot});           // receives 480 after the cut-off
  lot_in("P2", 'B', "05/01/89", 10, 10);                  // P2 pays 100
  CashRecord deposit = new_cash_record();
  set_account_code(deposit, "AA");
  set_code(deposit, 'X');
  set_date(deposit, "01/02/89");
  set_amount(deposit, 5000);
  set_portfolio_code(deposit, "P1");
  ASSERT_GE(post_cash_record(*s, deposit), 0);
  std::vector<double> later_before;
  for (const CashRecord& c : cash())
    if (date_key(date(c)) > date_key("12/31/89")) later_before.push_back(balance(c));

  filter_portfolios(true);  // P1 only: P2's payment stays
  ASSERT_EQ(clear_year(*s, "12/31/89"), 0);
  const std::vector<CashRecord> after = cash();
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(portfolio_code(after[0]), "P2  ");  // 05/01/89, not the filter's
  EXPECT_EQ(description(after[1]).rfind("BALANCE FORWARD", 0), 0u);
  EXPECT_EQ(code(after[1]), '+');
  EXPECT_DOUBLE_EQ(amount(after[1]), 4000);     // 5000 in, 1000 out
  EXPECT_EQ(date(after[1]), "12/31/89");
  std::vector<double> later_after;
  for (const CashRecord& c : after)
    if (date_key(date(c)) > date_key("12/31/89")) later_after.push_back(balance(c));
  EXPECT_EQ(later_after, later_before);
  // P1's lot is still open (60 held): it stays; P2 was not processed.
  EXPECT_EQ(lots_of("P1").size(), 1u);
  expect_consistent(dir);
}

TEST_F(YearEnd, ThePortfolioFilterLeavesAnExcludedPortfolioAlone) {
  const int a = lot_in("P1", 'B', "03/01/89", 10, 10);
  lot_in("P1", 'S', "04/01/89", 10, 12, {a});
  const int b = lot_in("P2", 'B', "03/01/89", 10, 10);
  lot_in("P2", 'S', "04/01/89", 10, 12, {b});
  filter_portfolios(true);
  ASSERT_EQ(clear_year(*s, "12/31/89"), 0);
  EXPECT_TRUE(lots_of("P1").empty());
  EXPECT_EQ(lots_of("P2").size(), 1u);
  filter_portfolios(false);  // the filter off: every portfolio
  ASSERT_EQ(clear_year(*s, "12/31/89"), 0);
  EXPECT_TRUE(lots_of("P2").empty());
  expect_consistent(dir);
}

TEST_F(YearEnd, EscInTheOptionListChangesNothing) {
  copy_shipped("yearend.inf");
  copy_shipped("screen.inf");
  restart();
  const int a = lot_in("P1", 'B', "03/01/89", 10, 10);
  lot_in("P1", 'S', "04/01/89", 10, 12, {a});
  const Files before = files();
  front.press(key::esc);
  EXPECT_EQ(year_end(*s), 27);
  EXPECT_TRUE(expect_before_or_after(files(), before, before));
}

TEST_F(YearEnd, ThroughItsWindowTheTickedCutOffRunsAndAMissingOneSaysSo) {
  copy_shipped("yearend.inf");
  copy_shipped("screen.inf");
  setup().steps |= step::display | step::strings;
  restart();
  const int a = lot_in("P1", 'B', "03/01/89", 10, 10);
  lot_in("P1", 'S', "04/01/89", 10, 12, {a});
  const int kept = lot_in("P1", 'B', "02/01/90", 5, 10);
  const Files before = files();

  // The cut-off line unticked: nothing runs, and the message says why.
  std::string shown;
  front.type("c").press(key::f10);
  front.check([&shown](const VideoMemory& v) { shown = screen_text(v); });
  front.press(' ');
  EXPECT_EQ(year_end(*s), 0);
  EXPECT_NE(shown.find("needs its cut-off"), std::string::npos) << shown;
  EXPECT_TRUE(expect_before_or_after(files(), before, before));

  // Unticked, ticked again with a date typed over today's: the year end runs.
  front.type("cc").type("12/31/89").press(key::enter).press(key::f10);
  EXPECT_EQ(year_end(*s), 0);
  EXPECT_TRUE(front.script_done());
  std::vector<int> left;
  for (const TransactionRecord& l : lots_of("P1")) left.push_back(record_number(l));
  EXPECT_EQ(left, std::vector<int>{kept});
  expect_consistent(dir);
}

TEST_F(YearEnd, AKillAtAnyWriteLeavesTheYearEndAllOrNothing) {
  const int a = lot_in("P1", 'B', "03/01/89", 10, 10);
  lot_in("P1", 'S', "04/01/89", 10, 12, {a});
  const int b = lot_in("P2", 'B', "03/01/89", 10, 10);
  lot_in("P2", 'S', "04/01/89", 10, 12, {b});
  const Files before = files();
  ASSERT_EQ(clear_year(*s, "12/31/89"), 0);
  const Files after = files();
  put_files(before);
  restart();
  const int kills = for_each_kill(
      *this, [](System& sys) { return clear_year(sys, "12/31/89") == 0; },
      [&](const KillRun& r) {
        const bool whole = expect_before_or_after(files(), before, after);
        if (!r.killed) {
          EXPECT_TRUE(whole) << "the run that finished leaves the year end done";
        }
      });
  EXPECT_GT(kills, 5);
}

}  // namespace
}  // namespace orx::test
