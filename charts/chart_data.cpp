// The chart data: the slots, the composition sums over the positions, the
// price series over a range of trading days, and their checks.
#include "charts/chart_data.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/files.h"
#include "core/numbers.h"
#include "core/text.h"
#include "portfolio/master_files.h"
#include "portfolio/master_io.h"
#include "prices/current_prices.h"
#include "reports/record_filter.h"
#include "reports/state.h"
#include "ui/screen.h"

namespace orx {
namespace {

// The objective of a security: the profile's text at bytes 238-257 of its
// price record.
constexpr RecordField objective_field{238, 20};
// The security types a type group may be: entries 6 to 35 of the current
// portfolio's type table.
constexpr int first_type_group = 6;
constexpr int last_type_group = 35;

// The spaces go before the cut, so they use up none of the chart_name_chars: "AB CD" counts as the
// four letters "ABCD".
std::string chart_name(std::string_view t) {
  std::string out;
  for (char c : t)
    if (c != ' ') out += c;
  if (out.size() > static_cast<std::size_t>(chart_name_chars)) out.resize(chart_name_chars);
  return out;
}

// The serial day number and weekday (1 Monday .. 7 Sunday) of a date text.
struct Day {
  long serial = 0;
  int weekday = 0;
};
// A text that parse_date_text refuses gives nullopt, so callers must test the result before they
// use the serial or the weekday.
std::optional<Day> day_of(std::string_view date) {
  const std::optional<DateParts> p = parse_date_text(date);
  if (!p) return std::nullopt;
  return Day{date_serial(p->year, p->month, p->day), day_of_week(p->year, p->month, p->day)};
}

// Weekdays in (from, from + n] for a start on weekday w, n >= 0.
int weekdays_after(int w, long n) {
  // Seven days in a row hold five weekdays whatever the start, so only the remainder is walked.
  // From a Friday (w = 5) with n = 10: one week gives 5, then Saturday, Sunday and Monday add 1,
  // which makes 6.
  const long weeks = n / 7;
  int count = static_cast<int>(weeks * 5);
  int d = w;
  for (long i = 0; i < n % 7; ++i) {
    d = d % 7 + 1;
    if (d <= 5) ++count;
  }
  return count;
}

// The n-th trading day after a date (n >= 0; 0 the date itself).
std::string trading_day_after(std::string_view date, int n) {
  return n <= 0 ? std::string(date) : add_business_days(date, n);
}

// The negated comparison also catches NaN, which is never less than the limit. Minus infinity
// passes that comparison and is caught by isfinite. Large negative finite values are accepted.
bool bad_value(float v) { return !(v < chart_value_limit) || !std::isfinite(v); }

}  // namespace

// ------------------------------------------------------------- slots

void clear_chart_slots(ChartsState& c) {
  // The creation counter is not reset here, so charts stored later still get higher numbers than
  // the ones stored before.
  for (ChartSlot& slot : c.slots) slot = ChartSlot{};
  c.current_chart = -1;
  c.next_region = 1;
}

int chart_count(const ChartsState& c) {
  return static_cast<int>(std::count_if(c.slots.begin(), c.slots.end(),
                                        [](const ChartSlot& x) { return x.creation >= 0; }));
}

int choose_chart_slot(const ChartsState& c, int region) {
  for (int i = 0; i < chart_slot_count; ++i)
    if (c.slots[static_cast<std::size_t>(i)].creation < 0) return i;
  for (int i = 0; i < chart_slot_count; ++i)
    if (c.slots[static_cast<std::size_t>(i)].region == region) return i;
  // No slot is free at this point, so the creation numbers compared are all real ones. Numbers 7,
  // 4, 9 and 5 give slot 1.
  int oldest = 0;
  for (int i = 1; i < chart_slot_count; ++i)
    if (c.slots[static_cast<std::size_t>(i)].creation <
        c.slots[static_cast<std::size_t>(oldest)].creation)
      oldest = i;
  return oldest;
}

void store_chart(ChartsState& c, int slot, ChartSlot chart) {
  ChartSlot& old = c.slots[static_cast<std::size_t>(slot)];
  // The region is read through old before the move below overwrites it. Whatever region and
  // creation number the caller put into the chart are replaced, and next_region itself is not
  // advanced here.
  chart.region = old.creation >= 0 ? old.region : c.next_region;
  chart.creation = c.creation_counter++;
  old = std::move(chart);
  c.current_chart = slot;
}

// ------------------------------------------------------ checks and range

int complete_series(std::vector<float>& series) {
  // An empty series is refused like one with a missing start, because there is no earlier value to
  // fill from. Written as a negation, the test counts NaN as missing too.
  if (series.empty() || !(series.front() >= missing_value_below))
    return chart_string::first_value_missing;
  // Index 0 is included so that the first value is also held to the upper limit.
  for (std::size_t i = 0; i < series.size(); ++i) {
    // Going forward in place lets a filled value fill the next gap: 5, 0, 0, 6 becomes 5, 5, 5, 6.
    // A series that is refused further on keeps the values filled so far.
    if (i > 0 && !(series[i] >= missing_value_below)) series[i] = series[i - 1];
    if (bad_value(series[i])) return chart_string::value_too_large;
  }
  return 0;
}

void transform_series(ChartKind kind, std::vector<std::vector<float>>& series) {
  if (series.empty()) return;
  if (kind == ChartKind::comparison) {
    for (std::vector<float>& x : series) {
      if (x.empty()) continue;
      // The factor is taken before the loop, which changes x.front() itself. Values 50 and 55 give
      // a factor of 2 and become 100 and 110. The division relies on complete_series having
      // refused a first value near zero.
      const float f = 100.0F / x.front();
      for (float& v : x) v *= f;
    }
  } else if (kind == ChartKind::relative) {
    const std::vector<float>& base = series.front();
    // Starting at 1 keeps the base unchanged while the others are divided by it.
    for (std::size_t k = 1; k < series.size(); ++k) {
      std::vector<float>& x = series[k];
      if (x.empty() || base.empty()) continue;
      // With a base of 50, 60 and a series of 20, 30 the factor is 50 * 100 / 20 = 250, so the
      // series becomes 20 * 250 / 50 = 100 and 30 * 250 / 60 = 125. It therefore starts at 100
      // while the base stays in its own units.
      const float f = base.front() * 100.0F / x.front();
      for (std::size_t i = 0; i < x.size() && i < base.size(); ++i) x[i] = x[i] * f / base[i];
    }
  }
}

void set_chart_range(ChartSlot& chart) {
  // The range starts from the first value met, not from the zeros below, so a chart of values from
  // 40 to 60 does not get an axis down to 0.
  bool any = false;
  float low = 0, high = 0;
  for (const std::vector<float>& x : chart.series)
    for (float v : x) {
      if (!any || v < low) low = v;
      if (!any || v > high) high = v;
      any = true;
    }
  // A flat 50 becomes 45 to 55. The absolute value keeps low under high for negative charts: -50
  // becomes -55 to -45. A chart without any values arrives here with both ends 0 and gets 0 to 1.
  if (low == high) {
    const float span = low == 0 ? 0.0F : std::fabs(low) * 0.1F;
    if (span == 0) {
      high = low + 1;
    } else {
      low -= span;
      high += span;
    }
  }
  chart.scale_low = low;
  chart.scale_high = high;
}

// ------------------------------------------------------- gswindow.dat

int read_composition_settings(System& s) {
  DataFile f;
  set_file_name(f, s.settings.portfolio_dir, "gswindow.dat");
  if (file_exists(s, f, true) != 1) return -1;
  if (open_read(s, f, true) != 0) return -1;
  // The numbers are collected here and copied to the settings only after every line has been
  // accepted, so a bad fourth line cannot leave a half-changed set.
  int n[4] = {0, 0, 0, 0};
  const int limit[4] = {1, 1, 1, 3};
  int result = 0;
  for (int i = 0; i < 4 && result == 0; ++i) {
    const LineResult line = read_line(s, f, true);
    const std::string t = trimmed(line.text);
    // Only digits are let through, which rules out a sign, so the upper limit is the one bound
    // left to test.
    if (line.status != LineStatus::line || t.empty() ||
        !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
      result = -1;
    else
      n[i] = parse_count(t, static_cast<int>(t.size()));
    if (result == 0 && n[i] > limit[i]) result = -1;
  }
  // A file that ends after the four numbers is accepted with an empty name; only a read error
  // refuses it. With an empty name gather_composition sums the positions.
  std::string name;
  if (result == 0) {
    const LineResult line = read_line(s, f, true);
    if (line.status == LineStatus::line) name = trimmed(line.text);
    if (line.status == LineStatus::error) result = -1;
  }
  // The file is released before the result is tested, so a refused file is released as well.
  release_file(s, f);
  if (result != 0) return -1;
  CompositionSettings& c = s.charts.composition;
  c.portfolios = n[0];
  c.securities = n[1];
  c.types = n[2];
  c.grouping = n[3];
  c.file_name = name.substr(0, option_file_name_chars);
  return 0;
}

// A failure leaves the settings file as it was.
int write_composition_settings(System& s) {
  const CompositionSettings& c = s.charts.composition;
  std::vector<std::string> lines;
  // The reader identifies the lines by position alone, so this order must stay the same as in
  // read_composition_settings.
  for (int v : {c.portfolios, c.securities, c.types, c.grouping}) lines.push_back(std::to_string(v));
  lines.push_back(c.file_name);
  return write_text_lines(s, s.settings.portfolio_dir + "gswindow.dat", lines);
}

void apply_composition_options(System& s, const CompositionSettings& c) {
  set_report_option(s.reports, '0', static_cast<std::int16_t>(c.portfolios));
  set_report_option(s.reports, '1', static_cast<std::int16_t>(c.securities));
  set_report_option(s.reports, '2', static_cast<std::int16_t>(c.types));
  set_report_option(s.reports, '3', static_cast<std::int16_t>(c.grouping));
}

// ---------------------------------------------------------- composition

namespace {

// The three vectors run in parallel: index i is one group in each of them. Code that adds or
// removes an entry must do so in all three.
struct Groups {
  std::vector<std::string> labels;
  std::vector<double> first, second;
  int add(const std::string& label) {
    // A label already present returns its old index, so its sums go on growing; a new label starts
    // with both sums at 0.
    for (std::size_t i = 0; i < labels.size(); ++i)
      if (labels[i] == label) return static_cast<int>(i);
    labels.push_back(label);
    first.push_back(0);
    second.push_back(0);
    return static_cast<int>(labels.size()) - 1;
  }
};

// The objective texts of the securities' price records, by security index.
std::optional<std::vector<std::string>> objectives(System& s) {
  master::RecordFile f(s, master::portfolio_path(s, "price.cur"),
                       static_cast<int>(price_layout::length));
  const int total = f.record_total();
  if (total < 0) return std::nullopt;
  std::vector<std::string> out;
  // Each security gets exactly one entry, an empty text when its record number lies outside the
  // file. The caller depends on this, since it looks up objectives with the security index.
  for (const SecurityRecord& sec : s.portfolio.master.securities) {
    const int n = price_record(sec);
    std::string text;
    if (n >= 0 && n < total) {
      const std::optional<Bytes> rec = f.read(n);
      if (!rec) return std::nullopt;
      text = trimmed(field_text(*rec, objective_field));
    }
    out.push_back(text);
  }
  return out;
}

int gather_from_file(System& s, const CompositionRequest& r, Groups& g) {
  const std::optional<SeriesFile> file = load_series_file(s, r.settings.file_name);
  if (!file) return -1;
  SeriesScan scan;
  const int rows = scan_series(*file, scan);
  if (rows < 0) return -1;
  // Rows are appended directly, without Groups::add, so two rows with the same label stay two
  // points.
  for (int i = 0; i < rows && i < max_chart_points; ++i) {
    const std::optional<std::string> row = series_row(*file, i);
    if (!row) return -1;
    const HistoryDay d = series_row_values(*row);
    g.labels.push_back(trimmed(row->substr(0, 8)));
    // For cost and value the file's high is the first series and its close the second: a row with
    // high 12 and close 10 gives 12 and 10. For the other value choices the chart uses the close
    // alone.
    g.first.push_back(r.value == value_cost_and_value ? d.high : d.close);
    g.second.push_back(d.close);
  }
  return 0;
}

// Cost and value together is not a case here; the caller adds those two sums itself. Any other
// choice falls to the market value.
double amount(const HoldingRecord& h, int value) {
  switch (value) {
    case value_cost: return cost(h);
    case value_total_gain: return total_gain(h);
    default: return market_value(h);
  }
}

int gather_from_positions(System& s, const CompositionRequest& r, Groups& g) {
  const MasterLists& m = s.portfolio.master;
  std::vector<std::string> objective;
  // The objectives take a pass over the price records, so they are loaded for this grouping only.
  if (r.settings.grouping == 3) {
    std::optional<std::vector<std::string>> o = objectives(s);
    if (!o) return -1;
    objective = std::move(*o);
  }
  // Making the groups beforehand fixes their order and also the set of types allowed, since the
  // lookup further down adds none. The codes stay untrimmed until the end so that they are
  // compared in the form type_code returns.
  if (r.settings.grouping == 2)
    for (int t = first_type_group; t <= last_type_group && t < static_cast<int>(m.types.size()); ++t) {
      const std::string code = type_code(m.types[static_cast<std::size_t>(t)]);
      if (trimmed(code).empty()) continue;
      g.add(code);
    }
  // Type groups are made in table order; only those that get a position stay.
  std::vector<bool> used(g.labels.size(), false);
  for (std::size_t p = 0; p < m.portfolios.size(); ++p) {
    if (r.only_portfolio >= 0 && static_cast<int>(p) != r.only_portfolio) continue;
    const PortfolioRecord& port = m.portfolios[p];
    const std::string pcode = code(port);
    if (!code_names_files(pcode)) continue;
    master::RecordFile f(s, master::portfolio_path(s, portfolio_file_name(pcode, ".sym")),
                         static_cast<int>(holding_layout::length));
    const int total = f.record_total();
    if (total < 0) return -1;
    for (std::size_t i = 0; i < m.securities.size(); ++i) {
      const int n = record_number(m.securities[i]);
      // The security's record number is its place in this portfolio's holding file; a number past
      // the end means the file has no holding for it.
      if (n < 0 || n >= total) continue;
      const std::optional<Bytes> rec = f.read(n);
      if (!rec) return -1;
      const HoldingRecord h{*rec};
      if (quantity(h) == 0) continue;
      if (!holding_passes(s, pcode, h)) continue;
      std::string label;
      switch (r.settings.grouping) {
        case 0: label = trimmed(pcode); break;
        case 1: label = trimmed(symbol(h)); break;
        case 2: label = type_code(h); break;
        default: label = objective[i]; break;
      }
      int at = -1;
      if (r.settings.grouping == 2) {
        const auto it = std::find(g.labels.begin(), g.labels.end(), label);
        if (it == g.labels.end()) continue;  // a type outside entries 6 to 35
        at = static_cast<int>(it - g.labels.begin());
      } else {
        at = g.add(label);
        // Labels may have grown by one, and the flags must follow before they are indexed.
        // Resizing keeps the flags already set.
        used.resize(g.labels.size(), false);
      }
      // The flag records that a position was found, not that its sum differs from zero, so a group
      // whose amounts cancel out is kept.
      used[static_cast<std::size_t>(at)] = true;
      if (r.value == value_cost_and_value) {
        g.first[static_cast<std::size_t>(at)] += cost(h);
        g.second[static_cast<std::size_t>(at)] += market_value(h);
      } else {
        g.first[static_cast<std::size_t>(at)] += amount(h, r.value);
      }
    }
  }
  // With table types AA, BB and CC and positions in CC and AA only, the result is AA, CC. In the
  // other groupings a position made each group, so none is dropped.
  Groups kept;
  for (std::size_t i = 0; i < g.labels.size(); ++i) {
    if (!used[i]) continue;
    kept.labels.push_back(trimmed(g.labels[i]));
    kept.first.push_back(g.first[i]);
    kept.second.push_back(g.second[i]);
  }
  g = std::move(kept);
  return 0;
}

}  // namespace

int gather_composition(System& s, const CompositionRequest& r, ChartSlot& out, std::string* refused_by) {
  Groups g;
  const bool from_file = !trimmed(r.settings.file_name).empty();
  // The options describe how positions are chosen and grouped, so a chart taken from a series file
  // leaves the report options alone.
  if (!from_file) apply_composition_options(s, r.settings);
  const int got = from_file ? gather_from_file(s, r, g) : gather_from_positions(s, r, g);
  if (got != 0) return got;
  if (g.labels.empty()) return chart_string::no_group;
  // The surplus is cut before the checks, so a value in a dropped group cannot refuse the chart.
  if (static_cast<int>(g.labels.size()) > max_chart_points) {
    g.labels.resize(max_chart_points);
    g.first.resize(max_chart_points);
    g.second.resize(max_chart_points);
  }
  const bool two = r.value == value_cost_and_value;
  bool nonzero = false;
  for (std::size_t i = 0; i < g.labels.size(); ++i)
    for (double v : two ? std::vector<double>{g.first[i], g.second[i]} : std::vector<double>{g.first[i]}) {
      // The magnitude is tested, so -10,000,000 is refused as well, and the negated form refuses
      // NaN. Passing this also means that the later narrowing to float cannot overflow.
      if (!(std::fabs(v) < chart_value_limit)) {
        if (refused_by) *refused_by = trimmed(g.labels[i]);
        return chart_string::value_too_large;
      }
      if (r.kind == ChartKind::parts && !(v > 0)) {
        if (refused_by) *refused_by = trimmed(g.labels[i]);
        return chart_string::value_not_positive;
      }
      if (v != 0) nonzero = true;
    }
  // The group count is tested after the values, so a chart with 20 groups and a negative value is
  // refused for the value.
  if (r.kind == ChartKind::parts && static_cast<int>(g.labels.size()) > max_parts_groups)
    return chart_string::too_many_groups;
  if (r.kind == ChartKind::composition && !nonzero) return chart_string::no_value;

  // The chart is built aside and moved to out at the very end, so a refusal leaves the caller's
  // chart untouched.
  ChartSlot c;
  c.kind = r.kind;
  c.style = r.value;
  c.labels = g.labels;
  c.points = static_cast<int>(g.labels.size());
  c.series.emplace_back(g.first.begin(), g.first.end());
  if (two) c.series.emplace_back(g.second.begin(), g.second.end());
  if (from_file) c.names.push_back(chart_name(r.settings.file_name));
  set_chart_range(c);
  out = std::move(c);
  return 0;
}

// ------------------------------------------------------------ price kinds

bool names_series_file(std::string_view entry) { return is_series_file_name(trimmed(entry)); }

// The start day is not counted: Friday to the next Monday is 1, and Monday back to that Friday is
// -1. A date that cannot be read gives 0, the same as two equal dates.
int trading_days_between(std::string_view from, std::string_view to) {
  const std::optional<Day> a = day_of(from), b = day_of(to);
  if (!a || !b) return 0;
  if (b->serial >= a->serial) return weekdays_after(a->weekday, b->serial - a->serial);
  return -weekdays_after(b->weekday, a->serial - b->serial);
}

int trading_days_in(std::string_view first, std::string_view last) {
  const int n = trading_days_between(first, last);
  // The first day is added back: Monday to Friday of one week is 4 days apart and holds 5.
  return n < 0 ? 0 : n + 1;
}

int locate_series(System& s, SeriesEntry& e) {
  e.file = names_series_file(e.name);
  if (e.file) {
    const std::optional<SeriesFile> file = load_series_file(s, e.name);
    if (!file) {
      e.problem = "cannot be read";
      return -1;
    }
    SeriesScan scan;
    const int rows = scan_series(*file, scan);
    if (rows < 0) {
      e.problem = file->sheet.damage.empty() ? "is damaged" : file->sheet.damage;
      return -1;
    }
    if (rows == 0) {
      e.problem = "holds no rows";
      return 0;
    }
    // Only the two ends are tested here. Rows in between with an unreadable date are skipped when
    // entry_series loads them.
    if (!is_valid_date_text(scan.first_date) || !is_valid_date_text(scan.last_date)) {
      e.problem = screen_string(s, chart_string::series_without_dates);
      return 0;
    }
    e.first_date = scan.first_date;
    e.last_date = scan.last_date;
    return 1;
  }
  const int found = find_chart_history(s, e.name, e.history, e.problem);
  if (found <= 0) return found;
  e.first_date = history_start_date(e.history.rec);
  e.last_date = history_last_date(e.history.rec);
  return 1;
}

bool common_range(const std::vector<SeriesEntry>& entries, std::string& first,
                  std::string& last) {
  first.clear();
  last.clear();
  for (const SeriesEntry& e : entries) {
    if (!is_valid_date_text(e.first_date) || !is_valid_date_text(e.last_date)) return false;
    // Dates are compared by their keys, not as text. Ranges of the 1st to the 10th and the 5th to
    // the 20th of a month give the 5th to the 10th.
    if (first.empty() || date_key(e.first_date) > date_key(first)) first = e.first_date;
    if (last.empty() || date_key(e.last_date) < date_key(last)) last = e.last_date;
  }
  if (entries.empty()) return false;
  // A range that starts or ends on a weekend holds only its weekdays.
  if (!is_business_day(first)) first = add_business_days(first, 1);
  if (!is_business_day(last)) last = add_business_days(last, 0);
  // Ranges that do not overlap show up only here: one ending on the 10th and one starting on the
  // 15th leave first at the 15th and last at the 10th, which gives false.
  return date_key(first) <= date_key(last) && trading_days_in(first, last) > 0;
}

namespace {

// The value of a day for the kind's series k.
float day_value(const HistoryDay& d, int which) {
  switch (which) {
    case 0: return d.high;
    case 1: return d.low;
    case 3: return d.volume;
    default: return d.close;
  }
}

// The series of one entry over the points (0 where a day has no value):
// the day values of `which` (0 high, 1 low, 2 close, 3 volume).
int entry_series(System& s, const SeriesEntry& e, const std::string& first, int points,
                 const std::vector<int>& which, std::vector<std::vector<float>>& out) {
  // The zeros lie below missing_value_below, so complete_series later sees every day left unfilled
  // as a gap.
  out.assign(which.size(), std::vector<float>(static_cast<std::size_t>(points), 0.0F));
  if (e.file) {
    const std::optional<SeriesFile> file = load_series_file(s, e.name);
    if (!file) return -1;
    SeriesScan scan;
    const int rows = scan_series(*file, scan);
    if (rows < 0) return -1;
    for (int i = 0; i < rows; ++i) {
      const std::optional<std::string> row = series_row(*file, i);
      if (!row) return -1;
      const std::string date = row->substr(0, 8);
      if (!is_valid_date_text(date)) continue;
      // The date decides the point, not the row number, so gaps in the file stay gaps. Of two rows
      // with the same date the later one wins.
      const int at = trading_days_between(first, date);
      // A Saturday has the same distance from the start as the Friday before it, so without the
      // weekday test a weekend row would overwrite Friday's value.
      if (at < 0 || at >= points || (day_of(date) && day_of(date)->weekday > 5)) continue;
      const HistoryDay d = series_row_values(*row);
      for (std::size_t k = 0; k < which.size(); ++k)
        out[k][static_cast<std::size_t>(at)] = day_value(d, which[k]);
    }
    return 0;
  }
  // Slots count trading days from the start of the history. If it starts on a Monday and the chart
  // on that Wednesday, the offset is 2 and point 0 reads slot 2. A chart that starts earlier gives
  // a negative offset, and those points stay 0.
  const int offset = trading_days_between(history_start_date(e.history.rec), first);
  HistoryDayReader days(s);
  for (int i = 0; i < points; ++i) {
    HistoryDay d;
    const int slot = offset + i;
    if (slot < 0 || slot >= e.history.days) continue;
    const int got = days.read(e.history, slot, d);
    if (got < 0) return -1;
    if (got == 0) continue;
    for (std::size_t k = 0; k < which.size(); ++k)
      out[k][static_cast<std::size_t>(i)] = day_value(d, which[k]);
  }
  return 0;
}

}  // namespace

int load_series(System& s, const PriceRequest& r, ChartSlot& out) {
  if (r.entries.empty()) return chart_string::no_common_range;
  int points = trading_days_in(r.first_date, r.last_date);
  if (points <= 0) return chart_string::no_common_range;
  if (points == 1) return chart_string::one_period;
  // The last date below is derived from the cut count: 600 days become 520 points, and the chart
  // ends 519 business days after its first date.
  points = std::min(points, max_chart_points);

  ChartSlot c;
  c.kind = r.kind;
  c.style = r.style;
  c.points = points;
  c.first_date = r.first_date;
  c.last_date = trading_day_after(r.first_date, points - 1);
  std::vector<int> which;
  if (r.kind == ChartKind::high_low_close) which = {0, 1, 2, 3};
  else if (r.kind == ChartKind::price) which = {std::clamp(r.style, 0, 3)};
  else which = {2};
  // Kinds that show one security use the first entry and ignore the others; the remaining kinds
  // take entries up to chart_series_count.
  const std::size_t entries =
      r.kind == ChartKind::price || r.kind == ChartKind::high_low_close
          ? 1
          : std::min<std::size_t>(r.entries.size(), chart_series_count);
  for (std::size_t k = 0; k < entries; ++k) {
    const SeriesEntry& e = r.entries[k];
    std::vector<std::vector<float>> got;
    if (entry_series(s, e, r.first_date, points, which, got) != 0) return -1;
    for (std::size_t j = 0; j < got.size(); ++j) {
      std::vector<float>& x = got[j];
      // Kind D's volumes: days without one count 0; the limit still holds.
      if (r.kind == ChartKind::high_low_close && which[j] == 3) {
        // Unlike complete_series, this does not refuse a missing first volume: 0, 0, 300, 0
        // becomes 0, 0, 300, 300.
        for (std::size_t i = 1; i < x.size(); ++i)
          if (!(x[i] >= missing_value_below)) x[i] = x[i - 1];
        for (float v : x)
          if (bad_value(v)) return chart_string::value_too_large;
      } else if (const int refused = complete_series(x); refused != 0) {
        return refused;
      }
      c.series.push_back(std::move(x));
    }
    c.names.push_back(chart_name(e.name));
    // A series file has no description, but an empty one is still added so that descriptions and
    // names keep the same index.
    c.descriptions.push_back(e.file ? "" : trimmed(history_name(e.history.rec)));
  }
  c.securities = static_cast<int>(entries);
  // The range must be taken after the transformation, because the axis has to fit the rescaled
  // values.
  transform_series(r.kind, c.series);
  set_chart_range(c);
  out = std::move(c);
  return 0;
}

}  // namespace orx
