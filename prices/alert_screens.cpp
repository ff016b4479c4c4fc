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
  // The window's texts; an edit's row 20 goes with the clearing.
  auto draw_texts = [&] {
    set_colors(s, normal_colors);
    clear_window(s);
    write_at(s, 1, 0, screen_string(s, price_string::alerts_title));
    write_at(s, 3, 1, screen_string(s, price_string::alerts_headings));
    write_at(s, 17, 1, screen_string(s, price_string::alerts_keys));
  };
  draw_texts();
  ListCursor c;
  c.page_rows = page_rows;
  ListRows rows;
  rows.top_row = 5;
  rows.width = 80;
  rows.fg = 15;
  rows.bg = 5;
  rows.highlight_fg = 15;
  rows.highlight_bg = 0;
  rows.quick_view = ListQuickView::none;
  rows.count = [&] { return static_cast<int>(s.prices.alerts.size()); };
  rows.draw_row = [&](int row, int i, int fg, int bg) {
    draw_record_fields(s, row, fg, bg, s.prices.alerts[static_cast<std::size_t>(i)], alert_fields);
  };
  rows.draw_past_end = [&](int row) {
    set_colors(s, normal_colors);
    write_at(s, row, 0, std::string(80, ' '));
  };
  rows.find = [&](std::string_view text, int i) {
    const Bytes& a = s.prices.alerts[static_cast<std::size_t>(i)];
    // Letters compare without regard to case, as in every list.
    return entry_found({}, get_text(a, 0, alert_layout::action.offset + alert_layout::action.width),
                       text)
               ? 0
               : 1;
  };
  // F5 to F9 leave the list with their key.
  rows.on_key = [&](KeyCode& k, ListCursor& at) {
    if (is_f5_to_f9(k)) return ListAction::leave;
    if (k == key::f2 && at.count < alert_layout::capacity) {
      Bytes rec = new_alert_record();
      if (edit_alert(s, rec, at.count) == key::f2 && append_alert(s, rec) == 0) {
        at.count = static_cast<int>(s.prices.alerts.size());
        show_list_entry(at, at.count - 1);
      }
      draw_texts();
    } else if (k == key::f3 && at.current() >= 0) {
      Bytes rec = s.prices.alerts[static_cast<std::size_t>(at.current())];
      if (edit_alert(s, rec, at.current()) == key::f2) {
        s.prices.alerts[static_cast<std::size_t>(at.current())] = rec;
        save_alert(s, at.current());
      }
      draw_texts();
    } else if (k == key::alt_d && at.current() >= 0) {
      delete_alert(s, at.current());
    }
    return ListAction::stay;
  };
  const KeyCode result = run_list(s, c, rows);
  pop_help_topic(s);
  w.close();
  check_alerts(s);
  return result;
}

}  // namespace orx
