// The file picker and the directory listing over the DOS directory search.
#include "ui/file_picker.h"

#include <algorithm>
#include <iterator>

#include "core/files.h"
#include "core/options.h"
#include "core/text.h"
#include "ui/keys.h"
#include "platform/dosfs.h"
#include "ui/edit.h"
#include "ui/help_topics.h"
#include "ui/message_box.h"
#include "ui/state.h"
#include "ui/texts.h"
#include "ui/window.h"

namespace orx {
namespace {

// These keys end an edit of the name or the pattern and are the ones the list waits for. Left,
// Right, Ins and Del are left out, so edit_line keeps them for editing.
constexpr KeyCode picker_keys[] = {key::home, key::end,  key::esc, key::f10,  key::enter,
                                   key::pgup, key::pgdn, key::up,  key::down, key::tab};
constexpr auto picker_key_bytes = fixed_key_set(picker_keys);
constexpr std::string_view picker_key_set{picker_key_bytes.data(), std::size(picker_keys)};

constexpr int picker_width = 29;
constexpr int picker_height = 16;
// Twelve is the length of every format_83_name result: eight, a dot and three. The name field uses
// the same width.
constexpr int box_width = 12;
constexpr int box_rows = 10;
constexpr int name_row = 5;
constexpr int name_col = 15;
constexpr std::uint8_t field_color = highlight_colors.attribute();

// DOS errors the search reports through the disk-error dialog.
constexpr int first_reported_error = 1;
// A failed search with a code outside this range, such as the DOS code 18 for no more files, is
// the normal end of a listing.
constexpr int last_reported_error = 15;

// Redraws the current window's frame in another style (the list box shows
// its focus this way).
void draw_frame(UiState& s, Border border) {
  const Window& w = s.windows.entries[static_cast<std::size_t>(current_window(s))];
  const bool dbl = border == Border::double_line;
  const char h = dbl ? '\xCD' : '\xC4';
  const char v = dbl ? '\xBA' : '\xB3';
  // The frame lies at row and column -1 and at w.height and w.width, outside the text area, so
  // clipping is off while it is drawn and must come back on afterwards.
  set_clip(s, false);
  write_at(s, -1, -1, std::string(1, dbl ? '\xC9' : '\xDA') + std::string(w.width, h) +
                          (dbl ? '\xBB' : '\xBF'));
  for (int r = 0; r < w.height; ++r) {
    write_at(s, r, -1, std::string(1, v));
    write_at(s, r, w.width, std::string(1, v));
  }
  write_at(s, w.height, -1, std::string(1, dbl ? '\xC8' : '\xC0') + std::string(w.width, h) +
                                (dbl ? '\xBC' : '\xD9'));
  set_clip(s, true);
}

std::string bare_name(const DosDirEntry& e) { return e.dos_name; }

}  // namespace

// Always returns twelve characters, so callers may read name[0] and write one name over another
// without clearing. "README.TXT" becomes "README  .TXT", and "README" becomes "README  .   ". A
// text already in this form comes back unchanged, which lets the picker run it after every edit.
std::string format_83_name(std::string_view text) {
  // Leading blanks to the end; trailing blanks are no part of the name.
  const std::string t = trimmed(text);

  std::string out = "        .   ";
  const auto dot = t.find('.');
  if (dot == std::string::npos) {
    std::copy_n(t.begin(), std::min<std::size_t>(t.size(), 12), out.begin());
  } else {
    std::copy_n(t.begin(), std::min<std::size_t>(dot, 8), out.begin());
    // When the dot is the last character, dot + 1 equals the length and substr gives an empty
    // extension, leaving the blanks of the template.
    const std::string ext = t.substr(dot + 1, 3);
    std::copy(ext.begin(), ext.end(), out.begin() + 9);
  }
  return out;
}

// Undoes the padding: "README  .TXT" gives "README.TXT". A name without an extension would keep
// its bare dot, which is dropped; a blank name comes out empty.
std::string file_name_of_83(std::string_view name) {
  std::string n = without_blanks(name);
  if (!n.empty() && n.back() == '.') n.pop_back();
  return n;
}

// "C:\DATA\" becomes "C:\DATA\*.*" and an empty text "*.*". A text ending in anything else stands
// as typed, so a directory without its final backslash is searched for as a name.
std::string complete_pattern(std::string_view text) {
  std::string p = without_blanks(text);
  if (p.empty() || p.back() == '\\' || p.back() == ':') p += "*.*";
  return p;
}

// Returns 0, or -1 after an error it has already shown to the user; the number of files is
// lines.size().
int list_files(UiState& s, std::string_view pattern, std::vector<std::string>& lines,
               const LineFormatter& format, int maximum) {
  lines.clear();
  DosFs& dos = s.pc.dos;
  dos.clear_errors();
  DosFind find;
  int result = dos.find_first(without_blanks(pattern), dos_attr::archive, find);
  while (result == 0 && !dos.critical().flag) {
    lines.push_back(format(find.entry));
    // Tested after the line is added, so up to maximum + 1 lines come back: with maximum 2 the
    // third line stops the search. That is why the picker passes picker_max_files - 1.
    if (static_cast<int>(lines.size()) > maximum) break;
    result = dos.find_next(find);
  }
  if (dos.critical().flag) {
    // A drive that stopped answering ends the listing without a message.
    dos.clear_errors();
    return 0;
  }
  const int code = dos.dos_error();
  // Stopping at the maximum leaves result at 0, so a full list is never taken for an error.
  if (result != 0 && code >= first_reported_error && code <= last_reported_error) {
    // The dialog reads the error number from here. "FILE DIRECTORY" names neither a drive nor the
    // configuration file, so it shows the error report, not the disk prompt.
    s.files.dos_error = code;
    file_error_dialog(static_cast<CoreState&>(s), false, "FILE DIRECTORY",
                      dos_error_text(code, false));
    dos.clear_errors();
    return -1;
  }
  dos.clear_errors();
  return 0;
}

KeyCode edit_pattern(UiState& s, int row, int col, std::string& pattern,
                     std::string_view exit_keys) {
  std::string text = padded(pattern, pattern_width);
  int cursor = 0;
  const KeyCode k = edit_line(s, row, col, pattern_width, cursor, EditType::any, true, false, text,
                              ' ', field_color, {}, exit_keys);
  // Esc leaves the caller's pattern untouched, without even completing it.
  if (k != key::esc) pattern = complete_pattern(text);
  // Completing can add three characters, so the shown text is cut to the field while pattern keeps
  // its full length.
  write_at(s, row, col, padded(pattern, pattern_width).substr(0, pattern_width));
  return k;
}

// Returns true when the name was refused and the user has been told why; the picker then edits the
// name again.
bool refuse_typed_name(UiState& s, std::string_view name) {
  int why = 0;
  switch (typed_name_problem(name)) {
    case TypedNameProblem::none: return false;
    case TypedNameProblem::drive: why = ui_string::name_with_drive; break;
    case TypedNameProblem::path: why = ui_string::name_with_path; break;
    case TypedNameProblem::parent: why = ui_string::name_leading_up; break;
    case TypedNameProblem::wildcard: why = ui_string::name_with_pattern; break;
  }
  message_box_wait(s, why, ui_string::press_a_key);
  return true;
}

// Focus alternates between the list box and the name field, with Up in the name field leading to
// the pattern. Returns F10 or Enter with name in 8.3 form, or Esc. Name and pattern may have
// changed by then even on Esc, so the caller goes by the key. Every exit is a break, so the
// windows are closed at the end.
KeyCode file_picker(UiState& s, int row, int col, std::string_view title, std::string& pattern,
                    std::string& name, bool take_highlighted) {
  FlagScope busy(s.keys.busy.file_directory);
  const int previous = current_window(s);
  const bool cursor_was_visible = s.windows.entries[static_cast<std::size_t>(previous)].cursor_visible;
  show_cursor(s, false);

  const int picker = open_window(s, true, row, col, picker_width, picker_height, Border::single_line);
  write_at(s, 0, 1, title);
  write_at(s, 2, 1, "Directory:");
  write_at(s, 3, 1, without_blanks(pattern));
  write_at(s, 4, name_col, "Selection:");
  write_at(s, name_row, name_col, name);
  write_at(s, 6, name_col, "------------");
  write_at(s, 13, name_col, "<CURSOR KEYS>");
  write_at(s, 14, name_col, "<F10> CONTINUE");
  write_at(s, 15, name_col, "<Esc> CANCEL");
  const int box = open_window(s, false, row + 5, col + 1, box_width, box_rows, Border::double_line);

  std::vector<std::string> names;
  KeyCode key = 0;
  // edit_pattern writes at positions of the picker window, and opening the box has made that one
  // current.
  select_window(s, picker);
  // A pattern that cannot be listed is edited again; Esc there cancels the
  // picker, as it does everywhere else in it.
  while (list_files(s, pattern, names, bare_name, picker_max_files - 1) < 0) {
    if (edit_pattern(s, 3, 1, pattern, picker_key_set) == key::esc) {
      key = key::esc;
      break;
    }
  }

  // top is the index of the first name shown and cur the row of the bar, so top + cur is the
  // chosen file. A drawn_top of -1 forces the rows to be written again; a highlighted of -1 means
  // no bar is on screen.
  int top = 0;
  int cur = 0;
  int drawn_top = -1;
  int highlighted = -1;
  bool first_pass = true;
  bool clear_box = true;
  for (;;) {
    if (key == key::esc) break;
    // The list has the focus.
    select_window(s, box);
    draw_frame(s, Border::double_line);
    // Only as many rows as there are names get written, so after a change of pattern a shorter
    // list would leave old names below it.
    if (clear_box) {
      clear_window(s);
      clear_box = false;
      highlighted = -1;
    }
    const int count = static_cast<int>(names.size());
    const int visible = std::min(count, box_rows);
    // With nothing to choose, focus passes straight on to the name field.
    if (visible == 0) {
      key = key::tab;
    } else {
      for (;;) {
        if (top != drawn_top) {
          set_colors(s, normal_colors);
          for (int r = 0; r < visible; ++r)
            write_at(s, r, 0, format_83_name(names[static_cast<std::size_t>(top + r)]));
          drawn_top = top;
        }
        // The old bar is removed before the new one is painted; the other way round, a bar that
        // has not moved would be wiped out.
        if (highlighted >= 0) {
          set_colors(s, normal_colors);
          paint_attributes(s, highlighted, 0, box_width);
        }
        set_colors(s, highlight_colors);
        paint_attributes(s, cur, 0, box_width);
        set_colors(s, normal_colors);
        highlighted = cur;
        if (first_pass) {  // the name field has the focus first
          first_pass = false;
          key = key::tab;
          break;
        }
        key = wait_key(s, picker_key_set);
        if (key == key::esc || key == key::enter || key == key::tab) break;
        switch (key) {
          case key::pgdn:
            // The last page stays full: with 25 files top goes 0, 10, 15, because 25 - 10 = 15 is
            // the limit. This also keeps top + r inside names.
            top = std::min(top + box_rows, count - visible);
            cur = 0;
            break;
          case key::pgup:
            top = std::max(top - box_rows, 0);
            cur = 0;
            break;
          case key::home:
            top = cur = 0;
            drawn_top = -1;
            break;
          case key::end:
            top = count - visible;
            cur = visible - 1;
            drawn_top = -1;
            break;
          case key::up:
            // The bar moves first; the list scrolls only when the bar is already on the edge row.
            if (cur > 0) {
              --cur;
            } else if (top > 0) {
              --top;
            }
            break;
          case key::down:
            if (cur < visible - 1) {
              ++cur;
            } else if (top + visible < count) {
              ++top;
            }
            break;
          default: break;
        }
      }
    }

    // Leaving the list.
    draw_frame(s, Border::single_line);
    select_window(s, picker);
    if (key == key::esc) break;
    // Tab leaves the name as it was; only Enter copies the file under the bar.
    if (key == key::enter && count > 0)
      name = format_83_name(names[static_cast<std::size_t>(top + cur)]);
    KeyCode k = 0;
    for (;;) {
      std::string text = padded(name, box_width);
      int cursor = 0;
      k = edit_line(s, name_row, name_col, box_width, cursor, EditType::any, true, false, text, ' ',
                    field_color, {}, picker_key_set);
      name = format_83_name(text);
      write_at(s, name_row, name_col, name);
      if (k == key::enter || k == key::f10) {
        // The name is a file of the pattern's directory, nowhere else.  A
        // name the 8.3 form leaves blank ("..\X") says why when what was
        // typed is the reason; otherwise a loading picker takes the
        // highlighted file, and any other needs a name.
        if (name[0] == ' ') {
          if (refuse_typed_name(s, without_blanks(text))) continue;
          if (take_highlighted && count > 0) {
            name = format_83_name(names[static_cast<std::size_t>(top + cur)]);
            write_at(s, name_row, name_col, name);
            break;
          }
          s.pc.beep();
          continue;
        }
        // The check gets the name without its padding, as it would be used for a file.
        if (refuse_typed_name(s, file_name_of_83(name))) continue;
      }
      break;
    }
    if (k == key::up) {
      const std::string before = pattern;
      if (edit_pattern(s, 3, 1, pattern, picker_key_set) == key::esc) {
        key = key::esc;
        break;
      }
      // An unchanged pattern keeps the list and the place of the bar. A new one resets both, since
      // the old indexes could lie past the end of the new list.
      if (pattern != before) {
        top = cur = 0;
        drawn_top = -1;
        clear_box = true;
        list_files(s, pattern, names, bare_name, picker_max_files - 1);
      }
      key = 0;
      continue;
    }
    if (k == key::f10 || k == key::enter || k == key::esc) {
      key = k;
      break;
    }
    key = 0;  // any other key: back to the list
  }

  // Closing acts on the current window, so each is selected first, the inner box before the
  // picker. The cursor state belongs to a window too, so it is put back only once the previous one
  // is selected.
  select_window(s, box);
  close_window(s);
  select_window(s, picker);
  close_window(s);
  select_window(s, previous);
  show_cursor(s, cursor_was_visible);
  return key;
}

}  // namespace orx
