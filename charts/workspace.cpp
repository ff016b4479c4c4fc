// The charts workspace's loop and its windows: the moving-average, zoom and
// graphics settings windows, the note at a graphics cursor, the printout.
// Every chart is drawn from its slot (charts/draw.h), so moving, zooming and
// a new mode only draw the slots again.
#include "charts/workspace.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "charts/chart_data.h"
#include "charts/chart_window.h"
#include "charts/charts.h"
#include "charts/draw.h"
#include "charts/graphics.h"
#include "core/files.h"
#include "core/numbers.h"
#include "core/text.h"
#include "platform/png_file.h"
#include "portfolio/master_files.h"
#include "ui/help_topics.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace orx {
namespace {

constexpr int no_chart_printer = 4;

// Null when the index is out of range or the slot is free (creation below 0), so callers must test
// the result before use.
ChartSlot* current(System& s) {
  const int c = s.charts.current_chart;
  if (c < 0 || c >= chart_slot_count) return nullptr;
  ChartSlot& slot = s.charts.slots[static_cast<std::size_t>(c)];
  return slot.creation >= 0 ? &slot : nullptr;
}

int top_color(const System& s) { return s.pc.graphics.mode().colors - 1; }

// The graphics screen with its top line: "Portfolio:" and the current
// portfolio's code (or NONE), "Graphs/Charts".
void open_screen(System& s) {
  enter_graphics(s);
  const std::string code = current_portfolio_code(s);
  const Font& f = slot_font(s, 0);
  // "Portfolio:" starts at pixel 8 and takes 10 cells; the code follows after one blank cell, at 8
  // + 11 * 8 = 96 with an 8-pixel font.
  s.pc.graphics.text(8 + 11 * f.width, 1, code.empty() ? "NONE" : code, f, top_color(s));
}

void clear_plotting_area(System& s) {
  GraphicsAdapter& g = s.pc.graphics;
  const Font& f = slot_font(s, 0);
  // enter_graphics draws its rule at font height + 2, so clearing from the next row keeps the top
  // line and the rule.
  g.fill_rect(0, f.height + 3, g.width() - 1, g.height() - 1, 0);
}

// The chart just built (store_chart made it current): drawn, at the
// front of the drawing order.
void show_new_chart(System& s) {
  const int slot = s.charts.current_chart;
  ChartSlot& c = s.charts.slots[static_cast<std::size_t>(slot)];
  // The region is changed in the slot itself, so the chart stays whole-screen after a later change
  // to a larger mode until it is moved.
  if (!split_regions_allowed(s.charts.mode_index)) c.region = 1;
  draw_chart(s, slot);
  bring_to_front(s.charts, slot);
}

// 1 built; 27 refused or cancelled in its windows; -1 Esc in the kind menu.
int new_chart(System& s) {
  const int kind = choose_chart_kind(s);
  // Only this negative result ends the repeated kind menu in run_workspace; a refused chart
  // returns a positive value and the menu comes again.
  if (kind < 0) return -1;
  if (build_chart(s, kind) != 1) return key::esc;
  show_new_chart(s);
  return 1;
}

bool is_trend_kind(const ChartSlot& c) {
  return c.kind == ChartKind::price || c.kind == ChartKind::high_low_close;
}

int shift_digit_region(KeyCode k) {
  // The position in the string gives the region: '$' is at index 3 and so means region 4. The
  // order is that of the US keyboard's digit row.
  constexpr char shifted[] = "!@#$%^&*(";
  for (int i = 0; i < 9; ++i)
    if (k == shifted[i]) return i + 1;
  return 0;
}

// A number field of a window: the text typed, or -1 when it is no number.
int field_number(const std::string& t) {
  // At most four digits and no sign get through, so stoi can neither throw nor overflow. "  7"
  // gives 7; an empty field gives -1.
  const std::string d = trimmed(t);
  if (d.empty() || d.size() > 4 || d.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::stoi(d);
}

std::string number_text(int n, int width) {
  char b[16];
  std::snprintf(b, sizeof b, "%*d", width, n);
  return b;
}

// M: the method, the periods and the offset, then the average drawn.
void average_window(System& s, int slot) {
  HelpTopicScope help(s, topic::average);
  ChartSlot& c = s.charts.slots[static_cast<std::size_t>(slot)];
  // Counts the points the chart shows, so zooming in lowers the largest period accepted below.
  const int n = static_cast<int>(analysis_series(c).size());
  if (n < 2) {
    chart_message_text(s, "A moving average needs two periods or more.");
    return;
  }
  int method = 0;
  // The suggestion itself must be valid, as periods run from 1 to n - 1: a chart of 6 points
  // starts at 5 instead of 10.
  int periods = std::min(10, n - 1), offset = 0;
  {
    std::vector<std::string> lines;
    for (int i = 0; i <= 6; ++i) lines.push_back(screen_string(s, workspace_string::average_window + i));
    std::size_t cols = 0;
    for (const std::string& l : lines) cols = std::max(cols, l.size());
    GraphicsWindow w(s, static_cast<int>(std::max<std::size_t>(cols, 24)) + 8, 10);
    w.put(0, std::max(0, (w.cols() - static_cast<int>(lines[0].size())) / 2), lines[0]);
    for (int i = 0; i < 3; ++i) w.put(i + 2, 1, lines[static_cast<std::size_t>(i) + 1]);
    // Both fields share a column. Labels start at column 1, so one of length L ends at column L,
    // and L + 2 leaves one blank before the field.
    const int field_col = static_cast<int>(std::max(lines[4].size(), lines[5].size())) + 2;
    w.put(6, 1, lines[4]);
    w.put(7, 1, lines[5]);
    w.put(9, 1, lines[6]);
    std::string p_text = number_text(periods, 3), k_text = number_text(offset, 3);
    w.put(6, field_col, p_text);
    w.put(7, field_col, k_text);
    // The method's letter (Enter keeps A).
    for (;;) {
      for (int i = 0; i < 3; ++i) w.put(i + 2, 1, lines[static_cast<std::size_t>(i) + 1], i == method);
      const KeyCode k = workspace_key(s);
      // Esc also arrives here when ALT-G chose a new graphics mode, which closes this window on
      // the way back to the workspace loop.
      if (k == key::esc) return;
      if (k == key::enter) break;
      // The range test drops 0 and codes above a byte before toupper sees them. Letters A to C
      // become 0 to 2, the values cast to AverageMethod below.
      if (k > 0 && k < 256) {
        const int letter = std::toupper(k) - 'A';
        if (letter >= 0 && letter < 3) {
          method = letter;
          for (int i = 0; i < 3; ++i) w.put(i + 2, 1, lines[static_cast<std::size_t>(i) + 1], i == method);
          break;
        }
      }
    }
    for (;;) {
      if (w.edit(6, field_col, 3, p_text, true, "") == key::esc) return;
      const int p = field_number(p_text);
      if (p >= 1 && p <= n - 1) {
        periods = p;
        break;
      }
      chart_message(s, workspace_string::average_periods);
      // A refused entry is replaced by the last valid number, so the field is edited again from a
      // usable value.
      p_text = number_text(periods, 3);
    }
    for (;;) {
      if (w.edit(7, field_col, 3, k_text, true, "") == key::esc) return;
      const int k = field_number(k_text);
      // field_number gives -1 for anything but digits, so this refuses only unreadable text; an
      // offset has no upper limit here beyond the three-character field.
      if (k >= 0) {
        offset = k;
        break;
      }
      k_text = number_text(offset, 3);
    }
  }  // the window goes before the average is drawn
  if (!draw_moving_average(s, slot, static_cast<AverageMethod>(method), periods, offset))
    chart_message_text(s, "The value axis has no range for this average.");
}

// Z: the first and last period shown, then the chart drawn over them.
void zoom_window(System& s, int slot) {
  HelpTopicScope help(s, topic::zoom);
  ChartSlot& c = s.charts.slots[static_cast<std::size_t>(slot)];
  // The window counts periods from 1 while the slot counts from 0: view_first 10 with 20 points
  // shown is offered as 11 to 30.
  int first = view_first(c) + 1, last = view_first(c) + view_count(c);
  {
    GraphicsWindow w(s, 30, 6);
    char line[64];
    std::snprintf(line, sizeof line, "Periods 1 to %d", c.points);
    w.put(0, 1, line);
    w.put(2, 1, "First period:");
    w.put(3, 1, "Last period:");
    w.put(5, 1, "Enter accepts  Esc cancels");
    std::string a = number_text(first, 3), b = number_text(last, 3);
    w.put(2, 16, a);
    w.put(3, 16, b);
    for (;;) {
      if (w.edit(2, 16, 3, a, true, "") == key::esc) return;
      if (w.edit(3, 16, 3, b, true, "") == key::esc) return;
      const int fa = field_number(a), fb = field_number(b);
      // An unreadable field is -1 and fails too: as the first period it is below 1, as the last it
      // cannot exceed the first. The strict comparison guarantees two points.
      if (fa >= 1 && fb <= c.points && fb > fa) {
        first = fa;
        last = fb;
        break;
      }
      chart_message_text(s, "Choose two periods or more within the chart.");
    }
  }
  // Back to a 0-based start and a count: periods 11 to 30 are stored as 10 and 20.
  c.view_first = first - 1;
  c.view_count = last - first + 1;
  draw_chart(s, slot);
  bring_to_front(s.charts, slot);
}

// T: a note typed at a graphics cursor that the cursor keys move; each
// character takes one cell of the ROM font.
void note(System& s, int slot) {
  HelpTopicScope help(s, topic::note);
  GraphicsAdapter& g = s.pc.graphics;
  const Font& f = slot_font(s, 0);
  const Rect r = region_rect(s.charts.slots[static_cast<std::size_t>(slot)].region, g.width(), g.height());
  int x = r.left + r.width / 2, y = r.top + r.height / 2;
  // Drawn in Xor mode, the underline disappears when drawn a second time at the same place, so
  // calls must come in pairs with x and y unchanged between them. Set mode is restored for the
  // text.
  auto cursor = [&] {
    g.draw_mode = DrawMode::Xor;
    g.line(x, y + f.height - 1, x + f.width - 1, y + f.height - 1, top_color(s));
    g.draw_mode = DrawMode::Set;
  };
  auto blank = [&] { g.fill_rect(x, y, x + f.width - 1, y + f.height - 1, 0); };
  for (;;) {
    cursor();
    const KeyCode k = workspace_key(s);
    // Takes the cursor off before any key acts; a later erase would hit a moved position or a
    // freshly drawn character.
    cursor();
    if (k == key::enter || k == key::esc) return;
    if (k == key::backspace) {
      // Moves first and blanks afterwards, so the cell before the cursor is the one erased. At the
      // left edge the cursor's own cell is blanked.
      x = std::max(r.left, x - 8);
      blank();
    } else if (k == key::left) {
      x = std::max(r.left, x - f.width);
    } else if (k == key::right) {
      // The limit is one cell short of the region's right side, so the whole cell stays inside it.
      x = std::min(r.right() - f.width, x + f.width);
    } else if (k == key::up) {
      y = std::max(r.top, y - f.height);
    } else if (k == key::down) {
      y = std::min(r.bottom() - f.height, y + f.height);
    } else if (k >= 32 && k <= 126) {
      // Clears the cell first, since drawing over an earlier character would leave both visible.
      blank();
      g.text(x, y, std::string(1, static_cast<char>(k)), f, top_color(s));
      // At the right edge x no longer advances, so further characters replace each other in the
      // last cell; there is no wrap to a new row.
      x = std::min(r.right() - f.width, x + f.width);
    }
  }
}

// Kind A's groups: the keys that move through them.
bool scroll_groups(System& s, ChartSlot& c, KeyCode k) {
  const int shown = visible_groups(s, c);
  // The furthest start that still fills the plot: 16 groups with 10 visible give 6. When all of
  // them fit it is 0 and nothing scrolls.
  const int last_first = std::max(0, c.points - shown);
  int to = c.first_group;
  switch (k) {
    case key::up: to -= 1; break;
    case key::down: to += 1; break;
    case key::pgup: to -= shown; break;
    case key::pgdn: to += shown; break;
    case key::home: to = 0; break;
    case key::end: to = last_first; break;
    default: return false;
  }
  // One clamp serves every key: page down from group 4 with 10 visible asks for 14 and gets 6.
  to = std::clamp(to, 0, last_first);
  // A key that changes nothing, such as up at the first group, costs no redraw but still counts as
  // handled.
  if (to != c.first_group) {
    c.first_group = to;
    draw_chart(s, s.charts.current_chart);
  }
  return true;
}

// Must list the same keys as the switch in scroll_groups, which gets only keys that pass this
// test.
bool is_group_key(KeyCode k) {
  return k == key::up || k == key::down || k == key::pgup || k == key::pgdn || k == key::home ||
         k == key::end;
}

// One key of the workspace on the current chart.
void workspace_command(System& s, KeyCode k) {
  ChartSlot* c = current(s);
  if (c == nullptr) return;
  const int slot = s.charts.current_chart;
  const bool price = is_price_chart(*c);
  if (k >= '1' && k <= '9') {
    if (k != '1' && !split_regions_allowed(s.charts.mode_index)) {
      not_available(s);
      return;
    }
    move_current_chart(s, k - '0');
    return;
  }
  if (const int region = shift_digit_region(k)) {
    if (region != 1 && !split_regions_allowed(s.charts.mode_index)) {
      not_available(s);
      return;
    }
    // Set before new_chart, because the region has to be known when the chart is built.
    s.charts.next_region = region;
    new_chart(s);
    return;
  }
  if (is_group_key(k)) {
    if (c->kind != ChartKind::composition) not_available(s);
    else scroll_groups(s, *c, k);
    return;
  }
  const int letter = k > 0 && k < 256 ? std::toupper(k) : 0;
  // Inside this switch, return means the key was dealt with, while break falls through to the
  // not_available window at the end.
  switch (letter) {
    case 'S': next_current_chart(s); return;
    case 'D':
      if (!price) break;
      // The chart is drawn again and brought to the front only when the reload reports 1.
      if (reload_chart(s, slot) == 1) {
        draw_chart(s, slot);
        bring_to_front(s.charts, slot);
      }
      return;
    case 'Z':
      // Volumes (style 3) of a price chart cannot be zoomed, although the other styles can.
      if (!price || (c->kind == ChartKind::price && c->style == 3)) break;
      zoom_window(s, slot);
      return;
    case 'H':
    case 'V':
      if (!price) break;
      draw_grid(s, slot, letter == 'H');
      return;
    case 'M':
      if (!is_trend_kind(*c)) break;
      average_window(s, slot);
      return;
    case 'L':
      if (!is_trend_kind(*c)) break;
      if (!draw_trend_line(s, slot))
        chart_message_text(s, "A trend line needs two periods and a value range.");
      return;
    case 'T': note(s, slot); return;
    case 'P': print_picture(s); return;
    case 'W': save_picture(s); return;
    default:
      // workspace_key returns 0 after a change of scale, which is no command and must not raise
      // the not_available window.
      if (k == 0) return;
      break;
  }
  not_available(s);
}

}  // namespace

void refresh_titles(System& s) {
  const ChartsState& cs = s.charts;
  std::vector<int> drawn_after;
  // Goes from the front chart backwards. A title is drawn only if its region meets none nearer the
  // front, as it would otherwise be written over a covering chart. Covered charts are recorded
  // too, so they still block those behind them.
  for (const int slot : cs.drawing_order) {
    if (slot < 0) continue;
    const ChartSlot& c = cs.slots[static_cast<std::size_t>(slot)];
    if (c.creation < 0) continue;
    if (std::none_of(drawn_after.begin(), drawn_after.end(), [&](int r) { return regions_overlap(r, c.region); }))
      draw_chart_title(s, slot);
    drawn_after.push_back(c.region);
  }
}

// A mode index of -1, meaning none chosen, is refused for every adapter; chart_screens relies on
// this to keep the default mode.
bool mode_allowed(int adapter, int mode_index) {
  switch (adapter) {
    case 0: return mode_index == 0 || mode_index == 1;
    case 1: return mode_index >= 0 && mode_index <= 2;
    case 2: return mode_index == 3;
    case 3: return mode_index == 4;
    default: return false;
  }
}

void bring_to_front(ChartsState& c, int slot) {
  auto& order = c.drawing_order;
  auto at = std::find(order.begin(), order.end(), slot);
  // A slot not yet listed takes the last place, which is -1 because the four entries hold distinct
  // slots and free places stay at the back. From {2, 0, 3, -1}, slot 3 gives {3, 2, 0, -1} and
  // slot 1 gives {1, 2, 0, 3}.
  if (at == order.end()) at = order.end() - 1;
  std::rotate(order.begin(), at, at + 1);
  order[0] = slot;
}

void move_current_chart(System& s, int region) {
  ChartsState& cs = s.charts;
  ChartSlot* c = current(s);
  if (c == nullptr) return;
  c->region = region;
  clear_plotting_area(s);
  draw_chart(s, cs.current_chart);
  bring_to_front(cs, cs.current_chart);
  // Only regions really drawn are collected. With the current chart in region 4, a chart in region
  // 2 is skipped for sharing the top-left quarter, and one in region 7 behind it is still drawn.
  // The loop leaves the drawing order alone.
  std::vector<int> drawn{region};
  for (const int slot : cs.drawing_order) {
    if (slot < 0 || slot == cs.current_chart) continue;
    const ChartSlot& other = cs.slots[static_cast<std::size_t>(slot)];
    if (other.creation < 0) continue;
    const bool hidden = std::any_of(drawn.begin(), drawn.end(),
                                    [&](int r) { return regions_overlap(r, other.region); });
    if (hidden) continue;
    draw_chart(s, slot);
    drawn.push_back(other.region);
  }
}

void next_current_chart(System& s) {
  ChartsState& cs = s.charts;
  if (chart_count(cs) < 2) return;
  // Starts after the current slot and wraps round, skipping free slots: from slot 3 it tries 0
  // first.
  for (int step = 1; step <= chart_slot_count; ++step) {
    const int slot = (cs.current_chart + step) % chart_slot_count;
    if (cs.slots[static_cast<std::size_t>(slot)].creation < 0) continue;
    cs.current_chart = slot;
    draw_chart(s, slot);
    bring_to_front(cs, slot);
    return;
  }
}

void redraw_workspace(System& s) {
  ChartsState& cs = s.charts;
  clear_plotting_area(s);
  // Painted from the back of the order to its front, so the most recently drawn chart ends up on
  // top where regions overlap.
  for (auto it = cs.drawing_order.rbegin(); it != cs.drawing_order.rend(); ++it) {
    if (*it < 0) continue;
    ChartSlot& c = cs.slots[static_cast<std::size_t>(*it)];
    if (c.creation < 0) continue;
    if (!split_regions_allowed(cs.mode_index)) c.region = 1;
    draw_chart(s, *it);
  }
}

int graphics_settings_window(System& s) {
  ChartsState& cs = s.charts;
  if (cs.in_settings) return 0;
  // While this is set, workspace_key returns ALT-G as a plain key instead of opening a second
  // settings window.
  cs.in_settings = true;
  // The choices are edited in copies; Esc leaves the state as it was, and only accepting writes
  // them back.
  bool log = cs.log_scale;
  int mode = cs.mode_index;
  int result = 0;
  {
    GraphicsWindow w(s, 36, 12);
    w.put(0, 7, "GRAPHICS SETTINGS");
    w.put(2, 1, "Value axis:");
    w.put(6, 1, "Graphics mode:");
    w.put(11, 1, "F10 accept  Esc cancel");
    auto draw = [&] {
      w.put(3, 2, "A  Linear", !log);
      w.put(4, 2, "B  Logarithmic", log);
      // Rows are packed but letters stay tied to the mode index: an adapter allowing only mode 3
      // shows a single line, F, on row 7.
      for (int m = 0, row = 7; m < graphics_mode_count; ++m) {
        if (!mode_allowed(cs.driver.adapter, m)) continue;
        const GraphicsMode& gm = graphics_mode(m);
        char b[40];
        std::snprintf(b, sizeof b, "%c  %dx%d, %d colours", 'C' + m, gm.width, gm.height, gm.colors);
        w.put(row++, 2, b, m == mode);
      }
    };
    for (;;) {
      draw();
      const KeyCode k = workspace_key(s);
      if (k == key::esc) break;
      if (k == key::f10 || k == key::enter) {
        if (mode != cs.mode_index) {
          // chosen_mode is kept besides mode_index because install_graphics_driver resets the
          // latter the next time the charts screen opens.
          cs.mode_index = cs.chosen_mode = mode;
          cs.reopen = true;
          result = 2;
        }
        if (log != cs.log_scale) {
          cs.log_scale = log;
          cs.redraw = true;
          // A new mode outranks a new scale in the result, since reopening the workspace draws
          // every chart again anyway.
          if (result == 0) result = 1;
        }
        break;
      }
      if (k <= 0 || k > 255) continue;
      const int letter = std::toupper(k) - 'A';
      if (letter == 0 || letter == 1) log = letter == 1;
      else if (letter >= 2 && letter < 2 + graphics_mode_count && mode_allowed(cs.driver.adapter, letter - 2))
        mode = letter - 2;
    }
  }
  cs.in_settings = false;
  return result;
}

KeyCode not_available(System& s) {
  // The title, the two lines of text and, after a blank row, the prompt;
  // each wrapped to the widest window the graphics mode allows.
  const int widest = GraphicsWindow::widest(s) - 2;
  std::vector<std::string> lines;
  for (int i = 0; i < 4; ++i) {
    // Adds the blank row that sets the prompt, the fourth string, apart from the text.
    if (i == 3) lines.emplace_back();
    for (std::string& l : wrapped_lines(screen_string(s, workspace_string::not_available + i), widest))
      lines.push_back(std::move(l));
  }
  std::size_t cols = 0;
  for (const std::string& l : lines) cols = std::max(cols, l.size());
  GraphicsWindow w(s, static_cast<int>(cols) + 2, static_cast<int>(lines.size()));
  for (std::size_t i = 0; i < lines.size(); ++i)
    w.put(static_cast<int>(i), std::max(0, (w.cols() - static_cast<int>(lines[i].size())) / 2), lines[i]);
  // The key that closes the window is returned, but workspace_command ignores it, so it does not
  // also act as a command.
  return workspace_key(s);
}

int print_picture(System& s) {
  HelpTopicScope help(s, topic::print);
  if (s.settings.graph_printer == no_chart_printer) {
    chart_message_text(s, "No chart printer is chosen (ALT-P).");
    return -1;
  }
  std::vector<std::uint8_t> png;
  std::string why;
  if (encode_png(s.pc.graphics, png, &why, PngShape::screen) != 0) {
    chart_message_text(s, "The picture cannot be printed: " + why);
    return -1;
  }
  const int port = std::clamp(s.settings.printer_port, 0, printer_port_count - 1);
  std::string name = "Printer Port 0";
  // Ports count from 0 while the name counts from 1: port 0 becomes "Printer Port 1".
  name.back() = static_cast<char>('1' + port);
  // One picture, one job: a print command gets the PNG alone, a printer
  // file has a numbered PNG of its own written beside it.
  while (s.pc.printers.print_document(port, png, ".png") != 0) {
    s.files.dos_error = 0;
    // Any answer but 'C' tries again with the same PNG, which was encoded once before the loop.
    if (file_error_dialog(static_cast<CoreState&>(s), true, name, "Printer not ready") == 'C') return -1;
  }
  return 0;
}

int save_picture(System& s) {
  std::vector<std::uint8_t> png;
  std::string why;
  if (encode_png(s.pc.graphics, png, &why, PngShape::screen) == 0) {
    for (int n = 1; n <= 999; ++n) {
      char name[16];
      std::snprintf(name, sizeof name, "CHART%03d.PNG", n);
      DataFile f;
      set_file_name(f, s.settings.report_dir, name);
      // 1 means the name is taken and the next number is tried; 0 means it is free. Any other
      // result is an error that ends the search.
      const int there = file_exists(s, f, true);
      if (there == 1) continue;
      if (there == 0) {
        f.record_length = static_cast<int>(png.size());
        // The close counts as part of the save: success is reported only when creating, writing
        // and closing have all worked.
        if (open_create(s, f, true) == 0 && write_record(s, f, png, 0, true) == 0 && close_file(s, f, true) == 0) {
          chart_message_with(s, workspace_string::picture_saved, f.name);
          return 0;
        }
      }
      why = file_error_message(s, f);
      // The error is said below; a file begun is not left half written.
      release_file(s, f);
      // Removes the file only if the name was free beforehand, so a picture that was already there
      // is not deleted.
      if (there == 0) static_cast<void>(remove_file(s, f, true));
      break;
    }
    // An empty reason here means the loop ran through all the numbers; a failed encoding has left
    // its own text.
    if (why.empty()) why = "CHART001.PNG to CHART999.PNG are all taken";
  }
  chart_message_with(s, workspace_string::picture_not_saved, why);
  return -1;
}

int run_workspace(System& s, int item) {
  ChartsState& cs = s.charts;
  cs.reopen = cs.redraw = false;
  // The drawing order of the charts there are, oldest at the back.
  cs.drawing_order = {-1, -1, -1, -1};
  for (int i = 0; i < chart_slot_count; ++i)
    if (cs.slots[static_cast<std::size_t>(i)].creation >= 0) cs.drawing_order[static_cast<std::size_t>(i)] = i;
  std::sort(cs.drawing_order.begin(), cs.drawing_order.end(), [&](int a, int b) {
    const int ca = a < 0 ? -1 : cs.slots[static_cast<std::size_t>(a)].creation;
    const int cb = b < 0 ? -1 : cs.slots[static_cast<std::size_t>(b)].creation;
    // Newest first. Free places compare as -1 and sort to the end, where bring_to_front expects
    // them.
    return ca > cb;
  });
  cs.next_region = 1;
  open_screen(s);
  redraw_workspace(s);  // charts laid out before (none from the menu)
  // Compared again at the end: a changed counter means a chart was built during this run, whatever
  // is on screen by then.
  const int first_creation = cs.creation_counter;
  auto first_chart = [&] {
    if (item == 0) {
      // The kind menu again after a refused chart, until Esc.
      while (chart_count(cs) == 0 && !cs.reopen)
        if (new_chart(s) < 0) return;
    } else if (build_quick_chart(s, item) == 1) {
      show_new_chart(s);
    }
  };
  first_chart();
  // The current chart and the count when the titles were last marked.
  int titled_chart = -1, titled_count = 0;
  for (;;) {
    if (cs.reopen) {
      // A new graphics mode: the workspace starts again in it.
      cs.reopen = cs.redraw = false;
      leave_graphics(s);
      open_screen(s);
      redraw_workspace(s);
      if (chart_count(cs) == 0) {
        // The lambda captures item by reference, so this makes it offer the kind menu instead of
        // the composition chart. The continue is needed because another mode change may have been
        // asked for in that menu.
        item = 0;
        first_chart();
        continue;
      }
    }
    if (cs.redraw) {
      cs.redraw = false;
      redraw_workspace(s);
    }
    if (chart_count(cs) == 0) break;
    // Titles need marking again only when the current chart or the number of charts changes, as
    // the highlight depends on both.
    if (cs.current_chart != titled_chart || chart_count(cs) != titled_count) {
      refresh_titles(s);
      titled_chart = cs.current_chart;
      titled_count = chart_count(cs);
    }
    const KeyCode k = workspace_key(s);
    // Must precede the Esc test: a new mode reaches this point as Esc, and would otherwise close
    // the workspace instead of reopening it.
    if (cs.reopen || cs.redraw) continue;
    if (k == key::esc) break;
    workspace_command(s, k);
  }
  leave_graphics(s);
  return cs.creation_counter != first_creation ? 1 : key::esc;
}

}  // namespace orx
