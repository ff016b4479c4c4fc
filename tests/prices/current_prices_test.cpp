// The field tables, the business-day arithmetic, the trading-date dialog,
// keyboard entry of a price and the price list's paging.
#include <chrono>
#include <sstream>

#include "prices/prices.h"
#include "prices/prices_fixture.h"
#include "ui/window.h"

namespace orx::test {
namespace {

using namespace std::chrono;

// Only the last two digits of the year are kept, so 2000 becomes 00. That stays unambiguous for
// the years tested here, 1997 to 2003.
std::string text_of(sys_days d) {
  const year_month_day ymd{d};
  DateParts p{static_cast<int>(ymd.year()) % 100, static_cast<int>(unsigned(ymd.month())),
              static_cast<int>(unsigned(ymd.day()))};
  return date_text(p);
}
// ISO weekdays run from Monday as 1 to Sunday as 7, so 6 and 7 are the weekend.
bool weekend(sys_days d) { return weekday{d}.iso_encoding() > 5; }

// n business days by walking the calendar one day at a time.
sys_days walk(sys_days d, int n) {
  // Zero and negative counts first drop a weekend start back to Friday and only then count. Sunday
  // 01/07/24 with -1 therefore gives Thursday 01/04/24; counting straight from Sunday would stop
  // at Friday.
  if (n >= 1) {
    while (n > 0) {
      d += days{1};
      if (!weekend(d)) --n;
    }
    return d;
  }
  while (weekend(d)) d -= days{1};
  while (n < 0) {
    d -= days{1};
    if (!weekend(d)) ++n;
  }
  return d;
}

// Eleven business days either way cross at least two weekends from any starting weekday, and the
// range takes in the turn of the century and the leap day of 2000. The slow walk serves as the
// reference for the arithmetic.
TEST(BusinessDays, AgreeWithACalendarWalkInBothDirections) {
  const sys_days from = sys_days{year{1997} / January / 1};
  const sys_days to = sys_days{year{2003} / March / 1};
  for (sys_days d = from; d < to; d += days{1})
    for (int n = -11; n <= 11; ++n)
      ASSERT_EQ(add_business_days(text_of(d), n), text_of(walk(d, n)))
          << text_of(d) << " " << n;
}

TEST(BusinessDays, WeekendCases) {
  struct Case { const char* date; int n; const char* want; };
  const Case cases[] = {
      {"01/07/24", 0, "01/05/24"},   // Sunday, 0: the Friday before
      {"01/06/24", 1, "01/08/24"},   // Saturday, +1: Monday
      {"01/08/24", -1, "01/05/24"},  // Monday, -1: Friday
      {"12/29/99", 3, "01/03/00"},   // across the century
  };
  for (const Case& c : cases) EXPECT_EQ(add_business_days(c.date, c.n), c.want) << c.date;
}

TEST(PriceFields, GroupsAndTheRateFloat) {
  EXPECT_EQ(price_fields(0).size(), 8u);
  EXPECT_EQ(price_fields(5).size(), 5u);
  Bytes rec = blank_record(price_layout::length);
  // Stored in a byte, -1 becomes 255, and a code the table does not have must fall back to group
  // 0.
  rec[2] = static_cast<std::uint8_t>(-1);  // a type code outside the table
  EXPECT_EQ(price_group(rec), 0);
  rec[2] = 18;  // CM: group 5, its rate a float
  EXPECT_EQ(price_group(rec), 5);
  put_f32(rec, price_layout::second.offset, 4.25f);
  NumberSettings n;
  // The float comes back as text set to the right in a width of 7: three spaces and 4.25.
  EXPECT_EQ(format_field(n, rec, 56, 7, 12), "   4.25");
}

// Each group's detail window with the widest values in every field: every
// label of its screen string is still whole beside them.
TEST_F(PricesTest, NoDetailValueDrawsOverALabel) {
  for (int group = 0; group <= 5; ++group) {
    SCOPED_TRACE(group);
    Bytes rec = blank_record(price_layout::length);
    const int first_type_of_group[] = {0, 5, 7, 11, 16, 18};
    rec[price_layout::type_index.offset] = static_cast<std::uint8_t>(first_type_of_group[group]);
    ASSERT_EQ(price_group(rec), group);
    for (const PriceField& f : price_fields(group).subspan(3)) {
      const auto at = static_cast<std::size_t>(f.offset);
      if (f.format == 1) put_text(rec, at, 8, "01/10/24");
      else if (f.format == 12) put_f32(rec, at, 1234.5f);
      else if (f.format == 2) put_f64(rec, at, 99999999999.0);
      else put_f64(rec, at, 12345678.5);
    }
    ScopedWindow w(*s);
    w.open(true, 17, 5, 69, 5, Border::single_line);
    draw_price_detail(*s, rec);
    const std::string labels = screen_string(*s, price_string::price_labels + group);
    const std::size_t bar = labels.find('|');
    const std::pair<int, std::string> rows[] = {{2, labels.substr(0, bar)}, {4, labels.substr(bar + 1)}};
    for (const auto& [row, text] : rows) {
      const std::string shown = row_bytes(pc->video, 18 + row, 6, 67);
      std::istringstream words(text);
      for (std::string label; words >> label;)
        EXPECT_NE(shown.find(" " + label + " "), std::string::npos) << label << " in [" << shown << "]";
    }
  }
}

class TradingDates : public PricesTest {};

// The previous trading date is one business day before the adjusted trading date, not before
// today: Sunday gives Friday and Thursday, Monday gives Monday and Friday.
TEST_F(TradingDates, StartUpMovesAWeekendBackToFriday) {
  s->app.today = "01/07/24";  // Sunday
  set_trading_dates(*s);
  EXPECT_EQ(s->prices.trading_date, "01/05/24");
  EXPECT_EQ(s->prices.previous_trading_date, "01/04/24");
  s->app.today = "01/08/24";  // Monday
  set_trading_dates(*s);
  EXPECT_EQ(s->prices.previous_trading_date, "01/05/24");
}

TEST_F(TradingDates, DialogTakesAWeekdayOfThisCenturyAndRefusesWeekendsAndOldYears) {
  front.type("01/05/24").press(13);           // a Friday: taken
  front.type("01/06/24").press(13).press(13);  // a Saturday: refused, message
  front.type("12/31/86").press(13).press(13);  // before 1987: refused
  std::string footer;
  front.check([&](const VideoMemory& v) { footer = row_text(v, 7); }).press(key::f10);
  EXPECT_EQ(trading_date_dialog(*s), key::f10);
  EXPECT_EQ(s->prices.trading_date, "01/05/24");
  EXPECT_NE(footer.find("<F10> CONTINUE   <ESC> CANCEL\u2500"), std::string::npos) << footer;
}

class PriceEntry : public PricesTest {
 protected:
  void SetUp() override {
    portfolio_with({"AAA", "BBB"});
  }
  // Opens the window the entry is drawn in and edits a copy of the record, so tests must read the
  // price again with price_of to see what was saved. The symbol has to be one of those SetUp adds,
  // because the result of find_security is used directly as an index.
  KeyCode edit(const std::string& sym) {
    ScopedWindow w(*s);
    w.open(true, 17, 5, 69, 5, Border::single_line);
    Bytes rec = price_of(sym);
    const SecurityRecord& sec =
        s->portfolio.master.securities[static_cast<std::size_t>(find_security(*s, pad(sym)))];
    return edit_price(*s, 1, 0, rec, price_record(sec));
  }
};

TEST_F(PriceEntry, BlankHighAndLowSkipTheRangeCheckAndABlankDateTakesTheTradingDate) {
  front.type("12.5").press(key::f2);
  EXPECT_EQ(edit("AAA"), key::f2);
  const Bytes rec = price_of("AAA");
  // In a price record the last price is at 45 and the date at 37.
  EXPECT_DOUBLE_EQ(get_f64(rec, 45), 12.5);
  EXPECT_EQ(get_text(rec, 37, 8), "01/10/24");
  EXPECT_TRUE(s->prices.prices_changed);
  EXPECT_TRUE(s->portfolio.pending_update);
}

// A price typed as the screens show prices: a whole number and a fraction
// parted by a blank, a fraction alone, a decimal.
TEST_F(PriceEntry, MixedFractionsAreTakenAsTheScreensShowThem) {
  struct Case {
    const char* typed;
    double last;
  };
  for (const Case c : {Case{"96 17/32", 96.53125}, Case{"12 1/8", 12.125}, Case{"3/4", 0.75},
                       Case{"-2 1/4", -2.25}, Case{"12.5", 12.5}}) {
    SCOPED_TRACE(c.typed);
    front.type(c.typed).press(key::f2);
    EXPECT_EQ(edit("AAA"), key::f2);
    EXPECT_DOUBLE_EQ(get_f64(price_of("AAA"), 45), c.last);
  }
}

TEST_F(PriceEntry, ZeroHighAndLowSkipTheRangeCheck) {
  // The arguments after the symbol are last, high and low. Taken as a real limit, a high of 0
  // would refuse the 12 typed below.
  set_price("AAA", 10, 0, 0);
  front.type("12").press(key::f2);
  EXPECT_EQ(edit("AAA"), key::f2);
  EXPECT_DOUBLE_EQ(get_f64(price_of("AAA"), 45), 12);
}

TEST_F(PriceEntry, LastAboveHighIsRefusedAndNothingWritten) {
  set_price("AAA", 10, 11, 9);
  // Last 12 over high 11: message 207, then Esc leaves without writing.
  front.type("12").press(key::f2).press(13).press(key::esc);
  EXPECT_EQ(edit("AAA"), key::esc);
  EXPECT_DOUBLE_EQ(get_f64(price_of("AAA"), 45), 10);
  EXPECT_FALSE(s->prices.prices_changed);
}

TEST_F(PriceEntry, AChangedDateMovesTheTradingDate) {
  set_price("AAA", 10);
  // last, high, low, volume, then the date.
  front.press(13).press(13).press(13).press(13).type("01/03/24").press(key::f2);
  EXPECT_EQ(edit("AAA"), key::f2);
  EXPECT_EQ(s->prices.trading_date, "01/03/24");
  EXPECT_EQ(get_text(price_of("AAA"), 37, 8), "01/03/24");
}

TEST_F(PriceEntry, ABlankedDateTakesTheTradingDate) {
  set_price("AAA", 10, -1, -1, "01/02/24");
  // A new last price, then the date blanked.
  front.type("12").press(13).press(13).press(13).press(13).press(key::alt_b).press(key::f2);
  EXPECT_EQ(edit("AAA"), key::f2);
  EXPECT_EQ(get_text(price_of("AAA"), 37, 8), "01/10/24");
}

TEST_F(PriceEntry, EscWritesNothing) {
  front.type("99").press(key::esc);
  EXPECT_EQ(edit("AAA"), key::esc);
  EXPECT_TRUE(field_is_blank(price_of("AAA"), 45, 8));
}

TEST_F(PriceEntry, FewerThanTenSecuritiesDisablePaging) {
  std::vector<int> selection = price_selection(*s);
  ASSERT_EQ(selection.size(), 2u);
  // PgDn does nothing, so F2 edits the first security.
  front.press(key::pgdn).press(key::f2).type("7").press(key::f2).press(key::esc);
  ScopedWindow w(*s);
  w.open(true, 2, 2, 74, 13, Border::single_line);
  EXPECT_EQ(price_list(*s, 1, selection), key::esc);
  EXPECT_DOUBLE_EQ(get_f64(price_of("AAA"), 45), 7);
}

// Twelve securities: PgDn and PgUp move a whole page but never past the
// last full one, the cursor to its first row; F4 finds by symbol; F5 runs
// its screen and the selection is made again (the screen added one);
// Shift-F5 does nothing here.  The detail window follows the cursor.
TEST_F(PriceEntry, AFullListPagesByWholePagesAndRebuildsItsSelectionAfterF5) {
  for (int i = 3; i <= 12; ++i) make_security("C" + std::string(i < 10 ? "0" : "") + std::to_string(i));
  std::vector<int> selection = price_selection(*s);
  ASSERT_EQ(selection.size(), 12u);
  int f5_runs = 0;
  s->keys.quick_view.f5 = [&] {
    ++f5_runs;
    make_security("D13");
    return static_cast<KeyCode>(key::esc);
  };
  const ListStep steps[] = {
      {key::pgdn, "C03", "C03"}, {key::pgdn, "C03", "C03"},  // the last full page
      {key::down, "C03", "C04"}, {key::pgup, "AAA", "AAA"}, {key::pgup, "AAA", "AAA"},
      {key::end, "C03", "C12"},  {key::home, "AAA", "AAA"}, {key::f4, "AAA", "C07"},
      {key::shift_f5, "AAA", "C07"}, {key::f5, "AAA", "C07"}, {key::end, "C04", "D13"},
  };
  script_list_steps(steps, 6, 3, [](const VideoMemory& v, const ListStep& st) {
    EXPECT_EQ(row_bytes(v, 18, 15, 3), st.lit) << "the detail window";
  });
  front.press(key::esc);
  ScopedWindow w(*s);
  w.open(true, 2, 2, 74, 13, Border::single_line);
  EXPECT_EQ(price_list(*s, 1, selection), key::esc);
  EXPECT_TRUE(front.script_done());
  EXPECT_EQ(f5_runs, 1);
}

TEST_F(PriceEntry, QuickViewWritesTheCurrentSecurity) {
  // The view has no symbol argument and works on the selected security, so BBB must be selected
  // first; otherwise the 3 could go to another one.
  select_security(*s, find_security(*s, pad("BBB")));
  front.type("3").press(key::f2);
  EXPECT_EQ(quick_price_view(*s, 0), key::f2);
  EXPECT_DOUBLE_EQ(get_f64(price_of("BBB"), 45), 3);
  EXPECT_FALSE(s->prices.quick_view_open);
}

}  // namespace
}  // namespace orx::test

namespace orx::test {
namespace {

// SetUp supplies only the option file and no securities. A test that needs some calls
// portfolio_with itself, and the last one relies on there being none.
class PriceInformation : public PricesTest {
 protected:
  void SetUp() override { copy_shipped("SELPRICE.INF"); }
};

TEST_F(PriceInformation, ATypedPriceThatCrossesALimitLightsPriceOnLeaving) {
  portfolio_with({"AAA", "BBB"});
  Bytes a = new_alert_record();
  put_text(a, 8, 7, "BBB");
  put_text(a, 19, 4, "MAIN");
  put_f64(a, 23, 20.0);
  s->prices.alerts = {a};
  // The option list as shipped (all securities), then BBB's price.
  front.press(key::f10).press(key::down).press(key::f2).type("21").press(key::f2).press(key::esc);
  EXPECT_EQ(price_information(*s, 1), key::esc);
  EXPECT_DOUBLE_EQ(get_f64(price_of("BBB"), 45), 21);
  EXPECT_TRUE(s->prices.price_lit);
  // Saving a price sets prices_changed, as the entry tests show, so finding it false means
  // price_information cleared it before returning. The alert check has run by then, since 21 is
  // over the limit of 20 and Price is lit.
  EXPECT_FALSE(s->prices.prices_changed);
  EXPECT_EQ(text_at(0, 74, 5), "Price");
}

// The list takes its securities by the choices its option list returned,
// not by what the report option table holds at the time.
TEST_F(PriceInformation, TheListHoldsTheSecuritiesItsOptionListChose) {
  portfolio_with({"AAA", "BBB"});
  auto& securities = s->portfolio.master.securities;
  set_included(securities[static_cast<std::size_t>(find_security(*s, pad("BBB")))], false);
  // Selected securities: their list, left as it is, then the window ends.
  front.press('b').press(key::f10).press(key::f10);
  shot_then(key::esc);
  EXPECT_EQ(price_information(*s, 1), key::esc);
  EXPECT_TRUE(shows(0, "AAA"));
  EXPECT_FALSE(shows(0, "BBB"));

  set_report_option(s->reports, '1', 1);  // as an earlier report's window left it
  EXPECT_EQ(price_selection(*s).size(), 2u) << "nothing chosen: every security";
  ReportChoices chosen;
  chosen.selected_securities = true;
  EXPECT_EQ(price_selection(*s, chosen),
            std::vector<int>{find_security(*s, pad("AAA"))});
}

TEST_F(PriceInformation, NoSecuritiesSaysSo) {
  front.press(key::f10);
  shot_then(key::enter);
  EXPECT_EQ(price_information(*s, 1), key::esc);
  // The shot is taken before Enter dismisses the message, so message 206 is still on the screen.
  EXPECT_TRUE(shows(0, line(206)));
}

}  // namespace
}  // namespace orx::test
