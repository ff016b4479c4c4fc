// Composition charts summed over the positions of the portfolios through
// the record filter (or read from a series file) and their refusals; the
// charts screen driven by keys: the kind menu, the composition settings
// window with gswindow.dat and a text-mode selection list, the value and
// style windows, the securities and the period window.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "charts/chart_data.h"
#include "charts/charts.h"
#include "charts/graphics.h"
#include "portfolio/master_files.h"
#include "prices/current_prices.h"
#include "support/system_fixture.h"
#include "ui/keys.h"

namespace orx {
namespace {

using test::f64;
using test::i16;
using test::pad;
using test::SystemSetup;
using test::SystemTest;

// Builds 36 rows of 80 characters plus a line break. Each row holds a two-letter code, a name up
// to column 24 and then YES. The first six codes come from the table and the rest are T with a
// letter counted up from A, so row 6 is TA and row 7 is TB, the two codes the fixture's securities
// use.
std::string type_template() {
  static const char* codes[] = {"S ", "SP", "SC", "B ", "O ", "M "};
  std::string text;
  for (int i = 0; i < 36; ++i) {
    std::string line = i < 6 ? std::string(codes[i]) : "T" + std::string(1, char('A' + i - 6));
    line += "Type " + std::to_string(i);
    line.resize(24, ' ');
    line += "YES";
    line.resize(80, ' ');
    text += line + "\n";
  }
  return text;
}

// The amounts are small and chosen so that each grouping gives different sums. AAA is held in two
// portfolios, BBB shows a loss, and CCC is a position whose amounts are all zero.
class Composition : public SystemTest {
 protected:
  Composition() : SystemTest(setup()) {}
  // Static because the constructor calls it to build the argument of its base class, before any
  // member of the fixture exists.
  static SystemSetup setup() {
    SystemSetup u;
    u.shipped = {"screen.inf"};
    u.capacities = test::capacities_text(10, 100, 100, 100, 10);
    u.files = {{"type.inf", type_template()}};
    u.steps = test::step::recover | test::step::strings | test::step::capacities | test::step::lists;
    return u;
  }

  // The order matters. Portfolios and securities are added first, because position and objective
  // look both up by code and use the index they get straight away.
  void SetUp() override {
    for (const char* p : {"P1", "P2", "P3"}) {
      PortfolioRecord r = new_portfolio_record();
      set_code(r, p);
      set_name(r, std::string("Portfolio ") + p);
      ASSERT_EQ(add_portfolio(*s, r), MasterResult::ok);
    }
    // The code is padded by hand to four characters, the width that port() pads to.
    ASSERT_EQ(select_portfolio(*s, find_portfolio(*s, "P1  ")), MasterResult::ok);
    // AAA and CCC share type TA, so grouping by type gives two groups out of three securities.
    for (const auto& [sym, type] : std::vector<std::pair<std::string, std::string>>{
             {"AAA", "TA"}, {"BBB", "TB"}, {"CCC", "TA"}}) {
      SecurityRecord r = new_security_record();
      set_symbol(r, sym);
      set_type_code(r, type);
      set_name(r, sym + " Corp");
      ASSERT_EQ(add_security(*s, r), MasterResult::ok) << sym;
    }
    // P1: AAA and BBB; P2: AAA; P3: CCC held at no value.
    position("P1", "AAA", 10, 80, 100, 20);
    position("P1", "BBB", 5, 60, 50, -10);
    position("P2", "AAA", 1, 5, 10, 5);
    position("P3", "CCC", 3, 0, 0, 0);
    objective("AAA", "GROWTH");
    objective("BBB", "INCOME");
  }

  // The callers subscript the securities with this index unchecked, so a test may only name a
  // symbol that SetUp has added.
  int sec(const std::string& sym) { return find_security(*s, pad(sym, 7)); }
  int port(const std::string& code) { return find_portfolio(*s, pad(code, 4)); }

  // Starts from a blank holding made from the security's record, fills in the four amounts and
  // writes it under the portfolio. A failed assertion here ends only this helper; the calling test
  // carries on.
  void position(const std::string& p, const std::string& sym, double qty, double cost_v,
                double value, double gain) {
    const SecurityRecord& sr = s->portfolio.master.securities[static_cast<std::size_t>(sec(sym))];
    HoldingRecord h = new_holding_record(sr);
    set_quantity(h, qty);
    set_cost(h, cost_v);
    set_market_value(h, value);
    set_total_gain(h, gain);
    ASSERT_EQ(write_holding(*s, port(p), h), 0);
  }
  // Writes the text straight into the security's record of the price file. The 20 bytes at offset
  // 238 end at 258, inside the record of 260, so the next record is untouched.
  void objective(const std::string& sym, const std::string& text) {
    const SecurityRecord& sr = s->portfolio.master.securities[static_cast<std::size_t>(sec(sym))];
    put_record("price.cur", price_record(sr), 260, pad(text, 20), 238);
  }

  // Everything not set here keeps its default, so a request covers all portfolios and securities
  // until the test narrows it.
  CompositionRequest request(ChartKind kind, int grouping, int value) {
    CompositionRequest r;
    r.kind = kind;
    r.settings.grouping = grouping;
    r.value = value;
    return r;
  }
};

TEST_F(Composition, each_group_sums_the_chosen_amount_of_its_positions) {
  // Worked sums: by symbol, AAA is 100 + 10 = 110. By portfolio, the cost of P1 is 80 + 60 = 140.
  // By type, the gain of TA is 20 + 5 + 0 = 25, and BBB alone gives TB -10. By objective, CCC has
  // none set and falls into a group with an empty label.
  struct Case {
    int grouping, value;
    std::vector<std::string> labels;
    std::vector<float> values;
  };
  const Case cases[] = {
      {1, value_current, {"AAA", "BBB", "CCC"}, {110, 50, 0}},
      {0, value_cost, {"P1", "P2", "P3"}, {140, 5, 0}},
      {2, value_total_gain, {"TA", "TB"}, {25, -10}},
      {3, value_current, {"GROWTH", "INCOME", ""}, {110, 50, 0}},
  };
  for (const Case& c : cases) {
    ChartSlot slot;
    ASSERT_EQ(gather_composition(*s, request(ChartKind::composition, c.grouping, c.value), slot), 0)
        << c.grouping;
    EXPECT_EQ(slot.labels, c.labels) << c.grouping;
    // Fatal, because the next line subscripts the first series.
    ASSERT_EQ(slot.series.size(), 1u);
    EXPECT_EQ(slot.series[0], c.values) << c.grouping;
    EXPECT_EQ(slot.points, static_cast<int>(c.labels.size()));
  }

  // Cost and value: two series.
  ChartSlot slot;
  CompositionRequest r = request(ChartKind::composition, 1, value_cost_and_value);
  // Limited to P1, AAA counts 80 and 100 without the share of P2, and CCC gives no group at all
  // instead of a group at zero. The cost is the first series and the value the second.
  r.only_portfolio = port("P1");
  ASSERT_EQ(gather_composition(*s, r, slot), 0);
  EXPECT_EQ(slot.labels, (std::vector<std::string>{"AAA", "BBB"}));
  ASSERT_EQ(slot.series.size(), 2u);
  EXPECT_EQ(slot.series[0], (std::vector<float>{80, 60}));
  EXPECT_EQ(slot.series[1], (std::vector<float>{100, 50}));
}

TEST_F(Composition, the_record_filter_decides_which_positions_count) {
  // Selected securities: BBB's flag off.
  set_included(s->portfolio.master.securities[static_cast<std::size_t>(sec("BBB"))], false);
  // With BBB left out, P1 adds up to 100 instead of 150. P3 keeps its group at 0 because CCC is
  // still included.
  CompositionRequest r = request(ChartKind::composition, 0, value_current);
  r.settings.securities = 1;
  ChartSlot slot;
  ASSERT_EQ(gather_composition(*s, r, slot), 0);
  EXPECT_EQ(slot.labels, (std::vector<std::string>{"P1", "P2", "P3"}));
  EXPECT_EQ(slot.series[0], (std::vector<float>{100, 10, 0}));
  // Gathering leaves the request's settings behind in the shared report options.
  EXPECT_EQ(report_option(s->reports, '1'), 1) << "the settings are the report options";

  // Selected portfolios, none included: no group.
  for (PortfolioRecord& p : s->portfolio.master.portfolios) set_included(p, false);
  r.settings.portfolios = 1;
  // A marker that none of these charts could produce, so it shows whether the refused call wrote
  // to the slot.
  slot.points = 42;
  EXPECT_EQ(gather_composition(*s, r, slot), chart_string::no_group);
  EXPECT_EQ(slot.points, 42) << "a refused chart leaves the slot alone";
}

// The two kinds refuse for different reasons. A composition chart takes zeros and losses as long
// as some group is not zero, while a parts chart needs a positive amount in each group, since a
// share of a whole cannot be zero or negative.
TEST_F(Composition, refusals_of_a_composition_chart) {
  ChartSlot slot;
  CompositionRequest r = request(ChartKind::composition, 1, value_current);
  r.only_portfolio = port("P3");
  EXPECT_EQ(gather_composition(*s, r, slot), chart_string::no_value) << "kind A: only zeros";
  r.kind = ChartKind::parts;
  EXPECT_EQ(gather_composition(*s, r, slot), chart_string::value_not_positive);
  r = request(ChartKind::parts, 2, value_total_gain);
  // Receives the label of the group that caused the refusal; the argument is optional, as the
  // calls without it show.
  std::string by;
  EXPECT_EQ(gather_composition(*s, r, slot, &by), chart_string::value_not_positive) << "TB's loss";
  EXPECT_EQ(by, "TB") << "the group that refused it, for the message";
  // P1 alone has 100 and 50, both positive. Over all portfolios the zero of CCC would refuse this
  // same request.
  r = request(ChartKind::parts, 1, value_current);
  r.only_portfolio = port("P1");
  EXPECT_EQ(gather_composition(*s, r, slot), 0);
  // The request is the one just accepted, so the large value alone causes the refusal.
  position("P1", "AAA", 10, 80, 10000000, 0);
  EXPECT_EQ(gather_composition(*s, r, slot), chart_string::value_too_large);
}

TEST_F(Composition, a_series_file_replaces_the_positions) {
  std::string rows;
  // One row a group, a label and an amount: G1 10 up to G17 170. Seventeen groups are accepted for
  // a composition chart but are too many for a parts chart.
  for (int i = 1; i <= 17; ++i) rows += "G" + std::to_string(i) + " " + std::to_string(i * 10) + "\n";
  write("ALLOC.PRN", rows);
  CompositionRequest r = request(ChartKind::composition, 1, value_current);
  r.settings.file_name = "ALLOC.PRN";
  ChartSlot slot;
  ASSERT_EQ(gather_composition(*s, r, slot), 0);
  EXPECT_EQ(slot.points, 17);
  EXPECT_EQ(slot.labels[2], "G3");
  EXPECT_EQ(slot.series[0][16], 170);
  // The chart takes the file's name where a price chart has its security.
  EXPECT_EQ(slot.names, std::vector<std::string>{"ALLOC.PRN"});
  r.kind = ChartKind::parts;
  EXPECT_EQ(gather_composition(*s, r, slot), chart_string::too_many_groups);
  r.settings.file_name = "NONE.PRN";
  // A file that does not exist gives -1 and not one of the chart messages.
  EXPECT_EQ(gather_composition(*s, r, slot), -1);

  // Cost and value: the first and third of four amounts.
  write("COSTVAL.PRN", "EQUITY 80 0 100 0\nBONDS 60 0 50 0\n");
  r = request(ChartKind::composition, 1, value_cost_and_value);
  r.settings.file_name = "COSTVAL.PRN";
  ASSERT_EQ(gather_composition(*s, r, slot), 0);
  EXPECT_EQ(slot.labels, (std::vector<std::string>{"EQUITY", "BONDS"}));
  ASSERT_EQ(slot.series.size(), 2u);
  EXPECT_EQ(slot.series[0], (std::vector<float>{80, 60}));
  EXPECT_EQ(slot.series[1], (std::vector<float>{100, 50}));
}

// ------------------------------------------------------------- screens

class ChartScreen : public Composition {
 protected:
  // The base class sets up the records first; the display, the base window and the price history
  // come on top of them.
  void SetUp() override {
    Composition::SetUp();
    init_display(*s);
    open_base_window(*s);
    s->settings.graphics_code = 1;  // EGA colour
    // ACME: 20 trading days from Monday 01/04/88.
    std::string list = pad(i16(1) + std::string(8, ' ') + "520" + "4", 53);
    // The first day counts as one of the twenty, so the last date is 19 business days after it.
    // The row is padded to 53 characters, the same width as the header row before it.
    list += pad(pad("ACME", 7) + "S " + pad("Acme", 25) + "01/04/88" +
                    add_business_days("01/04/88", 19) + "0",
                53);
    write("HISTORY.LST", list);
    std::string prc;
    // Each day is four raw floats, 16 bytes. The first of them is 30 on day one and rises by 1 a
    // day, so a value read back tells which day it came from: 34 is the fifth day.
    for (int i = 0; i < 20; ++i) {
      const float c = 30.0F + static_cast<float>(i);
      for (float v : {c, c + 1, c - 1, 500.0F}) {
        char b[4];
        // Copies the float's bytes as they lie in memory, so the file has the byte order of the
        // machine running the test.
        std::memcpy(b, &v, 4);
        prc.append(b, 4);
      }
    }
    write("HISTORY.PRC", prc);
  }
  // Runs after each test of this fixture. A key left over means that a window did not open or
  // closed early, even when the test's own checks passed.
  void TearDown() override {
    EXPECT_TRUE(front.script_done()) << front.keys_left() << " keys left";
    EXPECT_FALSE(s->charts.graphics_active) << "the screen ends in text mode";
  }
};

TEST_F(ChartScreen, a_price_chart_from_the_kind_menu) {
  // The whole script is queued before chart_screens runs and reads it, so each window on the way
  // needs its closing key here in the right order.
  front.type("cc");  // kind C, closes
  front.type("ACME").press(key::enter);
  front.press(key::f10);  // every period
  front.press(key::esc);  // the workspace
  EXPECT_EQ(chart_screens(*s, 0), 1);
  const ChartSlot& c = s->charts.slots[0];
  EXPECT_EQ(c.creation, 0);
  EXPECT_EQ(c.kind, ChartKind::price);
  EXPECT_EQ(c.style, 2);
  EXPECT_EQ(c.points, 20);
  EXPECT_EQ(c.names, std::vector<std::string>{"ACME"});
  EXPECT_EQ(c.series[0].front(), 30);
  EXPECT_EQ(c.region, 1);
}

TEST_F(ChartScreen, a_new_period_reloads_a_price_chart_in_its_slot) {
  front.type("cc").type("ACME").press(key::enter).press(key::f10).press(key::esc);
  ASSERT_EQ(chart_screens(*s, 0), 1);
  // Set by hand to something other than the region the chart was given, so the check after the
  // reload shows that the region is kept.
  s->charts.slots[0].region = 6;
  const int creation = s->charts.slots[0].creation;
  // Periods 5 to 10 in graphics; then Esc keeps the chart as it is.
  install_graphics_driver(*s);
  enter_graphics(*s);
  // Periods count from 1 and both ends are included: 5 to 10 is six points, starting four business
  // days after 01/04/88 at the value 30 + 4 = 34.
  front.type("  5").press(key::tab).press(key::tab).type(" 10").press(key::f10);
  EXPECT_EQ(reload_chart(*s, 0), 1);
  const ChartSlot& c = s->charts.slots[0];
  EXPECT_EQ(c.points, 6);
  EXPECT_EQ(c.first_date, add_business_days("01/04/88", 4));
  EXPECT_EQ(c.series[0].front(), 34);
  EXPECT_EQ(c.region, 6);
  EXPECT_EQ(c.creation, creation);
  front.press(key::esc);
  EXPECT_EQ(reload_chart(*s, 0), 27);
  EXPECT_EQ(s->charts.slots[0].points, 6);
  EXPECT_EQ(reload_chart(*s, 1), 27) << "a free slot";
  leave_graphics(*s);
}

TEST_F(ChartScreen, the_period_window_checks_its_dates) {
  // The walk through the window: 01/16/88 is refused and Enter closes the message, then 01/18/88
  // is accepted. A last date of 01/11/88 lies before it and is refused on F10, and finally period
  // 15 is typed as the end. Since 01/18/88 is period 11, periods 11 to 15 give five points.
  front.type("d").type("ACME").press(key::enter);
  // First date: a Saturday, then a Monday; last date before it; then
  // the last period 15.
  front.press(key::down).type("01/16/88").press(key::enter).press(key::enter);
  front.type("01/18/88").press(key::enter);
  front.press(key::down).type("01/11/88").press(key::f10).press(key::enter);
  front.press(key::up).type(" 15").press(key::f10);
  front.press(key::esc);  // the workspace
  EXPECT_EQ(chart_screens(*s, 0), 1);
  const ChartSlot& c = s->charts.slots[0];
  EXPECT_EQ(c.kind, ChartKind::high_low_close);
  EXPECT_EQ(c.first_date, "01/18/88");
  EXPECT_EQ(c.last_date, add_business_days("01/04/88", 14));
  EXPECT_EQ(c.points, 5);
  // This kind has a fourth series besides the high, low and close: the volume.
  EXPECT_EQ(c.series.size(), 4u);
}

TEST_F(ChartScreen, a_refused_chart_shows_its_message_and_the_kind_menu_comes_back) {
  // Kind A by symbol of portfolio P3's only position, at no value.
  ASSERT_EQ(select_portfolio(*s, port("P3")), MasterResult::ok);
  front.type("e").type("NONE").press(key::f10).press(key::enter);  // no history: a message
  front.press(key::esc);                                           // the kind menu: leave
  EXPECT_EQ(chart_screens(*s, 0), 27);
  EXPECT_EQ(chart_count(s->charts), 0);

  // Closes the message of the next call. It is queued only now, after the first call has used up
  // its own keys.
  front.press(key::enter);
  EXPECT_EQ(chart_screens(*s, 2), 27) << "the cost and value of P3: only zeros";
}

TEST_F(ChartScreen, a_damaged_series_file_is_refused_with_a_message) {
  // The length is passed because the data has null bytes in it; without it the string would end
  // after its first byte.
  write("BROKEN.WKS", std::string("\x0F\x00\x40\x00short", 9));
  front.type("cc").type("BROKEN.WKS").press(key::enter);
  front.press(key::enter);  // the message
  front.press(key::esc);    // the kind menu
  EXPECT_EQ(chart_screens(*s, 0), 27);
  EXPECT_EQ(chart_count(s->charts), 0);
}

TEST_F(ChartScreen, a_damaged_history_says_so_on_the_text_screen) {
  // Overwrites the three characters 520 in the header row, leaving the row's length as it was.
  put_record("HISTORY.LST", 0, 53, "999", 10);
  front.type("cc").type("ACME").press(key::enter);
  // A check is queued among the keys and runs when the script reaches it, so it sees the screen
  // with the message still open.
  front.check([this](const VideoMemory& v) {
    EXPECT_FALSE(s->pc.graphics.showing());
    EXPECT_NE(screen_text(v).find("HISTORY.LST"), std::string::npos);
  });
  front.press(key::enter);  // the history's message
  front.check([this](const VideoMemory&) { EXPECT_TRUE(s->pc.graphics.showing()); });
  front.press(key::esc);  // the kind menu, over the picture again
  EXPECT_EQ(chart_screens(*s, 0), 27);
  EXPECT_EQ(chart_count(s->charts), 0);
}

TEST_F(ChartScreen, the_quick_charts_of_the_menu_take_the_current_portfolio) {
  ASSERT_EQ(select_portfolio(*s, port("P1")), MasterResult::ok);
  front.press(key::esc).press(key::esc);  // each workspace
  EXPECT_EQ(chart_screens(*s, 1), 1);
  // A reference to the slot and not a copy. The second call puts its own chart in slot 0, so
  // everything about the parts chart has to be checked before it.
  const ChartSlot& b = s->charts.slots[0];
  EXPECT_EQ(b.kind, ChartKind::parts);
  EXPECT_EQ(b.labels, (std::vector<std::string>{"AAA", "BBB"}));
  EXPECT_EQ(b.series[0], (std::vector<float>{100, 50}));
  EXPECT_EQ(chart_screens(*s, 2), 1);
  EXPECT_EQ(s->charts.slots[0].kind, ChartKind::composition);
  EXPECT_EQ(s->charts.slots[0].series.size(), 2u);
}

TEST_F(ChartScreen, the_composition_settings_window_saves_gswindow_dat) {
  // Four numbers and a file name, one a line. The fourth is the grouping: 1 is by symbol and,
  // further down, 2 is by type.
  write("gswindow.dat", "0\n0\n0\n0\n\n");
  front.type("a");
  front.type("b").press(key::esc);  // selected portfolios: the portfolio list in text mode
  front.type("hk").type("ALLOC.PRN").press(key::enter);
  front.press(key::f2).press(key::esc);
  front.press(key::esc);  // the kind menu
  EXPECT_EQ(chart_screens(*s, 0), 27);
  EXPECT_EQ(read("gswindow.dat"), "1\n0\n0\n1\nALLOC.PRN\n");
  EXPECT_EQ(s->charts.suspends, 1) << "the list ran in text mode over the kept picture";

  // Accepted settings and a value choice build the chart.
  write("gswindow.dat", "0\n0\n0\n2\n\n");
  // Grouped by type, the zero of CCC disappears in TA's 100 + 10 + 0 = 110, so a parts chart is
  // possible here although it would be refused by symbol.
  front.type("b").press(key::f10).type("a").press(key::esc);
  EXPECT_EQ(chart_screens(*s, 0), 1);
  EXPECT_EQ(s->charts.slots[0].labels, (std::vector<std::string>{"TA", "TB"}));
  EXPECT_EQ(s->charts.slots[0].series[0], (std::vector<float>{110, 50}));
}

}  // namespace
}  // namespace orx
