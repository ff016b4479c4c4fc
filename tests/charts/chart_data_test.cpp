// The chart data: the slot a new chart takes, the series checks and
// transforms, the value range of a flat chart, price series from the
// history and from worksheet and text series files, composition sums over
// the positions through the record filter, gswindow.dat.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "charts/chart_data.h"
#include "portfolio/master_files.h"
#include "prices/current_prices.h"
#include "support/fault_rerun.h"
#include "support/system_fixture.h"
#include "ui/screen.h"

namespace orx {
namespace {

using test::f64;
using test::i16;
using test::pad;
using test::SystemSetup;
using test::SystemTest;

std::string f32(float v) {
  char b[4];
  std::memcpy(b, &v, 4);
  return std::string(b, 4);
}

// Only the region and creation number are set, because the choice among occupied slots rests on
// these two. A default ChartSlot{} stands for a free slot in the test below.
ChartSlot chart_in(int region, int creation) {
  ChartSlot c;
  c.region = region;
  c.creation = creation;
  return c;
}

TEST(ChartSlots, a_new_chart_takes_a_free_slot_then_its_region_then_the_oldest) {
  ChartsState c;
  EXPECT_EQ(choose_chart_slot(c, 1), 0);
  // Slots 1 and 3 are free and slot 0 holds region 2. The answer 1 shows both that a free slot
  // wins over the matching region and that the lowest free one is taken.
  c.slots = {chart_in(2, 0), ChartSlot{}, chart_in(3, 1), ChartSlot{}};
  EXPECT_EQ(choose_chart_slot(c, 2), 1) << "a free slot before the region's chart";
  // With no slot free, region 8 is matched in slot 2 although its creation number 5 is the newest.
  // For region 1 nothing matches, so the lowest creation number decides: 2, in slot 1.
  c.slots = {chart_in(6, 4), chart_in(7, 2), chart_in(8, 5), chart_in(9, 3)};
  EXPECT_EQ(choose_chart_slot(c, 8), 2) << "the chart in the same region";
  EXPECT_EQ(choose_chart_slot(c, 1), 1) << "no chart in region 1: the oldest";

  // A fifth chart replaces the slot's chart and keeps its region; the
  // creation numbers go on.
  c.creation_counter = 6;
  // The region asked for is 1, but the chosen slot 1 is occupied by region 7. The stored chart
  // must therefore end up in region 7, and next_region counts only for a free slot.
  c.next_region = 1;
  ChartSlot fifth;
  fifth.points = 7;
  store_chart(c, choose_chart_slot(c, 1), fifth);
  EXPECT_EQ(c.slots[1].points, 7);
  EXPECT_EQ(c.slots[1].region, 7);
  EXPECT_EQ(c.slots[1].creation, 6);
  EXPECT_EQ(c.current_chart, 1);
  EXPECT_EQ(chart_count(c), 4);

  // After the clearing every slot is free again, so the next chart goes to slot 0 and takes its
  // region from next_region.
  clear_chart_slots(c);
  EXPECT_EQ(chart_count(c), 0);
  c.next_region = 5;
  store_chart(c, choose_chart_slot(c, 5), ChartSlot{});
  EXPECT_EQ(c.slots[0].region, 5) << "a free slot takes the region asked for";
}

TEST(ChartSeries, missing_values_take_the_previous_value_and_limits_refuse) {
  // A result of 0 means the series was completed. Otherwise it is the number of the message to
  // show, and out stays empty because the series is then not compared.
  struct Case {
    std::vector<float> in;
    int result;
    std::vector<float> out;
  };
  const Case cases[] = {
      {{10, 0, 0, 12}, 0, {10, 10, 10, 12}},  // a zero close is drawn at the previous close
      {{10, 0.00005F, 11}, 0, {10, 10, 11}},  // below 0.0001 counts as missing
      {{0.0001F, 5}, 0, {0.0001F, 5}},
      {{0, 10, 11}, chart_string::first_value_missing, {}},
      {{10, 9999999, 10000000}, chart_string::value_too_large, {}},
      {{}, chart_string::first_value_missing, {}},
  };
  for (const Case& c : cases) {
    // complete_series works in place, so it gets a copy and the case's input is still there for
    // the failure message.
    std::vector<float> x = c.in;
    EXPECT_EQ(complete_series(x), c.result) << testing::PrintToString(c.in);
    if (c.result == 0) {
      EXPECT_EQ(x, c.out);
    }
  }
}

TEST(ChartSeries, comparison_scales_each_to_100_and_relative_strength_keeps_the_base) {
  // Each series is divided by its own first value and multiplied by 100: 55 / 50 gives 110, 45 /
  // 50 gives 90, and 8 / 4 gives 200.
  std::vector<std::vector<float>> e{{50, 55, 45}, {4, 5, 8}};
  transform_series(ChartKind::comparison, e);
  EXPECT_EQ(e[0], (std::vector<float>{100, 110, 90}));
  EXPECT_EQ(e[1], (std::vector<float>{100, 125, 200}));

  // The base doubles, the second doubles as well: 100 all along; the third
  // stays flat while the base doubles: 50 at the end.
  std::vector<std::vector<float>> f{{20, 30, 40}, {5, 7.5F, 10}, {8, 8, 8}};
  transform_series(ChartKind::relative, f);
  EXPECT_EQ(f[0], (std::vector<float>{20, 30, 40})) << "the base line stays at its prices";
  EXPECT_EQ(f[1], (std::vector<float>{100, 100, 100}));
  EXPECT_FLOAT_EQ(f[2][0], 100);
  // The third series is still at its first value while the base has gone from 20 to 30, so it
  // stands at 100 * 20 / 30, about 66.67. That is not exact in a float, hence the comparison with
  // a tolerance.
  EXPECT_FLOAT_EQ(f[2][1], 100.0F * 20 / 30);
  EXPECT_FLOAT_EQ(f[2][2], 50);
}

TEST(ChartSeries, a_flat_chart_gets_a_range_of_its_own) {
  struct Case {
    std::vector<std::vector<float>> series;
    float low, high;
  };
  // The range spans all series, even of unequal length: 1 to 9 in the first case. A flat series
  // gets a tenth of its size on either side, 45 to 55 around 50. For -20 the margin must still
  // widen the range, giving -22 to -18, and at zero, where a tenth would be nothing, the range is
  // 0 to 1.
  for (const Case& c : {Case{{{3, 9, 5}, {1, 4}}, 1, 9}, Case{{{50, 50, 50}}, 45, 55},
                        Case{{{-20, -20}}, -22, -18}, Case{{{0, 0}}, 0, 1}}) {
    ChartSlot slot;
    slot.series = c.series;
    set_chart_range(slot);
    EXPECT_FLOAT_EQ(slot.scale_low, c.low);
    EXPECT_FLOAT_EQ(slot.scale_high, c.high);
    EXPECT_LT(slot.scale_low, slot.scale_high);
  }
}

TEST(ChartDates, trading_days_skip_weekends) {
  // 01/04/88 is a Monday.
  EXPECT_EQ(trading_days_between("01/04/88", "01/08/88"), 4);
  // The between count is of steps from one trading day to the next, so Monday to Monday is 5 and
  // Friday to Monday is 1. trading_days_in counts both end days, so a single day gives 1 and a
  // reversed range 0.
  EXPECT_EQ(trading_days_between("01/04/88", "01/11/88"), 5);
  EXPECT_EQ(trading_days_between("01/11/88", "01/04/88"), -5);
  EXPECT_EQ(trading_days_between("01/08/88", "01/11/88"), 1);
  EXPECT_EQ(trading_days_in("01/04/88", "01/04/88"), 1);
  EXPECT_EQ(trading_days_in("01/05/88", "01/04/88"), 0);
  EXPECT_EQ(trading_days_between("12/31/99", "01/03/00"), 1) << "over the century";
  // add_business_days and trading_days_between must undo each other. The file builders below
  // derive their dates from the first, and the expected lengths rest on the second.
  for (int n : {1, 7, 260, 599})
    EXPECT_EQ(trading_days_between("01/04/88", add_business_days("01/04/88", n)), n);
}

// ------------------------------------------------------- with files

// The history of securities: HISTORY.LST with 520 days an entry and the
// closes (with highs, lows and volumes made from them) in HISTORY.PRC.
struct History {
  // The index into closes is the number of trading days after start, so weekends take no slot.
  struct Entry {
    std::string symbol, start;
    std::vector<float> closes;  // 0: a blank slot
  };
  std::vector<Entry> entries;
  std::string list() const {
    // The header is padded to 53 bytes, the same length as an entry, so that the entries follow at
    // a fixed stride.
    std::string header = i16(static_cast<int>(entries.size())) + std::string(8, ' ') + "520" + "4";
    std::string out = pad(header, 53);
    for (const Entry& e : entries) {
      // The last date is itself a day of the series, hence the minus one: 30 closes from 01/04/88
      // end 29 trading days later.
      const std::string last = add_business_days(e.start, static_cast<int>(e.closes.size()) - 1);
      out += pad(pad(e.symbol, 7) + "S " + pad(e.symbol + " Corp", 25) + e.start + last + "0", 53);
    }
    return out;
  }
  std::string prices() const {
    std::string out;
    for (const Entry& e : entries)
      for (std::size_t i = 0; i < 520; ++i) {
        // Days past the end of closes are filled with blanks as well, so each security occupies
        // 520 slots of 16 bytes, 8320 in all, and the second one starts at byte 8320. The size
        // test must come first, as closes[i] does not exist there.
        if (i >= e.closes.size() || e.closes[i] == 0) {
          out += std::string(16, ' ');
          continue;
        }
        const float c = e.closes[i];
        // The order on file is close, high, low, volume. A loaded high-low-close chart has high,
        // low, close, volume, so the loader has to reorder them.
        out += f32(c) + f32(c + 1) + f32(c - 1) + f32(1000 + c);
      }
    return out;
  }
};

// A text series of one row a trading day: date high low close volume.
std::string text_series(const std::string& start, const std::vector<float>& closes) {
  std::string out;
  for (std::size_t i = 0; i < closes.size(); ++i) {
    char line[96];
    const float c = closes[i];
    // Prices are written with two decimals, so closes must fit in these for the text to agree
    // exactly with a worksheet of the same series.
    std::snprintf(line, sizeof line, "%s %.2f %.2f %.2f %.0f\n",
                  add_business_days(start, static_cast<int>(i)).c_str(), c + 1, c - 1, c, 1000 + c);
    out += line;
  }
  return out;
}

// The same series as a worksheet: date cells in column 0 (the date
// function of year, month and day), high, low, close and volume in 1 to 4.
std::string worksheet_series(const std::string& start, const std::vector<float>& closes) {
  auto u16 = [](int v) { return i16(v); };
  // A worksheet is a run of records, each with a type, the length of its content and the content.
  // The length is taken from the content, so the two cannot disagree.
  auto record = [&](int op, const std::string& content) {
    return u16(op) + u16(static_cast<int>(content.size())) + content;
  };
  std::string out = record(0, i16(0x404));
  out += record(6, u16(0) + u16(0) + u16(4) + u16(static_cast<int>(closes.size()) - 1));
  for (std::size_t i = 0; i < closes.size(); ++i) {
    const int row = static_cast<int>(i);
    const std::string date = add_business_days(start, row);
    const int mm = std::stoi(date.substr(0, 2)), dd = std::stoi(date.substr(3, 2)),
              yy = std::stoi(date.substr(6, 2));
    // Each of the three numbers takes one byte and a two-byte integer, and two closing bytes
    // follow: 3 * 3 + 2 = 11, the formula length written in the cell record below. A change to the
    // formula must change that number too.
    std::string formula = "\x05" + u16(yy) + "\x05" + u16(mm) + "\x05" + u16(dd) + "\x36\x03";
    // The cell's stored result is 0, not the date, so a reader gets the right date only by working
    // out the formula.
    out += record(16, "\xF2" + u16(0) + u16(row) + f64(0) + u16(11) + formula);
    const float c = closes[i];
    const double values[4] = {c + 1.0, c - 1.0, c, 1000.0 + c};
    for (int col = 1; col <= 4; ++col)
      out += record(14, "\xFF" + u16(col) + u16(row) + f64(values[col - 1]));
  }
  out += record(1, "");
  return out;
}

// The values start again after 50 days, so even 600 days from 10 stay between 10 and 59. With a
// positive start no value counts as missing or too large, and a test puts in its own exceptions.
std::vector<float> ramp(int n, float from) {
  std::vector<float> v;
  for (int i = 0; i < n; ++i) v.push_back(from + static_cast<float>(i % 50));
  return v;
}

class ChartFiles : public SystemTest {
 protected:
  ChartFiles() : SystemTest(setup()) {}
  // The function is static because its result is passed to the base class constructor, before this
  // object's own part exists.
  static SystemSetup setup() {
    SystemSetup u;
    u.shipped = {"screen.inf"};
    u.steps = test::step::recover | test::step::strings;
    return u;
  }
  void write_history(const History& h) {
    write("HISTORY.LST", h.list());
    write("HISTORY.PRC", h.prices());
  }
  // Locates every name; expects each to be found.
  PriceRequest request(ChartKind kind, const std::vector<std::string>& names) {
    PriceRequest r;
    r.kind = kind;
    for (const std::string& n : names) {
      SeriesEntry e;
      e.name = n;
      // The expectations here do not stop the test, since gtest's ASSERT macros cannot be used in
      // a function that returns a value.
      EXPECT_EQ(locate_series(*s, e), 1) << n;
      r.entries.push_back(e);
    }
    EXPECT_TRUE(common_range(r.entries, r.first_date, r.last_date));
    return r;
  }
};

TEST_F(ChartFiles, a_history_series_over_the_common_range_of_its_securities) {
  // ACME from Monday 01/04/88 for 30 days, a zero (blank) close at day 5;
  // BOLT from 01/11/88 for 40 days: the common range is 01/11/88 to ACME's
  // last day.
  std::vector<float> acme = ramp(30, 20);
  // Day 8 of ACME is position 3 of the common range, which starts at ACME's day 5.
  acme[8] = 0;
  write_history(History{{{"ACME", "01/04/88", acme}, {"BOLT", "01/11/88", ramp(40, 60)}}});
  PriceRequest r = request(ChartKind::relative, {"ACME", "BOLT"});
  EXPECT_EQ(r.first_date, "01/11/88");
  EXPECT_EQ(r.last_date, add_business_days("01/04/88", 29));

  // Both securities stay in the request, but a price chart takes only the first, as the single
  // series and name show. ACME's 30 days less the 5 before BOLT starts leave 25 points.
  r.kind = ChartKind::price;
  r.style = 2;
  ChartSlot c;
  ASSERT_EQ(load_series(*s, r, c), 0);
  EXPECT_EQ(c.points, 25);
  EXPECT_EQ(c.first_date, "01/11/88");
  ASSERT_EQ(c.series.size(), 1u);
  EXPECT_EQ(c.series[0][0], acme[5]);
  EXPECT_EQ(c.series[0][3], acme[7]) << "the blank day is drawn at the previous close";
  EXPECT_EQ(c.series[0][4], acme[9]);
  EXPECT_EQ(c.names, std::vector<std::string>{"ACME"});

  // Kind D: high, low, close and volume.
  r.kind = ChartKind::high_low_close;
  ASSERT_EQ(load_series(*s, r, c), 0);
  ASSERT_EQ(c.series.size(), 4u);
  EXPECT_EQ(c.series[0][0], acme[5] + 1);
  EXPECT_EQ(c.series[1][0], acme[5] - 1);
  EXPECT_EQ(c.series[3][0], 1000 + acme[5]);

  // Kind F: the base at its prices, BOLT relative to it.
  r.kind = ChartKind::relative;
  ASSERT_EQ(load_series(*s, r, c), 0);
  ASSERT_EQ(c.series.size(), 2u);
  EXPECT_EQ(c.series[0][1], acme[6]);
  EXPECT_FLOAT_EQ(c.series[1][0], 100);
  // With numbers: ACME goes from 25 to 26 and BOLT from 60 to 61, so BOLT stands at 61 * (25 * 100
  // / 60) / 26, about 97.76. It rose by less than the base in proportion.
  EXPECT_FLOAT_EQ(c.series[1][1], 61.0F * (acme[5] * 100 / 60) / acme[6]);
  EXPECT_EQ(c.securities, 2);
  EXPECT_LT(c.scale_low, c.scale_high);

  // One trading day is refused: the drawing needs two.
  r.last_date = r.first_date;
  EXPECT_EQ(load_series(*s, r, c), chart_string::one_period);
}

TEST_F(ChartFiles, refusals_of_a_price_series) {
  std::vector<float> late = ramp(10, 5);
  late[0] = 0;
  std::vector<float> huge = ramp(10, 5);
  huge[6] = 12000000;
  // LATE has ten trading days and ends on 01/15/88, well before AFTER begins on 03/07/88, so the
  // two share no day.
  write_history(History{{{"LATE", "01/04/88", late}, {"HUGE", "01/04/88", huge},
                         {"AFTER", "03/07/88", ramp(10, 5)}}});
  ChartSlot c;
  c.points = 99;
  EXPECT_EQ(load_series(*s, request(ChartKind::price, {"LATE"}), c), chart_string::first_value_missing);
  PriceRequest r = request(ChartKind::comparison, {"HUGE"});
  EXPECT_EQ(load_series(*s, r, c), chart_string::value_too_large);

  // No dates in common; an unknown symbol.
  SeriesEntry a, b, unknown;
  a.name = "LATE";
  b.name = "AFTER";
  unknown.name = "NONE";
  ASSERT_EQ(locate_series(*s, a), 1);
  ASSERT_EQ(locate_series(*s, b), 1);
  std::string first, last;
  EXPECT_FALSE(common_range({a, b}, first, last));
  EXPECT_EQ(locate_series(*s, unknown), 0);
}

TEST_F(ChartFiles, six_hundred_trading_days_are_cut_to_520) {
  write("LONG.PRN", text_series("01/04/88", ramp(600, 10)));
  PriceRequest r = request(ChartKind::price, {"LONG.PRN"});
  // The request still covers all 600 days. The cut is made by load_series, which keeps the
  // earliest 520 and moves the chart's last date back to match.
  EXPECT_EQ(trading_days_in(r.first_date, r.last_date), 600);
  ChartSlot c;
  ASSERT_EQ(load_series(*s, r, c), 0);
  EXPECT_EQ(c.points, 520);
  EXPECT_EQ(c.series[0].size(), 520u);
  EXPECT_EQ(c.first_date, "01/04/88");
  EXPECT_EQ(c.last_date, add_business_days("01/04/88", 519));
  EXPECT_EQ(c.names, std::vector<std::string>{"LONG.PRN"});
}

TEST_F(ChartFiles, a_worksheet_and_a_text_file_of_the_same_series_give_the_same_chart) {
  // The closes are whole numbers, which two decimals write without loss, so the series from both
  // files can be compared for exact equality.
  std::vector<float> closes = ramp(30, 40);
  closes[4] = 0;  // no close that day in either file
  write("SERIES.WKS", worksheet_series("02/01/88", closes));
  write("SERIES.PRN", text_series("02/01/88", closes));
  SeriesScan wks, prn;
  EXPECT_EQ(scan_series_file(*s, "SERIES.WKS", wks), 30);
  EXPECT_EQ(scan_series_file(*s, "SERIES.PRN", prn), 30);
  EXPECT_EQ(wks.first_date, "02/01/88");
  EXPECT_EQ(wks.last_date, prn.last_date);
  EXPECT_EQ(wks.kind, series_high_low_close);
  EXPECT_EQ(prn.kind, series_high_low_close);
  EXPECT_EQ(read_series_row(*s, "SERIES.WKS", 2), read_series_row(*s, "SERIES.PRN", 2));

  for (ChartKind kind : {ChartKind::high_low_close, ChartKind::comparison}) {
    ChartSlot a, b;
    ASSERT_EQ(load_series(*s, request(kind, {"SERIES.WKS"}), a), 0);
    ASSERT_EQ(load_series(*s, request(kind, {"SERIES.PRN"}), b), 0);
    EXPECT_EQ(a.series, b.series);
    EXPECT_EQ(a.points, 30);
    EXPECT_EQ(a.first_date, b.first_date);
  }
  SeriesScan none;
  EXPECT_EQ(scan_series_file(*s, "MISSING.WKS", none), -1);
  // Fifty bytes hold the two opening records (6 and 12 bytes) and the first date cell (30), then
  // stop two bytes into the next record's header.
  write("BROKEN.WKS", worksheet_series("02/01/88", closes).substr(0, 50));
  EXPECT_EQ(scan_series_file(*s, "BROKEN.WKS", none), -1) << "a worksheet cut short";
  write("EMPTY.PRN", "");
  struct Case {
    const char* name;
    int found;
  };
  // A file that cannot be read gives -1, while one that opens but holds no series gives 0. Either
  // way the entry is still marked as a file and carries a message.
  for (const Case c : {Case{"BROKEN.WKS", -1}, Case{"MISSING.PRN", -1}, Case{"EMPTY.PRN", 0}}) {
    SeriesEntry e;
    e.name = c.name;
    EXPECT_EQ(locate_series(*s, e), c.found) << c.name;
    EXPECT_TRUE(e.file);
    EXPECT_FALSE(e.problem.empty()) << c.name << ": the message says why";
  }
}

TEST_F(ChartFiles, series_values_in_exponent_form_and_files_without_dates) {
  // A program writes big and small numbers with an exponent: 1e12 is
  // a trillion (refused), not 1; 2.5E-1 a quarter.
  write("BIG.PRN", "01/04/88 1e12\n01/05/88 2\n");
  // The three rows cover a negative exponent, a leading plus sign and a fraction. Their values are
  // exact in a float, so the series is compared without a tolerance.
  write("SMALL.PRN", "01/04/88 2.5E-1\n01/05/88 +3e0\n01/06/88 1/2\n");
  ChartSlot c;
  EXPECT_EQ(load_series(*s, request(ChartKind::price, {"BIG.PRN"}), c), chart_string::value_too_large);
  ASSERT_EQ(load_series(*s, request(ChartKind::price, {"SMALL.PRN"}), c), 0);
  EXPECT_EQ(c.series[0], (std::vector<float>{0.25F, 3.0F, 0.5F}));

  // Rows that start with no date: the message says so, not "no dates in
  // common".
  write("GARBAGE.PRN", "this is not\na series file\n");
  SeriesEntry e;
  e.name = "GARBAGE.PRN";
  EXPECT_EQ(locate_series(*s, e), 0);
  EXPECT_EQ(e.problem, screen_string(*s, chart_string::series_without_dates));
  EXPECT_NE(e.problem.find("no date"), std::string::npos);
}

TEST_F(ChartFiles, gswindow_dat_keeps_the_composition_settings) {
  s->charts.composition = {1, 0, 1, 3, "ALLOC.PRN"};
  ASSERT_EQ(write_composition_settings(*s), 0);
  EXPECT_EQ(read("gswindow.dat"), "1\n0\n1\n3\nALLOC.PRN\n");
  // The settings are reset first, so that the values checked afterwards can only come from the
  // file.
  s->charts.composition = {};
  ASSERT_EQ(read_composition_settings(*s), 0);
  EXPECT_EQ(s->charts.composition.grouping, 3);
  EXPECT_EQ(s->charts.composition.portfolios, 1);
  EXPECT_EQ(s->charts.composition.file_name, "ALLOC.PRN");

  // One fault to a file: too few lines, a third setting of 2, a letter for a number, and a
  // grouping of 4.
  for (const char* bad : {"1\n0\n", "1\n0\n2\n0\n\n", "1\nx\n0\n0\n\n", "0\n0\n0\n4\n\n"}) {
    write("gswindow.dat", bad);
    // These values differ from the defaults, so a reader that cleared or half filled the settings
    // before refusing would be noticed.
    s->charts.composition = {0, 1, 0, 2, "KEEP"};
    EXPECT_EQ(read_composition_settings(*s), -1) << bad;
    EXPECT_EQ(s->charts.composition.grouping, 2) << "a damaged file changes nothing";
    EXPECT_EQ(s->charts.composition.file_name, "KEEP");
  }
  write("gswindow.dat", "0\n1\n0\n1\n");
  EXPECT_EQ(read_composition_settings(*s), 0) << "no file name line: none";
  EXPECT_EQ(s->charts.composition.file_name, "");
}

TEST_F(ChartFiles, a_failed_save_of_the_settings_leaves_gswindow_dat_as_it_was) {
  const std::string before = "0\n0\n0\n0\nOLD.PRN\n", after = "1\n0\n1\n3\nALLOC.PRN\n";
  write("gswindow.dat", before);
  int kept = 0;
  const int fired = test::for_each_fault(
      *this, FaultKind::IoError, fault_ops::any,
      [&](System& sys) {
        // The settings are made inside the save, so each run writes the same content whatever the
        // run before it left in memory.
        sys.charts.composition = {1, 0, 1, 3, "ALLOC.PRN"};
        return write_composition_settings(sys) == 0;
      },
      [&](bool ok) {
        // The reported result and the file must agree: success only with the new content, failure
        // only with the old, never a mixture.
        EXPECT_EQ(read("gswindow.dat"), ok ? after : before);
        kept += !ok;
      });
  // Without these two counts the test would also pass if no fault had struck, or if no save had
  // failed.
  EXPECT_GT(fired, 2);
  EXPECT_GT(kept, 2);
}

}  // namespace
}  // namespace orx
