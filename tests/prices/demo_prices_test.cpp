// The demo data set's alerts and hot list, as the program finds them.
#include <filesystem>

#include "prices/alert_screens.h"
#include "prices/history.h"
#include "prices/hot_lists.h"
#include "prices/prices_fixture.h"

namespace orx::test {
namespace {

// Every test here works on the demo data set with the program's date pinned, so results don't
// shift with the real calendar.
class DemoPrices : public DemoSetTest {
 protected:
  void SetUp() override {
    DemoSetTest::SetUp();
    // Today has to be in place before the trading dates are set, and both need the system the base
    // SetUp prepares.
    s->app.today = "12/23/26";
    set_trading_dates(*s);
  }
};

TEST_F(DemoPrices, OneAlertIsDueOneCrossedAndOneWaiting) {
  ASSERT_EQ(load_alerts(*s), 0);
  ASSERT_EQ(s->prices.alerts.size(), 3u);
  check_alerts(*s);
  EXPECT_TRUE(s->prices.action_lit);
  EXPECT_TRUE(s->prices.price_lit);  // LARKSP at 33.75, the limit 33.50
  // Without the crossed one, the price of the third decides.
  ASSERT_EQ(delete_alert(*s, 1), 0);
  // The lights are state left by the last check, so the check must run again after the deletion
  // before they are read.
  check_alerts(*s);
  EXPECT_FALSE(s->prices.price_lit);
}

TEST_F(DemoPrices, TheHotListSelectsItsSecurities) {
  ASSERT_EQ(apply_hot_list_file(*s, s->settings.portfolio_dir + "ENERGY.HOT"), 0);
  int flagged = 0;
  // Counting over the whole master also catches a security flagged without being on the list.
  for (const SecurityRecord& r : s->portfolio.master.securities) flagged += included(r) ? 1 : 0;
  EXPECT_EQ(flagged, 3);
  EXPECT_TRUE(included(s->portfolio.master.securities[static_cast<std::size_t>(
      find_security(*s, pad("TIDWKE")))]));
}

TEST_F(DemoPrices, TheHistoryHoldsAYearUpToTheCurrentPrices) {
  const std::optional<HistoryHeader> h = read_history_header(*s);
  ASSERT_TRUE(h.has_value());
  EXPECT_EQ(h->days, 260);
  const auto all = read_history_entries(*s, *h);
  ASSERT_TRUE(all.has_value());
  const std::vector<HistoryEntry> list = history_list(*s, *all, 0);
  ASSERT_EQ(list.size(), 4u);
  for (const HistoryEntry& e : list) {
    EXPECT_EQ(history_last_date(e.rec), "03/16/90") << history_symbol(e.rec);
    HistoryDay first, last;
    EXPECT_EQ(read_day(*s, e, 0, first), 1);
    // Slots count weekdays from 0, so 259 is the last of 260; with 03/16/90 there, slot 0 falls on
    // 03/20/89, 52 working weeks in all.
    EXPECT_EQ(read_day(*s, e, 259, last), 1);
  }
  HistoryDay d;
  ASSERT_EQ(read_day(*s, list[0], 259, d), 1);
  EXPECT_EQ(history_symbol(list[0].rec), "BRAMGW ");
  EXPECT_FLOAT_EQ(d.close, 42.375f);  // the day of the current price
  // Passing 1 instead of 0 picks the other list, which holds a single entry.
  const std::vector<HistoryEntry> index = history_list(*s, *all, 1);
  ASSERT_EQ(index.size(), 1u);
  EXPECT_EQ(history_symbol(index[0].rec), "ORMJUN ");
}

}  // namespace
}  // namespace orx::test
