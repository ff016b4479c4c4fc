// The charts as pictures: each kind in its region, over the value axis of
// the workspace's scale.  A chart is drawn from its slot alone, so any
// chart can be drawn again at any time (after a move, a zoom, a new mode).
#include "charts/draw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "charts/chart_data.h"
#include "charts/graphics.h"
#include "core/numbers.h"
#include "core/text.h"
#include "prices/current_prices.h"
#include "ui/screen.h"

namespace orx {
namespace {

// Indexed by month - 1. month_marks lets through months 1 to 12 and no others, so time_axis can
// index the table without a check.
constexpr const char* month_names[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Indexed by the style of a price chart, which chart_title clamps to 0..3. Style 3 is also the one
// draw_price draws as bars instead of a line.
constexpr const char* style_names[4] = {"Highs", "Lows", "Closes", "Volumes"};

// Fill patterns of bars and slices, one per series or group.
constexpr FillPattern patterns[8] = {
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    {0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11},
    {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},
    {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88},
    {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00},
    {0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC},
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},
    {0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F},
};
// Dash patterns of the lines of several series (bit 15 first).
constexpr std::uint16_t dashes[5] = {0xFFFF, 0xF0F0, 0xFF18, 0xCCCC, 0xAAAA};

// The highest colour number of the current mode. Frames, axes, labels and the title's highlight
// use it, while colour 0 serves as the background.
int top_color(const GraphicsAdapter& g) { return g.mode().colors - 1; }

// Colours repeat once the mode runs out of them, and series_dash then tells the repeats apart. No
// branch gives 0, which would vanish into the background: with four colours, series 0 to 4 get 1,
// 2, 3, 1, 2.
int series_color(const GraphicsAdapter& g, int i) {
  const int colors = g.mode().colors;
  if (colors >= 16) {
    constexpr int c16[5] = {3, 2, 1, 12, 10};
    return c16[i % 5];
  }
  // The EGA monochrome mode's colour 2 blinks: its lines take video and
  // intense video only.
  if (g.mode().index == 3) return i % 2 == 0 ? 1 : 3;
  if (colors >= 4) return 1 + i % 3;
  return 1;
}

// Series of more than the colours can tell apart are dashed.
std::uint16_t series_dash(const GraphicsAdapter& g, int i) {
  // The divisors match the number of colours series_color cycles through, so the dash changes just
  // when the colours start again. With four colours, series 0 to 2 are solid in colours 1 to 3,
  // and series 3 takes colour 1 again with dash 0xF0F0. A change to one function's cycle needs the
  // same change in the other.
  const int colors = g.mode().colors;
  if (colors >= 16) return dashes[0];
  if (g.mode().index == 3) return dashes[(i / 2) % 5];
  if (colors >= 4) return dashes[(i / 3) % 5];
  return dashes[i % 5];
}

// The line's pixels but its last in a dash pattern, from pixel `phase` of
// the pattern on; returns the phase after them.  The segments of one
// series' line carry the pattern on from one to the next, so that a line
// of many short segments keeps its dashes.
int dash_pixels(GraphicsAdapter& g, int x0, int y0, int x1, int y1, int color, std::uint16_t dash, int phase) {
  // Bresenham's line walk for every direction: dy is kept negative, so that one error term serves
  // both axes. The end pixel is left out because the next segment starts on it; drawing it here as
  // well would use up two places of the pattern on one pixel.
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  while (x0 != x1 || y0 != y1) {
    // Phase 0 tests bit 15 and phase 15 tests bit 0. With 0xF0F0, phases 0 to 3 and 8 to 11 are
    // drawn and the rest are left as they were.
    if (dash & (0x8000 >> (phase & 15))) g.put_pixel(x0, y0, color);
    phase = (phase + 1) & 15;
    // Both tests below use this one value, taken before err changes, so a single turn of the loop
    // can step in x and y together and make a diagonal move.
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
  return phase;
}

void dash_line(GraphicsAdapter& g, int x0, int y0, int x1, int y1, int color, std::uint16_t dash) {
  // A full pattern has no gaps, so the adapter's own line does the work. The dashed way below must
  // add the end pixel itself, since dash_pixels stops before it; a line of zero length is thus
  // still one pixel.
  if (dash == 0xFFFF) {
    g.line(x0, y0, x1, y1, color);
    return;
  }
  const int phase = dash_pixels(g, x0, y0, x1, y1, color, dash, 0);
  if (dash & (0x8000 >> phase)) g.put_pixel(x1, y1, color);
}

const Font& chart_font(const System& s) { return slot_font(s, 0); }

// Text cut to end before max_x.
void text_within(System& s, int x, int y, const std::string& t, int max_x, int color) {
  const Font& f = chart_font(s);
  // Whole characters that fit between x and max_x: with a font 8 wide, x = 2 and max_x = 69 leave
  // room for 8. The return below also keeps a negative room from becoming a huge length in the
  // cast.
  const int room = (max_x - x) / f.width;
  if (room <= 0) return;
  s.pc.graphics.text(x, y, t.substr(0, static_cast<std::size_t>(room)), f, color);
}

// A kind's name from the kind menu's string, without its letter.
std::string kind_name(const System& s, int string_number) {
  std::string t = trimmed(screen_string(s, string_number));
  // The letter is dropped only when a space follows it, so a string without such a prefix keeps
  // its first character. The second trim removes the spaces between letter and name.
  if (t.size() > 1 && t[1] == ' ') t = trimmed(t.substr(1));
  return t;
}

// Rounds a step up to 1, 2, 5 or 10 times a power of ten: for 37, p is 10 and m is 3.7, so n is 5
// and the step 50. The result is not below raw apart from float rounding, so a range divided by it
// gives no more steps than asked for.
float nice_step(float raw) {
  // Written as a negation so that NaN is caught along with zero and negative values. None of them
  // has a usable logarithm, and a step of 1 keeps the callers' divisions defined.
  if (!(raw > 0)) return 1;
  const float p = std::pow(10.0F, std::floor(std::log10(raw)));
  const float m = raw / p;
  const float n = m <= 1 ? 1 : m <= 2 ? 2 : m <= 5 ? 5 : 10;
  return n * p;
}

// The value axis' steps (unscaled), lowest first, and the step between
// them.  Each is a round number, so that its label is its value: a
// logarithmic axis takes the same round values, spaced by their logs.
struct AxisTicks {
  std::vector<float> values;
  // Doubled whenever the values are thinned, so it stays the distance between neighbouring labels;
  // value_labels takes the number of decimals from it.
  float step = 1;
};
AxisTicks axis_ticks(const PlotMap& m, int font_height) {
  AxisTicks t;
  // A quarter of the range, rounded up, gives about five values at most. For 10 to 50 the step is
  // 10 and the values are 10, 20, 30, 40 and 50.
  t.step = nice_step((m.upper - m.lower) / 4);
  // Starts at the first multiple of the step that is not below the lower end. The thousandth of a
  // step added to the upper end keeps the top value when the float sum lands slightly above it.
  for (float v = std::ceil(m.lower / t.step) * t.step; v <= m.upper + t.step * 0.001F; v += t.step) {
    // Sums of the step wander off the round value: take the nearest.
    const float round = std::round(v / t.step) * t.step;
    // On a logarithmic axis everything at or below 1 is scaled to 0, so such labels would fall on
    // one row on top of each other.
    if (m.logarithmic && round <= 1) continue;
    t.values.push_back(round);
  }
  // The number of labels that fit, each taking the font's height and a row of space: a plot 60
  // high with a font 8 high has room for 60 / 9 + 1 = 7. At least two are allowed however low the
  // plot is, which also makes the halving below come to an end.
  const std::size_t room = static_cast<std::size_t>(std::max(2, m.height / (font_height + 1) + 1));
  while (t.values.size() > room) {
    std::vector<float> half;
    // Keeps every second value starting with the lowest, so the remaining ones are evenly spaced
    // by the doubled step.
    for (std::size_t i = 0; i < t.values.size(); i += 2) half.push_back(t.values[i]);
    t.values = std::move(half);
    t.step *= 2;
  }
  return t;
}

}  // namespace

// Takes the decimals from the step and not from the value, so the labels of one axis all have the
// same number of them. For a step of 0.05 the loop tries 0.05 and 0.5, which are not whole, and
// stops at 5 with two decimals.
std::string axis_label(float v, float step) {
  // As many decimals as the step needs (0.2 -> 1, 0.05 -> 2), at most 4.
  int decimals = 0;
  while (decimals < 4 && std::fabs(step * std::pow(10.0F, static_cast<float>(decimals)) -
                                   std::round(step * std::pow(10.0F, static_cast<float>(decimals)))) > 1e-3F)
    ++decimals;
  // A value closer to zero than a thousandth of the step is what rounding leaves of zero, so it is
  // printed as a plain 0.
  if (std::fabs(v) < step * 1e-3F) v = 0;  // no "-0"
  char b[32];
  std::snprintf(b, sizeof b, "%.*f", decimals, static_cast<double>(v));
  return b;
}

namespace {

// The month changes along the chart's points shown: index and date.
struct MonthMark {
  // Counted from the first point shown, not from the start of the series, as PlotMap::column
  // expects.
  int index;
  int month;  // 1..12
  int year;   // four digits
};
// A slot holds the date of its first point only, so the other dates are found by walking forward a
// business day per point. The walk starts at the view's first point, and one mark is made wherever
// the month differs from that of the point before.
std::vector<MonthMark> month_marks(const ChartSlot& c) {
  std::vector<MonthMark> marks;
  const int first = view_first(c), n = view_count(c);
  std::string d = add_business_days(c.first_date, first);
  // No month is -1, so the first point shown gets a mark even when it lies in the middle of a
  // month. draw_grid leaves that mark out again.
  int last_month = -1;
  for (int i = 0; i < n; ++i) {
    if (i > 0) d = add_business_days(d, 1);
    // The month is read from the first two characters of the date. Text that is not a number gives
    // 0, which the range test below keeps out of the marks.
    const int month = std::atoi(d.substr(0, 2).c_str());
    if (month != last_month) {
      if (month >= 1 && month <= 12) marks.push_back({i, month, full_year(d)});
      last_month = month;
    }
  }
  return marks;
}

void value_labels(System& s, const ChartLayout& l, const PlotMap& m) {
  GraphicsAdapter& g = s.pc.graphics;
  const Font& f = chart_font(s);
  const AxisTicks ticks = axis_ticks(m, f.height);
  for (const float v : ticks.values) {
    // ticks.values are unscaled, while row takes scaled values, so scaled must come first. Without
    // it the ticks of a logarithmic axis would stand in the wrong rows.
    const int y = m.row(m.scaled(v));
    std::string t = axis_label(v, ticks.step);
    // Padding on the left lines the labels up at their right ends. Eight characters fill the
    // column chart_layout reserves, nine font widths less the gaps; text_within cuts longer labels
    // at the right.
    if (t.size() < 8) t.insert(0, 8 - t.size(), ' ');
    g.line(l.plot.left - 3, y, l.plot.left, y, top_color(g));
    // Kept off the time axis' labels and kind D's volume panel below.
    text_within(s, l.region.left + 2,
                std::clamp(y - f.height / 2, l.region.top + 1, std::max(l.region.top + 1, l.plot.bottom() + 3 - f.height)),
                t, l.plot.left - 3, top_color(g));
  }
}

void time_axis(System& s, const ChartSlot& c, const ChartLayout& l, const PlotMap& m) {
  GraphicsAdapter& g = s.pc.graphics;
  const Font& f = chart_font(s);
  // With a volume panel the time axis belongs under the panel, not under the price plot.
  const int bottom = c.kind == ChartKind::high_low_close ? l.volume.bottom() : l.plot.bottom();
  // Each year the axis spans is written under the first month of it that
  // has its label (January, or the next one when January had no room).
  int month_end = l.region.left, year_end = l.region.left, last_year = 0;
  for (const MonthMark& mk : month_marks(c)) {
    const int x = m.column(mk.index);
    // The tick is drawn before the test for room, so a month whose label is left out still shows
    // where it begins.
    g.line(x, bottom, x, bottom + 2, top_color(g));
    // Centres three letters on the column, but not beyond the region's left edge. With a font 8
    // wide, a month at column 100 has its label from 88 to 112, and the next label may start at
    // 116.
    const int lx = std::max(l.region.left + 1, x - f.width * 3 / 2);
    if (lx < month_end || lx + 3 * f.width > l.region.right()) continue;
    g.text(lx, l.axis_y, month_names[mk.month - 1], f, top_color(g));
    month_end = lx + 3 * f.width + f.width / 2;
    // The years have their own limit because four digits are wider than three letters. last_year
    // changes only when a year was really written, so a year without room is tried again at the
    // next labelled month.
    if (mk.year != last_year && lx >= year_end && lx + 4 * f.width <= l.region.right()) {
      g.text(lx, l.axis_y + f.height + 1, std::to_string(mk.year), f, top_color(g));
      year_end = lx + 4 * f.width + f.width / 2;
      last_year = mk.year;
    }
  }
}

void draw_lines(System& s, const ChartSlot& c, const PlotMap& m, const std::vector<float>& v,
                int color, std::uint16_t dash) {
  GraphicsAdapter& g = s.pc.graphics;
  const int first = view_first(c), n = view_count(c);
  // A single point has no segment to draw, so it becomes a square of three by three pixels. column
  // puts it in the middle of the plot.
  if (n == 1) {
    const int x = m.column(0), y = m.row(m.scaled(v[static_cast<std::size_t>(first)]));
    g.fill_rect(x - 1, y - 1, x + 1, y + 1, color);
    return;
  }
  const auto x = [&](int i) { return m.column(i); };
  // The plot counts points from the view's start and the series from its own start, so first is
  // added for the value but not for the column.
  const auto y = [&](int i) { return m.row(m.scaled(v[static_cast<std::size_t>(first + i)])); };
  if (dash == 0xFFFF) {
    for (int i = 1; i < n; ++i) g.line(x(i - 1), y(i - 1), x(i), y(i), color);
    return;
  }
  int phase = 0;
  // The phase passes from segment to segment. Starting each at 0 would turn a line of short
  // segments solid, since the first bit of every pattern is set.
  for (int i = 1; i < n; ++i) phase = dash_pixels(g, x(i - 1), y(i - 1), x(i), y(i), color, dash, phase);
  // Each segment leaves its end pixel to the next one; the last segment has no successor, so the
  // line's end is put here.
  if (dash & (0x8000 >> phase)) g.put_pixel(x(n - 1), y(n - 1), color);
}

// The legend entries under the title, and their sample lines.
void draw_legend(System& s, const ChartSlot& c, const ChartLayout& l) {
  GraphicsAdapter& g = s.pc.graphics;
  const Font& f = chart_font(s);
  for (const LegendEntry& e : chart_legend(s, c, l.region)) {
    // The row height must agree with the one chart_layout uses to reserve space for the legend, or
    // the entries would run into the plot.
    const int y = l.title_y + f.height + 2 + e.row * (f.height + 2);
    // Comparison and relative charts have a line per series, and each entry repeats that line's
    // colour and dash. The other kinds have a single entry, which stands for series 0.
    const int color = c.kind == ChartKind::comparison || c.kind == ChartKind::relative ? series_color(g, e.series)
                                                                                        : series_color(g, 0);
    const std::uint16_t dash = c.kind == ChartKind::comparison || c.kind == ChartKind::relative
                                   ? series_dash(g, e.series)
                                   : dashes[0];
    dash_line(g, e.x, y + f.height / 2, e.x + 2 * f.width, y + f.height / 2, color, dash);
    g.text(e.x + 2 * f.width + 3, y, e.text, f, top_color(g));
  }
}

void draw_price(System& s, const ChartSlot& c, const ChartLayout& l, const PlotMap& m) {
  GraphicsAdapter& g = s.pc.graphics;
  const Font& f = chart_font(s);
  switch (c.kind) {
    case ChartKind::price:
      if (c.style == 3) {  // volumes as bars
        const int first = view_first(c);
        for (int i = 0; i < view_count(c); ++i) {
          const int x = m.column(i);
          // chart_plot_map takes zero into the range of a volume chart, so bars standing on the
          // plot's bottom have heights in proportion to their volumes on a linear axis.
          g.line(x, l.plot.bottom(), x, m.row(m.scaled(c.series[0][static_cast<std::size_t>(first + i)])),
                 series_color(g, 0));
        }
      } else {
        draw_lines(s, c, m, c.series[0], series_color(g, 0), dashes[0]);
      }
      break;
    case ChartKind::high_low_close: {
      const int first = view_first(c), n = view_count(c);
      // The closing tick takes a third of the distance between points, so that it stays clear of
      // the next bar where there is space. A view of one point has a distance of 0, hence the
      // minimum of 1.
      const int tick = std::max(1, static_cast<int>(m.x_step() / 3));
      float most = 0;
      if (c.series.size() > 3)
        for (int i = 0; i < n; ++i) most = std::max(most, c.series[3][static_cast<std::size_t>(first + i)]);
      // The volume panel's scale: 0 to a round value at or above the most.
      const float volume_step = nice_step(most / 2);
      most = std::ceil(most / volume_step) * volume_step;
      for (int i = 0; i < n; ++i) {
        const std::size_t at = static_cast<std::size_t>(first + i);
        const int x = m.column(i);
        // The series of this kind stand in a fixed order: 0 and 1 are the two ends of the vertical
        // line, 2 is the close and 3 the volume.
        g.line(x, m.row(m.scaled(c.series[0][at])), x, m.row(m.scaled(c.series[1][at])),
               series_color(g, 0));
        const int yc = m.row(m.scaled(c.series[2][at]));
        g.line(x, yc, x + tick, yc, series_color(g, 0));
        // Tests most before dividing by it; without volumes the price bars are drawn alone.
        if (most > 0 && l.volume.height > 0) {
          // Rounded to the nearest pixel: a volume of 500000 under a top of 1000000 in a panel 20
          // high gives a bar of 10.
          const int h = static_cast<int>(std::floor(c.series[3][at] / most * static_cast<float>(l.volume.height) + 0.5F));
          g.line(x, l.volume.bottom(), x, l.volume.bottom() - h, series_color(g, 1));
        }
      }
      if (l.volume.height > 0) {
        g.rectangle(l.volume.left, l.volume.top, l.volume.right(), l.volume.bottom(), top_color(g));
        // "VOL" and the scale's top value in one label at the panel's top
        // (thousands as K, millions as M, to fit the label column); 0 at
        // its foot when there is a row for it.
        const float unit = most >= 1e6F ? 1e6F : most >= 1e4F ? 1e3F : 1;
        std::string top = "VOL " + axis_label(most / unit, std::max(1.0F, volume_step / unit)) +
                          (unit == 1e6F ? "M" : unit == 1e3F ? "K" : "");
        if (top.size() < 8) top.insert(0, 8 - top.size(), ' ');
        g.line(l.volume.left - 3, l.volume.top, l.volume.left, l.volume.top, top_color(g));
        text_within(s, l.region.left + 2, l.volume.top, top, l.volume.left - 3, top_color(g));
        // Two rows of text must fit, or the 0 would run into the VOL label. The seven font widths
        // put it under the last character of that right-aligned label.
        if (l.volume.height >= 2 * f.height + 2)
          text_within(s, l.region.left + 2 + 7 * f.width, l.volume.bottom() - f.height + 1, "0", l.volume.left - 2,
                      top_color(g));
      }
      break;
    }
    default:  // comparison, relative strength: a line each
      for (std::size_t k = 0; k < c.series.size(); ++k) {
        const int k_i = static_cast<int>(k);
        draw_lines(s, c, m, c.series[k], series_color(g, k_i), series_dash(g, k_i));
      }
      break;
  }
  draw_legend(s, c, l);
}

// Draws the groups that fit, starting with c.first_group, with one bar per series in each group.
// It needs the slot writable because it corrects the scroll position there.
void draw_bars(System& s, ChartSlot& c, const ChartLayout& l, const PlotMap& m) {
  GraphicsAdapter& g = s.pc.graphics;
  const Font& f = chart_font(s);
  const int shown = visible_groups(s, c);
  // Pulls the position back so that the last page is full: with 10 groups, room for 6 and a first
  // group of 8, it becomes 4. When all groups fit it becomes 0. The corrected value stays in the
  // slot for later drawing.
  c.first_group = std::clamp(c.first_group, 0, std::max(0, c.points - shown));
  const int count = std::min(shown, c.points - c.first_group);
  // Must come before the division by count that follows.
  if (count <= 0) return;
  const int group_w = l.plot.width / count;
  const int series = static_cast<int>(c.series.size());
  // Four pixels of the group stay free as a gap between groups, two of them on the left. A group
  // 40 wide with two series has bars 18 wide.
  const int bar_w = std::max(1, (group_w - 4) / std::max(1, series));
  // The row the bars start from. Positive values rise from it and negative ones hang below it,
  // which is why the ends are sorted for each bar.
  const int zero = std::clamp(m.row(m.scaled(0)), l.plot.top, l.plot.bottom());
  int longest = 0;
  // The longest label shown decides for the whole axis, so that either all labels take turns on
  // two rows or none does.
  for (int i = 0; i < count; ++i)
    if (static_cast<std::size_t>(c.first_group + i) < c.labels.size())
      longest = std::max(longest, static_cast<int>(trimmed(c.labels[static_cast<std::size_t>(c.first_group + i)]).size()));
  for (int i = 0; i < count; ++i) {
    const int gi = c.first_group + i;
    const int x = l.plot.left + i * group_w + 2;
    for (int k = 0; k < series; ++k) {
      const float v = c.series[static_cast<std::size_t>(k)][static_cast<std::size_t>(gi)];
      const int y = std::clamp(m.row(m.scaled(v)), l.plot.top, l.plot.bottom());
      const int x0 = x + k * bar_w;
      const int y0 = std::min(y, zero), y1 = std::max(y, zero);
      g.fill_rect(x0, y0, x0 + bar_w - 1, y1, series_color(g, k), patterns[k % 8], 0);
      // The outline keeps the bar's edges visible where its pattern has gaps. A value of zero
      // still leaves a line one row high.
      g.rectangle(x0, y0, x0 + bar_w - 1, y1, series_color(g, k));
    }
    // Labels wider than their group take turns on two rows, each with the
    // room of two groups.
    const std::string label =
        static_cast<std::size_t>(gi) < c.labels.size() ? trimmed(c.labels[static_cast<std::size_t>(gi)]) : "";
    const int one_row = std::max(0, group_w / f.width);
    const bool stagger = longest > one_row;
    // The room of two groups less one character, which separates labels in the same row: with
    // groups 40 wide and a font 8 wide, 2 * 40 / 8 - 1 = 9 characters instead of 5.
    const int chars = stagger ? std::max(0, (2 * group_w) / f.width - 1) : one_row;
    const std::string cut = label.substr(0, static_cast<std::size_t>(chars));
    const int label_y = l.axis_y + (stagger && i % 2 == 1 ? f.height + 1 : 0);
    // x - 2 is the group's true left edge. For a staggered label wider than its group the offset
    // is negative, so the text reaches equally far over both neighbours: nine characters of 8 on a
    // group of 40 start 16 pixels before it.
    g.text(x - 2 + (group_w - static_cast<int>(cut.size()) * f.width) / 2, label_y, cut, f, top_color(g));
  }
  // Drawn after the bars so that they do not cover the zero line.
  g.line(l.plot.left, zero, l.plot.right(), zero, top_color(g));
  // There are more groups on either side.
  if (c.first_group > 0) g.text(l.region.left + 2, l.axis_y, "<", f, top_color(g));
  if (c.first_group + count < c.points)
    g.text(l.region.right() - f.width - 1, l.axis_y, ">", f, top_color(g));
}

// Draws the last series as a pie with a legend at its right. It works from the layout alone, since
// slices need no value axis and so no PlotMap.
void draw_parts(System& s, const ChartSlot& c, const ChartLayout& l) {
  GraphicsAdapter& g = s.pc.graphics;
  const Font& f = chart_font(s);
  const std::vector<float>& v = c.series.back();
  double total = 0;
  for (float x : v) total += x;
  // Shares of a total that is zero, negative or NaN mean nothing, and the divisions below need a
  // positive one.
  if (!(total > 0)) return;
  // Square pixels would make ry = rx; the adapters' pixels are taller
  // than wide by the screen's 4:3 over its pixel counts.
  const double aspect = (4.0 / 3.0) * g.height() / g.width();
  int ry = std::max(2, l.plot.height / 2 - 2);
  // On a screen of 640 by 200 the aspect is about 0.417, so a vertical radius of 40 needs a
  // horizontal one of about 96 to look round.
  int rx = static_cast<int>(ry / aspect);
  // Room for the legend at the right: a box and 14 characters.
  const int legend_w = 16 * f.width;
  // The widest radius that leaves the legend its place. When it applies, ry is worked out again
  // from rx, or the pie would look flattened.
  const int most_rx = std::max(2, (l.plot.width - legend_w - 8) / 2);
  if (rx > most_rx) {
    rx = most_rx;
    ry = std::max(2, static_cast<int>(rx * aspect));
  }
  const int cx = l.plot.left + rx + 4, cy = l.plot.top + l.plot.height / 2;
  double at = 0;
  int legend_y = l.plot.top;
  const int legend_x = cx + rx + 2 * f.width;
  for (std::size_t i = 0; i < v.size(); ++i) {
    // Both angles are rounded from the running sum and not from the slice's own size, so a slice
    // starts exactly where the one before ended. Seven equal parts begin at 0, 51, 103 and so on,
    // without gaps or a growing error.
    const int from = static_cast<int>(std::lround(at / total * 360));
    at += v[i];
    // The last slice ends at 360 whatever the sum's rounding, which closes the circle.
    const int to = i + 1 == v.size() ? 360 : static_cast<int>(std::lround(at / total * 360));
    const int color = series_color(g, static_cast<int>(i));
    // A part too small for a whole degree after rounding has no slice, but it still gets its
    // legend entry.
    if (to > from) g.pie_slice(cx, cy, rx, ry, from, to, color, &patterns[i % 8]);
    // Entries stop when the next would pass the plot's bottom; the slices still go on.
    if (legend_y + f.height <= l.plot.bottom()) {
      g.fill_rect(legend_x, legend_y + 1, legend_x + f.width, legend_y + f.height - 2, color,
                  patterns[i % 8], 0);
      g.rectangle(legend_x, legend_y + 1, legend_x + f.width, legend_y + f.height - 2, color);
      char b[48];
      const std::string label = i < c.labels.size() ? trimmed(c.labels[i]) : "";
      // Seven characters of label, six of number and the percent sign make the 14 characters that
      // legend_w reserves beside the box.
      std::snprintf(b, sizeof b, "%-7.7s%6.1f%%", label.c_str(), v[i] / total * 100);
      text_within(s, legend_x + 2 * f.width, legend_y, b, l.region.right() - 2, top_color(g));
      legend_y += f.height + 1;
    }
  }
}

}  // namespace

// ------------------------------------------------------------- regions

Rect region_rect(int region, int w, int h) {
  // Regions 2 and 3 are the upper and lower halves, 4 and 5 the left and right ones, 6 to 9 the
  // quarters; any other number gives the whole area. The rows above 8 are left to the workspace's
  // top line. The numbering must agree with the table in region_quarters.
  switch (region) {
    case 2: return {0, 8, w - 1, h / 2 - 4};
    case 3: return {0, h / 2 + 3, w - 1, h / 2 - 4};
    case 4: return {0, 8, w / 2, h - 9};
    case 5: return {w / 2 - 1, 8, w / 2, h - 9};
    case 6: return {0, 8, w / 2, h / 2 - 4};
    case 7: return {w / 2 - 1, 8, w / 2, h / 2 - 4};
    case 8: return {0, h / 2 + 3, w / 2, h / 2 - 4};
    case 9: return {w / 2 - 1, h / 2 + 3, w / 2, h / 2 - 4};
    default: return {0, 8, w - 1, h - 9};
  }
}

unsigned region_quarters(int region) {
  // Bits: 1 top-left, 2 top-right, 4 bottom-left, 8 bottom-right.
  constexpr unsigned table[10] = {0xF, 0xF, 0x3, 0xC, 0x5, 0xA, 0x1, 0x2, 0x4, 0x8};
  // Numbers outside 1 to 9 count as the whole area, as in region_rect.
  return region >= 1 && region <= 9 ? table[region] : table[1];
}

// Two regions overlap when they share a quarter: 2 (0x3) and 5 (0xA) share the top right one,
// while 6 (0x1) and 9 (0x8) share none.
bool regions_overlap(int a, int b) { return (region_quarters(a) & region_quarters(b)) != 0; }

// Halving a screen at least 640 wide leaves each side 320 pixels or more.
bool split_regions_allowed(int mode_index) { return graphics_mode(mode_index).width >= 640; }

// ------------------------------------------------------- value axis and map

float axis_scale(bool logarithmic, float v) {
  if (!logarithmic) return v;
  // Values at or below 1 all become 0, which keeps zero and negative values away from the
  // logarithm and puts them together at one height. The base does not matter for the picture, as
  // factor stretches whatever range results to the plot's height.
  return v > 1 ? std::log(v) : 0.0F;
}

// Compares the scaled ends: on a logarithmic axis a range from 0.2 to 0.8 is 0 to 0 and counts as
// empty, although its plain values differ.
bool PlotMap::has_range() const { return scaled(upper) - scaled(lower) > 0; }

float PlotMap::x_step() const {
  // There is one gap fewer than there are points. A single point has no gap and would divide by
  // zero.
  return points > 1 ? static_cast<float>(width) / static_cast<float>(points - 1) : 0.0F;
}

float PlotMap::factor() const {
  // Pixels per scaled unit. An empty range gives 0, so that row then returns the plot's top for
  // finite values instead of dividing by zero.
  const float span = scaled(upper) - scaled(lower);
  return span > 0 ? static_cast<float>(height) / span : 0.0F;
}

int PlotMap::column(int i) const {
  if (points < 2) return left + width / 2;
  // Adding 0.5 before floor rounds to the nearest pixel. With left 72, width 100 and five points
  // the distance is 25, and point 2 stands at 122. An index outside the points gives a column
  // outside the plot, as a shifted average can.
  return static_cast<int>(std::floor(static_cast<float>(left) + static_cast<float>(i) * x_step() + 0.5F));
}

// Expects a value that has already gone through scaled; rows grow downwards, so the upper end lies
// at top. With top 20, height 100 and a range of 0 to 50 the factor is 2, and the value 10 lands
// in row 20 + 100 - 20 = 100.
int PlotMap::row(float v) const {
  const float f = factor();
  return static_cast<int>(std::floor(static_cast<float>(top) + scaled(upper) * f - v * f + 0.5F));
}

// --------------------------------------------------------------- analysis

TrendLine trend_line(const std::vector<float>& y, const PlotMap& m) {
  // Least squares over the point numbers 0 to n - 1, in unscaled values: b is the change per point
  // and a the value at the first point. For 2, 4, 6 the sums are 3, 12, 5 and 16, which gives b =
  // (16 - 12) / (5 - 3) = 2 and a = 4 - 2 = 2.
  TrendLine t;
  const int n = static_cast<int>(y.size());
  // With fewer than two points the divisor of b would be zero, and without a range there are no
  // rows to place the line in.
  if (n < 2 || !m.has_range()) return t;
  float sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (int i = 0; i < n; ++i) {
    const float x = static_cast<float>(i);
    const float v = y[static_cast<std::size_t>(i)];
    sx += x;
    sy += v;
    sxx += x * x;
    sxy += x * v;
  }
  const float fn = static_cast<float>(n);
  t.b = (sxy - sx * sy / fn) / (sxx - sx * sx / fn);
  t.a = sy / fn - t.b * sx / fn;
  t.ok = true;
  t.x0 = m.column(0);
  // Only the two ends are scaled, and the line between them is drawn straight. On a logarithmic
  // axis it therefore joins the right end values without following the fitted line's curve.
  t.y0 = m.row(m.scaled(t.a));
  t.x1 = m.column(n - 1);
  t.y1 = m.row(m.scaled(t.a + t.b * static_cast<float>(n - 1)));
  return t;
}

std::vector<AveragePoint> moving_average(const std::vector<float>& s, AverageMethod method, int p,
                                         int k, const PlotMap& m) {
  std::vector<AveragePoint> out;
  const int n = static_cast<int>(s.size());
  // The period must be at least 1 and less than the number of values; otherwise the result is
  // empty, which draw_moving_average reports as false. The test also guarantees two values or more
  // below.
  if (p < 1 || p > n - 1 || !m.has_range()) return out;
  auto at = [&](int i) { return s[static_cast<std::size_t>(i)]; };
  // Takes a value that is already scaled, so row gets it as it is; scaling it again would be wrong
  // on a logarithmic axis.
  auto add = [&](int index, float value) {
    out.push_back({index, value, m.column(index), m.row(value)});
  };
  const float fp = static_cast<float>(p);
  switch (method) {
    case AverageMethod::simple: {
      // A running sum drops the oldest value and adds the newest, so the work does not grow with
      // the period. For 3, 6, 9, 12 and a period of 3 the averages are 6 at index 2 and 9 at index
      // 3, each moved by k points.
      float sum = 0;
      for (int i = 0; i < p; ++i) sum += at(i);
      add(p - 1 + k, m.scaled(sum / fp));
      for (int i = p; i < n; ++i) {
        sum = sum - at(i - p) + at(i);
        add(i + k, m.scaled(sum / fp));
      }
      break;
    }
    case AverageMethod::weighted: {
      // The sum of the weights p down to 1. With a period of 3 the newest value counts 3, the one
      // before 2 and the oldest 1, divided by 6.
      const float divisor = fp * (fp + 1) / 2;
      for (int i = p - 1; i < n; ++i) {
        float sum = 0;
        for (int j = 0; j < p; ++j) sum += static_cast<float>(p - j) * at(i - j);
        add(i + k, m.scaled(sum / divisor));
      }
      break;
    }
    case AverageMethod::exponential: {
      // The weight of the newest value, 0.5 for a period of 3. This method averages the scaled
      // values, where the other two average plain values and scale the result. It starts from the
      // first value, so it has a point for every index, and it does not use the shift k.
      const float a = 2 / (fp + 1);
      float e = m.scaled(at(0));
      out.push_back({0, e, m.left, m.row(e)});
      for (int i = 1; i < n; ++i) {
        e = a * m.scaled(at(i)) + (1 - a) * e;
        add(i, e);
      }
      break;
    }
  }
  return out;
}

bool segment_drawn(const PlotMap& m, int start_column) {
  // Tests only where a segment starts. One that begins on the plot's left edge is left out, as are
  // those that a shift has moved to start outside the plot.
  return start_column > m.left && start_column < m.left + m.width - 1;
}

// ------------------------------------------------------------------ charts

bool is_price_chart(const ChartSlot& c) {
  // These kinds run along dates and obey the view; the other two show groups or parts and ignore
  // it.
  return c.kind != ChartKind::composition && c.kind != ChartKind::parts;
}

// Clamped on reading, so a stored view that no longer suits the data still gives a valid index.
// Without points the result is 0.
int view_first(const ChartSlot& c) { return std::clamp(c.view_first, 0, std::max(0, c.points - 1)); }

int view_count(const ChartSlot& c) {
  const int rest = c.points - view_first(c);
  // A count of zero or less means everything up to the end. With 100 points, a first of 90 and a
  // count of 30, the result is 10.
  return c.view_count > 0 ? std::min(c.view_count, rest) : rest;
}

std::vector<float> analysis_series(const ChartSlot& c) {
  // The closes of a high/low/close chart, the first series of the other kinds.
  const std::size_t which = c.kind == ChartKind::high_low_close ? 2 : 0;
  if (c.series.size() <= which) return {};
  const std::vector<float>& v = c.series[which];
  // Both ends are limited by the series' own length, so a series shorter than the slot's points
  // gives fewer values or none instead of reading past its end.
  const auto first = v.begin() + std::min<std::ptrdiff_t>(view_first(c), static_cast<std::ptrdiff_t>(v.size()));
  const auto last = first + std::min<std::ptrdiff_t>(view_count(c), v.end() - first);
  return {first, last};
}

int full_year(const std::string& date) {
  // The year's two digits are at positions 6 and 7. The date must have at least six characters,
  // since substr throws when its start lies past the end.
  const int yy = std::atoi(date.substr(6, 2).c_str());
  return yy < two_digit_year_pivot ? 2000 + yy : 1900 + yy;
}

// Divides the region from the top down: title, legend rows, plot, volume panel where there is one,
// then the axis labels. Title, chart, grid and analysis lines all take their places from here,
// which is why they fit when drawn at different times.
ChartLayout chart_layout(const System& s, const ChartSlot& c) {
  const GraphicsAdapter& g = s.pc.graphics;
  const Font& f = slot_font(s, 0);
  ChartLayout l;
  l.region = region_rect(c.region, g.width(), g.height());
  // The workspace's top line keeps its rule: with the tall font it reaches
  // below the regions' first row.
  const int below_top_line = f.height + 3;
  if (l.region.top < below_top_line) {
    // Height and top change by the same amount, so the region's bottom stays where it was. A font
    // 14 high moves the top from 8 to 17 and takes 9 off the height.
    l.region.height -= below_top_line - l.region.top;
    l.region.top = below_top_line;
  }
  l.title_y = l.region.top + 2;
  const std::vector<LegendEntry> legend = chart_legend(s, c, l.region);
  // Entries are made in row order, so the last one has the highest row.
  const int legend_rows = legend.empty() ? 0 : legend.back().row + 1;
  const int top = l.title_y + f.height + 3 + legend_rows * (f.height + 2);
  // Two rows of text under the plot hold months and years, or the staggered labels of bars. A pie
  // has no axis and needs just a margin.
  const int below = c.kind == ChartKind::parts ? 3 : 2 * f.height + 6;
  const int left = c.kind == ChartKind::parts ? l.region.left + f.width : l.region.left + 9 * f.width;
  // Width and height stay at least 1 even in a region too small for its texts.
  l.plot = {left, top, std::max(1, l.region.right() - f.width - left),
            std::max(1, l.region.bottom() - below - top)};
  if (c.kind == ChartKind::high_low_close) {
    // A quarter of the height goes to the volumes, with 3 pixels between: a plot of 100 becomes 72
    // for prices and 25 for volumes.
    const int vh = l.plot.height / 4;
    l.plot.height = std::max(1, l.plot.height - vh - 3);
    l.volume = {l.plot.left, l.plot.bottom() + 3, l.plot.width, std::max(0, vh)};
    l.axis_y = l.volume.bottom() + 4;
  } else {
    l.axis_y = l.plot.bottom() + 4;
  }
  return l;
}

// Lays the entries out from left to right and starts a new row when one does not fit. chart_layout
// calls it to count the rows and draw_legend to draw them, so both must pass the same region.
std::vector<LegendEntry> chart_legend(const System& s, const ChartSlot& c, const Rect& region) {
  std::vector<LegendEntry> out;
  if (!is_price_chart(c)) return out;
  const Font& f = slot_font(s, 0);
  // From the plot's left edge: the value labels keep their column.
  const int start = region.left + 9 * f.width, end = region.right() - f.width;
  const int sample = 2 * f.width + 3;  // the line and the gap before the text
  const std::size_t count = c.kind == ChartKind::comparison || c.kind == ChartKind::relative
                                ? std::min(c.series.size(), c.names.size())
                                : std::min<std::size_t>(1, c.names.size());
  int x = start, row = 0;
  for (std::size_t k = 0; k < count; ++k) {
    std::string text = c.names[k];
    // A lone entry has the row to itself, so its description can follow the name.
    if (count == 1 && k < c.descriptions.size() && !c.descriptions[k].empty()) text += "  " + c.descriptions[k];
    // Cut so that an entry with its sample line fits a whole row; a new row is then enough to
    // place it.
    const int room = std::max(1, (end - start - sample) / f.width);
    if (static_cast<int>(text.size()) > room) text.resize(static_cast<std::size_t>(room));
    const int width = sample + static_cast<int>(text.size()) * f.width;
    // The test x > start keeps the first entry of a row where it is, however wide, so no empty row
    // is left above it.
    if (x > start && x + width > end) {
      x = start;
      ++row;
    }
    out.push_back({x, row, static_cast<int>(k), text});
    x += width + f.width;
  }
  return out;
}

// Finds the range of the values shown and rounds it outwards to steps. It also records the result
// in the slot's scale_low and scale_high, so the slot must be writable. Since it reads the slot
// afresh, a line added later uses the same scale as the chart as long as slot and settings are
// unchanged.
PlotMap chart_plot_map(System& s, ChartSlot& c) {
  const ChartLayout l = chart_layout(s, c);
  PlotMap m;
  m.left = l.plot.left;
  m.top = l.plot.top;
  m.width = l.plot.width;
  m.height = l.plot.height;
  // The range of the values shown: kind D's prices (not its volumes), kind
  // A's bars from zero, a volume chart from zero.
  const bool price = is_price_chart(c);
  const int first = price ? view_first(c) : 0;
  const int n = price ? view_count(c) : c.points;
  // The number of points shown, not of the whole series, so that column spreads the view over the
  // full width.
  m.points = n;
  std::size_t series = c.series.size();
  if (c.kind == ChartKind::high_low_close) series = std::min<std::size_t>(series, 3);
  bool any = false;
  float low = 0, high = 0;
  for (std::size_t k = 0; k < series; ++k)
    for (int i = first; i < first + n && static_cast<std::size_t>(i) < c.series[k].size(); ++i) {
      const float v = c.series[k][static_cast<std::size_t>(i)];
      // The first value sets both ends; starting from 0 would pull zero into the range of prices.
      if (!any || v < low) low = v;
      if (!any || v > high) high = v;
      any = true;
    }
  if (c.kind == ChartKind::composition || (c.kind == ChartKind::price && c.style == 3)) {
    low = std::min(low, 0.0F);
    high = std::max(high, 0.0F);
  }
  // Equal values would leave no height to scale. A constant 50 gets the range 45 to 55, a constant
  // 0 the range 0 to 1.
  if (!(high > low)) {
    const float span = low == 0 ? 1.0F : std::fabs(low) * 0.1F;
    low -= low == 0 ? 0 : span;
    high += span;
  }
  m.logarithmic = s.charts.log_scale && c.kind != ChartKind::parts;
  {
    // Both ends on the steps, so that the axis' first and last labels
    // stand at its ends.
    const float step = nice_step((high - low) / 4);
    low = std::floor(low / step) * step;
    high = std::ceil(high / step) * step;
  }
  m.lower = low;
  m.upper = high;
  // Happens when the upper end is not above 1. The chart then falls back to a linear axis, and
  // log_refused makes draw_chart say so in the plot.
  if (m.logarithmic && !m.has_range()) {
    m.logarithmic = false;
    m.log_refused = true;
    const float step = nice_step((high - low) / 4);
    m.lower = std::floor(low / step) * step;
    m.upper = std::ceil(high / step) * step;
  }
  c.scale_low = m.lower;
  c.scale_high = m.upper;
  return m;
}

std::string chart_title(const System& s, const ChartSlot& c) {
  const std::string name = c.names.empty() ? "" : c.names[0];
  char b[96];
  switch (c.kind) {
    case ChartKind::price:
      // The clamp keeps a style outside the table from reading past it. snprintf cuts a long name
      // to fit the buffer, here and in the cases below.
      std::snprintf(b, sizeof b, "%s %s", name.c_str(), style_names[std::clamp(c.style, 0, 3)]);
      return b;
    case ChartKind::high_low_close:
      std::snprintf(b, sizeof b, "%s High/Low/Close", name.c_str());
      return b;
    case ChartKind::comparison:
    case ChartKind::relative:
      std::snprintf(b, sizeof b, "%s Chart",
                    kind_name(s, c.kind == ChartKind::comparison ? chart_string::kind_name_e
                                                                 : chart_string::kind_name_f)
                        .c_str());
      return b;
    case ChartKind::composition:
      // For bars and pies the style says which value is shown, unlike for price charts, where it
      // picks a name from style_names.
      switch (c.style) {
        case value_cost: return "   Cost   ";
        case value_total_gain: return "ROI";
        case value_cost_and_value: return "   Cost      Value";
        default: return "Current Value - " + (name.empty() ? std::string("Positions") : name);
      }
    case ChartKind::parts:
      switch (c.style) {
        case value_cost: return "Total Cost";
        case value_total_gain: return "ROI";
        default: return "Total Current Value";
      }
  }
  return "";
}

int visible_groups(const System& s, const ChartSlot& c) {
  const ChartLayout l = chart_layout(s, c);
  // Room for a bar's label: four characters (five with two bars), which
  // take turns on two rows when the labels are longer.
  const int per = (c.series.size() > 1 ? 5 : 4) * slot_font(s, 0).width;
  // With a plot 560 wide, a font 8 wide and two series, 560 / 40 = 14 groups fit. The minimum of 1
  // keeps draw_bars working in a very narrow plot.
  return std::max(1, l.plot.width / per);
}

// Can be called without the rest of the chart, for example to move the highlight when another
// chart becomes the current one.
void draw_chart_title(System& s, int slot) {
  if (slot < 0 || slot >= chart_slot_count) return;
  const ChartSlot& c = s.charts.slots[static_cast<std::size_t>(slot)];
  // A negative creation marks a slot without a chart; draw_chart uses the same test.
  if (c.creation < 0) return;
  GraphicsAdapter& g = s.pc.graphics;
  const Font& f = chart_font(s);
  const ChartLayout l = chart_layout(s, c);
  const std::string title = chart_title(s, c);
  const int room = (l.region.width - 2 * f.width) / f.width;
  const std::string cut = title.substr(0, static_cast<std::size_t>(std::max(0, room)));
  const int x = l.region.left + (l.region.width - static_cast<int>(cut.size()) * f.width) / 2;
  // With several charts on the screen the current one's title is
  // highlighted (the background colour on the frame's).
  const bool current = slot == s.charts.current_chart && chart_count(s.charts) > 1;
  // Clears the whole title row first, so that an earlier highlight or a longer title leaves
  // nothing behind. The rectangle stays a pixel inside the frame at both sides.
  g.fill_rect(l.region.left + 1, l.title_y, l.region.right() - 1, l.title_y + f.height - 1, 0);
  if (current) g.fill_rect(x - f.width / 2, l.title_y, x + static_cast<int>(cut.size()) * f.width + f.width / 2 - 1,
                           l.title_y + f.height - 1, top_color(g));
  g.text(x, l.title_y, cut, f, current ? 0 : top_color(g));
}

// Draws the frame and title before looking at the data, so a chart with incomplete series still
// shows which one it is. The axes come before the curves and bars, and the notice about the
// logarithmic axis comes last, on top of them.
void draw_chart(System& s, int slot) {
  if (slot < 0 || slot >= chart_slot_count) return;
  ChartSlot& c = s.charts.slots[static_cast<std::size_t>(slot)];
  if (c.creation < 0 || c.series.empty() || c.points <= 0) return;
  GraphicsAdapter& g = s.pc.graphics;
  // Set here so that the picture does not depend on the mode an earlier drawing left in the
  // adapter. It is not put back afterwards.
  g.draw_mode = DrawMode::Set;
  const Font& f = chart_font(s);
  const ChartLayout l = chart_layout(s, c);
  g.fill_rect(l.region.left, l.region.top, l.region.right(), l.region.bottom(), 0);
  g.rectangle(l.region.left, l.region.top, l.region.right(), l.region.bottom(), top_color(g));
  draw_chart_title(s, slot);
  // Every series the kind draws must hold a value for every point.
  const std::size_t needed = c.kind == ChartKind::high_low_close ? 4 : 1;
  bool whole = c.series.size() >= needed;
  // After this test the drawing functions can index the series by point without checking lengths.
  // It covers every series in the slot, not just the needed ones.
  for (const std::vector<float>& v : c.series) whole = whole && v.size() >= static_cast<std::size_t>(c.points);
  if (!whole) {
    text_within(s, l.region.left + f.width, l.title_y + f.height + 4, "The chart's data are incomplete.",
                l.region.right(), top_color(g));
    return;
  }
  if (c.kind == ChartKind::parts) {
    draw_parts(s, c, l);
    return;
  }
  const PlotMap m = chart_plot_map(s, c);
  g.line(l.plot.left, l.plot.top, l.plot.left, l.plot.bottom(), top_color(g));
  g.line(l.plot.left, l.plot.bottom(), l.plot.right(), l.plot.bottom(), top_color(g));
  value_labels(s, l, m);
  if (c.kind == ChartKind::composition) {
    draw_bars(s, c, l, m);
  } else {
    draw_price(s, c, l, m);
    time_axis(s, c, l, m);
  }
  if (m.log_refused)
    text_within(s, l.plot.left + 2, l.plot.top + 1, "Values at or below 1: no log axis",
                l.plot.right(), top_color(g));
}

// Draws over the chart already on the screen, with a map worked out anew from the slot. The slot
// number must be valid, as it is not tested here. The fit covers just the points in view, so
// another view gives another line.
bool draw_trend_line(System& s, int slot) {
  ChartSlot& c = s.charts.slots[static_cast<std::size_t>(slot)];
  const PlotMap m = chart_plot_map(s, c);
  const TrendLine t = trend_line(analysis_series(c), m);
  if (!t.ok) return false;
  GraphicsAdapter& g = s.pc.graphics;
  g.line(t.x0, t.y0, t.x1, t.y1, top_color(g));
  return true;
}

bool draw_moving_average(System& s, int slot, AverageMethod method, int p, int k) {
  ChartSlot& c = s.charts.slots[static_cast<std::size_t>(slot)];
  const PlotMap m = chart_plot_map(s, c);
  const std::vector<AveragePoint> pts = moving_average(analysis_series(c), method, p, k, m);
  if (pts.empty()) return false;
  GraphicsAdapter& g = s.pc.graphics;
  // The second series colour, to stand out from the chart's own first series where the mode has
  // enough colours.
  const int color = series_color(g, 1);
  // Returns true once there are averages, even if the shift puts all of them outside the plot and
  // no segment is drawn.
  for (std::size_t i = 1; i < pts.size(); ++i)
    if (segment_drawn(m, pts[i - 1].column))
      g.line(pts[i - 1].column, pts[i - 1].row, pts[i].column, pts[i].row, color);
  return true;
}

void draw_grid(System& s, int slot, bool horizontal) {
  ChartSlot& c = s.charts.slots[static_cast<std::size_t>(slot)];
  const ChartLayout l = chart_layout(s, c);
  const PlotMap m = chart_plot_map(s, c);
  GraphicsAdapter& g = s.pc.graphics;
  // One pixel in four is drawn. Each grid line starts the pattern afresh, so the dots of parallel
  // lines stand in line with each other.
  constexpr std::uint16_t dotted = 0x8888;
  if (horizontal) {
    // The same map and font height as in value_labels give the same thinned values, so grid lines
    // and labels stand at the same rows.
    for (const float v : axis_ticks(m, chart_font(s).height).values) {
      const int y = m.row(m.scaled(v));
      dash_line(g, l.plot.left + 1, y, l.plot.right(), y, top_color(g), dotted);
    }
    return;
  }
  for (const MonthMark& mk : month_marks(c)) {
    // The first point's mark stands on the value axis and need not be the start of a month.
    if (mk.index == 0) continue;
    const int x = m.column(mk.index);
    dash_line(g, x, l.plot.top, x, l.plot.bottom() - 1, top_color(g), dotted);
  }
}

}  // namespace orx
