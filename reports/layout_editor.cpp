// The column layout editor (with its title and header editing) and the
// grouping window of the report writer.
//
// The editor's screen, 80 by 23 without a frame:
//   rows 1-2   two of the five title lines
//   rows 5-7   the three header lines from the scroll offset, 78 wide
//   row 8      the layout cursor
//   rows 12-21 the field catalogue in three list columns 26 apart (name,
//              and the width 20 to the right), one highlighted
#include <algorithm>
#include <cctype>

#include "reports/report_writer.h"
#include "ui/edit.h"
#include "ui/help_topics.h"
#include "ui/keys.h"
#include "ui/message_box.h"
#include "ui/screen.h"
#include "ui/texts.h"
#include "ui/window.h"

namespace orx {

namespace {

// The editor's two key lines and the grouping window's.
constexpr int layout_keys_row = 10;
constexpr int layout_finish_keys_row = 22;
constexpr int view_width = 78;
constexpr int max_cursor = 78;
// Cursor and scroll both count from zero and their sum is the layout position, so the furthest
// position the keys can reach is 172 + 78 = 250.
constexpr int max_scroll = 172;
constexpr int list_rows = 10;
constexpr int list_first_row = 12;
constexpr int list_spacing = 26;
constexpr int header_first_row = 5;
constexpr int cursor_row = 8;
constexpr int highlight_fg = 15;
constexpr int highlight_bg = 4;

void message(System& s, int n) { message_box_wait(s, n, ui_string::press_a_key); }

std::string exit_set(std::initializer_list<KeyCode> keys) {
  std::string out;
  for (KeyCode k : keys) out += static_cast<char>(k);
  return out;
}

// Holds only what is on view: which list is active, how far each is scrolled, and where the cursor
// stands. The layout itself lives in the report state and is changed there at once, so nothing is
// copied back when the editor ends.
class LayoutEditor {
 public:
  // Members are initialised in declaration order, so entries_ has already taken over the vector
  // when its size is read for per_column_. Thirty entries give three lists of ten.
  LayoutEditor(System& s, std::vector<CatalogueEntry> entries)
      : s_(s), entries_(std::move(entries)), per_column_(static_cast<int>(entries_.size()) / 3) {}

  // Starts from an empty layout each time, redraws before each key, and returns F10 to accept or
  // Esc to abandon. Alt-X is reported as Esc too.
  int run() {
    clear_layout(s_.reports);
    for (;;) {
      draw();
      const KeyCode k = read_key_code(s_);
      switch (k) {
        case key::enter: add(); break;
        case key::alt_d: delete_column_at(s_.reports, scroll_ + cursor_); break;
        // Blanks the header text along with the columns, since the captions stand in it. The flag
        // is updated last so that it sees the emptied column list.
        case key::alt_b:
          for (std::string& h : s_.reports.headers) h.assign(layout_width, ' ');
          s_.reports.columns.clear();
          update_market_value_flag(s_.reports);
          break;
        case key::up: move_list(-1); break;
        case key::down: move_list(1); break;
        case key::tab: list_ = (list_ + 1) % 3; break;
        // Adding 2 modulo 3 is one step back without a negative remainder: list 0 goes to 2, and 2
        // to 1.
        case key::shift_tab: list_ = (list_ + 2) % 3; break;
        case key::left: move_layout(-1); break;
        case key::right: move_layout(1); break;
        case key::home: cursor_ = scroll_ = 0; break;
        case key::end:
          cursor_ = max_cursor;
          scroll_ = max_scroll;
          break;
        case key::shift_f3: edit_titles(); break;
        case key::f3: edit_headers(); break;
        case key::f10:
          // An empty layout can't be accepted; the message is shown and the loop goes on.
          if (!s_.reports.columns.empty()) return key::f10;
          message(s_, report_string::no_column);
          break;
        case key::esc:
        case key::alt_x: return key::esc;
        default: break;
      }
    }
  }

 private:
  // The catalogue is stored list after list. With 40 entries per list, list 1 scrolled by 5 with
  // row 3 lit gives 40 + 5 + 3 = 48.
  int entry_index(int list) const { return list * per_column_ + top_[list] + row_[list]; }

  void draw() {
    ReportsState& r = s_.reports;
    set_colors(s_, normal_colors);
    clear_window(s_);
    write_at(s_, 1, 1, r.titles[static_cast<std::size_t>(title_top_)]);
    write_at(s_, 2, 1, r.titles[static_cast<std::size_t>(title_top_ + 1)]);
    // Each header must be at least scroll_ characters long, because substr throws when its start
    // lies past the end.
    for (int i = 0; i < header_line_count; ++i)
      write_at(s_, header_first_row + i, 1,
               r.headers[static_cast<std::size_t>(i)].substr(static_cast<std::size_t>(scroll_), view_width));
    write_at(s_, cursor_row, 1 + cursor_, "^");
    write_at(s_, layout_keys_row, 1, screen_string(s_, report_string::layout_keys));
    write_at(s_, layout_finish_keys_row, 1, screen_string(s_, report_string::layout_finish_keys));
    for (int c = 0; c < 3; ++c) {
      // The second condition ends a list that has fewer than ten entries left, so it doesn't run
      // on into the next list's entries.
      for (int i = 0; i < list_rows && top_[c] + i < per_column_; ++i) {
        const CatalogueEntry& e = entries_[static_cast<std::size_t>(c * per_column_ + top_[c] + i)];
        const bool lit = c == list_ && i == row_[c];
        if (lit) set_colors(s_, highlight_fg, highlight_bg);
        std::string text = e.name;
        if (!e.blank()) {
          // Names are cut or padded to 20 so that the widths line up.
          text.resize(20, ' ');
          text += std::to_string(e.width);
        }
        // The fixed 24 characters make the highlight an even bar and leave two blanks before the
        // next list, 26 further on.
        text.resize(24, ' ');
        write_at(s_, list_first_row + i, 1 + c * list_spacing, text);
        if (lit) set_colors(s_, normal_colors);
      }
    }
    move_cursor(s_, cursor_row, 1 + cursor_);
  }

  void add() {
    // Empty lists have no entry under the highlight, so the index below must not be used.
    if (per_column_ == 0) return;
    const CatalogueEntry& e = entries_[static_cast<std::size_t>(entry_index(list_))];
    if (e.blank()) return;
    // Kept from before the cursor moves, because the new scroll offset is worked out from where
    // the column was placed.
    const int p = scroll_ + cursor_;
    switch (add_column(s_.reports, e, p)) {
      case ColumnResult::too_far: message(s_, report_string::column_too_far); return;
      case ColumnResult::overlaps: message(s_, report_string::column_overlaps); return;
      case ColumnResult::added: break;
    }
    // Steps past the column and one blank, ready for the next: a width of 10 added at cursor 5
    // leaves the cursor at 16.
    cursor_ += e.width + 1;
    if (cursor_ > max_cursor) {
      cursor_ = max_cursor;
      // Scrolls so that the pinned cursor still stands one blank past the column. With p = 70 and
      // a width of 12 within caption_chars, the scroll is 70 + 12 - 77 = 5, and 5 + 78 = 83 = 70 +
      // 12 + 1. A width above caption_chars counts only as that many.
      scroll_ = std::clamp(p + std::min(e.width, caption_chars) - 77, 0, max_scroll);
    }
  }

  // Moves the highlight inside the visible rows first and scrolls only at their edge. With 12
  // entries and row 9 lit, two more steps down raise top to 2, then 2 + 9 + 1 = 12 stops it.
  void move_list(int step) {
    int& row = row_[list_];
    int& top = top_[list_];
    if (step < 0) {
      if (row > 0) --row;
      else if (top > 0) --top;
    } else if (top + row + 1 < per_column_) {
      if (row < list_rows - 1) ++row;
      else ++top;
    }
  }

  // The cursor travels across the view before the view scrolls, so each step changes the layout
  // position by one until either end.
  void move_layout(int step) {
    if (step < 0) {
      if (cursor_ > 0) --cursor_;
      else if (scroll_ > 0) --scroll_;
    } else {
      if (cursor_ < max_cursor) ++cursor_;
      else if (scroll_ < max_scroll) ++scroll_;
    }
  }

  // The five title lines, two at a time on rows 1 and 2.
  void edit_titles() {
    int line = 0;
    const std::string exits = exit_set({key::up, key::down, key::f10, key::alt_x});
    for (;;) {
      title_top_ = std::min(line, title_line_count - 2);
      draw();
      std::string& t = s_.reports.titles[static_cast<std::size_t>(line)];
      int cursor = 0;
      const KeyCode k = edit_line(s_, 1 + line - title_top_, 1, title_line_chars, cursor,
                                  EditType::any, false, false, t, ' ',
                                  static_cast<std::uint8_t>(highlight_bg << 4 | highlight_fg), "",
                                  exits);
      // Titles keep their fixed length whatever length the edit left.
      t.resize(title_line_chars, ' ');
      // Any other ending key, Enter included, falls through to the moves below and goes down one
      // line.
      if (k == key::esc || k == key::alt_x || k == key::f10) break;
      if (k == key::up) line = std::max(0, line - 1);
      else line = std::min(title_line_count - 1, line + 1);
    }
    // The main screen always shows the first two titles again.
    title_top_ = 0;
  }

  // The header lines: typing over them, Ins and Del moving the columns.
  void edit_headers() {
    int line = 0;
    for (;;) {
      draw();
      // draw leaves the cursor on the caret's row, so it has to be moved to the header line
      // afterwards.
      move_cursor(s_, header_first_row + line, 1 + cursor_);
      const KeyCode k = read_key_code(s_);
      const int x = scroll_ + cursor_;
      std::string& h = s_.reports.headers[static_cast<std::size_t>(line)];
      if (k == key::f10 || k == key::esc || k == key::alt_x) return;
      if (k == key::enter || k == key::down) line = std::min(header_line_count - 1, line + 1);
      else if (k == key::up) line = std::max(0, line - 1);
      else if (k == key::left) move_layout(-1);
      else if (k == key::right) move_layout(1);
      else if (k == key::home) cursor_ = scroll_ = 0;
      else if (k == key::end) {
        cursor_ = max_cursor;
        scroll_ = max_scroll;
      } else if (k == key::ins) {
        // Takes the position but no line, so it acts on the layout as a whole; a refusal is
        // reported as an overlap.
        if (!insert_layout_blank(s_.reports, x)) message(s_, report_string::column_overlaps);
      } else if (k == key::del) {
        if (!delete_layout_position(s_.reports, x)) message(s_, report_string::inside_column);
      } else if (k >= 32 && k < 256) {
        h.resize(layout_width, ' ');
        h[static_cast<std::size_t>(x)] = static_cast<char>(k);
        move_layout(1);
      }
    }
  }

  System& s_;
  std::vector<CatalogueEntry> entries_;
  int per_column_ = 0;
  int list_ = 0;
  // First visible entry of each list; together with row_ it stays below per_column_, so each list
  // remembers its place when Tab leaves it.
  std::array<int, 3> top_{};
  std::array<int, 3> row_{};
  int cursor_ = 0;
  int scroll_ = 0;
  // Nonzero only while the titles are being edited.
  int title_top_ = 0;
};

}  // namespace

int column_layout_editor(System& s, std::string_view catalogue_name) {
  auto entries = load_catalogue(s, catalogue_name);
  // A catalogue that can't be loaded looks like a cancel to the caller, and no window is opened.
  if (!entries) return key::esc;
  HelpTopicScope topic(s, layout_topic);
  ScopedWindow win(s);
  win.open(true, 1, 0, 80, 23, Border::blank);
  LayoutEditor e(s, std::move(*entries));
  return e.run();
}

// Lets the user number the five kinds and stores, for each level, the index of the kind that
// carries its number. Returns F10 when levels were stored, otherwise Esc.
int grouping_window(System& s) {
  static constexpr const char* kinds[group_kind_count] = {"Broker", "Portfolio", "Symbol",
                                                          "Symbol Type", "Brokerage Account"};
  HelpTopicScope topic(s, grouping_topic);
  ReportsState& r = s.reports;
  // Cleared before any key is read, so Esc leaves no grouping and levels not filled in below stay
  // at -1.
  for (int l = 0; l < group_level_count; ++l)
    r.options[static_cast<std::size_t>(first_group_level_index + l)] = -1;
  // One character per kind: the level digit typed against it, or a blank for none.
  std::array<char, group_kind_count> entry;
  entry.fill(' ');
  int at = 0;
  ScopedWindow win(s);
  win.open(true, 5, 5, 28, 13, Border::single_line);
  for (;;) {
    set_colors(s, normal_colors);
    clear_window(s);
    for (int i = 0; i < group_kind_count; ++i) {
      write_at(s, 2 * i + 1, 2, kinds[i]);
      if (i == at) set_colors(s, highlight_fg, highlight_bg);
      write_at(s, 2 * i + 1, 19, std::string(1, entry[static_cast<std::size_t>(i)]));
      set_colors(s, normal_colors);
    }
    write_at(s, 2 * group_kind_count + 1, 2, screen_string(s, report_string::grouping_keys));
    move_cursor(s, 2 * at + 1, 19);
    const KeyCode k = read_key_code(s);
    if (k == key::esc || k == key::alt_x) return key::esc;
    // Adding the count less one steps back with wrap-around, from kind 0 to kind 4.
    if (k == key::up) at = (at + group_kind_count - 1) % group_kind_count;
    else if (k == key::down || k == key::enter) at = (at + 1) % group_kind_count;
    else if (k >= '1' && k <= '5') entry[static_cast<std::size_t>(at)] = static_cast<char>(k);
    else if (k == ' ' || k == key::backspace || k == key::del) entry[static_cast<std::size_t>(at)] = ' ';
    else if (k == key::f10) {
      if (std::find(entry.begin(), entry.end(), '1') == entry.end()) {
        message(s, report_string::no_level_one);
        continue;
      }
      // Levels from 1 up to the first number no entry uses.
      for (int level = 1; level <= group_kind_count; ++level) {
        // Looks up the kind by its digit. Symbol marked 1 and Broker marked 2 store 2 for level 1
        // and 0 for level 2. If two kinds carry the same digit, the upper one is taken.
        const auto it = std::find(entry.begin(), entry.end(), static_cast<char>('0' + level));
        // A gap ends the grouping: with only 1 and 3 typed, just level 1 is stored.
        if (it == entry.end()) break;
        r.options[static_cast<std::size_t>(first_group_level_index + level - 1)] =
            static_cast<std::int16_t>(it - entry.begin());
      }
      return key::f10;
    }
  }
}

}  // namespace orx
