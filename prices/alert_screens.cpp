// The price alerts on the screen: the two indicators of the top line and
// the ALT-A list with its entry line.
#include "prices/alert_screens.h"

#include <algorithm>
#include <array>

#include "core/numbers.h"
#include "portfolio/master_files.h"
#include "prices/alerts.h"
#include "prices/current_prices.h"
#include "ui/edit.h"
#include "ui/help_topics.h"
#include "ui/list.h"
#include "ui/list_search.h"
#include "ui/message_box.h"
#include "ui/screen.h"
#include "ui/texts.h"
#include "ui/window.h"

namespace orx {

namespace {

constexpr int page_rows = 10;
constexpr int action_column = 66;
constexpr int price_column = 73;
constexpr std::string_view action_text = " Action ";
constexpr std::string_view price_text = " Price ";

// The entry line's fields: offset, length, screen column, format.
constexpr std::array<FieldSpec, 7> alert_fields{{
    {0, 8, 1, 1}, {8, 7, 10, 0}, {15, 2, 19, 0}, {19, 4, 23, 0},
    {23, 11, 28, 6}, {34, 11, 40, 6}, {45, 26, 52, 0}}};

// Paints one indicator: lit in 15 on 9 (colour) or 0 on 7, else the
// top line's own colours.
void paint_indicator(System& s, int column, std::string_view text, bool lit) {
  if (!lit) {
    write_top_line(s, column, std::string(text.size(), ' '));
    return;
  }
  const std::uint8_t attr = color_mode(s) ? 0x9F : 0x70;
  std::vector<Cell>& copy = s.windows.top_line_copy;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int col = column + static_cast<int>(i);
    s.pc.video.put(0, col, static_cast<std::uint8_t>(text[i]), attr);
    // A saved top line gets the indicator too, so that restoring it does
    // not bring back the old state.
    if (copy.size() == static_cast<std::size_t>(VideoMemory::cols))
      copy[static_cast<std::size_t>(col)] = Cell{static_cast<std::uint8_t>(text[i]), attr};
  }
}

}  // namespace

void draw_alert_indicators(System& s) {
  paint_indicator(s, action_column, action_text, s.prices.action_lit);
  paint_indicator(s, price_column, price_text, s.prices.price_lit);
}

void check_alerts(System& s) {
  evaluate_alerts(s);
  draw_alert_indicators(s);
}

void check_price_alerts(System& s) { check_alerts(s); }

// ---------------------------------------------------------- screens

KeyCode edit_alert(System& s, Bytes& rec, int /*position*/) {
  Bytes copy = rec;
  draw_record_fields(s, 20, 15, 5, copy, alert_fields);
  int field = 0;
  const std::string exits = make_key_set({key::f2, key::f5, key::f6, key::f7, key::f8, key::f9,
                                          key::alt_x, key::tab, key::shift_tab});
  for (;;) {
    const FieldSpec& f = alert_fields[static_cast<std::size_t>(field)];
    int moved = field;
    const KeyCode k = edit_record_field(s, f.format, 20, f.column, f.offset, f.length, 15, 5, copy,
                                        exits, true, false, moved, 0, 6);
    if (k == key::f2) {
      rec = copy;
      return k;
    }
    if (k == key::esc || k == key::alt_x || is_f5_to_f9(k)) return k;
    field = moved == field ? (field + 1) % 7 : moved;
  }
}

KeyCode alert_list(System& s) {
  if (load_alerts(s) < 0) return key::esc;
  push_help_topic(s, help_alerts);
  ScopedWindow w(s);
  w.open(true, 1, 0, 80, 23, Border::none);
  clear_window(s);
  ListCursor c;
  c.page_rows = page_rows;
  KeyCode result = key::esc;
  for (;;) {
    c.count = static_cast<int>(s.prices.alerts.size());
    clamp_list(c);
    clear_window(s);
    write_at(s, 1, 0, screen_string(s, price_string::alerts_title));
    write_at(s, 3, 1, screen_string(s, price_string::alerts_headings));
    write_at(s, 17, 1, screen_string(s, price_string::alerts_keys));
    for (int r = 0; r < page_rows; ++r) {
      const int i = c.first + r;
      if (i >= c.count) break;
      const bool hl = r == c.row;
      set_colors(s, 15, hl ? 0 : 5);
      write_at(s, 5 + r, 0, std::string(80, ' '));
      draw_record_fields(s, 5 + r, 15, hl ? 0 : 5, s.prices.alerts[static_cast<std::size_t>(i)],
                         alert_fields);
      set_colors(s, normal_colors);
    }
    const KeyCode k = wait_key(s, "");
    if (move_list_cursor(c, k)) continue;
    if (k == key::esc || k == key::alt_x || is_f5_to_f9(k)) {
      result = k;
      break;
    }
    if (k == key::f2 && c.count < alert_layout::capacity) {
      Bytes rec = new_alert_record();
      if (edit_alert(s, rec, c.count) == key::f2 && append_alert(s, rec) == 0) {
        c.count = static_cast<int>(s.prices.alerts.size());
        show_list_entry(c, c.count - 1);
      }
    } else if (k == key::f3 && c.current() >= 0) {
      Bytes rec = s.prices.alerts[static_cast<std::size_t>(c.current())];
      if (edit_alert(s, rec, c.current()) == key::f2) {
        s.prices.alerts[static_cast<std::size_t>(c.current())] = rec;
        save_alert(s, c.current());
      }
    } else if (k == key::alt_d && c.current() >= 0) {
      delete_alert(s, c.current());
    } else if (k == key::f4 && c.count > 0) {
      std::vector<std::string> texts;
      for (const Bytes& a : s.prices.alerts)
        texts.push_back(get_text(a, 0, alert_layout::action.offset + alert_layout::action.width));
      find_in_list(s, texts, c.count, c.row, c.first, page_rows, {});
    }
  }
  pop_help_topic(s);
  w.close();
  check_alerts(s);
  return result;
}

}  // namespace orx
