// The file directory and the file picker over the DOS directory search.
#include "desk/file_directory.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "core/files.h"
#include "core/options.h"
#include "ui/keys.h"
#include "desk/text_window.h"
#include "platform/dosfs.h"
#include "ui/edit.h"
#include "ui/help_topics.h"
#include "ui/state.h"
#include "ui/window.h"

namespace orx {
namespace {

constexpr int directory_help_topic = 5;
constexpr int directory_width = 40;
constexpr int directory_height = 15;
constexpr std::string_view directory_title = " DIR:[                         ] ";
constexpr std::string_view directory_footer = "<Esc> EXIT  <Cursor Up/Down> SCROLL";

constexpr KeyCode directory_keys[] = {key::home, key::end, key::pgup, key::pgdn,
                                      key::esc,  key::enter, key::up, key::down};
constexpr auto directory_key_bytes = fixed_key_set(directory_keys);

constexpr KeyCode picker_keys[] = {key::home, key::end,  key::esc, key::f10,  key::enter,
                                   key::pgup, key::pgdn, key::up,  key::down, key::tab};
constexpr auto picker_key_bytes = fixed_key_set(picker_keys);
constexpr std::string_view picker_key_set{picker_key_bytes.data(), std::size(picker_keys)};

constexpr int picker_width = 29;
constexpr int picker_height = 16;
constexpr int box_width = 12;
constexpr int box_rows = 10;
constexpr int name_row = 5;
constexpr int name_col = 15;
constexpr std::uint8_t field_color = 0x4F;  // 15 on 4

// DOS errors the search reports through the disk-error dialog.
constexpr int first_reported_error = 1;
constexpr int last_reported_error = 15;

// Where the mask has "0" and the text a blank, the blank becomes "0".
void apply_mask(char* text, std::string_view mask) {
  for (std::size_t i = 0; i < mask.size() && text[i] != '\0'; ++i)
    if (mask[i] == '0' && text[i] == ' ') text[i] = '0';
}

std::string padded(std::string_view text, std::size_t width) {
  std::string out(text);
  if (out.size() < width) out.resize(width, ' ');
  return out;
}

// Redraws the current window's frame in another style (the list box shows
// its focus this way).
void draw_frame(UiState& s, Border border) {
  const Window& w = s.windows.entries[static_cast<std::size_t>(current_window(s))];
  const bool dbl = border == Border::double_line;
  const char h = dbl ? '\xCD' : '\xC4';
  const char v = dbl ? '\xBA' : '\xB3';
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

std::string directory_entry_line(const DosDirEntry& e) {
  std::string line = directory_line(e.dos_name, e.size_bytes, e.date, e.time);
  if (!line.empty() && line.back() == '\n') line.pop_back();  // not displayed
  return line;
}

std::string bare_name(const DosDirEntry& e) { return e.dos_name; }

}  // namespace

std::string directory_line(std::string_view name, std::uint64_t size_bytes, std::uint16_t date,
                           std::uint16_t time) {
  const int year = (date >> 9) + 1980;
  const int month = (date >> 5) & 0x0F;
  const int day = date & 0x1F;
  int hour = time >> 11;
  const int minute = (time >> 5) & 0x3F;
  const char suffix = hour >= 12 ? 'p' : 'a';
  if (hour >= 12) hour -= 12;
  if (hour == 0) hour = 12;

  char date_text[16];
  std::snprintf(date_text, sizeof date_text, "%2d-%2d-%d", month, day, year);
  apply_mask(date_text, " 0-00-0000");
  char time_text[8];
  std::snprintf(time_text, sizeof time_text, "%2d:%2d", hour, minute);
  apply_mask(time_text, " 0:00");

  const std::string shown(name.substr(0, 13));
  char line[80];
  std::snprintf(line, sizeof line, " %-13s%7lu %s %s%c\n", shown.c_str(),
                static_cast<unsigned long>(size_bytes), date_text, time_text, suffix);
  return line;
}

std::string format_83_name(std::string_view text) {
  // Leading blanks to the end; trailing blanks are no part of the name.
  const auto first = text.find_first_not_of(' ');
  std::string t = first == std::string_view::npos ? std::string() : std::string(text.substr(first));
  const auto last = t.find_last_not_of(' ');
  t.erase(last == std::string::npos ? 0 : last + 1);

  std::string out = "        .   ";
  const auto dot = t.find('.');
  if (dot == std::string::npos) {
    std::copy_n(t.begin(), std::min<std::size_t>(t.size(), 12), out.begin());
  } else {
    std::copy_n(t.begin(), std::min<std::size_t>(dot, 8), out.begin());
    const std::string ext = t.substr(dot + 1, 3);
    std::copy(ext.begin(), ext.end(), out.begin() + 9);
  }
  return out;
}

std::string complete_pattern(std::string_view text) {
  std::string p = without_blanks(text);
  if (p.empty() || p.back() == '\\' || p.back() == ':') p += "*.*";
  return p;
}

int list_files(UiState& s, std::string_view pattern, std::vector<std::string>& lines,
               const LineFormatter& format, int maximum) {
  lines.clear();
  DosFs& dos = s.pc.dos;
  dos.clear_errors();
  DosFind find;
  int result = dos.find_first(without_blanks(pattern), dos_attr::archive, find);
  while (result == 0 && !dos.critical().flag) {
    lines.push_back(format(find.entry));
    if (static_cast<int>(lines.size()) > maximum) break;
    result = dos.find_next(find);
  }
  if (dos.critical().flag) {
    // A drive that stopped answering ends the listing without a message.
    dos.clear_errors();
    return 0;
  }
  const int code = dos.dos_error();
  if (result != 0 && code >= first_reported_error && code <= last_reported_error) {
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
  if (k != key::esc) pattern = complete_pattern(text);
  write_at(s, row, col, padded(pattern, pattern_width).substr(0, pattern_width));
  return k;
}

void file_directory(UiState& s, int row, int col) {
  if (s.keys.busy.memo_pad) {
    s.pc.beep();
    return;
  }
  HelpTopicScope topic(s, directory_help_topic);
  FlagScope directory_busy(s.keys.busy.file_directory);
  FlagScope memo_busy(s.keys.busy.memo_pad);
  WindowGuard previous(s);

  open_titled_window(s, true, row, col, directory_width, directory_height, Border::double_line, 15,
                     6, 7, 0, directory_title, directory_footer);
  // The pattern sits inside the title's brackets.
  const int bracket = static_cast<int>(directory_title.find('['));
  std::string pattern = without_blanks(s.settings.portfolio_dir) + "*.*";
  if (edit_pattern(s, -1, bracket + 1, pattern, make_key_set({key::esc, key::enter})) ==
      key::esc) {
    close_window(s);
    return;
  }
  set_colors(s, 15, 6);
  write_at(s, -1, bracket, "[" + padded(pattern, pattern_width).substr(0, pattern_width) + "]");
  set_colors(s, 7, 0);

  std::vector<std::string> lines;
  if (list_files(s, pattern, lines, directory_entry_line, directory_max_files - 1) < 0) {
    close_window(s);
    return;
  }
  while (static_cast<int>(lines.size()) < directory_height) lines.emplace_back();

  // The text window shows the lines in this window and closes it.
  TextWindowSpec setup;
  setup.height = directory_height;
  setup.width = directory_width;
  setup.key_set.assign(directory_key_bytes.data(), std::size(directory_keys));
  text_window(s, lines, setup);
}

KeyCode file_picker(UiState& s, int row, int col, std::string_view title, std::string& pattern,
                    std::string& name) {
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
  select_window(s, picker);
  // A pattern that cannot be listed is edited again; Esc there cancels the
  // picker, as it does everywhere else in it.
  while (list_files(s, pattern, names, bare_name, picker_max_files - 1) < 0) {
    if (edit_pattern(s, 3, 1, pattern, picker_key_set) == key::esc) {
      key = key::esc;
      break;
    }
  }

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
    if (clear_box) {
      clear_window(s);
      clear_box = false;
      highlighted = -1;
    }
    const int count = static_cast<int>(names.size());
    const int visible = std::min(count, box_rows);
    if (visible == 0) {
      key = key::tab;
    } else {
      for (;;) {
        if (top != drawn_top) {
          set_colors(s, 7, 0);
          for (int r = 0; r < visible; ++r)
            write_at(s, r, 0, format_83_name(names[static_cast<std::size_t>(top + r)]));
          drawn_top = top;
        }
        if (highlighted >= 0) {
          set_colors(s, 7, 0);
          paint_attributes(s, highlighted, 0, box_width);
        }
        set_colors(s, 15, 4);
        paint_attributes(s, cur, 0, box_width);
        set_colors(s, 7, 0);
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
      if ((k == key::enter || k == key::f10) && name[0] == ' ') {
        s.pc.beep();  // a name is needed
        continue;
      }
      break;
    }
    if (k == key::up) {
      const std::string before = pattern;
      if (edit_pattern(s, 3, 1, pattern, picker_key_set) == key::esc) {
        key = key::esc;
        break;
      }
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

  select_window(s, box);
  close_window(s);
  select_window(s, picker);
  close_window(s);
  select_window(s, previous);
  show_cursor(s, cursor_was_visible);
  return key;
}

}  // namespace orx
