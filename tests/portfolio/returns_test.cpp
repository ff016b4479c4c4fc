// Returns: the internal rate of return against known answers, the chained
// sub-periods against a hand-worked chain, and the rows of the demo data
// set against the flows of its source.
#include "portfolio/returns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "system/system.h"
#include "core/numbers.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/pc.h"
#include "portfolio/master_files.h"
#include "support/data_dir.h"

namespace orx {
namespace {

long day(int y, int m, int d) { return date_serial(y, m, d); }

TEST(MoneyWeightedReturn, KnownAnswers) {
  const long jan90 = day(90, 1, 2);
  const long jan91 = day(91, 1, 2);  // 365 days on
  const long jul90 = day(90, 7, 3);  // 182 days on
  const long apr90 = day(90, 4, 2);  // 90 days on
  struct Case {
    const char* what;
    std::vector<DatedFlow> flows;
    long first, last;
    ReturnState state;
    double percent;
  } cases[] = {
      {"a purchase and a sale a year apart", {{jan90, -1000}, {jan91, 1100}}, jan90, jan91,
       ReturnState::value, 10.0},
      {"a loss over the year", {{jan90, -1000}, {jan91, 750}}, jan90, jan91, ReturnState::value,
       -25.0},
      // Two equal purchases, at the start and half-way, sold for what both
      // cost: no gain, 0 percent.
      {"two equal flows in, their sum out", {{jan90, -500}, {jul90, -500}, {jan91, 1000}}, jan90,
       jan91, ReturnState::value, 0.0},
      // A value held at the start and a purchase on the first day net into
      // one flow of the first day.
      {"a flow on the first day", {{jan90, -1000}, {jan90, -1000}, {jan91, 2200}}, jan90, jan91,
       ReturnState::value, 10.0},
      // Half a year: the period's own return, not a yearly one.
      {"a period under a year", {{jan90, -1000}, {jul90, 1050}}, jan90, jul90,
       ReturnState::value, 5.0},
      // Two years at 10 percent a year.
      {"two years", {{jan90, -1000}, {day(92, 1, 2), 1210}}, jan90, day(92, 1, 2),
       ReturnState::value, 10.0},
      // A short sold for 1,000 and covered for 900 a year later gained
      // 10 percent of its proceeds.
      {"a short covered for less", {{jan90, 1000}, {jan91, -900}}, jan90, jan91,
       ReturnState::value, 10.0},
      {"a short covered for more", {{jan90, 1000}, {jan91, -1250}}, jan90, jan91,
       ReturnState::value, -25.0},
      {"only money put in: no rate", {{jan90, -1000}, {jul90, -500}}, jan90, jan91,
       ReturnState::no_rate, 0},
      {"only money taken out: no rate", {{jul90, 300}, {jan91, 800}}, jan90, jan91,
       ReturnState::no_rate, 0},
      // 21 and 44 percent both solve these.
      {"in, out, in again: two rates",
       {{jan90, -1000}, {jul90, 2300}, {jan91, -1320}}, jan90, jan91, ReturnState::many_rates, 0},
      // Two changes of sign, and no rate solves them.
      {"in, out, in again: no rate", {{jan90, -1000}, {jul90, 500}, {jan91, -1000}}, jan90, jan91,
       ReturnState::no_rate, 0},
      // A dividend, then a second purchase: three changes of sign, one rate
      // (10 percent: each 1000 in grows to 1100, the dividend aside).
      {"a dividend before a second purchase: one rate",
       {{jan90, -1000}, {apr90, 25}, {jul90, -1000}, {jan91, 1100 + 1000 * std::pow(1.1, 1 - 182 / 365.0) - 25 * std::pow(1.1, 1 - 90 / 365.0)}},
       jan90, jan91, ReturnState::value, 10.0},
      {"nothing", {}, jan90, jan91, ReturnState::no_data, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ReturnValue r = money_weighted_return(c.flows, c.first, c.last);
    EXPECT_EQ(r.state, c.state);
    if (c.state == ReturnState::value) {
      EXPECT_NEAR(r.percent, c.percent, 1e-6);
    }
  }
}

TEST(MoneyWeightedReturn, SolvesItsFlows) {
  // Uneven flows: the rate found makes their present value 0.
  const long a = day(89, 2, 6), b = day(89, 7, 10), c = day(90, 1, 18), e = day(90, 3, 16);
  const std::vector<DatedFlow> flows{{a, -6355}, {b, -3665}, {c, 6090}, {e, 6356.25}};
  const ReturnValue r = money_weighted_return(flows, a, e);
  ASSERT_EQ(r.state, ReturnState::value);
  const double rate = r.percent / 100;  // yearly: the period is over a year
  double pv = 0;
  for (const DatedFlow& f : flows) pv += f.amount * std::pow(1 + rate, -(f.day - a) / 365.0);
  EXPECT_NEAR(pv, 0, 1e-6);
}

TEST(TimeWeightedReturn, ChainsTheSubPeriods) {
  const long first = day(90, 1, 2);
  const long year = day(91, 1, 2);
  const long half = day(90, 7, 3);
  // 1000 grows to 1100 (+10%); 500 more goes in (1600 after the flow);
  // 1600 falls to 1440 (-10%): 1.10 x 0.90 = 0.99, -1 percent, whatever
  // the sizes of the flows.
  const std::vector<SubPeriod> chain{{1000, 1100}, {1600, 1440}};
  ReturnValue r = time_weighted_return(chain, first, year);
  ASSERT_EQ(r.state, ReturnState::value);
  EXPECT_NEAR(r.percent, -1.0, 1e-9);
  // A sub-period from nothing held is left out; a short position's value
  // grows more negative as it loses: -1000 to -1200 is -20 percent.
  r = time_weighted_return({{0, 0}, {-1000, -1200}}, first, half);
  ASSERT_EQ(r.state, ReturnState::value);
  EXPECT_NEAR(r.percent, -20.0, 1e-9);
  // Two years of +21 percent in all: 10 a year.
  r = time_weighted_return({{100, 110}, {110, 121}}, first, day(92, 1, 2));
  EXPECT_NEAR(r.percent, 10.0, 1e-9);
  EXPECT_EQ(time_weighted_return({{0, 50}}, first, year).state, ReturnState::no_data);
}

TEST(ReturnText, ShowsTheStates) {
  EXPECT_EQ(return_text({ReturnState::value, 12.345}), "12.35");
  EXPECT_EQ(return_text({ReturnState::value, -3.0}), "-3.00");
  EXPECT_EQ(return_text({ReturnState::no_rate, 0}), "no rate");
  EXPECT_EQ(return_text({ReturnState::many_rates, 0}), "several");
  EXPECT_EQ(return_text({ReturnState::no_data, 0}), "n/a");
}

// ------------------------------------------------------ the demo data set

struct Machine {
  explicit Machine(const std::string& dir) : pc(front, clock, dir), s(std::make_unique<System>(pc)) {
    s->files.dialog = [](bool, std::string_view, std::string_view) { return 'C'; };
  }
  VirtualClock clock;
  HeadlessFrontEnd front{&clock};
  Pc pc;
  std::unique_ptr<System> s;
};

// The demo data set copied into a fresh directory, its master lists loaded.
class DemoReturns : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& e : std::filesystem::directory_iterator(ORX_DEMO_DIR))
      std::filesystem::copy_file(e.path(), data.file(e.path().filename().string()),
                                 std::filesystem::copy_options::overwrite_existing);
    m = std::make_unique<Machine>(data.path());
    ASSERT_EQ(compute_capacities(*m->s), 0);
    ASSERT_EQ(load_master_lists(*m->s), 0);
  }
  test::DataDir data;
  std::unique_ptr<Machine> m;
};

const ReturnRow* find_row(const ReturnRows& rows, const std::string& portfolio,
                          const std::string& symbol) {
  std::string p = portfolio, sym = symbol;
  p.resize(4, ' ');
  sym.resize(7, ' ');
  for (const ReturnRow& r : rows.rows)
    if (r.portfolio == p && r.symbol == sym) return &r;
  return nullptr;
}

TEST_F(DemoReturns, FollowTheSourceFlows) {
  System& s = *m->s;
  const int grow = find_portfolio(s, "GROW");
  ASSERT_GE(grow, 0);

  ReturnRows rows;
  std::string why;
  ASSERT_EQ(fill_return_rows(s, {grow}, {"01/01/89", "03/16/90"}, rows, why), 0) << why;
  EXPECT_TRUE(rows.annualized);
  EXPECT_EQ(rows.index_symbol, "ORMJUN ");

  // BRAMGW: 200 at 31.50 (6,355.00 with 55.00), 100 at 36.25 (3,665.00
  // with 40.00), 150 sold at 41.00 (6,090.00 after 60.00); 150 left at
  // the current 42.375.
  const ReturnRow* b = find_row(rows, "GROW", "BRAMGW");
  ASSERT_NE(b, nullptr);
  EXPECT_NEAR(b->start_value, 0, 1e-9);
  EXPECT_NEAR(b->net_flows, -6355 - 3665 + 6090, 1e-6);
  EXPECT_NEAR(b->end_value, 150 * 42.375, 1e-6);
  // The closing value stands at the end of the last day.
  const long first = day(89, 1, 1), period_end = day(90, 3, 16) + 1;
  const ReturnValue expected = money_weighted_return(
      {{day(89, 2, 6), -6355}, {day(89, 7, 10), -3665}, {day(90, 1, 18), 6090}, {period_end, 6356.25}},
      first, period_end);
  ASSERT_EQ(b->money_weighted.state, ReturnState::value);
  EXPECT_NEAR(b->money_weighted.percent, expected.percent, 1e-6);
  EXPECT_EQ(b->time_weighted.state, ReturnState::value);
  // The index's history starts after the period's first day: it is
  // measured from its first close, 10.688 on 03/20/89, to 5.50 on the
  // last, 361 days, and the rows say from when.
  ASSERT_EQ(b->index.state, ReturnState::value);
  EXPECT_NEAR(b->index.percent,
              (std::pow(5.5 / static_cast<double>(10.688f), 365.0 / 361.0) - 1) * 100, 1e-3);
  EXPECT_EQ(rows.index_from, "03/20/89");
  EXPECT_EQ(rows.index_to, "");

  // The portfolio's total comes after its holdings and adds their values.
  ASSERT_FALSE(rows.rows.empty());
  const ReturnRow& total = rows.rows.back();
  EXPECT_EQ(total.symbol, "       ");
  double end = 0, flows = 0;
  for (std::size_t i = 0; i + 1 < rows.rows.size(); ++i) {
    end += rows.rows[i].end_value;
    flows += rows.rows[i].net_flows;
  }
  EXPECT_NEAR(total.end_value, end, 1e-6);
  EXPECT_NEAR(total.net_flows, flows, 1e-6);

  // Inside the period, before BRAMGW's sale: its value at the start is
  // the 300 shares at the history's close of the day before.
  ASSERT_EQ(fill_return_rows(s, {grow}, {"08/01/89", "12/29/89"}, rows, why), 0) << why;
  EXPECT_FALSE(rows.annualized);
  b = find_row(rows, "GROW", "BRAMGW");
  ASSERT_NE(b, nullptr);
  EXPECT_GT(b->start_value, 300 * 30.0);
  EXPECT_NEAR(b->net_flows, 0, 1e-9);
  EXPECT_EQ(b->money_weighted.state, ReturnState::value);
  // With no flow inside, both returns are the change of the value.
  EXPECT_NEAR(b->money_weighted.percent, (b->end_value / b->start_value - 1) * 100, 1e-6);
  EXPECT_NEAR(b->time_weighted.percent, b->money_weighted.percent, 1e-6);
}

// COPFEN's newer lot (400 bought at 8.25 for 3,335.00) moved from GROW
// to RET on 12/01/89: GROW sees it taken out at its market value that day
// and RET sees it put in.  COPFEN has no history: its latest known price
// then is its purchase's 8.25.
TEST_F(DemoReturns, ATransferIsTheLotsValueOutOfOnePortfolioIntoTheOther) {
  System& s = *m->s;
  const int grow = find_portfolio(s, "GROW");
  const int ret = find_portfolio(s, "RET ");
  ASSERT_GE(grow, 0);
  ASSERT_GE(ret, 0);
  ReturnRows rows;
  std::string why;
  ASSERT_EQ(fill_return_rows(s, {grow, ret}, {"01/01/89", "03/16/90"}, rows, why), 0) << why;
  const ReturnRow* from = find_row(rows, "GROW", "COPFEN");
  const ReturnRow* to = find_row(rows, "RET", "COPFEN");
  ASSERT_NE(from, nullptr);
  ASSERT_NE(to, nullptr);
  EXPECT_NEAR(from->net_flows, -4545 - 3335 + 400 * 8.25, 1e-6);
  EXPECT_NEAR(from->end_value, 600 * 9.125, 1e-6);
  EXPECT_NEAR(to->start_value, 0, 1e-9);
  EXPECT_NEAR(to->net_flows, -400 * 8.25, 1e-6);
  EXPECT_NEAR(to->end_value, 400 * 9.125, 1e-6);
  // RET's COPFEN: 3,300.00 in on 12/01/89, 3,650.00 at the end of
  // 03/16/90, 106 days.
  ASSERT_EQ(to->money_weighted.state, ReturnState::value);
  EXPECT_NEAR(to->money_weighted.percent,
              (std::pow(3650.0 / 3300.0, 365.0 / 106.0) - 1) * 100, 1e-6);

  // Before the move, the lot is GROW's alone.
  ASSERT_EQ(fill_return_rows(s, {grow, ret}, {"09/01/89", "11/30/89"}, rows, why), 0) << why;
  EXPECT_EQ(find_row(rows, "RET", "COPFEN"), nullptr);
  ASSERT_NE(find_row(rows, "GROW", "COPFEN"), nullptr);
  EXPECT_NEAR(find_row(rows, "GROW", "COPFEN")->start_value, 1000 * 8.25, 1e-6);
}

// LARKSP's 300 shares bought at 44.00 on 03/13/89 split 3 for 2 on
// 09/15/89: the lot holds 300 until the split and 450 from it, so a
// period across the split starts at 300 shares at the close before it.
TEST_F(DemoReturns, ASplitsSharesAreHeldFromItsDate) {
  System& s = *m->s;
  const int grow = find_portfolio(s, "GROW");
  ASSERT_GE(grow, 0);
  ReturnRows rows;
  std::string why;
  ASSERT_EQ(fill_return_rows(s, {grow}, {"09/01/89", "12/29/89"}, rows, why), 0) << why;
  const ReturnRow* l = find_row(rows, "GROW", "LARKSP");
  ASSERT_NE(l, nullptr);
  EXPECT_GT(l->start_value, 300 * 30.0);
  EXPECT_LT(l->start_value, 300 * 45.0);  // not 450 shares at the pre-split close
  EXPECT_NEAR(l->net_flows, 0, 1e-9);
  // No flow inside: both returns are the change of the value.
  ASSERT_EQ(l->time_weighted.state, ReturnState::value);
  EXPECT_NEAR(l->time_weighted.percent, (l->end_value / l->start_value - 1) * 100, 1e-6);
}

// BRMJUL, bought in 1990 for 1,285.00 with its commission and worth
// 1,312.50 on 03/16/90, with no other flow: its time-weighted return is
// what was paid against what it is worth, the first purchase's commission
// counted as a later one's is.
TEST_F(DemoReturns, TheFirstPurchasesCommissionIsACost) {
  System& s = *m->s;
  const int risk = find_portfolio(s, "RISK");
  ASSERT_GE(risk, 0);
  ReturnRows rows;
  std::string why;
  ASSERT_EQ(fill_return_rows(s, {risk}, {"01/01/90", "03/16/90"}, rows, why), 0) << why;
  const ReturnRow* b = find_row(rows, "RISK", "BRMJUL");
  ASSERT_NE(b, nullptr);
  ASSERT_NEAR(b->net_flows, -1285, 1e-6);
  ASSERT_EQ(b->time_weighted.state, ReturnState::value);
  EXPECT_NEAR(b->time_weighted.percent, (b->end_value / 1285 - 1) * 100, 1e-6);
}

// A calendar year is a year: its returns are yearly.  The index, whose
// history begins on 03/20/89, has no close in 1988.
TEST_F(DemoReturns, ACalendarYearIsAYearAndAnIndexWithoutPricesHasNone) {
  System& s = *m->s;
  const int grow = find_portfolio(s, "GROW");
  ReturnRows rows;
  std::string why;
  ASSERT_EQ(fill_return_rows(s, {grow}, {"01/01/89", "12/31/89"}, rows, why), 0) << why;
  EXPECT_TRUE(rows.annualized);
  ASSERT_EQ(fill_return_rows(s, {grow}, {"01/01/89", "12/30/89"}, rows, why), 0) << why;
  EXPECT_FALSE(rows.annualized);
  ASSERT_EQ(fill_return_rows(s, {grow}, {"01/01/88", "12/31/88"}, rows, why), 0) << why;
  EXPECT_TRUE(rows.index_without_prices);
  EXPECT_EQ(rows.index.state, ReturnState::no_data);
}

TEST(ReturnsInput, ADamagedLotChainIsNamed) {
  test::DataDir data;
  for (const auto& e : std::filesystem::directory_iterator(ORX_DEMO_DIR))
    std::filesystem::copy_file(e.path(), data.file(e.path().filename().string()),
                               std::filesystem::copy_options::overwrite_existing);
  std::string sym = data.read("RET.sym");
  for (std::size_t r = 0; r + 160 <= sym.size(); r += 160) {  // first lot (131, i16) outside buy.tr
    sym[r + 131] = '\x00';
    sym[r + 132] = '\x7d';
  }
  data.write("RET.sym", sym);
  Machine m(data.path());
  System& s = *m.s;
  ASSERT_EQ(compute_capacities(s), 0);
  ASSERT_EQ(load_master_lists(s), 0);
  ReturnRows rows;
  std::string why;
  EXPECT_EQ(fill_return_rows(s, {find_portfolio(s, "RET ")}, {"01/01/89", "03/16/90"}, rows, why), -1);
  EXPECT_NE(why.find("in portfolio RET: a link leaves the file"), std::string::npos) << why;
}

TEST(ReturnsInput, ABadPeriodIsRefused) {
  test::DataDir data;
  Machine m(data.path());
  ReturnRows rows;
  std::string why;
  EXPECT_EQ(fill_return_rows(*m.s, {}, {"03/16/90", "01/01/90"}, rows, why), -1);
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(fill_return_rows(*m.s, {}, {"13/01/90", "01/01/91"}, rows, why), -1);
  EXPECT_EQ(fill_return_rows(*m.s, {0}, {"01/01/90", "01/01/91"}, rows, why), -1);
}

}  // namespace
}  // namespace orx
