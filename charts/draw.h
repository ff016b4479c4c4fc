// Drawing the charts of the workspace: the nine screen regions and which
// of them overlap, the value axis (linear or logarithmic) and the pixel
// mapping of a plot, the trend line and the three moving averages, and the
// drawing of a chart by its kind with its frame, title, axes and labels.
//
// Regions (key digit, over a picture of W x H pixels whose top line holds
// the workspace's title):
//   1 whole screen         0       8        W-1  H-9
//   2 top half             0       8        W-1  H/2-4
//   3 bottom half          0       H/2+3    W-1  H/2-4
//   4 left half            0       8        W/2  H-9
//   5 right half           W/2-1   8        W/2  H-9
//   6 top-left quarter     0       8        W/2  H/2-4
//   7 top-right quarter    W/2-1   8        W/2  H/2-4
//   8 bottom-left quarter  0       H/2+3    W/2  H/2-4
//   9 bottom-right quarter W/2-1   H/2+3    W/2  H/2-4
// Each region covers a set of the four quarters; two regions overlap when
// their sets meet.
//
// Pixel mapping of a plot of n points (left, top, width, height; the points
// run over columns left .. left + width and rows top .. top + height):
//   x step = width / (n - 1); column(i) = floor(left + i * x step + 0.5)
//   factor = height / (scale(upper) - scale(lower))
//   row(v) = floor(top + scale(upper) * factor - v * factor + 0.5), v scaled
// where scale(v) is v on a linear axis and log(v) for v > 1 (0 otherwise)
// on a logarithmic one.  All in 4-byte floats.
#pragma once

#include <string>
#include <vector>

#include "charts/state.h"
#include "system/system.h"

namespace orx {

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
  int right() const { return left + width; }
  int bottom() const { return top + height; }
};

// ------------------------------------------------------------- regions

// The rectangle of region 1..9 on a picture of w x h (region 1 for any
// other number).
Rect region_rect(int region, int w, int h);
// The quarters the region covers: bit 0 top-left, 1 top-right, 2
// bottom-left, 3 bottom-right.
unsigned region_quarters(int region);
bool regions_overlap(int a, int b);
// Whether a graphics mode leaves room for the split regions 2 to 9 (the
// 320-pixel mode does not).
bool split_regions_allowed(int mode_index);

// ------------------------------------------------------- value axis and map

float axis_scale(bool logarithmic, float v);
// A value axis label: as many decimals as the step between labels needs,
// never "-0".
std::string axis_label(float v, float step);

struct PlotMap {
  int left = 0, top = 0, width = 0, height = 0;
  int points = 0;
  float lower = 0, upper = 1;  // the value range, unscaled
  bool logarithmic = false;
  // A logarithmic axis was asked for but the values (all at or below 1)
  // give it no height: the plot is linear and says so.
  bool log_refused = false;

  float scaled(float v) const { return axis_scale(logarithmic, v); }
  // False when the axis has no height (all values at or below 1 on a
  // logarithmic axis, or an empty range).
  bool has_range() const;
  // 0 for fewer than two points (the single point then sits mid-plot).
  float x_step() const;
  float factor() const;
  int column(int i) const;
  int row(float scaled_value) const;  // a value already scaled
};

// --------------------------------------------------------------- analysis

// The least-squares line over y0..y(n-1) at x = 0..n-1: sums, slope b and
// intercept a in 4-byte floats, and its two ends in pixels (x = 0 and
// x = n - 1, each end's value scaled and mapped).  ok is false for fewer
// than two points.
struct TrendLine {
  bool ok = false;
  float a = 0, b = 0;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
TrendLine trend_line(const std::vector<float>& y, const PlotMap& m);

enum class AverageMethod { simple = 0, weighted = 1, exponential = 2 };

// One point of a moving average: its index along the chart (offset
// included), its scaled value and its pixel.
struct AveragePoint {
  int index = 0;
  float value = 0;
  int column = 0, row = 0;
};
// The points of the average of periods p (1..n-1) and offset k over s,
// in order; empty when p is out of range.
std::vector<AveragePoint> moving_average(const std::vector<float>& s, AverageMethod method, int p,
                                         int k, const PlotMap& m);
// Whether the segment that starts at this column is drawn: strictly
// between the plot's left column and its last column.
bool segment_drawn(const PlotMap& m, int start_column);

// ------------------------------------------------------------------ charts

// The parts of a chart's region: the title row, the value-label column,
// the plot, the time axis below it and kind D's volume panel.
struct ChartLayout {
  Rect region;
  Rect plot;
  Rect volume;       // kind D only (height 0 otherwise)
  int title_y = 0;
  int axis_y = 0;    // the first row of the time axis labels
};
ChartLayout chart_layout(const System& s, const ChartSlot& c);
// The legend of a price chart under its title: an entry a series (kinds E
// and F: the symbol; C and D: the symbol and the security's name), on as
// many rows as the region's width needs.
struct LegendEntry {
  int x = 0, row = 0;  // the sample line's left pixel; the row 0..
  int series = 0;
  std::string text;
};
std::vector<LegendEntry> chart_legend(const System& s, const ChartSlot& c, const Rect& region);
bool is_price_chart(const ChartSlot& c);
// The points the chart shows (its zoom), as first index and count.
int view_first(const ChartSlot& c);
int view_count(const ChartSlot& c);
// The series that the trend line and the averages take: kind C's only
// series, kind D's closes; the points the chart shows.
std::vector<float> analysis_series(const ChartSlot& c);
// The value axis of the chart's plot as the workspace's scale gives it;
// sets the slot's scale values to the rounded range of its axis first.
PlotMap chart_plot_map(System& s, ChartSlot& c);
// The chart's title ("ACME Closes", "ACME High/Low/Close", "Comparison
// Chart", "Total Current Value"...).
std::string chart_title(const System& s, const ChartSlot& c);
// The four-digit year of a "mm/dd/yy" date (yy below 69 is 20yy).
int full_year(const std::string& date);

// Clears the slot's region and draws the chart: frame, title, axes, data.
void draw_chart(System& s, int slot);
// The title alone, highlighted when it is the current chart of several.
void draw_chart_title(System& s, int slot);
// Over the current chart; false (nothing drawn) when the chart has too few
// points or no value range.
bool draw_trend_line(System& s, int slot);
bool draw_moving_average(System& s, int slot, AverageMethod method, int p, int k);
// H: lines across the plot at the value axis' steps; V: at every change of
// month along the time axis.
void draw_grid(System& s, int slot, bool horizontal);
// The groups of a kind A chart that fit its plot at once.
int visible_groups(const System& s, const ChartSlot& c);

}  // namespace orx
