// The set-up of a chart inside the graphics screen: the kind menu, the
// composition settings window (gswindow.dat) with its text-mode selection
// lists, the value window, kind C's style window, the securities of a
// price chart and the period window; then the data, their checks and the
// slot.  A refused chart shows its message and leaves the slots as they
// were.
#include <algorithm>
#include <cstdio>

#include "charts/chart_data.h"
#include "charts/chart_window.h"
#include "charts/charts.h"
#include "charts/graphics.h"
#include "core/numbers.h"
#include "core/text.h"
#include "portfolio/master_files.h"
#include "portfolio/portfolio.h"
#include "portfolio/screen_common.h"
#include "prices/current_prices.h"
#include "ui/help_topics.h"
#include "ui/message_box.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace orx {
namespace {

// A selection list of the master files in text mode, the graphics picture
// kept across it.
void text_mode_list(System& s, int which) {
  // Each case ends in break, not return, so resume_graphics runs whichever list was shown; leaving
  // early would keep the graphics suspended.
  suspend_graphics(s);
  switch (which) {
    case 0: portfolio_list(s, 0, list_mode_include); break;
    case 1: security_list(s, 0, list_mode_include); break;
    default: security_type_table(s, "  ", -1, 0, list_mode_include); break;
  }
  resume_graphics(s, true);
}

// ------------------------------------------------ composition settings

constexpr int file_name_width = 12;

// Redraws the whole window from `c` alone, so it can be called again after any change. Item i is
// screen string composition_window + 1 + i on row i + 2.
void draw_composition(System& s, GraphicsWindow& w, const CompositionSettings& c) {
  const std::string& title = screen_string(s, chart_string::composition_window);
  w.put(0, std::max(0, (w.cols() - static_cast<int>(title.size())) / 2), title);
  // The eleven items are four groups of choices and the file name: 0-1 portfolios, 2-3 securities,
  // 4-5 types, 6-9 grouping. Each setting counts from its group's first item, so portfolios 1,
  // securities 0, types 0 and grouping 2 highlight items 1, 2, 4 and 8.
  const int chosen[4] = {c.portfolios, 2 + c.securities, 4 + c.types, 6 + c.grouping};
  for (int i = 0; i < 11; ++i) {
    const bool on = std::find(std::begin(chosen), std::end(chosen), i) != std::end(chosen) ||
                    (i == 10 && !trimmed(c.file_name).empty());
    // put paints only the cells under its text, so the row is blanked first to leave nothing from
    // the last drawing beyond the text's end.
    w.clear_row(i + 2);
    w.put(i + 2, 1, screen_string(s, chart_string::composition_window + 1 + i), on);
  }
  // The item's text starts in column 1, so its size + 2 leaves one blank cell before the file
  // name. The edit in composition_window computes the same column, and the two must agree.
  const int k_col = static_cast<int>(screen_string(s, chart_string::composition_window + 11).size()) + 2;
  w.put(12, k_col, padded(c.file_name, file_name_width));
  w.put(14, 1, screen_string(s, chart_string::composition_window + 12));
}

// True when accepted with F10; the settings are then the chart's.
bool composition_window(System& s) {
  HelpTopicScope help(s, topic::composition);
  // The window works on a copy, so Esc drops the changes made since it opened or since the last
  // F2.
  CompositionSettings c = s.charts.composition;
  std::size_t cols = 0;
  for (int i = 0; i <= 12; ++i)
    cols = std::max(cols, screen_string(s, chart_string::composition_window + i).size());
  // The file name row needs its text, the gap and the field: a text of 20 characters puts the
  // field in columns 22 to 33, hence at least 34 columns.
  cols = std::max<std::size_t>(
      cols, screen_string(s, chart_string::composition_window + 11).size() + file_name_width + 2);
  // Fifteen rows: the title on 0, the items on 2 to 12 and the key line on 14.
  GraphicsWindow w(s, static_cast<int>(cols) + 2, 15);
  for (;;) {
    draw_composition(s, w, c);
    const KeyCode k = workspace_key(s);
    if (k == key::esc) return false;
    if (k == key::f10) {
      s.charts.composition = c;
      return true;
    }
    // F2 makes the settings the chart's and writes them, but the window stays open; an Esc after
    // it returns false and leaves them stored.
    if (k == key::f2) {
      s.charts.composition = c;
      write_composition_settings(s);
      continue;
    }
    // Codes outside 1 to 255 are dropped here because toupper is defined only for character
    // values.
    if (k <= 0 || k > 255) continue;
    // 'a' and 'A' both give 0 and 'K' gives 10; other characters fall outside the cases and change
    // nothing.
    const int letter = std::toupper(k) - 'A';
    switch (letter) {
      case 0: c.portfolios = 0; break;
      case 2: c.securities = 0; break;
      case 4: c.types = 0; break;
      // B, D and F choose the second item of their group and open its list. The window is drawn
      // first, so the picture kept across the list already shows the new choice. The division
      // turns 1, 3 and 5 into the list numbers 0, 1 and 2.
      case 1: case 3: case 5: {
        if (letter == 1) c.portfolios = 1;
        if (letter == 3) c.securities = 1;
        if (letter == 5) c.types = 1;
        draw_composition(s, w, c);
        text_mode_list(s, letter / 2);
        break;
      }
      // G to J are letters 6 to 9 and give grouping 0 to 3.
      case 6: case 7: case 8: case 9: c.grouping = letter - 6; break;
      case 10: {
        const int k_col =
            static_cast<int>(screen_string(s, chart_string::composition_window + 11).size()) + 2;
        // With no exit keys only Enter or Esc ends this edit, so F10 does not accept the window
        // from inside the field. The name is stored without its padding.
        std::string name = padded(c.file_name, file_name_width);
        if (w.edit(12, k_col, file_name_width, name, false, "") != key::esc)
          c.file_name = trimmed(name);
        break;
      }
      default: break;
    }
  }
}

// -------------------------------------------------------- price entries

// The securities of a price chart: one, or up to five with the first the
// base of kind F.  False on Esc.
bool securities_window(System& s, ChartKind kind, std::vector<std::string>& out) {
  HelpTopicScope help(s, topic::securities);
  const bool many = kind == ChartKind::comparison || kind == ChartKind::relative;
  const int count = many ? chart_series_count : 1;
  std::vector<std::string> names(static_cast<std::size_t>(count), std::string(file_name_width, ' '));
  // The current security, if there is one, is offered as the first name; the fields otherwise
  // start blank at full width.
  if (const SecurityRecord* cur = current_security_record(s))
    names[0] = padded(symbol(*cur), file_name_width);
  // The title is on row 0, the fields on rows 2 to count + 1 and the key line on row count + 2,
  // which makes count + 3 rows.
  GraphicsWindow w(s, 34, count + 3);
  w.put(0, 1, many ? "Symbols or series files:" : "Symbol or series file:");
  auto label = [&](int i) -> std::string {
    if (!many) return "";
    if (i == 0 && kind == ChartKind::relative) return "BASE:";
    return std::to_string(i + 1) + ":";
  };
  for (int i = 0; i < count; ++i) {
    w.put(i + 2, 1, label(i));
    w.put(i + 2, 8, names[static_cast<std::size_t>(i)]);
  }
  w.put(count + 2, 1, "F10 accept  Esc cancel");
  int at = 0;
  // Enter and Esc end an edit without being listed; these are the further keys that leave a field,
  // and the loop below decides where each one leads.
  const std::string exits{key_set_byte(key::f10), key_set_byte(key::up), key_set_byte(key::down),
                          key_set_byte(key::tab), key_set_byte(key::shift_tab)};
  for (;;) {
    std::string& name = names[static_cast<std::size_t>(at)];
    const KeyCode k = w.edit(at + 2, 8, file_name_width, name, false, exits);
    if (k == key::esc) return false;
    const bool last = at == count - 1;
    // Enter accepts only in the last field and otherwise moves on, so with a single field it
    // accepts at once.
    if (k == key::f10 || (k == key::enter && last)) break;
    // Adding count - 1 steps back without going negative: with five fields, 0 becomes 4. Every
    // other key goes forward and wraps from the last field to the first.
    if (k == key::up || k == key::shift_tab) at = (at + count - 1) % count;
    else at = (at + 1) % count;
  }
  out.clear();
  // Blank fields drop out and the others keep their order, so names in the first and third fields
  // come out as entries 0 and 1. When all are blank the result is false, as on Esc.
  for (const std::string& n : names)
    if (!trimmed(n).empty()) out.push_back(trimmed(n));
  return !out.empty();
}

// Finds every entry's range; false (after its message) when one cannot be
// charted.
bool locate_entries(System& s, const std::vector<std::string>& names,
                    std::vector<SeriesEntry>& entries) {
  // The search stops at the first name that fails. `entries` then holds just the names before it,
  // so it is of use only when the result is true.
  entries.clear();
  for (const std::string& n : names) {
    SeriesEntry e;
    e.name = n;
    // A damaged history is said in a text message box: the lookup runs
    // over the text screen, the picture kept.
    const bool text = !names_series_file(n) && s.charts.graphics_active;
    // Suspend and resume hang on the same flag, so they stay paired; show_damage has to run
    // between them, while the text screen is up.
    if (text) suspend_graphics(s);
    const int found = locate_series(s, e);
    if (found < 0 && !e.file) show_damage(s, e.problem);
    if (text) resume_graphics(s, true);
    if (found < 0 && !e.file) return false;  // said above, or by the file layer
    // What is left is a series file that failed, named with its problem, or a symbol without
    // history. The message is a graphics window, so it comes after the picture is back.
    if (found <= 0) {
      chart_message_text(s, e.file ? n + ": " + e.problem : n + " has no price history.");
      return false;
    }
    entries.push_back(std::move(e));
  }
  return true;
}

// ---------------------------------------------------------- period window

struct PeriodField {
  // The field's place and width in character cells of the window.
  int row, col, width;
};
// The period numbers are 3 characters wide ("  1"), more for a file of
// more than 999 rows.
constexpr PeriodField period_fields[4] = {{3, 15, 3}, {4, 15, 8}, {5, 15, 3}, {6, 15, 8}};
// 999 periods still fit 3 characters; from 1000 on the field is 5 wide.
int period_width(int periods) { return periods > 999 ? 5 : 3; }

}  // namespace

// The period window over a range of trading days: the first and last
// period or date.  True with the chosen dates; false on Esc.
bool period_window(System& s, const std::string& range_first, const std::string& range_last,
                   std::string& first, std::string& last) {
  // The two period numbers are the only state. The date fields are computed from them, and an
  // edited date is turned back into a number, so the number and date rows cannot disagree.
  HelpTopicScope help(s, topic::period);
  const int periods = trading_days_in(range_first, range_last);
  // The whole range is offered at first.
  int p_first = 1, p_last = periods;
  // Narrow enough for the 40 columns of the 320-pixel mode.
  GraphicsWindow w(s, 36, 10);
  char line[80];
  std::snprintf(line, sizeof line, "There are %d periods in the file.", periods);
  w.put(0, 1, line);
  std::snprintf(line, sizeof line, "Range: %s to %s", range_first.c_str(), range_last.c_str());
  w.put(1, 1, line);
  w.put(3, 1, "First period:");
  w.put(4, 1, "First date:");
  w.put(5, 1, "Last period:");
  w.put(6, 1, "Last date:");
  w.put(8, 1, "F10 accept  Esc cancel");
  // Periods count from 1: period 1 adds no days and is range_first itself, period 6 lies five
  // business days later.
  auto date_of = [&](int p) { return add_business_days(range_first, p - 1); };
  auto text_of = [&](int field) -> std::string {
    char b[16];
    switch (field) {
      case 0: std::snprintf(b, sizeof b, "%*d", period_width(periods), p_first); return b;
      case 2: std::snprintf(b, sizeof b, "%*d", period_width(periods), p_last); return b;
      case 1: return p_first == 1 ? range_first : date_of(p_first);
      default: return date_of(p_last);
    }
  };
  auto draw = [&] {
    for (int f = 0; f < 4; ++f)
      w.put(period_fields[f].row, period_fields[f].col, text_of(f));
  };
  const std::string exits{key_set_byte(key::f10), key_set_byte(key::up), key_set_byte(key::down),
                          key_set_byte(key::tab), key_set_byte(key::shift_tab)};
  int at = 0;
  for (;;) {
    // Drawing all four fields on every pass carries an edited number into its date, and the
    // reverse, and puts the kept value back over a rejected entry.
    draw();
    PeriodField pf = period_fields[at];
    // The table holds the narrow width; a number field has to be edited at the width text_of
    // formats it with.
    if (at == 0 || at == 2) pf.width = period_width(periods);
    std::string t = text_of(at);
    const KeyCode k = w.edit(pf.row, pf.col, pf.width, t, true, exits);
    if (k == key::esc) return false;
    bool ok = true;
    if (at == 0 || at == 2) {
      const int p = parse_count(t, pf.width);
      // A number outside 1 to `periods` is ignored without a message: the old value stays, and the
      // key that ended the edit still takes effect.
      if (p >= 1 && p <= periods) (at == 0 ? p_first : p_last) = p;
    } else {
      const bool is_first = at == 1;
      const std::string d = trimmed(t);
      // The text is checked first, so is_business_day is asked only about a valid date.
      if (!is_valid_date_text(d)) {
        chart_message(s, is_first ? chart_string::first_date_invalid : chart_string::last_date_invalid);
        ok = false;
      } else if (!is_business_day(d)) {
        chart_message(s, is_first ? chart_string::first_date_weekend : chart_string::last_date_weekend);
        ok = false;
      } else {
        // The + 1 makes the count a period number: four trading days after range_first is period
        // 5. A date outside the range is moved to its nearest end.
        const int p = std::clamp(trading_days_between(range_first, d) + 1, 1, periods);
        (is_first ? p_first : p_last) = p;
      }
    }
    // After a refused date the same field is edited again, whichever key ended it, so F10 cannot
    // accept over it.
    if (!ok) continue;
    if (k == key::f10 || (k == key::enter && at == 3)) {
      // Equal periods pass, so a range of one day is allowed. This is checked only on accepting,
      // as the fields may be out of order while they are being changed.
      if (p_last < p_first) {
        chart_message(s, chart_string::last_before_first);
        continue;
      }
      first = date_of(p_first);
      last = date_of(p_last);
      return true;
    }
    // Adding 3 modulo 4 is one step back: field 0 goes to 3.
    if (k == key::up || k == key::shift_tab) at = (at + 3) % 4;
    else at = (at + 1) % 4;
  }
}

namespace {

// The price chart of the entries over a period the user chooses.  0 with
// the chart in `out`, 27 cancelled or refused.
int price_chart(System& s, ChartKind kind, int style, const std::vector<std::string>& names,
                ChartSlot& out) {
  // Each step needs the one before it: the located entries give the common range, the range bounds
  // the period window, and its dates go into the request that load_series reads.
  PriceRequest r;
  r.kind = kind;
  r.style = style;
  if (!locate_entries(s, names, r.entries)) return key::esc;
  std::string first, last;
  if (!common_range(r.entries, first, last)) {
    chart_message(s, chart_string::no_common_range);
    return key::esc;
  }
  if (!period_window(s, first, last, r.first_date, r.last_date)) return key::esc;
  const int got = load_series(s, r, out);
  // A negative result ends the chart with no message from here; a positive one is the number of
  // the screen string to show.
  if (got < 0) return key::esc;
  if (got > 0) {
    chart_message(s, got);
    return key::esc;
  }
  return 0;
}

int composition_chart(System& s, const CompositionRequest& r, ChartSlot& out) {
  std::string group;
  // Results are read as in price_chart: 0 for a chart in `out`, negative for a silent end,
  // positive for a message's string number.
  const int got = gather_composition(s, r, out, &group);
  if (got < 0) return key::esc;
  // This test must precede the general one, which would also catch this number and show it without
  // the group. With no group named, the general message is used.
  if (got == chart_string::value_not_positive && !group.empty()) {
    // The message names the group (a short position, a loss) that stops it.
    chart_message_with(s, chart_string::group_not_positive, group);
    return key::esc;
  }
  if (got > 0) {
    chart_message(s, got);
    return key::esc;
  }
  return 0;
}

// A new chart reaches its slot only here, after everything has succeeded; on any other result the
// chart passed in is simply dropped.
int finish(System& s, int result, ChartSlot chart) {
  if (result != 0) return key::esc;
  store_chart(s.charts, choose_chart_slot(s.charts, s.charts.next_region), std::move(chart));
  return 1;
}

}  // namespace

// No item is marked, so Enter chooses nothing and a letter is needed. The result is 0 to 5, or -1
// on Esc, which build_chart turns away.
int choose_chart_kind(System& s) {
  HelpTopicScope help(s, topic::kinds);
  return letter_menu(s, {chart_string::kind_menu, chart_string::kind_menu + 2, 6,
                         chart_string::kind_menu + 1},
                     -1);
}

int build_chart(System& s, int kind_index) {
  // Keeps the cast below within the six kinds and also catches the -1 of a cancelled kind menu.
  if (kind_index < 0 || kind_index > 5) return key::esc;
  const ChartKind kind = static_cast<ChartKind>(kind_index);
  ChartSlot chart;
  if (kind == ChartKind::composition || kind == ChartKind::parts) {
    if (!composition_window(s)) return key::esc;
    int value = -1;
    {
      // The inner block ends this help topic together with the menu.
      HelpTopicScope help(s, topic::values);
      value = letter_menu(s, {chart_string::value_window, chart_string::value_window + 1, 4,
                              chart_string::value_window + 5},
                          s.charts.value_choice);
    }
    if (value < 0) return key::esc;
    // Kept before the chart is built, so the choice is marked next time even if this chart is
    // refused.
    s.charts.value_choice = value;
    CompositionRequest r;
    r.kind = kind;
    // Read only after composition_window has accepted, since that is what stores the settings.
    r.settings = s.charts.composition;
    r.value = value;
    const int got = composition_chart(s, r, chart);
    return finish(s, got, std::move(chart));
  }
  // The style used for the kinds that do not ask for one.
  int style = 2;
  if (kind == ChartKind::price) {
    HelpTopicScope help(s, topic::style);
    style = letter_menu(s, {chart_string::style_window, chart_string::style_window + 1, 4,
                            chart_string::style_window + 5},
                        s.charts.price_style);
    if (style < 0) return key::esc;
    s.charts.price_style = style;
  }
  std::vector<std::string> names;
  if (!securities_window(s, kind, names)) return key::esc;
  const int got = price_chart(s, kind, style, names, chart);
  return finish(s, got, std::move(chart));
}

// Builds a chart without any set-up window, from default settings grouped by symbol and the
// current portfolio alone. The user's own composition settings are neither read nor changed. Item
// 1 charts parts by current value, any other item a composition of cost and value.
int build_quick_chart(System& s, int item) {
  CompositionRequest r;
  r.kind = item == 1 ? ChartKind::parts : ChartKind::composition;
  r.settings = CompositionSettings{};
  r.settings.grouping = 1;  // by symbol
  r.value = item == 1 ? value_current : value_cost_and_value;
  r.only_portfolio = s.portfolio.current_portfolio;
  if (r.only_portfolio < 0) {
    chart_message(s, chart_string::no_group);
    return key::esc;
  }
  ChartSlot chart;
  const int got = composition_chart(s, r, chart);
  return finish(s, got, std::move(chart));
}

// Asks for a new period and loads the same names again. The replacement is built apart and moved
// in at the end, so a cancelled or refused reload leaves the old chart, whose names are read on
// the way, intact.
int reload_chart(System& s, int slot) {
  if (slot < 0 || slot >= chart_slot_count) return key::esc;
  ChartSlot& old = s.charts.slots[static_cast<std::size_t>(slot)];
  // Only charts made from names over a period can be reloaded; a negative `creation` or a
  // composition or parts chart is turned away.
  if (old.creation < 0 || old.kind == ChartKind::composition || old.kind == ChartKind::parts)
    return key::esc;
  ChartSlot chart;
  if (price_chart(s, old.kind, old.style, old.names, chart) != 0) return key::esc;
  // Carried over before the old chart is overwritten, so the reloaded one keeps its region and
  // creation number instead of getting them through store_chart.
  chart.region = old.region;
  chart.creation = old.creation;
  old = std::move(chart);
  return 1;
}

}  // namespace orx
