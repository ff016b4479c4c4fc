// The line editor and record-field editing.
//
// edit_line works on a copy of the field, exactly width characters, in
// which every blank is shown as the fill character; a date field of width
// 8 keeps its slashes at positions 2 and 5 and the cursor never rests on
// them.  The text handed back has the fill characters made blanks again
// and keeps, unchanged, whatever the caller's text had beyond the width.
#include "ui/texts.h"
#include "ui/edit.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/numbers.h"
#include "core/text.h"
#include "ui/message_box.h"
#include "ui/screen.h"
#include "ui/state.h"
#include "ui/window.h"

namespace orx {

namespace {

constexpr std::size_t paste_max_chars = 15;

// The working copy of one field being edited, and the positions that hold
// characters (all of them, or all but the slashes of a date).
class Field {
 public:
  Field(std::string text, bool is_date) : text_(std::move(text)), date_(is_date) {
    for (int i = 0; i < width(); ++i)
      if (!is_slash(i)) editable_.push_back(i);
  }

  int width() const { return static_cast<int>(text_.size()); }
  const std::string& text() const { return text_; }
  std::string& text() { return text_; }
  bool is_date() const { return date_; }
  bool is_slash(int p) const { return date_ && (p == 2 || p == 5); }

  // Inserts c at p; the characters from p move one place right over the
  // editable positions and the last is lost.
  void insert(int p, char c) {
    const int i = index_of(p);
    if (i < 0) return;
    for (int j = static_cast<int>(editable_.size()) - 1; j > i; --j)
      text_[editable_[j]] = text_[editable_[j - 1]];
    text_[editable_[i]] = c;
  }

  // Deletes the character at p; fill enters at the end.
  void erase(int p, char fill) {
    const int i = index_of(p);
    if (i < 0) return;
    for (std::size_t j = static_cast<std::size_t>(i); j + 1 < editable_.size(); ++j)
      text_[editable_[j]] = text_[editable_[j + 1]];
    text_[editable_.back()] = fill;
  }

  // All fill, the slashes of a date put back.
  void blank(char fill) {
    for (int p : editable_) text_[p] = fill;
  }

  // A position moved off a slash, in the direction given (+1 or -1).
  int off_slash(int p, int direction) const {
    while (is_slash(p)) p += direction;
    return std::clamp(p, 0, std::max(0, width() - 1));
  }

 private:
  int index_of(int p) const {
    const auto it = std::find(editable_.begin(), editable_.end(), p);
    return it == editable_.end() ? -1 : static_cast<int>(it - editable_.begin());
  }

  std::string text_;
  bool date_ = false;
  std::vector<int> editable_;
};

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Does the field type take the (case-converted) typed character?
bool accepts(EditType type, char c, std::string_view allowed) {
  const auto u = static_cast<unsigned char>(c);
  switch (type) {
    case EditType::allowed_only: return allowed.find(c) != std::string_view::npos;
    // Control characters (Ctrl-J and the like) would break a record's text
    // when written to a line-based file; a field never holds one.
    case EditType::any: return u >= 32;
    case EditType::code: return (u >= 32 && u <= 90) || (c >= 'a' && c <= 'z');
    case EditType::date: return is_digit(c) || c == '/' || c == ' ';
    case EditType::integer: return is_digit(c) || c == '-';
    // A blank parts the whole number of a fraction from it ("96 17/32").
    case EditType::number:
      return is_digit(c) || c == '-' || c == '.' || c == '/' || c == ' ';
  }
  return false;
}

// Draws text at (row, col) in the current colours.  A write stops at a NUL
// or a newline, so those are shown as blanks.
void draw(UiState& s, int row, int col, std::string_view text) {
  std::string shown(text);
  for (char& c : shown)
    if (c == '\0' || c == '\n') c = ' ';
  write_at(s, row, col, shown);
}

// The calculator's last display left-justified: its digits, then blanks up
// to 15 characters.  Empty when the calculator has not run.
std::string paste_text(const UiState& s) {
  const std::string& buffer = s.keys.paste_buffer;
  const auto first = buffer.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  std::string out = buffer.substr(first, paste_max_chars);
  out.resize(paste_max_chars, ' ');
  return out;
}

// What a date field holds on exit: blank (every position fill), a date
// (then in normal form), or neither.
enum class DateText { blank, date, unreadable };

DateText settle_date(const UiState& s, Field& f, char fill) {
  std::string text = f.text();
  std::replace(text.begin(), text.end(), fill, ' ');
  if (text.find_first_not_of(" /") == std::string::npos) return DateText::blank;
  const auto blanks = std::count(text.begin(), text.end(), ' ');
  const auto date = blanks > 3 ? std::nullopt : parse_date_text(text, s.numbers.date_order);
  if (!date) return DateText::unreadable;
  f.text() = date_text(*date, s.numbers.date_order);
  return DateText::date;
}

std::string trim_left(std::string_view text, std::size_t width) {
  const auto first = text.find_first_not_of(' ');
  std::string out;
  if (first != std::string_view::npos) out = text.substr(first);
  out.resize(width, ' ');
  return out;
}

}  // namespace

KeyCode edit_line(UiState& s, int row, int col, int width, int& cursor, EditType type,
                  bool uppercase, bool auto_exit, std::string& text, char fill,
                  std::uint8_t color, std::string_view allowed, std::string_view exit_keys,
                  bool text_first_key_replaces, char mask) {
  if (width <= 0) return key::esc;  // nothing to edit
  const std::size_t w = static_cast<std::size_t>(width);

  // 1. Colours, fill character, cursor.
  Window& win = s.windows.entries[static_cast<std::size_t>(current_window(s))];
  const int saved_fg = win.fg;
  const int saved_bg = win.bg;
  const bool saved_cursor = win.cursor_visible;
  set_colors(s, color & 0x0F, color >> 4);
  s.keys.fill_char = fill;
  show_cursor(s, false);

  // 2. The working text: width fill characters overlaid with the entry
  // text, blanks shown as fill, a date's slashes in place.
  const std::string entry_text = text;
  const bool is_date = type == EditType::date && width == 8;
  std::string start(w, fill);
  std::copy_n(entry_text.begin(), std::min(w, entry_text.size()), start.begin());
  std::replace(start.begin(), start.end(), ' ', fill);
  if (is_date) start[2] = start[5] = '/';
  Field field(start, is_date);

  int p = field.off_slash(std::clamp(cursor, 0, width - 1), +1);

  // 3. Show it.
  auto redraw = [&] {
    std::string shown = field.text();
    if (mask != 0)
      for (char& c : shown)
        if (c != fill) c = mask;
    draw(s, row, col, shown);
    move_cursor(s, row, col + p);
  };
  redraw();
  show_cursor(s, true);

  // 4. Keys until an exit.  passed_slash: the last key typed a character
  // that carried the cursor over a date's slash.  untouched: no key but
  // an exit has been pressed yet, so that the first character typed at
  // the start replaces the field's contents (typing 50 over 0.00 gives
  // 50, not 5000.00); a cursor or editing key keeps them for editing.
  const bool first_key_replaces =
      p == 0 && (text_first_key_replaces || type == EditType::date ||
                 type == EditType::integer || type == EditType::number);
  bool untouched = first_key_replaces;
  KeyCode exit_key = 0;
  bool passed_slash = false;
  for (;;) {
    while (exit_key == 0) {
      KeyCode k = read_key_code(s);
      const bool after_passed_slash = std::exchange(passed_slash, false);
      const bool first_key = std::exchange(untouched, false);
      if (uppercase && k >= 'a' && k <= 'z') k -= 'a' - 'A';
      if (in_key_set(exit_keys, k)) {
        exit_key = k;
        break;
      }
      switch (k) {
        case key::ins:
          field.insert(p, fill);
          redraw();
          break;
        case key::del:
          field.erase(p, fill);
          redraw();
          break;
        case key::left:
          if (p > 0) {
            p = field.off_slash(p - 1, -1);
          } else if (auto_exit) {
            p = width - 1;
            exit_key = key::left;
          }
          move_cursor(s, row, col + p);
          break;
        case key::right:
          if (p < width - 1) {
            p = field.off_slash(p + 1, +1);
          } else if (auto_exit) {
            exit_key = key::right;
          }
          move_cursor(s, row, col + p);
          break;
        case key::alt_t: {
          // The calculator's display at p, at most to the end of the field.
          const std::string paste = paste_text(s);
          const auto room = static_cast<std::size_t>(width - p);
          int at = p;
          for (std::size_t i = 0; i < std::min(paste.size(), room) && at < width; ++i) {
            field.text()[static_cast<std::size_t>(at)] = paste[i] == ' ' ? fill : paste[i];
            ++at;
            while (at < width && field.is_slash(at)) ++at;
          }
          redraw();
          break;
        }
        case key::alt_b:
          field.blank(fill);
          redraw();
          break;
        case key::shift_tab:
          p -= 5;
          if (p < 0) {
            p = 0;
            if (auto_exit) exit_key = key::shift_tab;
          }
          p = field.off_slash(p, -1);
          move_cursor(s, row, col + p);
          break;
        case key::enter:
          p = 0;
          exit_key = key::enter;
          break;
        case key::backspace:
          if (p > 0) {
            p = field.off_slash(p - 1, -1);
            field.erase(p, fill);
            redraw();
          } else if (auto_exit) {
            exit_key = key::backspace;
          }
          break;
        case key::tab:
          if (p + 6 > width) {
            p = width - 1;
            if (auto_exit) exit_key = key::tab;
          } else {
            p += 5;
          }
          p = field.off_slash(p, +1);
          move_cursor(s, row, col + p);
          break;
        case key::esc:
          field.text() = start;
          p = width;
          exit_key = key::esc;
          break;
        default: {
          if (k <= 0 || k > 255) break;  // another extended key: nothing to do
          char c = static_cast<char>(k);
          if (type == EditType::allowed_only || uppercase) c = upper(c);
          if (!accepts(type, c, allowed)) {
            s.pc.beep();  // refused, not dropped unheard
            untouched = first_key;
            break;
          }
          if (c == ' ' && type != EditType::allowed_only) c = fill;
          if (field.is_date() && c == '/') {
            if (p == 1 || p == 4) {
              // "3/" becomes "03/"
              std::string& t = field.text();
              const auto at = static_cast<std::size_t>(p);
              if (is_digit(t[at - 1])) {
                t[at] = t[at - 1];
                t[at - 1] = '0';
              }
              p += 2;
            } else if ((p == 0 || p == 3) && !after_passed_slash) {
              // Skips a part.  A slash typed right after two digits carried
              // the cursor over the slash is that slash: nothing to do.
              p += 3;
            }
            redraw();
            break;
          }
          if (first_key || (width == 7 && p == 0 && (type == EditType::any || type == EditType::code)))
            field.blank(fill);  // a new value replaces the old one
          field.text()[static_cast<std::size_t>(p)] = c;
          ++p;
          passed_slash = field.is_slash(p);
          if (p < width) p = field.off_slash(p, +1);
          if (p >= width) {
            p = width - 1;
            if (auto_exit) exit_key = key::right;
          }
          redraw();
          break;
        }
      }
    }

    // 5. A date settles: an impossible or unreadable one is refused with a
    // message and edited again (Esc and ALT-X leave with the entry text);
    // a blanked one stays blank for the caller to judge.
    if (!field.is_date()) break;
    if (exit_key == key::esc || exit_key == key::alt_x) {
      field.text() = start;
      break;
    }
    if (settle_date(s, field, fill) != DateText::unreadable) break;
    s.pc.beep();
    message_box_wait(s, ui_string::not_a_real_date, ui_string::press_a_key);
    set_colors(s, color & 0x0F, color >> 4);
    exit_key = 0;
    p = 0;
    untouched = true;
    redraw();
  }
  // Fill characters become blanks again.
  std::string result = field.text();
  std::replace(result.begin(), result.end(), fill, ' ');

  // 6. Normal colours; the field as it now stands, and anything the
  // caller's text had beyond the width.
  set_colors(s, saved_fg, saved_bg);
  draw(s, row, col, result);
  if (entry_text.size() > w) result += entry_text.substr(w);
  text = std::move(result);

  // 7.
  show_cursor(s, saved_cursor);
  cursor = p;
  return exit_key;
}

EditType edit_type_for_format(int format_code) {
  switch (format_code) {
    case 0: return EditType::any;
    case 1: return EditType::date;
    case 2: return EditType::integer;
    default: return EditType::number;
  }
}

namespace {

// The display text of a record field: by its format, or as text when a
// numeric field starts with "N" (a field marked not applicable).
std::string field_text(const UiState& s, ByteView record, std::size_t offset, int length,
                       int format) {
  if (format != 0 && offset < record.size() && record[offset] == 'N') {
    // Only the field's own bytes: a double's display may be wider than it.
    const int stored = std::min(length, stored_width(format, length));
    std::string out(static_cast<std::size_t>(length), ' ');
    for (int i = 0; i < stored; ++i) {
      const std::size_t at = offset + static_cast<std::size_t>(i);
      if (at < record.size()) out[static_cast<std::size_t>(i)] = static_cast<char>(record[at]);
    }
    return out;
  }
  return format_field(s.numbers, record, offset, length, format);
}

}  // namespace

KeyCode edit_record_field(UiState& s, int format, int row, int col, std::size_t offset,
                          int length, int fg, int bg, ByteSpan record,
                          std::string_view exit_keys, bool uppercase, bool auto_exit,
                          int& field_index, int first_field, int last_field) {
  if (length <= 0) return key::esc;
  const auto width = static_cast<std::size_t>(length);

  // 1-2. The field as text, ready for its editing type.
  std::string text = field_text(s, record, offset, length, format);
  if (format == 10) std::erase(text, ',');
  const EditType type = edit_type_for_format(format);
  if (type == EditType::integer || type == EditType::number) text = trim_left(text, width);
  const std::string before = text;

  // 3.
  int cursor = 0;
  const auto color = static_cast<std::uint8_t>(((bg & 0x0F) << 4) | (fg & 0x0F));
  const KeyCode k = edit_line(s, row, col, length, cursor, type, uppercase, auto_exit, text,
                              ' ', color, {}, exit_keys, true);

  // 4. Store what changed.
  if (text != before && k != key::esc) {
    std::string value = type == EditType::date || type == EditType::any
                            ? text.substr(0, width)
                            : trim_left(text, width);
    if (format == 0) {
      store_field(s.numbers, record, offset, length, format, value);
    } else if (value[0] == 'N' || value[0] == '*') {
      // a marker, not a value: the field stays as it was
    } else {
      // A date left as its bare slashes holds no date.
      if (type == EditType::date && value.find_first_not_of(" /") == std::string::npos)
        value.assign(width, ' ');
      store_field(s.numbers, record, offset, length, format, value);
    }
  }

  // 5. The field as the record now holds it; the next field.
  draw(s, row, col, field_text(s, record, offset, length, format));
  if (first_field != 0 || last_field != 0) {
    if (k == key::shift_tab) {
      field_index = field_index <= first_field ? last_field : field_index - 1;
    } else if (k == key::tab || k == key::enter || k == key::right) {
      field_index = field_index >= last_field ? first_field : field_index + 1;
    }
  }
  return k;
}

}  // namespace orx
