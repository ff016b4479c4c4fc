// The alert list on disk and in memory, the check that lights the two
// indicators of the top line, and the ALT-A screen with its entry line.
#include "prices/alerts.h"

#include <algorithm>
#include <array>

#include "core/files.h"
#include "core/numbers.h"
#include "portfolio/master_files.h"
#include "portfolio/master_io.h"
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

master::RecordFile info_file(System& s) {
  return master::RecordFile(s, master::portfolio_path(s, "alert.inf"), alert_layout::info_length);
}
master::RecordFile data_file(System& s) {
  return master::RecordFile(s, master::portfolio_path(s, "alert.dat"),
                            static_cast<int>(alert_layout::length));
}

bool blank(ByteView rec, RecordField f) { return field_is_blank(rec, f.offset, f.width); }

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

Bytes new_alert_record() { return blank_record(alert_layout::length); }

double alert_limit(ByteView alert, RecordField slot) { return price_value(alert, slot); }

// ---------------------------------------------------------- files

int load_alerts(System& s) {
  s.prices.alerts.clear();
  master::RecordFile info = info_file(s);
  const int infos = info.record_total();
  if (infos < 0) return -1;
  if (infos == 0) return 0;
  std::optional<Bytes> head = info.read(0);
  if (!head) return -1;
  const int count = std::clamp<int>(get_i16(*head, 0), 0, alert_layout::capacity);
  master::RecordFile data = data_file(s);
  const int total = data.record_total();
  if (total < 0) return -1;
  for (int i = 0; i < std::min(count, total); ++i) {
    std::optional<Bytes> rec = data.read(i);
    if (!rec) return -1;
    s.prices.alerts.push_back(std::move(*rec));
  }
  return 0;
}

int save_alert(System& s, int position) {
  if (position < 0 || position >= static_cast<int>(s.prices.alerts.size())) return -1;
  WriteUnit unit(s);
  if (!unit.began()) return -1;
  master::RecordFile data = data_file(s);
  if (data.write(s.prices.alerts[static_cast<std::size_t>(position)], position) < 0) return -1;
  if (data.close() < 0) return -1;
  return unit.commit();
}

int save_alert_count(System& s) {
  Bytes head = blank_record(alert_layout::info_length);
  put_i16(head, 0, static_cast<std::int16_t>(s.prices.alerts.size()));
  master::RecordFile info = info_file(s);
  if (info.write(head, 0) < 0) return -1;
  return info.close();
}

int append_alert(System& s, const Bytes& alert) {
  if (static_cast<int>(s.prices.alerts.size()) >= alert_layout::capacity) return -1;
  s.prices.alerts.push_back(alert);
  const int n = static_cast<int>(s.prices.alerts.size()) - 1;
  // The record and the count together, or neither.
  WriteUnit unit(s);
  if (!unit.began() || save_alert(s, n) < 0 || save_alert_count(s) < 0 || unit.commit() < 0) {
    s.prices.alerts.pop_back();
    return -1;
  }
  return 0;
}

int delete_alert(System& s, int position) {
  std::vector<Bytes>& a = s.prices.alerts;
  if (position < 0 || position >= static_cast<int>(a.size())) return -1;
  const Bytes gone = a[static_cast<std::size_t>(position)];
  a.erase(a.begin() + position);
  // The records move up and the count shrinks in one unit: a failure keeps
  // the list, on disk and in memory.
  WriteUnit unit(s);
  bool ok = unit.began();
  for (int i = position; ok && i < static_cast<int>(a.size()); ++i) ok = save_alert(s, i) == 0;
  if (!ok || save_alert_count(s) < 0 || unit.commit() < 0) {
    a.insert(a.begin() + position, gone);
    return -1;
  }
  return 0;
}

int write_price_alert(System& s, std::string_view symbol_text, double high, double low) {
  Bytes a = new_alert_record();
  put_text(a, alert_layout::symbol.offset, alert_layout::symbol.width, symbol_text);
  const int i = find_security(s, symbol_text);
  if (i >= 0)
    put_text(a, alert_layout::type.offset, alert_layout::type.width,
             type_code(s.portfolio.master.securities[static_cast<std::size_t>(i)]));
  put_text(a, alert_layout::portfolio.offset, alert_layout::portfolio.width,
           current_portfolio_code(s));
  // Only a limit of at least 0.01 is written; the other side stays blank.
  if (high >= 0.01) put_f64(a, alert_layout::first_limit.offset, high);
  if (low >= 0.01) put_f64(a, alert_layout::second_limit.offset, low);
  if (high < 0.01 && low < 0.01) return 0;
  return append_alert(s, a);
}

void check_price_alerts(System& s) { check_alerts(s); }

// ---------------------------------------------------------- check

void draw_alert_indicators(System& s) {
  paint_indicator(s, action_column, action_text, s.prices.action_lit);
  paint_indicator(s, price_column, price_text, s.prices.price_lit);
}

void check_alerts(System& s) {
  s.prices.action_lit = false;
  s.prices.price_lit = false;
  const double today = date_key(s.app.today);
  const auto& master = s.portfolio.master;
  for (const Bytes& a : s.prices.alerts) {
    if (!blank(a, alert_layout::due_date) &&
        today >= date_key(get_text(a, alert_layout::due_date.offset, 8)))
      s.prices.action_lit = true;
    if (blank(a, alert_layout::portfolio)) continue;
    const std::string code = get_text(a, alert_layout::portfolio.offset, 4);
    const bool has_portfolio = std::any_of(master.portfolios.begin(), master.portfolios.end(),
                                           [&](const PortfolioRecord& p) { return orx::code(p) == code; });
    if (!has_portfolio) continue;
    const std::string sym = get_text(a, alert_layout::symbol.offset, 7);
    const double high = alert_limit(a, alert_layout::first_limit);
    const double low = alert_limit(a, alert_layout::second_limit);
    bool failed = false;
    for (const SecurityRecord& sec : master.securities) {
      if (symbol(sec) != sym) continue;
      const std::optional<Bytes> rec = read_price(s, price_record(sec));
      if (!rec) {
        failed = true;
        break;
      }
      // A security without a price has reached no limit.
      if (field_is_blank(*rec, price_layout::last.offset, 8)) continue;
      const double price = get_f64(*rec, price_layout::last.offset);
      if ((high > 0 && price >= high) || (low > 0 && price <= low)) s.prices.price_lit = true;
    }
    if (failed) break;
  }
  draw_alert_indicators(s);
}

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
    if (k == key::esc || k == key::alt_x || (k >= key::f9 && k <= key::f5)) return k;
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
    if (k == key::esc || k == key::alt_x || (k >= key::f9 && k <= key::f5)) {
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
