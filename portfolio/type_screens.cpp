// The security-type grid, the SOME / ALL / NONE choice and the type list.
#include "portfolio/type_screens.h"

#include <algorithm>
#include <string>
#include <vector>

#include "portfolio/master_list.h"
#include "portfolio/master_files.h"
#include "portfolio/portfolio.h"
#include "portfolio/screen_common.h"
#include "ui/help_topics.h"
#include "ui/screen.h"
#include "ui/state.h"
#include "ui/window.h"

namespace orx {
namespace {

namespace tl = type_layout;

// The grid: six rows of five cells, each cell the code, the description's
// first seven characters and the include flag.
constexpr int grid_columns = 5;
constexpr int grid_rows = 6;
// Thirty cells, which is also the stride of Page Up and Page Down, so a page key keeps the cursor
// in the same cell of the neighbouring page when that entry exists.
constexpr int grid_page = grid_columns * grid_rows;
constexpr int grid_top = 4;
constexpr int grid_left = 1;
constexpr int grid_width = 76;
constexpr int grid_height = 13;
constexpr int grid_first_row = 2;
// Five cells of 15 from column 1 take up columns 1 to 75, which just fits the window width of 76;
// widening a cell means changing the column count or the window too.
constexpr int cell_width = 15;
constexpr int cell_first_column = 1;
constexpr int detail_row = 10;

// The third number is a column counted from the cell's left edge, not from the window's: code at
// 0, description at 3, flag at 11. draw_grid adds the cell's own column.
constexpr FieldSpec cell_fields[] = {
    {tl::code.offset, tl::code.width, 0, 0},
    {tl::description.offset, 7, 3, 0},
    {tl::include.offset, tl::include.width, 11, 0},
};
// The highlighted type under the grid: the type row with its totals.
constexpr FieldSpec detail_fields[] = {
    {tl::code.offset, tl::code.width, 2, 0},
    {tl::description.offset, tl::description.width, 6, 0},
    {tl::total_1.offset, 12, 29, 7},
    {tl::total_2.offset, 11, 42, 7},
    {tl::total_3.offset, 11, 54, 7},
};

// The type list: code, description, include flag.
constexpr int list_top = 2;
constexpr int list_left = 19;
constexpr int list_width = 40;
constexpr int list_height = 20;
constexpr int list_first_row = 2;
constexpr int list_rows = 15;
constexpr FieldSpec type_row[] = {
    {tl::code.offset, tl::code.width, 2, 0},
    {tl::description.offset, tl::description.width, 6, 0},
    {tl::include.offset, 4, 30, 0},
};

// The choice list.
constexpr int choice_lines[] = {screen_line::choose_some, screen_line::choose_all,
                                screen_line::choose_none};
// Kept in the same order as choice_lines, because the position found here is cast straight to a
// TypeChoice.
constexpr char choice_letters[] = {'S', 'A', 'N'};
constexpr int choice_width = 32;

bool has_code(const TypeRecord& r) { return !field_is_blank(r.bytes, tl::code.offset, tl::code.width); }

// The table's types that have a code, in table order.
std::vector<int> coded_types(const System& s) {
  std::vector<int> out;
  for (int i = 0; i < static_cast<int>(s.portfolio.master.types.size()); ++i) {
    if (has_code(s.portfolio.master.types[static_cast<std::size_t>(i)])) out.push_back(i);
  }
  return out;
}

// True means the caller must leave at once; the message has already been shown by then.
bool no_type_table(System& s) {
  if (s.portfolio.current_portfolio >= 0 && !s.portfolio.master.types.empty()) return false;
  show_master_result(s, MasterResult::no_current_portfolio);
  return true;
}

// Where the grid stands: the entry (into coded_types) of the cursor.
struct Grid {
  std::vector<int> types;  // indexes into master.types
  // A position in `types`, not in master.types. Going from cursor to record takes two lookups,
  // since entries without a code are left out of `types`.
  int cursor = 0;
  // Set while flags in memory may differ from the disk; save_if_changed writes them and clears it.
  bool changed = false;
};

// The page is worked out from the cursor alone, so there is no scroll position to keep in step.
// With the cursor at 37 the page starts at entry 30, and entry 37 is cell 7, drawn at row 3,
// column 31.
void draw_grid(System& s, const Grid& g) {
  const int page_start = g.cursor / grid_page * grid_page;
  const std::string blank(cell_width - 1, ' ');
  for (int cell = 0; cell < grid_page; ++cell) {
    const int entry = page_start + cell;
    const int row = grid_first_row + cell / grid_columns;
    const int col = cell_first_column + cell % grid_columns * cell_width;
    const bool lit = entry == g.cursor;
    const int fg = lit ? 15 : 7;
    const int bg = lit ? 4 : 0;
    set_colors(s, fg, bg);
    // Blanked before the check for a missing entry, so that a short last page wipes what the
    // previous page left in its unused cells. The blank is one column short of the cell, which
    // keeps the highlight off the neighbour.
    write_at(s, row, col, blank);
    if (entry >= static_cast<int>(g.types.size())) continue;
    const TypeRecord& r = s.portfolio.master.types[static_cast<std::size_t>(g.types[static_cast<std::size_t>(entry)])];
    for (FieldSpec f : cell_fields) {
      draw_record_field(s, row, col + f.column, fg, bg, r.bytes, f.offset, f.length, f.format);
    }
  }
  set_colors(s, normal_colors);
  write_at(s, detail_row, 0, std::string(grid_width, ' '));
  if (g.cursor < static_cast<int>(g.types.size())) {
    const TypeRecord& r = s.portfolio.master.types[static_cast<std::size_t>(g.types[static_cast<std::size_t>(g.cursor)])];
    // A total slot the table never filled shows blank, whatever the
    // reserved bytes beside it hold.
    for (FieldSpec f : detail_fields) {
      // Format 7 marks the three totals among the detail fields. The blank test looks at the width
      // of a stored total, not at the length drawn, and an offset of -1 stands for no data.
      const bool slot_blank =
          f.format == 7 && field_is_blank(r.bytes, static_cast<std::size_t>(f.offset), tl::total_1.width);
      draw_record_field(s, detail_row, f.column, 7, 0, r.bytes, slot_blank ? -1 : f.offset,
                        f.length, f.format);
    }
  }
}

// Cursor keys of the grid; true when the key was one.
bool move_grid_cursor(Grid& g, KeyCode k) {
  const int last = static_cast<int>(g.types.size()) - 1;
  int to = g.cursor;
  switch (k) {
    case key::left: to -= 1; break;
    case key::right: to += 1; break;
    case key::up: to -= grid_columns; break;
    case key::down: to += grid_columns; break;
    case key::pgup: to -= grid_page; break;
    case key::pgdn: to += grid_page; break;
    case key::home: to = 0; break;
    case key::end: to = last; break;
    default: return false;
  }
  // A step outside the list is refused, except that the page keys stop at the end they were
  // heading for. With 40 types and the cursor at 35, Down (40) does nothing while Page Down (65)
  // goes to 39.
  if (to >= 0 && to <= last) g.cursor = to;
  else if (k == key::pgdn) g.cursor = last;
  else if (k == key::pgup) g.cursor = 0;
  // True even when the cursor stayed put, so a refused cursor key is not tried as a command by the
  // caller.
  return true;
}

// Changes the table in memory only; the disk is written when the grid is left or a function key is
// run.
void flip_type(System& s, Grid& g) {
  if (g.cursor >= static_cast<int>(g.types.size())) return;
  TypeRecord& r = s.portfolio.master.types[static_cast<std::size_t>(g.types[static_cast<std::size_t>(g.cursor)])];
  set_included(r, !included(r));
  g.changed = true;
}

// Writes the flags back.  A save that fails leaves the table as the disk
// has it (so nothing on the screen claims to be saved) and tells the user.
void save_types(System& s) {
  // Taken before the save, so that the count passed on with the error predates any dialog shown
  // while saving or reloading.
  const int dialogs_before = s.files.dialogs_shown;
  if (save_type_table(s) == 0) return;
  static_cast<void>(load_type_table(s));  // the table as the disk has it, or empty
  show_master_result(s, MasterResult::file_error, dialogs_before);
}

void save_if_changed(System& s, Grid& g) {
  if (g.changed) save_types(s);
  // Cleared after a failed save as well: save_types has then dropped the edits by reloading the
  // table, so nothing is left to write.
  g.changed = false;
}

// Runs the choice; true when it changed flags.
bool apply_choice(System& s, TypeChoice choice) {
  // SOME and cancel fall through to false, leaving the flags alone.
  if (choice == TypeChoice::all) return set_all_type_flags(s, true);
  if (choice == TypeChoice::none) return set_all_type_flags(s, false);
  return false;
}

// Returns 0 for a match and 1 otherwise, the reverse of a bool; the list's find callback passes
// this on as it is.
int type_matches(const System& s, const std::vector<int>& types, std::string_view text,
                 int index) {
  const TypeRecord& r = s.portfolio.master.types[static_cast<std::size_t>(types[static_cast<std::size_t>(index)])];
  if (entry_found(type_code(r), description(r), text)) return 0;
  return 1;
}

}  // namespace

TypeChoice choose_some_all_none(System& s) {
  ScopedWindow w(s);
  set_next_window_colors(s, 14, 0);
  w.open(true, 9, 24, choice_width, 3, Border::single_line);
  int n = 0;
  for (;;) {
    for (int i = 0; i < 3; ++i) {
      set_colors(s, i == n ? 15 : 7, i == n ? 4 : 0);
      write_at(s, i, 0, std::string(choice_width, ' '));
      write_at(s, i, 1, screen_string(s, choice_lines[i]));
    }
    set_colors(s, normal_colors);
    const KeyCode k = wait_key(s, {});
    if (k == key::esc || k == key::alt_x) return TypeChoice::cancel;
    // The cast relies on TypeChoice numbering some, all and none as 0, 1 and 2, the order of the
    // lines on screen.
    if (k == key::enter) return static_cast<TypeChoice>(n);
    if (k == key::up) n = (n + 2) % 3;
    if (k == key::down) n = (n + 1) % 3;
    for (int i = 0; i < 3; ++i) {
      // A letter chooses at once, without Enter.
      if (k == choice_letters[i]) return static_cast<TypeChoice>(i);
    }
  }
}

// Works on memory only, and the result tells the caller whether a save is needed. Entries without
// a code are passed over, and those already set as asked do not count as changes.
bool set_all_type_flags(System& s, bool on) {
  bool changed = false;
  for (TypeRecord& r : s.portfolio.master.types) {
    if (!has_code(r) || included(r) == on) continue;
    set_included(r, on);
    changed = true;
  }
  return changed;
}

// Returns the key that ended the screen. Escape also stands for no table or a cancelled choice,
// and F10 for ALL or NONE taken in include mode, where the grid is never opened.
int security_type_table(System& s, const char* types, int type_index, int /*from_menu*/,
                        int mode) {
  if (no_type_table(s)) return key::esc;
  const bool ticking = mode == list_mode_include;
  HelpTopicScope help(s, help_topic_of::type_table);

  Grid g;
  g.types = coded_types(s);
  // The include mode starts with the choice; only SOME goes on to the grid.
  if (ticking) {
    const TypeChoice choice = choose_some_all_none(s);
    if (choice == TypeChoice::cancel) return key::esc;
    if (choice != TypeChoice::some) {
      if (apply_choice(s, choice)) save_types(s);
      return key::f10;
    }
  }
  // The grid may start on a given type.
  const int wanted = types != nullptr ? find_type(s, std::string_view(types).substr(0, 2)) : -1;
  const int start = wanted >= 0 ? wanted : type_index;
  // `start` indexes master.types and has to be turned into a grid position. If entries 0, 1 and 3
  // have codes, a start of 3 puts the cursor at 2; a start that is not in the grid leaves it at 0.
  const auto at = std::find(g.types.begin(), g.types.end(), start);
  if (at != g.types.end()) g.cursor = static_cast<int>(at - g.types.begin());

  ScopedWindow w(s);
  open_master_window(s, w, grid_top, grid_left, grid_width, grid_height,
                     screen_line::type_grid_layout);
  for (;;) {
    draw_grid(s, g);
    KeyCode k = wait_key(s, {});
    if (move_grid_cursor(g, k)) continue;
    if (k == 'I' || (ticking && is_tick_key(k))) {
      flip_type(s, g);
      continue;
    }
    if (k == key::f2) {
      // The choice has to stand on the left of the ||. The other way round, an earlier change
      // would short-circuit the expression and the choice would never be shown.
      g.changed = apply_choice(s, choose_some_all_none(s)) || g.changed;
      continue;
    }
    if (is_function_key(k)) {
      // The screen behind the key may make another portfolio current.
      save_if_changed(s, g);
      k = run_function_key(s, k, 0);
      if (k == key::alt_x) return k;
      // Checked again because the screen just run may have left no current portfolio or an empty
      // table.
      if (s.portfolio.current_portfolio < 0 || s.portfolio.master.types.empty()) return key::esc;
      // The old indexes may not fit the table now loaded, so they are rebuilt and the cursor is
      // pulled back: at 35 with 20 types left it becomes 19, and with none it becomes 0.
      g.types = coded_types(s);
      g.cursor = std::min(g.cursor, std::max(static_cast<int>(g.types.size()) - 1, 0));
      continue;
    }
    if (k == key::esc || k == key::alt_x || k == key::f10) {
      // Escape and Alt-X save just as F10 does; leaving the grid does not discard changes.
      save_if_changed(s, g);
      return k;
    }
  }
}

// `code` works both ways: on entry it picks the highlighted row, and it is overwritten only when
// Enter chooses a type. After any other way out it still holds the caller's value.
KeyCode pick_security_type(System& s, std::string& code) {
  if (no_type_table(s)) return key::esc;
  HelpTopicScope help(s, help_topic_of::type_table);
  ScopedWindow w(s);
  open_master_window(s, w, list_top, list_left, list_width, list_height,
                     screen_line::type_list_layout);

  // The callbacks below hold this vector by reference, so it must outlive run_list, and the
  // rebuild in rows.count is seen by all of them.
  std::vector<int> types = coded_types(s);
  ListCursor c;
  c.page_rows = list_rows;
  c.count = static_cast<int>(types.size());
  const int wanted = find_type(s, code);
  const auto at = std::find(types.begin(), types.end(), wanted);
  if (at != types.end()) show_list_entry(c, static_cast<int>(at - types.begin()));

  ListRows rows;
  rows.top_row = list_first_row;
  rows.width = list_width;
  // Rebuilds the indexes as well as counting, so the rows drawn and searched afterwards match the
  // table as it then is.
  rows.count = [&s, &types] {
    types = coded_types(s);
    return static_cast<int>(types.size());
  };
  rows.draw_row = [&s, &types](int row, int index, int fg, int bg) {
    draw_record_fields(s, row, fg, bg,
                       s.portfolio.master.types[static_cast<std::size_t>(types[static_cast<std::size_t>(index)])].bytes,
                       type_row);
  };
  rows.find = [&s, &types](std::string_view text, int index) {
    return type_matches(s, types, text, index);
  };
  rows.on_key = [&s, &types, &code](KeyCode& k, ListCursor& cur) {
    // Enter with no current entry, as in an empty list, is ignored, which keeps the lookup below
    // within the list.
    if (k != key::enter || cur.current() < 0) return ListAction::stay;
    code = type_code(s.portfolio.master.types[static_cast<std::size_t>(types[static_cast<std::size_t>(cur.current())])]);
    return ListAction::leave;
  };
  return run_list(s, c, rows);
}

}  // namespace orx
