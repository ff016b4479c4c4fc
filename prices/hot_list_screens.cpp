// The hot-list screens: the load and save through the file window, the
// hot-list editor and the main-menu function.
#include "prices/hot_list_screens.h"

#include <algorithm>

#include "core/files.h"
#include "core/text.h"
#include "portfolio/master_files.h"
#include "portfolio/master_io.h"
#include "portfolio/portfolio.h"
#include "portfolio/screen_common.h"
#include "reports/option_list.h"
#include "reports/state.h"
#include "ui/edit.h"
#include "ui/file_picker.h"
#include "ui/help_topics.h"
#include "ui/list.h"
#include "ui/message_box.h"
#include "ui/screen.h"
#include "ui/text_window.h"
#include "ui/texts.h"
#include "ui/window.h"

namespace orx {

namespace {

// Matches the height of the editor's list window; the paging keys and keep_in_list both count in
// it, so the two sizes must change together.
constexpr int editor_page = 10;

std::vector<SecurityRecord>& securities(System& s) { return s.portfolio.master.securities; }

std::string pattern_of(const System& s) { return master::portfolio_path(s, "*.HOT"); }

std::string padded_symbol(std::string_view text) { return padded(text, 7); }

}  // namespace

// ------------------------------------------------------ the windows

int load_hot_list(System& s, std::string& name) {
  FlagScope busy(s.keys.busy.hot_list_choice);
  const int topic = help_topic(s);
  set_help_topic(s, help_load_hot_list);
  std::string pattern = pattern_of(s);
  std::vector<std::string> found;
  // The names found are used only to tell whether there is any list; the file window does its own
  // search with the same pattern.
  list_files(s, pattern, found, [](const DosDirEntry&) { return std::string(); }, 1);
  if (found.empty()) {
    set_help_topic(s, topic);
    message_box_wait(s, "NO HOT LISTS EXIST", screen_string(s, ui_string::press_a_key));
    return -1;
  }
  // The file window gets a 12-character name, eight for the stem and four for ".HOT". A shorter
  // one, such as "NEW", is replaced by the blank template.
  if (name.size() != hot_name_template.size()) name = std::string(hot_name_template);
  const KeyCode k = file_picker(s, 2, 42, "LOAD HOT LIST", pattern, name, true);
  set_help_topic(s, topic);
  if (k == key::esc) return -1;
  // Applying clears every include flag before it reads a record, so a -1 from here can leave the
  // selection emptied or partly set, while Esc above leaves it as it was. A caller that needs the
  // old flags must keep its own copy, as hot_lists does.
  if (apply_hot_list_file(s, text_file_path(pattern, name)) < 0) {
    s.pc.beep();
    return -1;
  }
  return 0;
}

int save_hot_list(System& s, std::string& name) {
  std::string pattern = pattern_of(s);
  // A list loaded earlier keeps its name as the one offered; a new list starts from the blank
  // template.
  if (name == new_hot_list || name.size() != hot_name_template.size())
    name = std::string(hot_name_template);
  if (file_picker(s, 2, 42, "SAVE HOT LIST", pattern, name) == key::esc) return -1;
  if (write_hot_list_file(s, text_file_path(pattern, name)) < 0) {
    s.pc.beep();
    return -1;
  }
  return 0;
}

// Nothing is put back here: the flags of the chosen list stay in force for the caller.
int choose_hot_list(System& s) {
  std::string name(hot_name_template);
  return load_hot_list(s, name);
}

// ---------------------------------------------------------- editor

KeyCode edit_hot_list(System& s, const std::string& name) {
  std::vector<std::string> list;
  // The editor works on a copy of the symbols taken from the include flags, not from the file;
  // name only fills the title and tells a new, empty list from a loaded one.
  if (name == new_hot_list) {
    for (SecurityRecord& r : securities(s)) set_included(r, false);
  } else {
    for (const SecurityRecord& r : securities(s))
      if (included(r)) list.push_back(symbol(r));
  }
  // The order matters beyond the display: the binary_search at the end needs a sorted list, so
  // every insertion sorts again.
  std::sort(list.begin(), list.end());
  const std::size_t capacity = securities(s).size() + 50;

  ScopedWindow w(s);
  w.open(true, 2, 46, 32, 15, Border::single_line);
  const int main_window = w.index();
  const std::string shown = trimmed_right(name);
  write_formatted(s, "EDIT HOT LIST %c%s%c", '"', shown.c_str(), '"');
  write_at(s, 1, 0, "Symbols:");
  write_at(s, 4, 15, "-------");
  const char* key_texts[] = {"<CURSOR KEYS>", "<F2> ADD MODE", "<ALT-D> DEL MODE",
                             "<F10> CONT/SAVE", "<Esc> CANCEL"};
  for (int i = 0; i < 5; ++i) write_at(s, 9 + i, 15, key_texts[i]);
  ScopedWindow lw(s);
  lw.open(true, 6, 47, 12, 10, Border::double_line);
  const int list_window = lw.index();

  bool add_mode = true;
  std::string field(7, ' ');
  const std::string blank_row(12, ' ');
  // Leaves the main window selected, which edit_line relies on for its position; whoever draws
  // list rows afterwards must select the list window first.
  auto draw_mode_and_field = [&] {
    select_window(s, main_window);
    write_at(s, 2, 15, add_mode ? "Add Symbol   " : "Delete Symbol");
    write_at(s, 3, 15, field);
  };
  ListCursor c;
  c.page_rows = editor_page;
  c.paging = ListPaging::rows_only;  // PgUp and PgDn are the editor's own, Home and End nothing
  ListRows rows;
  rows.window = list_window;
  rows.quick_view = ListQuickView::none;
  rows.count = [&] { return static_cast<int>(list.size()); };
  // Only the symbol of the highlighted row is lit.
  rows.draw_row = [&](int row, int i, int fg, int bg) {
    set_colors(s, normal_colors);
    write_at(s, row, 0, blank_row);
    set_colors(s, fg, bg);
    write_at(s, row, 1, list[static_cast<std::size_t>(i)]);
  };
  rows.draw_past_end = [&](int row) { write_at(s, row, 0, blank_row); };
  rows.after_page = [&](const ListCursor&) { draw_mode_and_field(); };
  // After a deletion past the end the last page is shown full.
  auto keep_in_list = [&](ListCursor& at) {
    // With 21 symbols, first 11 and row 9, deleting one leaves n = 20; 11 + 9 is past the end, so
    // first becomes 10 and row 9, the last symbol. An emptied list gives 0 and 0.
    const int n = static_cast<int>(list.size());
    if (at.first + at.row >= n) {
      at.first = std::max(0, n - editor_page);
      at.row = std::max(0, n - 1 - at.first);
    }
  };
  const std::string field_exits = make_key_set({key::f2, key::alt_d, key::f5, key::f6, key::f7,
                                                key::f8, key::f9, key::f10, key::up, key::down,
                                                key::tab});
  // F10 (and F10 or Esc in the symbol field) leave the editor.
  rows.on_key = [&](KeyCode& k, ListCursor& at) {
    const int n = static_cast<int>(list.size());
    bool to_field = false;
    switch (k) {
      // The last page stays full: with 25 symbols first goes 0, 10, 15, not 20. Below ten symbols
      // the inner max holds it at 0.
      case key::pgdn: at.first = std::min(at.first + editor_page, std::max(0, n - editor_page)); at.row = 0; break;
      case key::pgup: at.first = std::max(0, at.first - editor_page); at.row = 0; break;
      case key::f2: add_mode = true; break;
      case key::alt_d: add_mode = false; break;
      case key::f5: case key::f6: case key::f7: case key::f8: case key::f9:
        run_function_key(s, k, key::esc);
        break;
      case 13:
        // Enter takes the highlighted symbol into the field, ready to be deleted or altered; an
        // empty list has no element to index, so the field is blanked.
        field = n > 0 ? list[static_cast<std::size_t>(at.first + at.row)] : std::string(7, ' ');
        to_field = true;
        break;
      case key::tab:
        field = std::string(7, ' ');
        to_field = true;
        break;
      case key::f10: return ListAction::leave;
      default: break;
    }
    // The field keeps the input after an add, a delete or a mode change, so several symbols can be
    // entered in a row. Up, Down or Tab gives control back to the list.
    while (to_field) {
      // The list as it stands, its cursor where it was.
      at.count = static_cast<int>(list.size());
      // draw_mode_and_field left the main window selected on the previous pass.
      select_window(s, list_window);
      draw_list_page(s, at, rows);
      draw_mode_and_field();
      int cursor = 0;
      k = edit_line(s, 3, 15, 7, cursor, EditType::any, true, false, field, ' ', 0x4F, "",
                    field_exits);
      // The lookups below compare whole strings, so a short entry such as "IBM" needs its trailing
      // blanks.
      const std::string sym = padded_symbol(field);
      if (k == key::f2 || k == key::alt_d) {
        add_mode = k == key::f2;
      } else if (is_f5_to_f9(k)) {
        run_function_key(s, k, key::esc);
      } else if (k == 13) {
        const auto it = std::find(list.begin(), list.end(), sym);
        if (add_mode) {
          // An unknown symbol, one already listed and a full list are all refused with the same
          // message; this keeps the list free of duplicates, so one erase removes a symbol
          // completely.
          if (find_security(s, sym) < 0 || it != list.end() || list.size() >= capacity) {
            message_box_wait(s, price_string::not_a_security, ui_string::press_a_key);
          } else {
            list.push_back(sym);
            std::sort(list.begin(), list.end());
          }
        } else if (it == list.end()) {
          message_box_wait(s, price_string::not_a_security, ui_string::press_a_key);
        } else {
          list.erase(it);
        }
      } else if (k == key::f10 || k == key::esc) {
        return ListAction::leave;
      } else {
        to_field = false;
      }
    }
    // Deletions made in the field may have left the highlight beyond the end.
    keep_in_list(at);
    return ListAction::stay;
  };
  const KeyCode end = run_list(s, c, rows) == key::f10 ? key::f10 : key::esc;
  // The flags take the edited list after Esc as well as F10. Cancelling therefore means not saving
  // and restoring the flags, which is the caller's part.
  for (SecurityRecord& r : securities(s))
    set_included(r, std::binary_search(list.begin(), list.end(), symbol(r)));
  return end;
}

// ------------------------------------------------------ main menu

int hot_lists(System& s) {
  clear_stray_hot_list_files(s);
  std::vector<bool> flags;
  // One flag per security, by position, taken before any load or edit changes them.
  for (const SecurityRecord& r : securities(s)) flags.push_back(included(r));
  const int topic = help_topic(s);
  set_help_topic(s, help_hot_lists);
  const ReportChoices chosen = option_list_window(s, master::portfolio_path(s, "HOTLIST.INF"));
  int result = 0;
  if (!chosen.ran()) {
    set_help_topic(s, topic);
    return key::esc;
  }
  set_help_topic(s, help_hot_list_work);
  // Unless a file is loaded over it, this name makes the editor start empty and the save window
  // offer a blank name.
  std::string name(new_hot_list);
  if (chosen.load_hot_list) {
    // A failed or cancelled load skips editing and saving but still reaches the restore below.
    if (load_hot_list(s, name) < 0) result = -1;
  }
  if (result == 0) {
    KeyCode end;
    if (chosen.hot_list_editor) {
      end = edit_hot_list(s, name);
    } else {
      end = security_list(s, 0, list_mode_tick_in_memory);
    }
    // The save must come before the restore, because write_hot_list_file takes its symbols from
    // the flags.
    if (end == key::f10 || end == 13) save_hot_list(s, name);
  }
  // The selection goes back to what it was.  Nothing here wrote a flag to
  // the security file, so a crash on the way changes none there.
  auto& all = securities(s);
  // The second bound keeps the index inside the snapshot should the security list have grown
  // meanwhile.
  for (std::size_t i = 0; i < all.size() && i < flags.size(); ++i) set_included(all[i], flags[i]);
  set_help_topic(s, topic);
  return result;
}

}  // namespace orx
