// The chart data: the four chart slots of the workspace and how a chart is
// chosen, gathered, checked and transformed before it is drawn.
//
// Composition charts (kinds A and B) sum an amount of the positions by
// group (portfolio, symbol, security type or objective) over the holdings
// the record filter passes, or take their points from a series file.
// Price charts (kinds C to F) take daily series of up to five securities
// from the price history or from series files over a common range of
// trading days.  The limits every chart keeps: at most 520 points, at most
// 16 groups for kind B, no value of 10,000,000 or more, and a value below
// 0.0001 counts as missing.
//
// gswindow.dat (PORTFOLIO data disk) keeps the composition settings: four
// number lines (the letter chosen in each of the groups A/B, C/D, E/F and
// G-J, counted from the group's first letter = 0), then the file name of K.
//
// The checks return 0 or the screen string of the refusal, which the
// screens show in a graphics message window; -1 is a file that could not
// be read (its dialog has been shown).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "charts/chart_sources.h"
#include "charts/state.h"
#include "system/system.h"
#include "ui/texts.h"

namespace orx {

inline constexpr int max_chart_points = 520;
inline constexpr int max_parts_groups = 16;
inline constexpr float chart_value_limit = 10000000.0F;
inline constexpr float missing_value_below = 0.0001F;

// The value choice of the value window.
inline constexpr int value_current = 0;
inline constexpr int value_cost = 1;
inline constexpr int value_total_gain = 2;
inline constexpr int value_cost_and_value = 3;

// ------------------------------------------------------------- slots

// Frees every slot (the workspace's start).
void clear_chart_slots(ChartsState& c);
// The slot of a new chart for the region: the first free slot while there
// is one, else the slot whose region is the region, else the oldest chart
// (lowest creation number).
int choose_chart_slot(const ChartsState& c, int region);
// Puts the chart into the slot: the next creation number, the region of
// the chart it replaces (the next region for a free slot), current.
void store_chart(ChartsState& c, int slot, ChartSlot chart);
int chart_count(const ChartsState& c);

// ------------------------------------------------------ checks and range

// A price series made whole: a first value below 0.0001 refuses it
// (first_value_missing), a later one takes the value before it, a value of
// 10,000,000 or more refuses it (value_too_large).  0 or the refusal.
int complete_series(std::vector<float>& series);
// Kind E: every series times 100 / its first value.  Kind F: every series
// after the first times (first value of the base x 100) / (its own first
// value), divided point by point by the base; the base stays.
void transform_series(ChartKind kind, std::vector<std::vector<float>>& series);
// The value axis of the chart: lowest and highest value of its series.  A
// flat chart gets a range around its value (10 percent of it each way, or
// 0 to 1 for zero), so the axis never has a zero height.
void set_chart_range(ChartSlot& chart);

// ---------------------------------------------------------- composition

// gswindow.dat read (missing file or a bad line: the settings stay as they
// were; -1) and written (0 or -1).
int read_composition_settings(System& s);
int write_composition_settings(System& s);
// The composition settings' share of the report option table: options
// '0' to '3' of the settings.
void apply_composition_options(System& s, const CompositionSettings& c);

// What a composition chart sums: the settings, the value choice and, for
// the quick charts of the menu, one portfolio alone (its index).
struct CompositionRequest {
  ChartKind kind = ChartKind::composition;
  CompositionSettings settings;
  int value = value_current;
  int only_portfolio = -1;
};
// Gathers the points of a composition chart into `out` (labels, one series,
// two for cost and value) and checks them: no group (no_group), kind A
// with no value but zero (no_value), kind B with a value not above zero
// (value_not_positive) or more than 16 groups (too_many_groups), a value
// of 10,000,000 or more (value_too_large).  0, a refusal or -1.  The
// group whose value refused the chart goes to *refused_by when given.
int gather_composition(System& s, const CompositionRequest& r, ChartSlot& out,
                       std::string* refused_by = nullptr);

// ------------------------------------------------------------ price kinds

// One security of a price chart: a symbol of the price history, or a
// series file (a name with an extension).
struct SeriesEntry {
  std::string name;  // as typed, blanks trimmed
  bool file = false;
  HistoryEntry history;       // a symbol's history entry
  std::string first_date;     // the entry's range
  std::string last_date;
  std::string problem;        // why a series file cannot be charted, or what
                              // is damaged in the history
};
// Whether a typed entry names a series file.
bool names_series_file(std::string_view entry);
// Finds the entry's range: 1 found, 0 unknown symbol or empty file, -1 a
// file error (for a series file, why in e.problem; for a symbol, a damaged
// history's text in e.problem).
int locate_series(System& s, SeriesEntry& e);
// The common range: the latest first date to the earliest last date;
// false when it is empty.
bool common_range(const std::vector<SeriesEntry>& entries, std::string& first,
                  std::string& last);

// Business days from `from` to `to` (negative when earlier); both weekdays.
int trading_days_between(std::string_view from, std::string_view to);
// The number of trading days from first to last inclusive (0 when last is
// before first).
int trading_days_in(std::string_view first, std::string_view last);

// What a price chart loads: the kind, kind C's style (0..3 highs, lows,
// closes, volumes), the securities and the range of dates.
struct PriceRequest {
  ChartKind kind = ChartKind::price;
  int style = 2;
  std::vector<SeriesEntry> entries;
  std::string first_date;
  std::string last_date;
};
// Loads every series of the request over its range (cut to 520 trading
// days from the first date), completes and transforms them, and fills
// `out` (names, kind, style, count, first date, series, range).  A range
// of one trading day is refused (one_period).  0, a refusal or -1.
int load_series(System& s, const PriceRequest& r, ChartSlot& out);

// ---------------------------------------------------------------- screens

// Builds a new chart of the kind (0..5) in a slot chosen for the next
// region: the set-up windows of the kind, the data, the checks.  1 when a
// slot holds the new chart, 27 when cancelled or refused (the slot keeps
// its chart).  Runs in the workspace's graphics screen.
int build_chart(System& s, int kind);
// The quick composition charts of the menu: kind B of the current
// portfolio's securities by current value (item 1), kind A of them by cost
// and value (item 2).  1 or 27.
int build_quick_chart(System& s, int item);
// The kind menu: 0..5, or 27.
int choose_chart_kind(System& s);
// A new period for the price chart of the slot (the workspace's D): the
// period window over its securities' common range and the series loaded
// again; it keeps its creation number and region.  1, or 27 when cancelled
// or refused (the chart stays as it was).
int reload_chart(System& s, int slot);
// The period window over a common range: "There are %d periods in the
// file." and "Range: %s to %s", then the first and last period (1 and the
// number of periods at first) or date.  True with the chosen dates.
bool period_window(System& s, const std::string& range_first, const std::string& range_last,
                   std::string& first, std::string& last);

}  // namespace orx
