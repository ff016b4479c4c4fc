// The alert check and its indicators, the alert files, the alerts a
// posting's account window writes.
#include "prices/alert_screens.h"
#include "prices/prices_fixture.h"
#include "ui/window.h"

namespace orx::test {
namespace {

class Alerts : public PricesTest {
 protected:
  void SetUp() override {
    portfolio_with({"AAA", "BBB"});
    set_price("AAA", 50);
  }
  // Offsets are fixed positions in the record: due date at 0, symbol at 8, portfolio at 19, first
  // limit at 23, second at 34, text at 45. A negative limit leaves its field blank, which differs
  // from 0, a value that is written.
  static Bytes alert(const std::string& due, const std::string& sym, const std::string& port,
                     double first, double second, const std::string& text = "CALL") {
    Bytes a = new_alert_record();
    put_text(a, 0, 8, due);
    put_text(a, 8, 7, sym);
    put_text(a, 19, 4, port);
    if (first >= 0) put_f64(a, 23, first);
    if (second >= 0) put_f64(a, 34, second);
    put_text(a, 45, 26, text);
    return a;
  }
  std::string top(int col, int n) const { return text_at(0, col, n); }
};

TEST_F(Alerts, TheCheckLightsTheIndicators) {
  struct Case {
    const char* what;
    Bytes a;
    bool action, price;
  };
  // The first limit is reached from below and the second from above, both inclusive. At a price of
  // 50, a first limit of 50 lights Price and 60 does not; a second limit of 50 lights it and 40
  // does not.
  const Case cases[] = {
      {"dated today", alert("01/10/24", "", "", -1, -1), true, false},
      {"dated tomorrow", alert("01/11/24", "", "", -1, -1), false, false},
      {"no portfolio, limits crossed", alert("", "AAA", "", 10, 90), false, false},
      {"equal to the first limit", alert("", "AAA", "MAIN", 50, -1), false, true},
      {"equal to the second limit", alert("", "AAA", "MAIN", -1, 50), false, true},
      {"inside both limits", alert("", "AAA", "MAIN", 60, 40), false, false},
      {"blank first limit", alert("", "AAA", "MAIN", -1, 40), false, false},
      {"zero first limit", alert("", "AAA", "MAIN", 0, 0), false, false},
      {"an unpriced security", alert("", "BBB", "MAIN", -1, 40), false, false},
      {"a portfolio that is not there", alert("", "AAA", "NONE", 10, -1), false, false},
  };
  for (const Case& c : cases) {
    s->prices.alerts = {c.a};
    check_alerts(*s);
    EXPECT_EQ(s->prices.action_lit, c.action) << c.what;
    EXPECT_EQ(s->prices.price_lit, c.price) << c.what;
    EXPECT_EQ(top(66, 8), c.action ? " Action " : "        ") << c.what;
    EXPECT_EQ(top(74, 5), c.price ? "Price" : "     ") << c.what;
  }
}

TEST_F(Alerts, IndicatorsSurviveTheTopLineRestoreAndThePortfolioCode) {
  save_top_line(*s);
  // A due date already past lights Action as today's does, and 50 is over the limit of 40, so both
  // indicators are on before the restore.
  s->prices.alerts = {alert("01/01/24", "AAA", "MAIN", 40, -1)};
  check_alerts(*s);
  restore_top_line(*s);
  write_top_line(*s, 12, "MAIN");
  EXPECT_EQ(top(66, 13), " Action Price");
}

TEST_F(Alerts, FilesKeepTheListAndDeletingTheFirstMovesTheRestUp) {
  ASSERT_EQ(append_alert(*s, alert("", "AAA", "", -1, -1, "ONE")), 0);
  ASSERT_EQ(append_alert(*s, alert("", "AAA", "", -1, -1, "TWO")), 0);
  ASSERT_EQ(append_alert(*s, alert("", "AAA", "", -1, -1, "THREE")), 0);
  ASSERT_EQ(delete_alert(*s, 0), 0);
  ASSERT_EQ(load_alerts(*s), 0);
  ASSERT_EQ(s->prices.alerts.size(), 2u);
  EXPECT_EQ(record("alert.dat", 0, 80).substr(45, 3), "TWO");
  EXPECT_EQ(record("alert.dat", 1, 80).substr(45, 5), "THREE");
  // The file starts with the count, low byte first. The explicit length 2 keeps the zero byte in
  // the expected string.
  EXPECT_EQ(record("alert.inf", 0, 8).substr(0, 2), std::string("\x02\x00", 2));
}

TEST_F(Alerts, AFullListTakesNoMore) {
  for (int i = 0; i < 20; ++i) ASSERT_EQ(append_alert(*s, alert("", "", "", -1, -1)), 0);
  EXPECT_EQ(append_alert(*s, alert("", "", "", -1, -1)), -1);
  EXPECT_EQ(s->prices.alerts.size(), 20u);
}

TEST_F(Alerts, APostingsLimitsBecomeAnAlertOfTheCurrentPortfolio) {
  ASSERT_EQ(write_price_alert(*s, pad("AAA"), 0, 45), 0);
  ASSERT_EQ(s->prices.alerts.size(), 1u);
  const Bytes& a = s->prices.alerts[0];
  EXPECT_EQ(get_text(a, 19, 4), "MAIN");
  EXPECT_EQ(get_text(a, 15, 2), "S ");
  EXPECT_TRUE(field_is_blank(a, 23, 11));  // the high side left empty
  EXPECT_DOUBLE_EQ(get_f64(a, 34), 45);
  check_alerts(*s);
  EXPECT_FALSE(s->prices.price_lit);  // 50 is above 45
  set_price("AAA", 45);
  check_alerts(*s);
  EXPECT_TRUE(s->prices.price_lit);
}

TEST_F(Alerts, TheScreenAddsAndDeletes) {
  // F2, the date, then F2 saves; ALT-D deletes it again after a second add.
  front.press(key::f2).type("01/10/24").press(key::f2);
  front.press(key::f2).press(key::tab).type("BBB").press(key::f2);
  // Up moves to the first alert, the one due today, so deleting it leaves only BBB's and Action
  // must be out.
  front.press(key::up).press(key::alt_d).press(key::esc);
  EXPECT_EQ(alert_list(*s), key::esc);
  ASSERT_EQ(s->prices.alerts.size(), 1u);
  EXPECT_EQ(get_text(s->prices.alerts[0], 8, 3), "BBB");
  EXPECT_TRUE(s->prices.action_lit == false);
}

// The list's colours (the cursor row 15 on 0, the others 15 on 5, the rows
// past the end as the window is), the edit row gone once an edit is
// saved, F4 finding by the alert's text.
TEST_F(Alerts, TheScreenDrawsItsRowsAndFindsByText) {
  ASSERT_EQ(append_alert(*s, alert("01/20/24", "AAA", "MAIN", 60, -1)), 0);
  ASSERT_EQ(append_alert(*s, alert("01/20/24", "BBB", "MAIN", 60, -1, "Sell the rest")), 0);
  struct Seen {
    std::string attrs;  // of the first three rows' first cells
    std::string edit_row;
  };
  std::vector<Seen> seen;
  std::string shot_text;
  auto look = [&](const VideoMemory& v) {
    if (shot_text.empty()) shot_text = screen_text(v);
    seen.push_back({row_attrs(v, 7, 1, 1) + row_attrs(v, 8, 1, 1) + row_attrs(v, 9, 1, 1),
                    row_text(v, 22)});
  };
  front.check(look);
  front.press(key::f3).check(look).press(key::f2).check(look);  // the edit row, then saved
  // The search box upper-cases what is typed; the texts keep their case.
  front.press(key::f4).type("sell").press(key::f10).check(look);
  front.press(key::esc);
  EXPECT_EQ(alert_list(*s), key::esc);
  EXPECT_TRUE(front.script_done());
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].attrs, "0F5F07") << shot_text;
  EXPECT_EQ(seen[0].edit_row, "");
  EXPECT_NE(seen[1].edit_row.find("AAA"), std::string::npos) << seen[1].edit_row;
  EXPECT_EQ(seen[2].edit_row, "");
  EXPECT_EQ(seen[3].attrs, "5F0F07");  // "Sell the rest" found: the second row
}

// F5 to F9 leave the list, and the alert form, with that key, so the
// caller runs the quick-view screen.
TEST_F(Alerts, F5ToF9LeaveTheListAndTheFormWithThatKey) {
  for (const KeyCode k : {key::f5, key::f7, key::f9}) {
    front.press(k);
    EXPECT_EQ(alert_list(*s), k);
    front.press(key::f2).press(k);
    front.press(key::esc);
    EXPECT_EQ(alert_list(*s), key::esc);
    EXPECT_TRUE(s->prices.alerts.empty()) << "a form left with a quick-view key saves nothing";
  }
}

}  // namespace
}  // namespace orx::test
