// The text window's key loop and what its keys do.
//
// One pass edits the current line with edit_line (auto-exit on, so the
// editor hands back Left, Right, Tab, Shift-Tab and Backspace at the edges
// of the view) and then acts on the key that ended the edit.  Invariants
// between passes: 0 <= cur < lines.size(), top <= cur < top + height,
// 0 <= cursor < width, shift a multiple of 10.
#include "ui/text_window.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>

#include "core/files.h"
#include "core/options.h"
#include "core/text.h"
#include "ui/keys.h"
#include "ui/file_picker.h"
#include "platform/dosfs.h"
#include "ui/edit.h"
#include "ui/message_box.h"
#include "ui/screen.h"
#include "ui/state.h"
#include "ui/texts.h"
#include "ui/window.h"

namespace orx {
namespace {

constexpr int shift_step = 10;
constexpr int widest_at_column_1 = 76;
constexpr int picker_column_max = 49;
constexpr std::uint8_t edit_color = 0x0F;  // 15 on 0

// Screen strings of the save, load and print messages.

constexpr KeyCode memo_keys[] = {key::alt_w, key::alt_d,    key::alt_i,    key::esc, key::pgup,
                                 key::pgdn,  key::home,     key::ctrl_end, key::end, key::f2,
                                 key::shift_f2, key::f3,   key::up,       key::down};
constexpr auto memo_key_bytes = fixed_key_set(memo_keys);

// With its two frame cells a window 76 wide at column 1 ends at column 78. A wider one starts at
// column 0, where a width of 78 fills the 80 columns.
int left_column(int width) { return width <= widest_at_column_1 ? 1 : 0; }

// One text window while it is open. It works directly on the caller's lines and setup, so edits, a
// new size and a picked file name are still there after it closes, and both must outlive it. run()
// edits one line at a time, stores it and hands the key to a method that moves top_, cur_, cursor_
// and shift_ or acts on the whole text. The moving methods repaint only when the view scrolls,
// since the cursor's row follows from cur_ - top_.
class TextView {
 public:
  TextView(UiState& s, TextLines& lines, TextWindowLayout& setup)
      : s_(s), lines_(lines), spec_(setup) {
    // Having F2, the save key, in the key set is what makes the text editable.
    editable_ = in_key_set(setup.key_set, key::f2);
    // The marker alone is not enough: page() calls setup.page without testing it, so paging_ must
    // be false when there is no callback.
    paging_ = setup.key_set.find(paging_marker) != std::string::npos && setup.page;
    framed_ = !setup.title.empty() || !setup.file_name.empty() || !setup.directory.empty() ||
              !setup.footer.empty();
    // run() takes lines_[cur_] on each pass, so the text must hold at least one line, if only an
    // empty one.
    if (lines_.empty()) lines_.emplace_back();
    for (std::string& l : lines_)
      if (static_cast<int>(l.size()) > text_line_max_chars) l.resize(text_line_max_chars);
    // A text that cannot be edited is limited to the lines it came with. An editable one may grow
    // to text_max_lines, and one that is already longer keeps its own length as the limit.
    max_lines_ = editable_ ? std::max(text_max_lines, count()) : count();
    spec_.height = std::clamp(spec_.height, 1, text_max_height);
    // The footer widens the window before the limits are applied: a footer of 40 characters asks
    // for 41 columns, but none can push the width over text_max_width.
    spec_.width = std::clamp(std::max(spec_.width, footer_width()), 1, text_max_width);
  }

  void run();

 private:
  int count() const { return static_cast<int>(lines_.size()); }
  int height() const { return spec_.height; }
  int width() const { return spec_.width; }
  // The width that shows the footer whole, with a frame cell after it: a
  // window fitted to short lines would otherwise cut its key line.
  int footer_width() const { return spec_.footer.empty() ? 0 : static_cast<int>(spec_.footer.size()) + 1; }

  void open_frame();
  void reopen();
  void draw_frame_texts();
  void show_line_number();
  void redraw();

  bool reacts_to(KeyCode k) const;
  // Each returns false when the window is to close.
  bool next_line(bool keep_column);
  bool previous_line(bool to_line_end);
  bool page(int step);
  void end_of_text();
  void shift_by(int columns, int cursor);

  void print();
  void save();
  void load();
  void resize();

  UiState& s_;
  TextLines& lines_;
  TextWindowLayout& spec_;
  bool editable_ = false;
  bool paging_ = false;
  bool framed_ = false;
  int max_lines_ = 0;
  int left_ = 1;
  int entry_window_ = 0;  // current on entry
  int top_ = 0;           // first line shown
  int cur_ = 0;           // line being edited
  int cursor_ = 0;        // column in the view
  int shift_ = 0;         // columns scrolled off to the left
};

void TextView::open_frame() {
  left_ = left_column(width());
  open_titled_window(s_, true, spec_.top_row, left_, width(), height(), Border::double_line, 15, 6,
                     7, 0, spec_.title, std::string_view(spec_.footer));
  draw_frame_texts();
}

void TextView::reopen() {
  // A framed window is closed and opened anew because its size may have changed. Text without a
  // frame runs in the window that was current on entry, which is only cleared.
  if (framed_) {
    close_window(s_);
    select_window(s_, entry_window_);
    open_frame();
  } else {
    clear_window(s_);
  }
  // The position goes back to the start before redraw(), because the text may have been replaced
  // by a shorter one and the old cur_ could lie past its end.
  top_ = cur_ = cursor_ = shift_ = 0;
  redraw();
}

// "[NAME]" after the title and the line counter's label, on the top frame.
void TextView::draw_frame_texts() {
  if (spec_.file_name.empty()) return;
  set_colors(s_, 15, 6);
  std::string text = "[" + file_name_of_83(spec_.file_name) + "]";
  const int col = static_cast<int>(spec_.title.size());
  const int label = width() - 11;
  // The fill runs up to the label: with width 60, a title of 4 and a name of 7 with its brackets,
  // text grows to 45 cells, columns 4 to 48, and the label follows at 49. It also covers the tail
  // of a longer name shown before, which save() relies on as it does not reopen the window.
  if (col + static_cast<int>(text.size()) < label) text.resize(label - col, '\xCD');
  write_at(s_, -1, col, text);
  write_at(s_, -1, label, " Line:   ");
  set_colors(s_, normal_colors);
}

void TextView::show_line_number() {
  if (spec_.file_name.empty()) return;
  char number[16];
  std::snprintf(number, sizeof number, "%d  ", cur_ + 1);
  set_colors(s_, 15, 6);
  write_at(s_, -1, width() - 5, number);
  set_colors(s_, normal_colors);
}

void TextView::redraw() {
  set_colors(s_, normal_colors);
  for (int r = 0; r < height(); ++r) {
    const int i = top_ + r;
    std::string shown;
    if (i < count()) {
      const std::string& l = lines_[static_cast<std::size_t>(i)];
      // A line that ends left of the view shows as blanks. Each row is padded to the full width,
      // so redraw() needs no clearing first.
      if (static_cast<int>(l.size()) > shift_) shown = l.substr(static_cast<std::size_t>(shift_));
    }
    shown.resize(static_cast<std::size_t>(width()), ' ');
    std::replace(shown.begin(), shown.end(), '\0', ' ');
    write_at(s_, r, 0, shown);
  }
}

bool TextView::reacts_to(KeyCode k) const {
  // Keys named in the key set act in any text. The editor can also hand back keys that are not in
  // it, and in a read-only text those are ignored and the same line is edited again.
  if (in_key_set(spec_.key_set, k)) return true;
  // The editor's own ways out of a line move the cursor in editable text.
  if (!editable_) return false;
  return k == key::enter || k == key::left || k == key::right || k == key::tab ||
         k == key::shift_tab;
}

bool TextView::page(int step) {
  // The callback gets the text and size by way of lines_ and spec_ and may change them. Only
  // PageResult::changed makes the window take up the new page; a result other than that and close
  // leaves the view as it is.
  const PageResult r = spec_.page(step, lines_, spec_.height, spec_.width);
  if (r == PageResult::close) return false;
  if (r == PageResult::changed) {
    // The new page gets the same care as the first text in the constructor: at least one line, and
    // a size within the limits, before reopen() uses them.
    if (lines_.empty()) lines_.emplace_back();
    spec_.height = std::clamp(spec_.height, 1, text_max_height);
    spec_.width = std::clamp(spec_.width, 1, text_max_width);
    max_lines_ = count();
    reopen();
  }
  return true;
}

bool TextView::next_line(bool keep_column) {
  if (!keep_column) cursor_ = 0;
  // On the last line there are three outcomes: an editable text with room gets a new empty line, a
  // paging text asks for the next page, and otherwise cur_ stays. Growing comes first, so an
  // editable text pages only when it is full.
  if (cur_ + 1 >= count()) {
    if (editable_ && count() < max_lines_) {
      lines_.emplace_back();
    } else if (paging_) {
      return page(+1);
    } else {
      return true;
    }
  }
  ++cur_;
  if (cur_ - top_ >= height()) {
    ++top_;
    redraw();
  }
  return true;
}

bool TextView::previous_line(bool to_line_end) {
  if (cur_ == 0) return paging_ ? page(-1) : true;
  // The cursor is sent to the right edge and run() pulls it back to the end of the line, so the
  // length of the previous line need not be looked up here.
  if (to_line_end) cursor_ = width() - 1;
  --cur_;
  if (cur_ < top_) {
    top_ = cur_;
    redraw();
  }
  return true;
}

// End, Ctrl-End: trailing empty lines go; the last page shows.
void TextView::end_of_text() {
  while (count() > 1 && lines_.back().empty()) lines_.pop_back();
  cur_ = count() - 1;
  top_ = std::max(0, count() - height());
  redraw();
}

void TextView::shift_by(int columns, int cursor) {
  shift_ = std::max(0, shift_ + columns);
  cursor_ = std::clamp(cursor, 0, width() - 1);
  redraw();
}

void TextView::run() {
  FlagScope busy(s_.keys.busy.memo_pad);
  entry_window_ = current_window(s_);
  if (framed_) open_frame();
  set_colors(s_, normal_colors);
  redraw();

  const std::string& keys = spec_.key_set;
  for (;;) {
    show_line_number();
    // Taken afresh on each pass, because the key actions below can add, erase or replace lines and
    // leave the reference dangling. Nothing after such an action may use it.
    std::string& line = lines_[static_cast<std::size_t>(cur_)];
    const int length = static_cast<int>(line.size());
    // Moving to a line shorter than the shift brings the whole view back to column 0. Without this
    // the substr below would start past the end of the line and throw.
    if (shift_ > length) {
      shift_ = 0;
      redraw();
    }
    // The cursor may not stand beyond the text: with shift 10 and a line of 14 characters it is
    // held to column 4.
    cursor_ = std::clamp(std::min(cursor_, length - shift_), 0, width() - 1);

    // The editor sees the line only from shift_ on; the part scrolled off to the left is joined on
    // again when the result is stored.
    std::string work = line.substr(static_cast<std::size_t>(shift_));
    int p = cursor_;
    const KeyCode k = edit_line(s_, cur_ - top_, 0, width(), p,
                                editable_ ? EditType::any : EditType::allowed_only, false, true,
                                work, ' ', edit_color, {}, keys);
    // Esc leaves before the store below, while the lines stored on earlier passes stay in the
    // caller's text.
    if (k == key::esc) break;
    // Trailing blanks are dropped so that line lengths count text only; end_of_text() and the test
    // at the right edge depend on that.
    std::string edited = trimmed_right(line.substr(0, static_cast<std::size_t>(shift_)) + work);
    if (static_cast<int>(edited.size()) > text_line_max_chars) edited.resize(text_line_max_chars);
    line = std::move(edited);
    cursor_ = std::clamp(p, 0, width() - 1);
    // The line is stored by now, so a key without a meaning here just starts another pass on it.
    if (!reacts_to(k)) continue;

    bool open = true;
    switch (k) {
      case key::tab:
      case key::right:
        // At the view's right edge of a line that reaches it, the view
        // moves on; the cursor moves on one place with the text.
        if (p >= width() - 1 && static_cast<int>(line.size()) >= shift_ + width()) {
          // With width 60, shift 0 and p = 59, the view moves to shift 10 and the cursor to 50,
          // which is text column 60, one on from 59. When the view already reaches the longest
          // line allowed, the key does nothing.
          if (shift_ + width() < text_line_max_chars) shift_by(shift_step, p + 1 - shift_step);
          break;
        }
        open = next_line(false);
        break;
      case key::enter:
        // next_line(false) resets only the cursor, so Enter has to undo the shift itself to begin
        // the next line at text column 0.
        if (shift_ != 0) {
          shift_ = 0;
          redraw();
        }
        open = next_line(false);
        break;
      case key::down: open = next_line(true); break;
      case key::left:
        if (shift_ > 0) {
          // The cursor lands on the character just left of the old view: from shift 20 and column
          // 0 it goes to shift 10 and column 9, text column 19.
          shift_by(-shift_step, shift_step - 1);
          break;
        }
        open = previous_line(true);
        break;
      case key::shift_tab:
        // The view moves 10 to the left but the cursor only 5 in the text: shift 20 with p = 2,
        // text column 22, becomes shift 10 with cursor 7, text column 17.
        if (shift_ > 0) shift_by(-shift_step, p + shift_step - 5);
        break;
      case key::up: open = previous_line(false); break;
      case key::home:
        top_ = cur_ = 0;
        redraw();
        break;
      case key::end:
      case key::ctrl_end: end_of_text(); break;
      case key::pgdn:
        // The top stops where the last line is on the bottom row: 25 lines at height 10 give tops
        // of 0, 10 and 15.
        top_ = std::min(top_ + height(), std::max(0, count() - height()));
        cur_ = top_;
        redraw();
        break;
      case key::pgup:
        top_ = std::max(top_ - height(), 0);
        cur_ = top_;
        redraw();
        break;
      case key::alt_d:
        lines_.erase(lines_.begin() + cur_);
        // An empty line at the end replaces the erased one, so the count stays the same and cur_
        // is still valid when the last line was erased.
        lines_.emplace_back();
        redraw();
        break;
      case key::alt_i:
        if (count() < max_lines_) {
          // The new line takes the place of the current one, which moves down, so cur_ now stands
          // on the empty line.
          lines_.insert(lines_.begin() + cur_, std::string());
          redraw();
        } else {
          s_.pc.beep();
        }
        break;
      case key::alt_w: print(); break;
      case key::f2: save(); break;
      case key::shift_f2: load(); break;
      case key::f3: resize(); break;
      default: break;
    }
    if (!open) break;
  }

  // The window is closed even when the text has no frame and ran in the caller's window. Only a
  // framed text has an entry window to select again.
  close_window(s_);
  if (framed_) select_window(s_, entry_window_);
}

// ALT-W: every line in use to the printer.
void TextView::print() { print_text_lines(s_, lines_); }

int picker_column(int width) { return std::min(width, picker_column_max); }

// F2: the picker, then every line as a text line of the file chosen.
void TextView::save() {
  if (file_picker(s_, 2, picker_column(width()), "SAVE MEMO", spec_.directory, spec_.file_name) ==
      key::esc)
    return;
  // The name is put on the frame before the write is tried, so it shows the picked file even when
  // the write then fails.
  draw_frame_texts();
  const bool ok =
      write_text_lines(s_, text_file_path(spec_.directory, spec_.file_name), lines_, true) == 0;
  // A write the user gave up on is reported as not saved, never as saved.
  message_box_wait(s_, ok ? ui_string::memo_saved : ui_string::memo_not_saved, ui_string::press_a_key);
}

// Shift-F2: the picker until a file is loaded or the user cancels.
void TextView::load() {
  for (;;) {
    if (file_picker(s_, 2, picker_column(width()), "LOAD MEMO", spec_.directory,
                    spec_.file_name) == key::esc)
      return;
    DataFile f;
    set_file_name(f, "", text_file_path(spec_.directory, spec_.file_name));
    // A file that does not open leads back to the picker. The lines are read into a separate list,
    // and the text in the window is replaced only once reading has ended.
    if (open_read(s_, f, false) < 0) continue;  // the text stays
    const auto size = file_length(s_, f, false);
    if (size <= 0) {  // an empty file is not loaded
      release_file(s_, f);
      continue;
    }
    TextLines loaded;
    int reads = 0;
    long chars = 0;
    bool memory_full = false;
    for (;;) {
      LineResult r = read_line(s_, f, false);
      ++reads;
      if (r.status != LineStatus::line) {
        // The read that finds no line also adds an entry, which keeps loaded.size() equal to reads
        // for the cut after the loop.
        loaded.emplace_back();
        break;
      }
      // Characters are counted before the line is cut, so the hidden part of a long line also
      // counts towards the load limit.
      chars += static_cast<long>(r.text.size());
      if (static_cast<int>(r.text.size()) > text_line_max_chars) r.text.resize(text_line_max_chars);
      loaded.push_back(std::move(r.text));
      if (reads >= text_max_lines) break;
      if (chars >= text_load_limit_chars) {
        memory_full = true;
        break;
      }
    }
    release_file(s_, f);
    if (reads >= text_max_lines || memory_full) message_box_wait(s_, ui_string::memo_too_long, ui_string::press_a_key);
    // One less than the reads drops the entry of the final one: a file of 3 lines takes 4 reads
    // and keeps 3. The minimum of 1 keeps a line for cur_.
    loaded.resize(static_cast<std::size_t>(std::max(reads - 1, 1)));
    lines_ = std::move(loaded);
    fit_window(lines_, spec_.height, spec_.width);
    // fit_window() looks only at the lines, so the room for the footer is added again, as in the
    // constructor.
    spec_.width = std::clamp(std::max(spec_.width, footer_width()), 1, text_max_width);
    reopen();
    return;
  }
}

// F3: the resizer; a new size reopens the window and shows the text from
// its top.
void TextView::resize() {
  int w = width();
  int h = height();
  // The resizer works on the copies w and h, and any key but F10 leaves the window as it is.
  if (window_resizer(s_, spec_.top_row + 1, left_ + 1, w, h) != key::f10) return;
  if (w == width() && h == height()) return;
  spec_.width = w;
  // The height must be set first: the loop below reads it through height() and adds empty lines
  // until each row of the window has one.
  spec_.height = std::min(h, text_max_height);
  while (count() < height()) lines_.emplace_back();
  if (!editable_) max_lines_ = std::max(max_lines_, count());
  reopen();
}

// The two-digit value of a resizer field, or nothing.
std::optional<int> field_value(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  const std::string digits = trimmed_right(text.substr(first));
  // A blank inside the number or a sign is refused: " 7" gives 7, while "3 5" and "-4" give
  // nothing.
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return std::stoi(digits);
}

std::string two_digits(int value) {
  char text[8];
  // The limits keep the text to the two columns of a resizer field: 5 becomes " 5" and 120 becomes
  // "99".
  std::snprintf(text, sizeof text, "%2d", std::clamp(value, -9, 99));
  return text;
}

}  // namespace

KeyCode text_window(UiState& s, TextLines& lines, TextWindowLayout& setup) {
  TextView view(s, lines, setup);
  view.run();
  // Esc is returned whichever way the loop ended, a page callback's close included, so the result
  // does not tell the caller why the window closed.
  return key::esc;
}

void fit_window(TextLines& lines, int& height, int& width) {
  const int n = static_cast<int>(lines.size());
  // Between the limits the window gets one row more than the text has lines. With limits of 3 and
  // 19, 5 lines give 6 rows, 2 give 3 and 18 or more give 19.
  height = n >= text_max_height ? text_max_height : n >= text_min_height ? n + 1 : text_min_height;
  std::size_t longest = 0;
  for (const std::string& l : lines) longest = std::max(longest, l.size());
  width = std::clamp(static_cast<int>(longest), text_min_width, text_max_width);
  while (static_cast<int>(lines.size()) < height) lines.emplace_back();
}

int wrap_with_margin(TextLines& lines, std::string_view footer) {
  // Pieces are one short of the widest window, which leaves a blank margin at the right. If that
  // width is 78, a line of 100 characters is cut into 77 and 23, at the column and not between
  // words, and the width returned is 78.
  constexpr std::size_t columns = text_max_width - 1;
  TextLines wrapped;
  for (const std::string& l : lines) {
    // The inner loop adds nothing for an empty line, so it is copied here or blank lines would
    // vanish from the text.
    if (l.empty()) wrapped.emplace_back();
    for (std::size_t at = 0; at < l.size(); at += columns) wrapped.push_back(l.substr(at, columns));
  }
  lines = std::move(wrapped);
  std::size_t widest = footer.size();  // the footer is never cut
  for (const std::string& l : lines) widest = std::max(widest, l.size() + 1);
  return std::clamp(static_cast<int>(widest), text_min_width, text_max_width);
}

KeyCode window_resizer(UiState& s, int row, int col, int& width, int& height) {
  ScopedWindow win(s);
  win.open_titled(true, row, col, 38, 3, Border::double_line, 15, 6, 7, 0, "WINDOW RESIZER",
                  std::string_view());
  move_cursor(s, 1, 1);
  write_formatted(s, " WIDTH(30-78): %2d  HEIGHT(3-19): %2d", width, height);

  struct Field {
    int column, low, high;
    std::string text;
  };
  // Columns 16 and 34 are where the two numbers of the text above fall when it starts at column 1;
  // a change to its wording must move them too.
  Field fields[2] = {{16, text_min_width, text_max_width, two_digits(width)},
                     {34, text_min_height, text_max_height, two_digits(height)}};
  const std::string exits = make_key_set({key::esc, key::f10});
  int i = 0;
  for (;;) {
    Field& f = fields[i];
    const std::string before = f.text;
    int p = 0;
    const KeyCode k = edit_line(s, 1, f.column, 2, p, EditType::integer, false, true, f.text, ' ',
                                highlight_colors.attribute(), {}, exits);
    if (k == key::esc) return key::esc;
    const auto v = field_value(f.text);
    // A field must hold a value within its limits before it can be left, by F10 as well. Otherwise
    // the value it had before this edit comes back and the same field is edited again.
    if (!v || *v < f.low || *v > f.high) {
      s.pc.beep();
      f.text = before;
      write_at(s, 1, f.column, f.text);
      continue;
    }
    if (k == key::f10) {
      // Reading both fields without a test relies on their texts being numbers: the current one
      // has just passed, the other passed when it was left or still has its opening value, so
      // width and height must not be negative on entry. The caller's values change only here.
      width = *field_value(fields[0].text);
      height = *field_value(fields[1].text);
      return key::f10;
    }
    // Any other way out of a field, such as filling it, goes to the other one: 0 becomes 1 and 1
    // becomes 0.
    i = 1 - i;
  }
}

std::string_view memo_key_set() { return {memo_key_bytes.data(), std::size(memo_keys)}; }

std::string text_file_path(std::string_view pattern, std::string_view name) {
  const std::string p = without_blanks(pattern);
  const auto cut = p.find_last_of("\\:");
  const std::string dir = cut == std::string::npos ? std::string() : p.substr(0, cut + 1);
  return dir + file_name_of_83(name);
}

// Every line to the printer, until printing fails or the user presses Esc
// or ALT-Z.
void print_text_lines(UiState& s, const TextLines& lines) {
  const int box = message_box(s, screen_string(s, ui_string::working), screen_string(s, ui_string::working_stop));
  const int port = s.settings.printer_port;
  // With the setting off, printing starts at once. With it on, code string 1 must go through
  // first; if it fails no line is printed, yet code string 2 is still sent below.
  bool ok = !s.settings.memo_print_codes || send_printer_codes(s, 1) == 0;
  for (std::size_t i = 0; ok && i < lines.size(); ++i) {
    if (print_string(s, port, lines[i] + "\n") < 0) break;
    // The keyboard is looked at after each line without waiting for a key. A key other than Esc
    // and ALT-Z is read and dropped.
    if (s.pc.key_waiting()) {
      const KeyEvent ev = s.pc.read_key();
      const KeyCode pressed = key_code(ev.ascii, ev.scan);
      if (pressed == key::esc || pressed == key::alt_z) break;
    }
  }
  if (s.settings.memo_print_codes) send_printer_codes(s, 2);
  close_message_box(s, box);
}

}  // namespace orx
