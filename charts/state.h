// The state of the charts subsystem: the graphics device, the fonts, the
// chart workspace.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/font.h"

namespace orx {

// One of the eight font slots: empty, or a font with its options.
struct FontSlot {
  bool rom = false;          // the adapter's ROM font (no file)
  std::optional<Font> font;  // a font read from a file
  FontOptions options;
};

// The adapter's table of drawing primitives as install_graphics_driver
// chose it: the adapter, its video segment and bytes per pixel row.
struct GraphicsDriver {
  int adapter = 4;  // the graphics code: 0 CGA .. 3 Hercules, 4 none
  std::uint16_t segment = 0;
  int bytes_per_row = 0;
};

// The six chart kinds, 0..5 for the letters A..F.
enum class ChartKind {
  composition = 0,   // A: summed position values by group, any sign
  parts = 1,         // B: parts of a whole, positive values, at most 16 groups
  price = 2,         // C: one series of one security, in one of four styles
  high_low_close = 3,  // D: high, low, close and volume of one security
  comparison = 4,    // E: up to five securities, each 100 at the first period
  relative = 5,      // F: up to five securities, each relative to the first
};

inline constexpr int chart_slot_count = 4;
inline constexpr int chart_series_count = 5;
inline constexpr int chart_name_chars = 13;

// One chart of the workspace.  A free slot has creation -1.
struct ChartSlot {
  // Up to five series of one value per point: one per security; high, low,
  // close and volume for kind D; values (and for cost-and-value the cost
  // first, then the value) for the composition kinds.
  std::vector<std::vector<float>> series;
  std::vector<std::string> labels;  // composition kinds: one label per point
  std::vector<std::string> names;   // securities or file names, blanks removed, <= 13
  std::vector<std::string> descriptions;  // price kinds: each security's name ("" for a file)
  ChartKind kind = ChartKind::composition;
  int style = 0;       // kind C: 0..3 highs, lows, closes, volumes; composition: the value choice
  int securities = 0;  // the securities (series files) it was built from
  int points = 0;
  std::string first_date = "        ";  // mm/dd/yy of the first point (price kinds)
  std::string last_date = "        ";
  int region = 1;      // the display region 1..9
  int creation = -1;   // -1: free
  float scale_low = 0;   // the value axis, lower and upper end
  float scale_high = 0;
  // The workspace's view of it: the points shown (zoom; count 0 = all) and
  // kind A's first group shown.
  int view_first = 0;
  int view_count = 0;
  int first_group = 0;
};

// The composition settings, kept in gswindow.dat and shared with the
// report option table (options '0', '1', '2' and '3').
struct CompositionSettings {
  int portfolios = 0;  // 0 all (A), 1 selected (B)
  int securities = 0;  // 0 all (C), 1 selected (D)
  int types = 0;       // 0 all (E), 1 selected (F)
  int grouping = 0;    // 0 by portfolio (G), 1 symbol (H), 2 type (I), 3 objective (J)
  std::string file_name;  // K: a series file that replaces the positions ("" none)
};

struct ChartsState {
  bool graphics_active = false;  // a graphics screen is shown
  int mode_index = 0;            // 0..4, chosen in the graphics settings window
  std::array<FontSlot, 8> fonts;
  GraphicsDriver driver;
  // What text mode overwrote at the last suspend; empty when none is kept.
  std::vector<std::uint8_t> saved_text_area;
  int suspends = 0;  // suspends that saved a picture (tests)

  // The chart workspace.
  std::array<ChartSlot, chart_slot_count> slots;
  int creation_counter = 0;  // the next chart's creation number
  int current_chart = -1;    // slot index, -1 none
  int next_region = 1;       // the region of the next new chart (Shift+digit)
  CompositionSettings composition;
  int value_choice = 0;      // 0 value, 1 cost, 2 total gain, 3 cost and value
  int price_style = 2;       // kind C's last style (closes)
  // The last period chosen (first and last date), kept for the next chart.
  std::string period_first = "        ";
  std::string period_last = "        ";
  // The workspace: the slots most recently drawn first (-1 none), the value
  // axis, and the graphics settings window's requests.
  std::array<int, chart_slot_count> drawing_order{-1, -1, -1, -1};
  bool log_scale = false;
  bool reopen = false;      // the mode changed: the workspace starts again in it
  bool redraw = false;      // the scale changed: every chart is drawn again
  bool in_settings = false; // the graphics settings window is open
  int chosen_mode = -1;     // the mode chosen there (-1 none: the adapter's own)
};

}  // namespace orx
