// The charts workspace: the regions and their overlaps, the trend line and
// the moving averages against sums worked out here in doubles, the value
// axis, a picture of four charts against a committed snapshot, and the
// workspace's keys through the headless front-end.
// ORX_UPDATE_SNAPSHOTS=1 rewrites the snapshots.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "charts/chart_data.h"
#include "charts/chart_window.h"
#include "charts/charts.h"
#include "charts/draw.h"
#include "charts/graphics.h"
#include "charts/workspace.h"
#include "desk/calculator.h"
#include "platform/png_file.h"
#include "portfolio/master_files.h"
#include "prices/current_prices.h"
#include "support/system_fixture.h"
#include "ui/keys.h"

namespace orx {
namespace {

namespace fs = std::filesystem;
using test::i16;
using test::pad;
using test::SystemSetup;
using test::SystemTest;

// ------------------------------------------------------------- regions

TEST(WorkspaceRegions, the_table_of_regions_on_a_640_by_350_screen) {
  // Neighbouring regions share their border: region 4 reaches 0 + 320 = 320 while region 5 starts
  // at 319, and region 2 reaches 8 + 171 = 179 while region 3 starts at 178. The outer edges are
  // column 319 + 320 = 639 and row 178 + 171 = 349, the last of the screen, and the top 8 rows
  // stay free for the title line.
  struct Case {
    int region;
    Rect want;
  };
  const Case cases[] = {
      {1, {0, 8, 639, 341}},   {2, {0, 8, 639, 171}},   {3, {0, 178, 639, 171}},
      {4, {0, 8, 320, 341}},   {5, {319, 8, 320, 341}}, {6, {0, 8, 320, 171}},
      {7, {319, 8, 320, 171}}, {8, {0, 178, 320, 171}}, {9, {319, 178, 320, 171}},
  };
  for (const Case& c : cases) {
    const Rect r = region_rect(c.region, 640, 350);
    EXPECT_EQ(r.left, c.want.left) << c.region;
    EXPECT_EQ(r.top, c.want.top) << c.region;
    EXPECT_EQ(r.width, c.want.width) << c.region;
    EXPECT_EQ(r.height, c.want.height) << c.region;
  }
}

TEST(WorkspaceRegions, overlaps_follow_the_quarters_each_region_covers) {
  EXPECT_FALSE(regions_overlap(5, 6)) << "right half and top-left quarter";
  EXPECT_FALSE(regions_overlap(6, 5));
  // Region 1 covers the whole screen and so overlaps each region, whichever way round the two are
  // passed.
  for (int r = 1; r <= 9; ++r) {
    EXPECT_TRUE(regions_overlap(1, r)) << r;
    EXPECT_TRUE(regions_overlap(r, 1)) << r;
    EXPECT_TRUE(regions_overlap(r, r)) << r;
  }
  // The answer comes from the quarters and not from the rectangles. Regions 2 and 3 share a border
  // row and still do not overlap, while 2 and 4 do because both cover the top left quarter.
  struct Case {
    int a, b;
    bool overlap;
  };
  for (const Case c : {Case{2, 3, false}, Case{4, 5, false}, Case{2, 7, true}, Case{3, 6, false},
                       Case{4, 8, true}, Case{5, 9, true}, Case{6, 9, false}, Case{7, 8, false},
                       Case{2, 4, true}})
    EXPECT_EQ(regions_overlap(c.a, c.b), c.overlap) << c.a << " " << c.b;
  EXPECT_FALSE(split_regions_allowed(0));
  EXPECT_TRUE(split_regions_allowed(2));
}

// ------------------------------------------------------------ analysis

PlotMap plot(int n, float lower, float upper, bool log = false) {
  PlotMap m;
  m.left = 72;
  m.top = 30;
  m.width = 500;
  m.height = 211;  // no row falls on a half pixel
  m.points = n;
  m.lower = lower;
  m.upper = upper;
  m.logarithmic = log;
  return m;
}

// The row of a scaled value and the column of a point, from the mapping's
// definition.
int want_row(const PlotMap& m, double v) {
  // On a logarithmic axis values of 1 and below all go to 0, so the logarithm never turns
  // negative.
  const auto sc = [&](double x) { return m.logarithmic ? (x > 1 ? std::log(x) : 0.0) : x; };
  // Pixels for each scaled unit. The value v must be scaled by the caller already. With an axis
  // from 0 to 60 over 211 rows, 60 is at row 30, 0 at row 241, and 10 at 241 - 35.17 = 205.83,
  // rounded to 206.
  const double factor = m.height / (sc(m.upper) - sc(m.lower));
  return static_cast<int>(std::floor(m.top + sc(m.upper) * factor - v * factor + 0.5));
}
// The points divide the width into points - 1 steps, so this needs at least two points. With 14
// points a step is 500 / 13 = 38.46, and point 1 is at column 110.
int want_column(const PlotMap& m, int i) {
  return static_cast<int>(std::floor(m.left + i * (static_cast<double>(m.width) / (m.points - 1)) + 0.5));
}

TEST(WorkspaceAnalysis, the_trend_line_is_the_least_squares_line_of_the_series) {
  const std::vector<std::vector<float>> cases = {
      {10, 20},                             // two points: the line through both
      {1, 2, 3, 4, 5},                      // a line already
      {31, 29.5, 33, 34.25, 32, 36, 38.5},  // scattered
      {50, 40, 45, 30, 20, 25, 10, 5},      // falling
  };
  for (const auto& y : cases) {
    SCOPED_TRACE(y.size());
    const int n = static_cast<int>(y.size());
    // Slope and intercept from the means. For {10, 20} the means are 0.5 and 15, the covariance
    // sum is 5 and the variance sum 0.5, so b = 10 and a = 15 - 10 * 0.5 = 10.
    double mean_x = 0, mean_y = 0;
    for (int i = 0; i < n; ++i) {
      mean_x += i;
      mean_y += y[static_cast<std::size_t>(i)];
    }
    mean_x /= n;
    mean_y /= n;
    double cov = 0, var = 0;
    for (int i = 0; i < n; ++i) {
      cov += (i - mean_x) * (y[static_cast<std::size_t>(i)] - mean_y);
      var += (i - mean_x) * (i - mean_x);
    }
    const double b = cov / var, a = mean_y - b * mean_x;
    const PlotMap m = plot(n, 0, 60);
    const TrendLine t = trend_line(y, m);
    ASSERT_TRUE(t.ok);
    // The coefficients are compared with a tolerance, but the rows below must agree exactly, as
    // they are whole pixels.
    EXPECT_NEAR(t.b, b, 1e-4);
    EXPECT_NEAR(t.a, a, 1e-4);
    EXPECT_EQ(t.x0, m.left);
    EXPECT_EQ(t.x1, m.left + m.width);
    EXPECT_EQ(t.y0, want_row(m, a));
    EXPECT_EQ(t.y1, want_row(m, a + b * (n - 1)));
    if (n == 2) {
      EXPECT_EQ(t.y0, want_row(m, 10));
      EXPECT_EQ(t.y1, want_row(m, 20));
    }
  }
  // The ends through the logarithmic scale.
  const std::vector<float> y = {2, 4, 8, 16};
  // The line is fitted to the plain values and only its ends are scaled. Here a = 0.6 and b = 4.6:
  // the left end is below 1, scales to 0 and lands on the bottom row, and the right end is 0.6 + 3
  // * 4.6 = 14.4.
  const PlotMap m = plot(4, 1, 20, true);
  const TrendLine t = trend_line(y, m);
  const auto sc = [](double v) { return v > 1 ? std::log(v) : 0.0; };
  EXPECT_EQ(t.y0, want_row(m, sc(t.a)));
  EXPECT_EQ(t.y1, want_row(m, sc(t.a + 3 * t.b)));
  // One point has no line.
  EXPECT_FALSE(trend_line({5}, plot(1, 0, 10)).ok);
}

// The index is the point's place on the time axis and can run past the last price when the average
// is shifted by an offset.
struct Expected {
  int index;
  double value;  // scaled
};

// The three averages of s, worked out directly.
std::vector<Expected> expected_average(const std::vector<float>& s, AverageMethod method, int p,
                                       int k, bool log) {
  const auto sc = [&](double x) { return log ? (x > 1 ? std::log(x) : 0.0) : x; };
  const int n = static_cast<int>(s.size());
  std::vector<Expected> out;
  if (method == AverageMethod::exponential) {
    // Starts from the first price and gives a point for each price, without using the offset k.
    // For p = 3 the factor is 0.5, so 30 followed by 31.5 gives 30.75. Here the prices are scaled
    // before they are averaged.
    const double a = 2.0 / (p + 1);
    double e = sc(s[0]);
    out.push_back({0, e});
    for (int i = 1; i < n; ++i) {
      e = a * sc(s[static_cast<std::size_t>(i)]) + (1 - a) * e;
      out.push_back({i, e});
    }
    return out;
  }
  // The first full window ends at index p - 1, so there are p - 1 fewer points than prices.
  for (int i = p - 1; i < n; ++i) {
    double sum = 0, weights = 0;
    for (int j = 0; j < p; ++j) {
      // The newest price weighs p and the oldest 1. For p = 4 at the fourth price: (4 * 33 + 3 *
      // 29 + 2 * 31.5 + 30) / 10 = 31.2.
      const double w = method == AverageMethod::weighted ? p - j : 1;
      sum += w * s[static_cast<std::size_t>(i - j)];
      weights += w;
    }
    // These two methods average the plain prices and scale the result, the reverse of the
    // exponential one. On a logarithmic axis the order changes the value.
    out.push_back({i + k, sc(sum / weights)});
  }
  return out;
}

TEST(WorkspaceAnalysis, the_moving_averages_of_each_method_period_and_offset) {
  const std::vector<float> prices = {30, 31.5, 29, 33, 35.25, 34, 36, 38, 37.5, 40, 42, 41, 39, 43};
  struct Case {
    AverageMethod method;
    int p, k;
    bool log;
  };
  // There are 14 prices, so the simple average of 13 is the longest one allowed and has two
  // points. A weighted average of 1 with offset 1 is the price line itself moved one day to the
  // right.
  const Case cases[] = {
      {AverageMethod::simple, 3, 0, false},   {AverageMethod::simple, 5, 2, false},
      {AverageMethod::simple, 13, 0, false},  {AverageMethod::weighted, 4, 0, false},
      {AverageMethod::weighted, 1, 1, false}, {AverageMethod::exponential, 3, 0, false},
      {AverageMethod::exponential, 10, 0, true}, {AverageMethod::simple, 4, 0, true},
      {AverageMethod::weighted, 6, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.method) << " p " << c.p << " k " << c.k
                                    << " log " << c.log);
    const PlotMap m = plot(static_cast<int>(prices.size()), 25, 45, c.log);
    const std::vector<AveragePoint> got = moving_average(prices, c.method, c.p, c.k, m);
    const std::vector<Expected> want = expected_average(prices, c.method, c.p, c.k, c.log);
    // With period 5 and offset 2 the indexes run from 6 to 15, past the last price at 13. Such
    // points are still returned; leaving them out of the picture is a matter for the drawing.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].index, want[i].index) << i;
      EXPECT_NEAR(got[i].value, want[i].value, 1e-4) << i;
      // Uses the value that was returned and not the one worked out here, so a tiny difference
      // between the two cannot tip a row over to the next pixel.
      EXPECT_EQ(got[i].row, want_row(m, got[i].value)) << i;
      if (c.method == AverageMethod::exponential && i == 0)
        EXPECT_EQ(got[i].column, m.left) << "the first average sits at the left column";
      else
        EXPECT_EQ(got[i].column, want_column(m, got[i].index)) << i;
    }
  }
  // Periods from 1 to n - 1 only.
  const PlotMap m = plot(static_cast<int>(prices.size()), 25, 45);
  EXPECT_TRUE(moving_average(prices, AverageMethod::simple, 0, 0, m).empty());
  EXPECT_TRUE(moving_average(prices, AverageMethod::simple, 14, 0, m).empty());
  // A segment is drawn only from a column strictly inside the plot.
  EXPECT_FALSE(segment_drawn(m, m.left));
  // With the plot at columns 72 to 572 the accepted columns run from 73 to 570.
  EXPECT_TRUE(segment_drawn(m, m.left + 1));
  EXPECT_TRUE(segment_drawn(m, m.left + m.width - 2));
  EXPECT_FALSE(segment_drawn(m, m.left + m.width - 1));
}

TEST(WorkspaceAnalysis, a_logarithmic_axis_plots_the_log_above_1_and_0_below) {
  EXPECT_FLOAT_EQ(axis_scale(true, 100), std::log(100.0F));
  EXPECT_EQ(axis_scale(true, 1), 0);
  EXPECT_EQ(axis_scale(true, 0.5F), 0);
  EXPECT_EQ(axis_scale(false, 0.5F), 0.5F);
  // Both ends scale to 0, which would leave nothing to divide the height by.
  EXPECT_FALSE(plot(5, 0.2F, 1, true).has_range()) << "values all at or below 1";
  EXPECT_TRUE(plot(5, 0.2F, 2, true).has_range());
  EXPECT_EQ(plot(1, 0, 10).x_step(), 0) << "one point: no step";
  EXPECT_EQ(plot(1, 0, 10).column(0), 72 + 250) << "mid-plot";
}

// Two-digit years are placed in the right century: 69 and 88 belong to the 1900s, 00 and 26 to the
// 2000s.
TEST(WorkspaceAnalysis, four_digit_years) {
  EXPECT_EQ(full_year("01/04/88"), 1988);
  EXPECT_EQ(full_year("03/02/26"), 2026);
  EXPECT_EQ(full_year("12/31/69"), 1969);
  EXPECT_EQ(full_year("12/31/00"), 2000);
}

// -------------------------------------------------------------- charts

fs::path snapshot_dir() {
  // The environment variable takes precedence over the path built in at compile time, so the tests
  // also run against a source tree in another place.
  const char* src = std::getenv("ORX_SOURCE_DIR");
  return fs::path(src ? src : ORX_SOURCE_DIR_DEFAULT) / "tests" / "charts" / "snapshots";
}

// A fixed formula, so that the pictures come out the same in each run. The sine of 0 is 0, so each
// series starts exactly at its base.
std::vector<float> wave(int n, float base, float swing, float drift) {
  std::vector<float> v;
  for (int i = 0; i < n; ++i)
    v.push_back(base + swing * static_cast<float>(std::sin(i * 0.21)) + drift * static_cast<float>(i));
  return v;
}

ChartSlot price_chart(ChartKind kind, int n, int style = 2) {
  ChartSlot c;
  c.kind = kind;
  c.style = style;
  c.points = n;
  c.first_date = "11/02/87";
  // The first date is a point itself, hence n - 1 steps; a chart of one point begins and ends on
  // the same day.
  c.last_date = add_business_days(c.first_date, n - 1);
  c.securities = 1;
  c.names = {"ACME"};
  if (kind == ChartKind::high_low_close) {
    const std::vector<float> close = wave(n, 40, 4, 0.05F);
    std::vector<float> high, low, volume;
    for (int i = 0; i < n; ++i) {
      // The high stays at least 1 above the close and the low at least 1 below it, so the three
      // never cross.
      high.push_back(close[static_cast<std::size_t>(i)] + 1 + static_cast<float>(i % 3) * 0.5F);
      low.push_back(close[static_cast<std::size_t>(i)] - 1 - static_cast<float>(i % 2) * 0.5F);
      // Between 1000 and 1499, the most being on day 27, where 27 * 37 = 999 leaves 499. The test
      // of the volume scale relies on this maximum.
      volume.push_back(1000 + static_cast<float>((i * 37) % 500));
    }
    c.series = {high, low, close, volume};
  } else if (kind == ChartKind::comparison) {
    c.names = {"ACME", "BOLT", "CRUX"};
    c.series = {wave(n, 100, 3, 0.1F), wave(n, 100, 6, -0.05F), wave(n, 95, 2, 0.2F)};
    for (auto& x : c.series) {
      // Kept as a copy before the loop starts. The loop writes over x[0] first, and dividing by
      // that new 100 would leave the remaining values as they were.
      const float first = x[0];
      for (float& v : x) v = v * 100 / first;
    }
  } else {
    c.series = {wave(n, 30, 3, 0.08F)};
  }
  // Works from the values as they stand now. A test that changes them afterwards has to call it
  // again for an axis that fits.
  set_chart_range(c);
  return c;
}

// The style field carries the choice of value for these kinds, and the title is made from it. Only
// the choice of cost and value has two series, the cost first.
ChartSlot composition_chart(ChartKind kind, int value_choice) {
  ChartSlot c;
  c.kind = kind;
  c.style = value_choice;
  c.labels = {"AAA", "BBB", "CCC", "DDD", "EEE"};
  c.points = 5;
  if (value_choice == value_cost_and_value)
    c.series = {{120, 80, 45, 60, 20}, {150, 70, 55, 90, 10}};
  else
    c.series = {{150, 70, 55, 90, 10}};
  set_chart_range(c);
  return c;
}

// The picture's texts as a terminal without pixels shows them: 25 lines of
// 80 characters, the drawing blank.
std::string picture_text(const GraphicsAdapter& g) {
  const std::vector<TextCell> cells = g.text_cells(80, 25);
  std::string out;
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 80; ++c) {
      const TextCell& t = cells[static_cast<std::size_t>(r * 80 + c)];
      // A cell that is not a character becomes a blank. A line is therefore always 81 characters
      // with its break, and the place of a cell in the text is row * 81 + column; several tests
      // work back from that.
      out += t.use == TextCell::Use::character ? static_cast<char>(t.ch) : ' ';
    }
    out += '\n';
  }
  return out;
}

class Workspace : public SystemTest {
 protected:
  Workspace() : SystemTest(setup()) {}
  static SystemSetup setup() {
    SystemSetup u;
    u.shipped = {"screen.inf"};
    u.capacities = test::capacities_text(10, 100, 100, 100, 10);
    u.devices = "LPT1 = chart.prn\n";
    u.steps = test::step::recover | test::step::strings | test::step::capacities | test::step::lists;
    return u;
  }
  void SetUp() override {
    init_display(*s);
    open_base_window(*s);
    s->settings.graphics_code = 1;  // EGA colour
    // ACME: 40 trading days from Monday 12/28/87, over the turn of the year.
    std::string list = pad(i16(1) + std::string(8, ' ') + "520" + "4", 53);
    // Forty days with the first one counted, so 39 steps to the last.
    list += pad(pad("ACME", 7) + "S " + pad("Acme", 25) + "12/28/87" +
                    add_business_days("12/28/87", 39) + "0",
                53);
    write("HISTORY.LST", list);
    std::string prc;
    for (int i = 0; i < 40; ++i) {
      // A saw-tooth of seven days on a slow rise of 0.25 a day. Neighbouring values differ, which
      // keeps trend lines and averages apart from the price line.
      const float c = 30.0F + static_cast<float>(i % 7) + static_cast<float>(i) * 0.25F;
      for (float v : {c + 1, c - 1, c, 500.0F}) {
        char b[4];
        std::memcpy(b, &v, 4);
        prc.append(b, 4);
      }
    }
    write("HISTORY.PRC", prc);
  }
  void TearDown() override {
    EXPECT_TRUE(front.script_done()) << front.keys_left() << " keys left";
    EXPECT_FALSE(s->charts.graphics_active) << "the workspace ends in text mode";
  }

  // The workspace's graphics screen with these charts in their regions,
  // drawn oldest first.
  void lay_out(const std::vector<std::pair<ChartSlot, int>>& charts, int mode = -1) {
    install_graphics_driver(*s);
    // Must come between installing the driver and entering graphics for the screen to open in the
    // mode asked for. The default of -1 keeps the mode that goes with the adapter.
    if (mode >= 0) s->charts.mode_index = mode;
    // Empties the slots, so a test can lay out again and again without leaving graphics and its
    // charts still start at slot 0.
    clear_chart_slots(s->charts);
    enter_graphics(*s);
    for (const auto& [chart, region] : charts) {
      const int slot = choose_chart_slot(s->charts, region);
      // The charts passed in have no region of their own. It reaches the stored chart through
      // next_region, which therefore has to be set before the store.
      s->charts.next_region = region;
      store_chart(s->charts, slot, chart);
      draw_chart(*s, slot);
      // The last chart laid out ends up in front and is the current one.
      bring_to_front(s->charts, slot);
    }
    // After the loop, since which title is highlighted depends on the chart that is current at the
    // end.
    refresh_titles(*s);
  }

  void expect_snapshot(const std::string& name) {
    const fs::path snap = snapshot_dir() / name;
    // When rewriting, the new file is read back and compared like any other, which also checks
    // that it can be read.
    if (std::getenv("ORX_UPDATE_SNAPSHOTS") != nullptr) {
      fs::create_directories(snapshot_dir());
      ASSERT_EQ(write_png(s->pc.graphics, snap.string()), 0);
    }
    RgbImage want;
    std::string why;
    ASSERT_EQ(read_png(snap.string(), want, &why), 0) << why;
    // Compares whole images pixel for pixel; a change of a single dot in fonts, colours or layout
    // fails the test.
    EXPECT_TRUE(want == framebuffer_image(s->pc.graphics)) << "differs from " << snap;
  }

  // The price chart of ACME from the kind menu: kind C closes over every
  // period.
  void type_price_chart() { front.type("cc").type("ACME").press(key::enter).press(key::f10); }
};

TEST_F(Workspace, four_charts_in_four_regions_match_the_snapshot) {
  lay_out({{composition_chart(ChartKind::composition, value_cost_and_value), 6},
           {composition_chart(ChartKind::parts, value_current), 7},
           {price_chart(ChartKind::high_low_close, 60), 8},
           {price_chart(ChartKind::price, 80), 9}});
  // The price chart of region 9 with its trend line and an average.
  ASSERT_TRUE(draw_trend_line(*s, 3));
  // Slot 3 is the chart of region 9, because the slots fill in the order of the list above.
  ASSERT_TRUE(draw_moving_average(*s, 3, AverageMethod::simple, 10, 0));
  draw_grid(*s, 3, true);
  expect_snapshot("workspace_four_charts.png");
  leave_graphics(*s);
}

TEST_F(Workspace, a_comparison_chart_on_the_whole_screen_of_the_two_colour_mode) {
  // The adapter alone would give four colours at 320 by 200. The mode passed to lay_out picks the
  // 640 by 200 screen in two colours instead, where the series can differ only by their line
  // pattern.
  s->settings.graphics_code = 0;  // CGA
  lay_out({{price_chart(ChartKind::comparison, 120), 1}}, 1);
  draw_grid(*s, 0, false);
  expect_snapshot("workspace_comparison_mode1.png");
  leave_graphics(*s);
}

TEST_F(Workspace, titles_of_each_kind) {
  // The style picks the word: 0 for highs, 3 for volumes. The kind of three prices shows them all
  // and ignores it.
  EXPECT_EQ(chart_title(*s, price_chart(ChartKind::price, 10, 0)), "ACME Highs");
  EXPECT_EQ(chart_title(*s, price_chart(ChartKind::price, 10, 3)), "ACME Volumes");
  EXPECT_EQ(chart_title(*s, price_chart(ChartKind::high_low_close, 10)), "ACME High/Low/Close");
  EXPECT_EQ(chart_title(*s, price_chart(ChartKind::comparison, 10)), "Comparison Chart");
  ChartSlot f = price_chart(ChartKind::comparison, 10);
  f.kind = ChartKind::relative;
  EXPECT_EQ(chart_title(*s, f), "Relative Strength Chart");
  EXPECT_EQ(chart_title(*s, composition_chart(ChartKind::composition, value_cost_and_value)),
            "   Cost      Value");
  EXPECT_EQ(chart_title(*s, composition_chart(ChartKind::parts, value_cost)), "Total Cost");
}

TEST_F(Workspace, a_logarithmic_axis_over_values_at_or_below_1_falls_back_to_linear) {
  ChartSlot c = price_chart(ChartKind::price, 20);
  // Puts all values below 1, where the logarithm would flatten them to a single row. The setting
  // stays logarithmic, but this chart's map refuses it and uses the linear axis.
  for (float& v : c.series[0]) v = v / 100;  // 0.27 .. 0.35
  set_chart_range(c);
  s->charts.log_scale = true;
  lay_out({{c, 1}});
  const PlotMap m = chart_plot_map(*s, s->charts.slots[0]);
  EXPECT_TRUE(m.log_refused);
  EXPECT_FALSE(m.logarithmic);
  EXPECT_TRUE(m.has_range());
  EXPECT_TRUE(draw_trend_line(*s, 0)) << "drawn on the linear axis";
  // Above 1 the axis is logarithmic, and the slot keeps its range.
  ChartSlot d = price_chart(ChartKind::price, 20);
  lay_out({{d, 1}});
  const PlotMap n = chart_plot_map(*s, s->charts.slots[0]);
  EXPECT_TRUE(n.logarithmic);
  // The range found while drawing is stored in the slot, and a map worked out later must agree
  // with it, or lines added afterwards would miss the chart.
  EXPECT_EQ(s->charts.slots[0].scale_low, n.lower);
  EXPECT_EQ(s->charts.slots[0].scale_high, n.upper);
  leave_graphics(*s);
}

TEST_F(Workspace, a_single_point_is_drawn_and_has_no_line_or_average) {
  s->charts.log_scale = false;
  ChartSlot c = price_chart(ChartKind::high_low_close, 1);
  lay_out({{c, 1}});
  const PlotMap m = chart_plot_map(*s, s->charts.slots[0]);
  EXPECT_EQ(m.x_step(), 0);
  const int x = m.column(0);
  // Without a step between points, the single day stands in the middle of the plot.
  EXPECT_EQ(x, m.left + m.width / 2);
  EXPECT_NE(s->pc.graphics.pixel(x, m.row(c.series[2][0])), 0) << "the close of the one day";
  EXPECT_FALSE(draw_trend_line(*s, 0));
  // A period may be at most one less than the number of points, which for one point leaves none.
  EXPECT_FALSE(draw_moving_average(*s, 0, AverageMethod::simple, 1, 0));
  // A slot whose series are short of its points is said so, not drawn.
  ChartSlot short_one = price_chart(ChartKind::high_low_close, 10);
  // Leaves two series where the kind needs four, while the slot still says ten points. Drawing it
  // has to return without reading the missing ones.
  short_one.series.resize(2);
  lay_out({{short_one, 1}});
  leave_graphics(*s);
}

TEST_F(Workspace, the_time_axis_writes_four_digit_years) {
  // A chart from December 2025 into 2026: the month and year labels at the
  // first point and at the change to January, against the texts drawn
  // alone.
  ChartSlot c = price_chart(ChartKind::price, 60);
  c.first_date = "12/01/25";
  lay_out({{c, 1}});
  ChartSlot& shown = s->charts.slots[0];
  const ChartLayout l = chart_layout(*s, shown);
  const PlotMap m = chart_plot_map(*s, shown);
  const Font& f = slot_font(*s, 0);
  // Draws the text alone on a separate adapter in the same mode and compares its box dot by dot.
  // Only lit or dark counts, so the colour of the label is free, but nothing else may be drawn
  // within the box.
  auto expect_text = [&](int x, int y, const std::string& text) {
    GraphicsAdapter probe;
    probe.set_mode(s->charts.mode_index, true);
    probe.text(x, y, text, f, 15);
    for (int dy = 0; dy < f.height; ++dy)
      for (int dx = 0; dx < static_cast<int>(text.size()) * f.width; ++dx)
        ASSERT_EQ(s->pc.graphics.pixel(x + dx, y + dy) != 0, probe.pixel(x + dx, y + dy) != 0)
            << text << " at " << dx << "," << dy;
  };
  // The label is centred on its point, half of three letters being one and a half widths. At the
  // left edge it is held one pixel inside the frame.
  const int first_x = std::max(l.region.left + 1, m.column(0) - f.width * 3 / 2);
  expect_text(first_x, l.axis_y, "Dec");
  expect_text(first_x, l.axis_y + f.height + 1, "2025");
  // The first date is point 0, so the number of trading days up to January is also the index of
  // its point.
  const int january = trading_days_between("12/01/25", "01/01/26");
  const int jan_x = m.column(january) - f.width * 3 / 2;
  expect_text(jan_x, l.axis_y, "Jan");
  expect_text(jan_x, l.axis_y + f.height + 1, "2026");
  leave_graphics(*s);
}

TEST_F(Workspace, a_long_time_axis_writes_every_year_it_spans) {
  // 500 trading days from November 1987 into October 1989, whole and in a
  // quarter (where January's label may have no room).
  for (const int region : {1, 8}) {
    // The slots are cleared with each layout, so the text read next belongs to this region alone.
    lay_out({{price_chart(ChartKind::price, 500), region}});
    const std::string text = picture_text(s->pc.graphics);
    for (const char* year : {"1987", "1988", "1989"}) EXPECT_NE(text.find(year), std::string::npos) << year << " in region " << region;
  }
  leave_graphics(*s);
}

TEST_F(Workspace, every_series_has_its_legend_entry_in_a_quarter) {
  ChartSlot c = price_chart(ChartKind::comparison, 40);
  // Names and series go together by position, so both lists are replaced and both have five
  // entries.
  c.names = {"ACME", "BOLT", "CRUX", "DYNE", "EPOX"};
  c.series = {wave(40, 100, 3, 0.1F), wave(40, 100, 6, -0.05F), wave(40, 95, 2, 0.2F), wave(40, 90, 5, 0),
              wave(40, 105, 1, 0.1F)};
  set_chart_range(c);
  for (const int region : {2, 6, 9}) {
    lay_out({{c, region}});
    const std::string text = picture_text(s->pc.graphics);
    for (const std::string& name : c.names)
      EXPECT_NE(text.find(name), std::string::npos) << name << " in region " << region;
  }
  leave_graphics(*s);
}

TEST_F(Workspace, dashed_lines_keep_their_pattern_over_short_segments) {
  // Two flat lines of 300 points in the two-colour mode: about two pixels
  // a segment.  The second series' dashes are half on, half off.
  s->settings.graphics_code = 0;
  ChartSlot c = price_chart(ChartKind::comparison, 300);
  c.names = {"ACME", "BOLT"};
  // Flat lines lie on one row each, so the dashes can be counted by walking along that row.
  c.series = {std::vector<float>(300, 130), std::vector<float>(300, 112)};
  set_chart_range(c);
  lay_out({{c, 1}}, 1);
  const PlotMap m = chart_plot_map(*s, s->charts.slots[0]);
  const int y = m.row(112);
  int on = 0, n = 0;
  // Starts one column in, past the left edge of the plot. Beginning the pattern anew with each
  // short segment would show only its first dots, and the share of lit ones would leave the range
  // from 40 to 60 percent.
  for (int x = m.left + 1; x < m.left + m.width; ++x, ++n) on += s->pc.graphics.pixel(x, y) != 0;
  EXPECT_GT(on, n * 4 / 10);
  EXPECT_LT(on, n * 6 / 10);
  leave_graphics(*s);
}

TEST_F(Workspace, value_labels_show_the_decimals_of_their_step) {
  // The step alone decides the decimals: 1 gives none, 0.5 gives one and 0.05 gives two. A tiny
  // negative value that rounds to zero loses its sign as well.
  struct Case {
    float v, step;
    const char* want;
  };
  for (const Case c : {Case{-0.0F, 1, "0"}, Case{-1e-7F, 0.05F, "0.00"}, Case{0.6F, 0.2F, "0.6"},
                       Case{2.5F, 0.5F, "2.5"}, Case{150, 50, "150"}, Case{0.25F, 0.05F, "0.25"},
                       Case{2000, 1000, "2000"}})
    EXPECT_EQ(axis_label(c.v, c.step), c.want) << c.v << " by " << c.step;

  // A series from 0.2 to 0.8 and one through zero: distinct labels, no -0.
  ChartSlot a = price_chart(ChartKind::price, 30);
  for (int i = 0; i < 30; ++i) a.series[0][static_cast<std::size_t>(i)] = 0.2F + 0.02F * static_cast<float>(i);
  set_chart_range(a);
  ChartSlot b = composition_chart(ChartKind::composition, value_current);
  // Values on both sides of zero, so the axis has a zero line to label.
  b.series = {{-3, 5, 2, -1, 4}};
  set_chart_range(b);
  lay_out({{a, 2}, {b, 3}});
  const std::string text = picture_text(s->pc.graphics);
  for (const char* label : {"0.4", "0.6", "0.8"}) EXPECT_NE(text.find(label), std::string::npos) << label << "\n" << text;
  // The blank after the zero keeps the search from matching a proper negative label such as -0.5.
  EXPECT_EQ(text.find("-0 "), std::string::npos);
  EXPECT_NE(text.find(" 0 "), std::string::npos) << "kind A's zero line";
  leave_graphics(*s);
}

TEST_F(Workspace, a_log_axis_labels_round_values_on_their_own_lines) {
  s->charts.log_scale = true;
  ChartSlot c = price_chart(ChartKind::price, 60);
  for (float& v : c.series[0]) v *= 3;  // about 80 to 110
  set_chart_range(c);
  lay_out({{c, 1}});
  const PlotMap m = chart_plot_map(*s, s->charts.slots[0]);
  ASSERT_TRUE(m.logarithmic);
  // Each label (the first 8 columns of a row) is a round value, on the
  // terminal row of its tick.
  const std::string text = picture_text(s->pc.graphics);
  int labels = 0;
  for (int row = 0; row < 25; ++row) {
    // A line takes 81 characters with its break. The labels stand in its first eight columns.
    const std::string label = text.substr(static_cast<std::size_t>(row * 81), 8);
    // Passes over rows that are blank there or hold other text, which also keeps the conversion to
    // a number from failing.
    if (label.find_first_not_of(' ') == std::string::npos || label.find_first_not_of(" 0123456789.") != std::string::npos)
      continue;
    const float v = std::stof(label);
    EXPECT_EQ(std::fmod(v, 5.0F), 0) << label;
    // The 350 pixel rows over 25 text lines make 14 to a line, so the tick's pixel row divided by
    // 14 must be the line its label is on.
    EXPECT_EQ(m.row(m.scaled(v)) / 14, row) << label;
    ++labels;
  }
  // Without this the test would pass if no label were found at all.
  EXPECT_GE(labels, 3) << text;
  leave_graphics(*s);
}

TEST_F(Workspace, bar_labels_of_many_groups_stay_apart) {
  ChartSlot c = composition_chart(ChartKind::composition, value_current);
  c.labels.clear();
  // One empty series and not an empty list, since the loop below adds to the first series.
  c.series = {{}};
  for (int i = 0; i < 14; ++i) {
    // Fourteen labels of six letters are 84 characters, more than the 80 of a line, so they cannot
    // stand side by side. Each is found only if it was neither cut off nor written over.
    c.labels.push_back("BRAM" + std::string(1, static_cast<char>('A' + i)) + "W");
    c.series[0].push_back(10.0F + static_cast<float>(i));
  }
  c.points = 14;
  set_chart_range(c);
  lay_out({{c, 1}});
  const std::string text = picture_text(s->pc.graphics);
  for (const std::string& label : c.labels) EXPECT_NE(text.find(label), std::string::npos) << label;
  leave_graphics(*s);
}

TEST_F(Workspace, the_volume_panel_has_a_scale) {
  // The top of the scale: a round value above the most volume, in the
  // label column beside "VOL" whole or in a quarter.
  ChartSlot big = price_chart(ChartKind::high_low_close, 60);
  for (float& v : big.series[3]) v *= 183;  // at most 274317
  // The helper's own volumes reach 1499, which gives 2000 as the top of the scale. Multiplied by
  // 183 they reach 274317 and the top becomes 400K.
  for (const auto& [chart, want] : {std::pair{price_chart(ChartKind::high_low_close, 60), "VOL 2000"},
                                    std::pair{big, "VOL 400K"}})
    for (const int region : {1, 9}) {
      lay_out({{chart, region}});
      EXPECT_NE(picture_text(s->pc.graphics).find(want), std::string::npos) << want << " in region " << region;
    }
  leave_graphics(*s);
}

TEST_F(Workspace, the_current_of_several_charts_has_its_title_highlighted) {
  lay_out({{price_chart(ChartKind::price, 40), 2}, {price_chart(ChartKind::high_low_close, 40), 3}});
  const auto highlighted = [&](const std::string& title) {
    const std::string text = picture_text(s->pc.graphics);
    const std::size_t at = text.find(title);
    EXPECT_NE(at, std::string::npos) << title;
    const std::vector<TextCell> cells = s->pc.graphics.text_cells(80, 25);
    // Turns the place in the text back into a cell: 81 characters a line in the text, but 80 cells
    // a row. The title's first letter stands for the whole, black on white when highlighted.
    const TextCell& c = cells[(at / 81) * 80 + at % 81];
    return c.bg == Rgb{0xFF, 0xFF, 0xFF} && c.fg == Rgb{};
  };
  EXPECT_TRUE(highlighted("ACME High/Low/Close"));
  EXPECT_FALSE(highlighted("ACME Closes"));
  // This only changes which chart is current; the titles on the screen follow with the next call.
  next_current_chart(*s);
  refresh_titles(*s);
  EXPECT_TRUE(highlighted("ACME Closes"));
  EXPECT_FALSE(highlighted("ACME High/Low/Close"));
  leave_graphics(*s);
}

// ----------------------------------------------------------------- keys

TEST_F(Workspace, s_with_one_chart_does_nothing) {
  type_price_chart();
  std::uint64_t version = 0;
  // The version has to be taken inside the script, once the first chart has been drawn, to compare
  // it after the S.
  front.check([&](const VideoMemory&) { version = s->pc.graphics.version(); });
  front.type("s");
  front.check([&](const VideoMemory&) {
    EXPECT_EQ(s->pc.graphics.version(), version);
    EXPECT_EQ(s->charts.current_chart, 0);
  });
  front.press(key::esc);
  EXPECT_EQ(chart_screens(*s, 0), 1);
}

TEST_F(Workspace, charts_move_between_regions_and_s_takes_the_next) {
  type_price_chart();
  front.type("6");                               // into the top-left quarter
  front.type("%").type("d").type("ACME").press(key::enter).press(key::f10);  // a kind D chart in 5
  front.check([&](const VideoMemory&) {
    EXPECT_EQ(s->charts.slots[0].region, 6);
    EXPECT_EQ(s->charts.slots[1].region, 5);
    EXPECT_EQ(s->charts.current_chart, 1);
    // The front of the drawing order and the current chart move together, first with a new chart
    // and then with S.
    EXPECT_EQ(s->charts.drawing_order[0], 1);
  });
  front.type("s");
  front.check([&](const VideoMemory&) {
    EXPECT_EQ(s->charts.current_chart, 0);
    EXPECT_EQ(s->charts.drawing_order[0], 0);
  });
  // The whole screen hides the other chart; region 8 then shows both.
  front.type("1");
  front.check([&](const VideoMemory&) {
    const Rect r = region_rect(5, 640, 350);
    // Regions 1 and 5 both end at column 639, so this looks one column inside the shared edge,
    // where only something drawn for region 5 could light it.
    EXPECT_EQ(s->pc.graphics.pixel(r.right() - 1, r.top + 20), 0) << "region 5 not drawn over";
  });
  front.type("8");
  front.check([&](const VideoMemory&) {
    const Rect r = region_rect(5, 640, 350);
    EXPECT_NE(s->pc.graphics.pixel(r.right(), r.top + 20), 0) << "region 5's frame again";
  });
  front.press(key::esc);
  EXPECT_EQ(chart_screens(*s, 0), 1);
  EXPECT_EQ(chart_count(s->charts), 2);
}

TEST_F(Workspace, a_fifth_chart_takes_the_place_of_the_one_in_its_region_or_the_oldest) {
  lay_out({{composition_chart(ChartKind::composition, value_current), 6},
           {composition_chart(ChartKind::parts, value_current), 7},
           {price_chart(ChartKind::high_low_close, 30), 8},
           {price_chart(ChartKind::price, 30), 9}});
  // Shift+7: the chart of region 7 goes; Shift+1: no chart is there, the
  // oldest (region 6) goes and its region is the new chart's.
  front.type("&");
  type_price_chart();
  front.check([&](const VideoMemory&) {
    EXPECT_EQ(s->charts.slots[1].kind, ChartKind::price);
    EXPECT_EQ(s->charts.slots[1].region, 7);
    // The four charts laid out have the numbers 0 to 3, so the first new one is 4. It takes over
    // the slot and region of the chart it replaces.
    EXPECT_EQ(s->charts.slots[1].creation, 4);
    EXPECT_EQ(s->charts.current_chart, 1);
  });
  front.type("!");
  type_price_chart();
  front.check([&](const VideoMemory&) {
    EXPECT_EQ(s->charts.slots[0].kind, ChartKind::price);
    // Region 1 was asked for, but with all four slots in use the new chart inherits the region of
    // the one that made room.
    EXPECT_EQ(s->charts.slots[0].region, 6);
    EXPECT_EQ(s->charts.slots[0].creation, 5);
    EXPECT_EQ(chart_count(s->charts), 4);
  });
  front.press(key::esc);
  // The workspace is entered directly, on charts that are already laid out. The 1 reports that a
  // chart was built during the run.
  EXPECT_EQ(run_workspace(*s, 0), 1);
}

TEST(ChartWindowText, lines_wrap_at_blanks_to_the_window_width) {
  // Runs of blanks shrink to one and those at the ends go. In 38 columns the first text breaks
  // after 37 characters, since the next word would make 44. A word that is too long is cut at the
  // width, and an empty text still gives one line.
  struct Case {
    const char* text;
    int cols;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"This key does not work on the current chart.", 38,
       {"This key does not work on the current", "chart."}},
      {"F1 lists the keys of each kind of chart.", 80, {"F1 lists the keys of each kind of chart."}},
      {"  two  blanks  ", 20, {"two blanks"}},
      {"abcdefghij kl", 4, {"abcd", "efgh", "ij", "kl"}},  // a word longer than a line
      {"", 10, {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(wrapped_lines(c.text, c.cols), c.lines) << c.text;
}

TEST_F(Workspace, keys_that_do_not_apply_open_the_not_available_window) {
  ASSERT_EQ(select_portfolio(*s, -1), MasterResult::ok);
  // A composition chart has no period, zoom, trend or average; a price
  // chart has no groups.  Each window goes with a key and leaves the picture.
  type_price_chart();
  std::vector<std::uint8_t> before;
  // Taken from inside the script, as the picture only exists while chart_screens is running.
  front.check([&](const VideoMemory&) { before = s->pc.graphics.pixels(); });
  front.press(key::down);
  front.check([&](const VideoMemory&) { EXPECT_NE(s->pc.graphics.pixels(), before) << "the window"; });
  front.press(key::enter);
  // All bytes must match, so closing the window has to put back exactly what it covered.
  front.check([&](const VideoMemory&) { EXPECT_EQ(s->pc.graphics.pixels(), before); });
  front.type("x").press(key::enter);
  front.press(key::esc);
  EXPECT_EQ(chart_screens(*s, 0), 1);
}

TEST_F(Workspace, a_hot_key_over_a_chart_gives_back_the_picture_and_the_next_key_acts) {
  install_calculator_hook(*s);
  s->keys.hot_keys.graphics_active = [this] { return s->charts.graphics_active; };
  s->keys.hot_keys.suspend_graphics = [this] { suspend_graphics(*s); };
  s->keys.hot_keys.resume_graphics = [this] { resume_graphics(*s, true); };
  type_price_chart();
  std::vector<std::uint8_t> before;
  std::string text_before;
  front.check([&](const VideoMemory&) {
    before = s->pc.graphics.pixels();
    text_before = picture_text(s->pc.graphics);
  });
  // Opens and closes the calculator over the chart. Neither key may reach the workspace, where the
  // Esc would end it.
  front.press(key::alt_c).press(key::esc);
  front.check([&](const VideoMemory&) {
    EXPECT_EQ(s->pc.graphics.pixels(), before) << "the same picture, no window over it";
    EXPECT_EQ(picture_text(s->pc.graphics), text_before);
  });
  // Shows that no message or extra key press is pending after the resume: the very next key draws.
  front.type("l");  // acts: the trend line
  front.check([&](const VideoMemory&) { EXPECT_NE(s->pc.graphics.pixels(), before); });
  front.press(key::f1).press(key::esc);  // help (no viewer here), then Esc leaves
  EXPECT_EQ(chart_screens(*s, 0), 1);
}

TEST_F(Workspace, the_trend_line_and_an_average_by_keys) {
  type_price_chart();
  front.type("l");
  front.check([&](const VideoMemory&) {
    ChartSlot& c = s->charts.slots[0];
    const PlotMap m = chart_plot_map(*s, c);
    // Works out the same line from the slot's data, then looks for its colour at the left end and
    // at the middle.
    const TrendLine t = trend_line(c.series[0], m);
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(s->pc.graphics.pixel(t.x0, t.y0), 15);
    EXPECT_EQ(s->pc.graphics.pixel((t.x0 + t.x1) / 2, (t.y0 + t.y1) / 2), 15);
  });
  // M: method B, 5 periods, offset 2.
  front.type("m").type("b").type("  5").press(key::enter).type("  2").press(key::enter);
  front.check([&](const VideoMemory&) {
    ChartSlot& c = s->charts.slots[0];
    const PlotMap m = chart_plot_map(*s, c);
    const auto pts = moving_average(c.series[0], AverageMethod::weighted, 5, 2, m);
    ASSERT_FALSE(pts.empty());
    // A window of 5 is first full at index 4, and the offset of 2 moves it to 6.
    EXPECT_EQ(pts.front().index, 6);
    EXPECT_NE(s->pc.graphics.pixel(pts[3].column, pts[3].row), 0);
  });
  // Periods out of range: the message, then the field again.
  front.type("m").press(key::enter).type(" 40").press(key::enter).press(key::enter);
  // The refused period was 40 for 40 prices, one above the longest allowed. The first Esc leaves
  // the field and the second the workspace.
  front.press(key::esc);
  front.press(key::esc);
  EXPECT_EQ(chart_screens(*s, 0), 1);
}

TEST_F(Workspace, d_takes_a_new_period_for_a_price_chart_only) {
  lay_out({{composition_chart(ChartKind::composition, value_current), 6}});
  front.type("(");  // a price chart in region 9
  type_price_chart();
  // The two tabs pass over the field between the first and the last period. Periods 5 to 14, both
  // included, are ten points, the first of them four business days after the start.
  front.type("d").type("  5").press(key::tab).press(key::tab).type(" 14").press(key::f10);
  front.check([&](const VideoMemory&) {
    const ChartSlot& c = s->charts.slots[1];
    EXPECT_EQ(c.points, 10);
    EXPECT_EQ(c.creation, 1) << "the chart keeps its number";
    EXPECT_EQ(c.region, 9);
    EXPECT_EQ(c.first_date, add_business_days("12/28/87", 4));
  });
  // The composition chart has no period.
  front.type("s").type("d");
  front.check([&](const VideoMemory&) { EXPECT_EQ(s->charts.current_chart, 0); });
  front.press(key::enter);  // the not-available window
  front.press(key::esc);
  EXPECT_EQ(run_workspace(*s, 0), 1);
}

TEST_F(Workspace, zoom_shows_a_part_of_the_chart) {
  type_price_chart();
  // Typed periods count from 1, the view from 0: 5 to 24 starts at index 4 and holds 20 points.
  // The stored series stays whole and only the view is narrowed, so its fifth value is the first
  // one analysed.
  front.type("z").type("  5").press(key::enter).type(" 24").press(key::enter);
  front.check([&](const VideoMemory&) {
    const ChartSlot& c = s->charts.slots[0];
    EXPECT_EQ(view_first(c), 4);
    EXPECT_EQ(view_count(c), 20);
    EXPECT_EQ(analysis_series(c).front(), c.series[0][4]);
  });
  // A zoom of one period is refused.
  front.type("z").type("  5").press(key::enter).type("  5").press(key::enter).press(key::enter);
  front.press(key::esc);
  front.press(key::esc);
  EXPECT_EQ(chart_screens(*s, 0), 1);
  // The refused zoom left the earlier view in place.
  EXPECT_EQ(view_count(s->charts.slots[0]), 20);
}

TEST_F(Workspace, a_note_is_written_at_the_graphics_cursor) {
  type_price_chart();
  std::vector<std::uint8_t> before;
  front.check([&](const VideoMemory&) { before = s->pc.graphics.pixels(); });
  // Three letters are typed and one is taken back, so the note reads UP.
  front.type("t").type("UPX").press(key::backspace).press(key::enter);
  front.check([&](const VideoMemory&) {
    GraphicsAdapter probe;
    probe.set_mode(2, true);
    const Rect r = region_rect(1, 640, 350);
    const Font& f = slot_font(*s, 0);
    // The cursor starts in the middle of the region: 0 + 639 / 2 = 319 across and 8 + 341 / 2 =
    // 178 down, in whole numbers.
    const int x = r.left + r.width / 2, y = r.top + r.height / 2;
    // The box is three characters wide although the note has two, so that a remainder of the
    // deleted X would show.
    for (int dx = 0; dx < 3 * f.width; ++dx)
      for (int dy = 0; dy < f.height; ++dy) probe.put_pixel(x + dx, y + dy, 0);
    probe.text(x, y, "UP", f, 15);
    for (int dx = 0; dx < 3 * f.width; ++dx)
      for (int dy = 0; dy < f.height; ++dy)
        EXPECT_EQ(s->pc.graphics.pixel(x + dx, y + dy) != 0, probe.pixel(x + dx, y + dy) != 0)
            << dx << "," << dy;
  });
  front.press(key::esc);
  EXPECT_EQ(chart_screens(*s, 0), 1);
}

// The picture as a PNG with square pixels shows: the screen's 4:3, each
// row the picture's row it lies over.
RgbImage on_the_screen(const std::vector<std::uint8_t>& pixels) {
  GraphicsAdapter g;
  // The pixels hold colour numbers only, so the mode and palette of the workspace have to be set
  // up again to turn them into colours.
  g.set_mode(2, true);
  g.set_palette_register(1, 25);
  g.set_palette_register(2, 62);
  g.set_palette_register(3, 31);
  g.set_palette_register(15, 63);
  RgbImage out;
  out.width = 640;
  out.height = 480;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      // Stretches 350 rows to 480 by repeating some: rows 0 and 1 both show picture row 0, and row
      // 479 shows 479 * 350 / 480 = 349, the last. It fits only pictures of 640 by 350.
      const Rgb c = g.palette(pixels[static_cast<std::size_t>((y * 350 / 480) * 640 + x)]);
      out.rgb.insert(out.rgb.end(), {c.r, c.g, c.b});
    }
  return out;
}

TEST_F(Workspace, p_prints_one_png_a_picture_and_w_saves_it_in_the_report_directory) {
  type_price_chart();
  std::vector<std::uint8_t> shown;
  front.type("p");  // no chart printer: a message
  front.press(key::enter);
  front.check([&](const VideoMemory&) {
    EXPECT_FALSE(exists("chart.prn"));
    EXPECT_FALSE(exists("chart-001.png"));
    // Set in the middle of the script, so the first P runs without a chart printer and the two
    // after it with one.
    s->settings.graph_printer = 0;
    shown = s->pc.graphics.pixels();
  });
  front.type("pp");  // two pictures, two files
  // Each save shows a message with the file's name; the second is left open for the check that
  // follows.
  front.type("w").press(key::enter).type("w");
  front.check([&](const VideoMemory&) {
    EXPECT_NE(picture_text(s->pc.graphics).find("CHART002.PNG"), std::string::npos) << "says where";
  });
  front.press(key::enter).press(key::esc);
  EXPECT_EQ(chart_screens(*s, 0), 1);
  EXPECT_FALSE(exists("chart.prn")) << "no pile of pictures in one file";
  // Printed and saved pictures are numbered separately, and since nothing was drawn in between,
  // all four must show the same image.
  for (const char* file : {"chart-001.png", "chart-002.png", "CHART001.PNG", "CHART002.PNG"}) {
    RgbImage printed;
    ASSERT_EQ(read_png(path(file), printed), 0) << file;
    EXPECT_TRUE(printed == on_the_screen(shown)) << file;
  }
}

TEST_F(Workspace, a_saved_pie_is_round) {
  s->settings.report_dir = "";
  // One mode has 350 rows and the other 200. Their pixels differ in shape, so a circle must be
  // drawn differently in each to look round once saved.
  for (const int mode : {2, 1}) {
    s->settings.graphics_code = mode == 2 ? 1 : 0;
    lay_out({{composition_chart(ChartKind::parts, value_current), 1}}, mode);
    // Queued ahead because save_picture shows its message and waits for the key before it returns.
    front.press(key::enter);  // the message of where it went
    ASSERT_EQ(save_picture(*s), 0);
    leave_graphics(*s);
  }
  for (const char* file : {"CHART001.PNG", "CHART002.PNG"}) {
    RgbImage png;
    ASSERT_EQ(read_png(path(file), png), 0) << file;
    EXPECT_EQ(png.height, png.width * 3 / 4) << file;
    // The pie: the columns from the first lit one left of the legend up to
    // the next dark one, and the rows lit within them (below the title).
    const auto lit = [&](int x, int y) {
      const std::size_t at = static_cast<std::size_t>((y * png.width + x) * 3);
      return png.rgb[at] != 0 || png.rgb[at + 1] != 0 || png.rgb[at + 2] != 0;
    };
    const int top = 50;  // below the title
    const auto column_lit = [&](int x) {
      for (int y = top; y < png.height - 4; ++y)
        if (lit(x, y)) return true;
      return false;
    };
    // Starts at 4, and the rows stop 4 short of the bottom, so that the frame does not count as
    // part of the pie.
    int x0 = 4;
    while (x0 < png.width && !column_lit(x0)) ++x0;
    int x1 = x0;
    while (x1 < png.width && column_lit(x1)) ++x1;
    int y0 = png.height, y1 = 0;
    for (int x = x0; x < x1; ++x)
      for (int y = top; y < png.height - 4; ++y)
        if (lit(x, y)) {
          y0 = std::min(y0, y);
          // One past the last lit row, to match x1, which is one past the last lit column; both
          // differences are then true sizes.
          y1 = std::max(y1, y + 1);
        }
    EXPECT_GT(x1 - x0, 100) << file;
    // Scaling rows to square pixels rounds, so two pixels of difference are let through.
    EXPECT_NEAR(x1 - x0, y1 - y0, 2) << file << ": the pie's width and height";
  }
}

TEST_F(Workspace, the_graphics_settings_window_changes_the_scale_and_reopens_in_a_new_mode) {
  type_price_chart();
  std::vector<std::uint8_t> linear;
  front.check([&](const VideoMemory&) { linear = s->pc.graphics.pixels(); });
  // The setting is taken over on F10, and the charts are then drawn again from their slots.
  front.press(key::alt_g).type("b").press(key::f10);  // logarithmic
  front.check([&](const VideoMemory&) {
    EXPECT_TRUE(s->charts.log_scale);
    EXPECT_NE(s->pc.graphics.pixels(), linear) << "the chart drawn again on the new axis";
    EXPECT_TRUE(chart_plot_map(*s, s->charts.slots[0]).logarithmic);
    EXPECT_EQ(s->pc.graphics.height(), 350);
  });
  // A new mode closes the graphics screen and opens it again, yet the charts and their slots
  // survive.
  front.press(key::alt_g).type("d").press(key::f10);  // mode 1, 640x200
  front.check([&](const VideoMemory&) {
    EXPECT_EQ(s->charts.mode_index, 1);
    EXPECT_EQ(s->pc.graphics.height(), 200);
    EXPECT_TRUE(s->charts.graphics_active);
    EXPECT_EQ(chart_count(s->charts), 1) << "the chart drawn again in the new mode";
  });
  // From inside a window: the kind menu ends and the workspace opens again.
  front.type("@");
  // Pressed while the kind menu opened by the shifted 2 is still waiting, so the menu has to end
  // before the screen can change its mode.
  front.press(key::alt_g).type("e").press(key::f10);  // mode 2 again
  front.check([&](const VideoMemory&) { EXPECT_EQ(s->pc.graphics.height(), 350); });
  front.press(key::esc);
  EXPECT_EQ(chart_screens(*s, 0), 1);
  EXPECT_EQ(s->charts.mode_index, 2);
}

TEST_F(Workspace, a_kind_a_chart_moves_through_its_groups) {
  // Twenty portfolios' worth of groups in a quarter: not all fit.
  ChartSlot c = composition_chart(ChartKind::composition, value_current);
  c.labels.clear();
  c.series[0].clear();
  for (int i = 0; i < 40; ++i) {
    c.labels.push_back("G" + std::to_string(i));
    c.series[0].push_back(static_cast<float>(10 + i));
  }
  c.points = 40;
  lay_out({{c, 9}});
  const int shown = visible_groups(*s, s->charts.slots[0]);
  // Fatal, since paging means nothing if all the groups fit in the quarter.
  ASSERT_LT(shown, 40);
  front.press(key::down).press(key::pgdn);
  // Down moves by one group and page down by as many as are visible.
  front.check([&](const VideoMemory&) { EXPECT_EQ(s->charts.slots[0].first_group, 1 + shown); });
  front.press(key::end);
  // The last page stays full: the first group shown stops at 40 less the visible number and does
  // not run on to the last group.
  front.check([&](const VideoMemory&) { EXPECT_EQ(s->charts.slots[0].first_group, 40 - shown); });
  front.press(key::pgdn).press(key::home);
  front.check([&](const VideoMemory&) { EXPECT_EQ(s->charts.slots[0].first_group, 0); });
  front.press(key::up);  // at the first group already
  front.check([&](const VideoMemory&) { EXPECT_EQ(s->charts.slots[0].first_group, 0); });
  front.press(key::esc);
  // Moving through the groups builds nothing, so the result is 27 although a chart is on the
  // screen.
  EXPECT_EQ(run_workspace(*s, 0), 27) << "no chart built in it";
}

}  // namespace
}  // namespace orx
