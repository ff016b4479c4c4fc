// The list loop: its page, cursor and keys; the include flags.
#include "ui/list.h"

#include <algorithm>
#include <string>

#include "core/text.h"
#include "ui/help_topics.h"
#include "ui/screen.h"
#include "ui/state.h"
#include "ui/window.h"

namespace orx {
namespace {

// The four-iterator form of std::equal compares lengths too, so texts of different size are
// unequal and neither is read past its end.
bool same_letters(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return upper(x) == upper(y); });
}

// The whole-page rule: the current entry moves and the page follows it.
bool move_by_whole_pages(ListCursor& c, KeyCode k) {
  // An empty table gives last 0 rather than -1, so every cursor key lands on entry 0.
  const int last = std::max(c.count - 1, 0);
  int current = c.first + c.row;
  switch (k) {
    case key::up: current = std::max(current - 1, 0); break;
    case key::down: current = std::min(current + 1, last); break;
    case key::pgdn: current = std::min(current + c.page_rows, last); break;
    case key::pgup: current = std::max(current - c.page_rows, 0); break;
    case key::home: current = 0; break;
    case key::end: current = last; break;
    default: return false;
  }
  // Integer division drops the remainder: with 15 rows to a page, entry 17 gives first 15 and row
  // 2. The divisor is at least 1 because move_list_cursor clamps the cursor first.
  c.first = current / c.page_rows * c.page_rows;
  c.row = current - c.first;
  return true;
}

bool runs_over_list(ListQuickView which, KeyCode k) {
  switch (which) {
    case ListQuickView::all: return is_function_key(k);
    case ListQuickView::f5_to_f9: return is_f5_to_f9(k);
    case ListQuickView::none: return false;
  }
  return false;
}

}  // namespace

void clamp_list(ListCursor& c) {
  // Must come before the whole-page division below, which a page of 0 rows would break.
  c.page_rows = std::max(c.page_rows, 1);
  if (c.count <= 0) {
    c.count = 0;
    c.first = 0;
    c.row = 0;
    return;
  }
  const int current = std::clamp(c.first + c.row, 0, c.count - 1);
  if (c.paging == ListPaging::whole_pages) {
    c.first = current / c.page_rows * c.page_rows;
    c.row = current - c.first;
    return;
  }
  c.first = std::clamp(c.first, 0, current);
  // The page moves just far enough to show the current entry on its last row: first 0 and row 17
  // with 15 rows give first 3 and row 14.
  if (current - c.first >= c.page_rows) c.first = current - c.page_rows + 1;
  c.row = current - c.first;
}

void show_list_entry(ListCursor& c, int index) {
  if (index < 0 || index >= c.count) return;
  if (index < c.first || index >= c.first + c.page_rows) c.first = index;
  c.row = index - c.first;
  // Under whole_pages the page start set above may not be a multiple of page_rows. The clamp
  // realigns it and keeps the entry: index 17 with 15 rows ends as first 15, row 2.
  clamp_list(c);
}

bool move_list_cursor(ListCursor& c, KeyCode k) {
  clamp_list(c);
  if (c.paging == ListPaging::whole_pages) return move_by_whole_pages(c, k);
  const int last = c.count - 1;
  if (c.paging == ListPaging::rows_only && k != key::up && k != key::down) return false;
  if (c.paging == ListPaging::full_pages && (k == key::pgdn || k == key::pgup)) {
    // In a table shorter than a page, count - page_rows would be negative, so nothing moves, yet
    // the key still counts as handled. With 20 entries and 15 rows, PgDn from first 0 goes to
    // first 5.
    if (c.count >= c.page_rows) {
      c.first = k == key::pgdn ? std::min(c.first + c.page_rows, c.count - c.page_rows)
                               : std::max(c.first - c.page_rows, 0);
      c.row = 0;
    }
    return true;
  }
  switch (k) {
    case key::up:
      if (c.row > 0) --c.row;
      else if (c.first > 0) --c.first;
      return true;
    case key::down:
      // An empty list stops here as well: current() and last are both -1.
      if (c.current() >= last) return true;
      if (c.row < c.page_rows - 1) ++c.row;
      else ++c.first;
      return true;
    case key::pgdn:
      if (c.first + c.page_rows <= last) {
        c.first += c.page_rows;
        // The new page may be short: 20 entries, 15 rows, first 0 and row 9 give first 15 and row
        // 4, the last entry.
        c.row = std::min(c.row, last - c.first);
      } else {
        c.row = std::max(last - c.first, 0);  // the last page: to its last entry
      }
      return true;
    case key::pgup:
      // Tested before first changes, so only a PgUp pressed on the first page sends the cursor to
      // the top; one that arrives there keeps its row.
      if (c.first == 0) c.row = 0;
      c.first = std::max(c.first - c.page_rows, 0);
      return true;
    case key::home:
      c.first = 0;
      c.row = 0;
      return true;
    case key::end:
      c.first = std::max(c.count - c.page_rows, 0);
      c.row = std::max(last - c.first, 0);
      return true;
    default:
      return false;
  }
}

void draw_list_page(UiState& s, const ListCursor& c, const ListRows& rows) {
  // A negative width converted to size_t would ask for an enormous string, hence the floor of 0.
  const std::string blank(static_cast<std::size_t>(std::max(rows.width, 0)), ' ');
  for (int r = 0; r < c.page_rows; ++r) {
    const int index = c.first + r;
    // The count test keeps row 0 of an empty list from being highlighted.
    const bool lit = index < c.count && r == c.row;
    const int fg = lit ? rows.highlight_fg : rows.fg;
    const int bg = lit ? rows.highlight_bg : rows.bg;
    set_colors(s, fg, bg);
    write_at(s, rows.top_row + r, 0, blank);
    if (index >= c.count) {
      if (rows.draw_past_end) rows.draw_past_end(rows.top_row + r);
    } else if (rows.draw_row) {
      rows.draw_row(rows.top_row + r, index, fg, bg);
    }
  }
  set_colors(s, rows.fg, rows.bg);
}

KeyCode run_list(UiState& s, ListCursor& c, const ListRows& rows) {
  auto to_list_window = [&] {
    if (rows.window >= 0) select_window(s, rows.window);
  };
  for (;;) {
    if (rows.count) c.count = rows.count();
    // Handlers and quick-view screens may have changed the table or the cursor, so both are
    // brought into line before read_page and the drawing use them.
    clamp_list(c);
    if (rows.read_page && !rows.read_page(c)) return key::esc;
    to_list_window();
    draw_list_page(s, c, rows);
    if (rows.after_page) {
      rows.after_page(c);
      to_list_window();
    }

    KeyCode k = wait_key(s, {});
    if (k == key::esc || k == key::alt_x) return k;
    // Cursor keys are tried first; on_key gets one only when the paging rule refuses it, such as
    // Home under rows_only.
    if (move_list_cursor(c, k)) continue;
    if (k == key::f4 && rows.find) {
      // The search moves c.row and c.first directly; under whole_pages the clamp of the next round
      // realigns the page.
      if (c.count > 0) find_in_list(s, {}, c.count, c.row, c.first, c.page_rows, rows.find);
      continue;
    }
    if (runs_over_list(rows.quick_view, k)) {
      KeyCode closed = 0;
      {
        // The inner block ends this scope before after_quick_view is called.
        HelpTopicScope keep(s, help_topic(s));
        closed = run_function_key(s, k, 0);
      }
      if (closed == key::alt_x) return key::alt_x;
      // The screen behind the key may change the table: the loop asks again.
      if (rows.after_quick_view && !rows.after_quick_view()) return key::esc;
      continue;
    }
    if (!rows.on_key) continue;
    if (rows.on_key(k, c) == ListAction::leave) return k;
  }
}

bool entry_found(std::string_view key, std::string_view name, std::string_view text) {
  // An empty text matches every entry here, since its zero-length prefix is equal.
  if (key.size() >= text.size() && same_letters(key.substr(0, text.size()), text)) return true;
  // Adding to i avoids the unsigned subtraction name.size() - text.size(), which would wrap when
  // the name is the shorter.
  for (std::size_t i = 0; i + text.size() <= name.size(); ++i)
    if (same_letters(name.substr(i, text.size()), text)) return true;
  return false;
}

bool include_flag_set(ByteView rec, std::size_t offset) { return rec[offset] == 'Y'; }

void set_include_flag(ByteSpan rec, std::size_t offset, bool on) {
  // The blank after NO overwrites the S of an earlier YES.
  put_text(rec, offset, 3, on ? "YES" : "NO ");
}

void toggle_include_flag(ByteSpan rec, std::size_t offset) {
  // All three bytes are compared, so a field holding Y and two blanks becomes YES, not NO.
  set_include_flag(rec, offset, get_text(rec, offset, 3) != "YES");
}

void normalise_include_flag(ByteSpan rec, std::size_t offset) {
  set_include_flag(rec, offset, include_flag_set(rec, offset));
}

bool is_tick_key(KeyCode k) { return k == key::enter || k == 'I' || k == ' '; }

std::string_view include_flag_text(char letter) {
  return letter == 'Y' || letter == 'y' ? "YES" : "NO ";
}

}  // namespace orx
