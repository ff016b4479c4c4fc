// Graphics pop-up windows: the pixels under a window are kept when it
// opens and put back when it goes, so the chart below looks untouched.
#include "charts/chart_window.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "charts/charts.h"
#include "charts/graphics.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace orx {
namespace {

// The highest colour number of the mode, 3 with four colours; the windows draw with it on colour
// 0.
int top_color(const System& s) { return s.pc.graphics.mode().colors - 1; }

}  // namespace

// Two cells go to the frame, as in the constructor's own limit; text wrapped to this width is
// therefore not cut by the window.
int GraphicsWindow::widest(const System& s) {
  return std::max(1, s.pc.graphics.width() / slot_font(s, 0).width - 2);
}

GraphicsWindow::GraphicsWindow(System& s, int cols, int rows) : s_(s) {
  GraphicsAdapter& g = s.pc.graphics;
  const Font& font = slot_font(s, 0);
  cell_w_ = font.width;
  cell_h_ = font.height;
  // The inner max keeps the upper limit at 1 or more, as std::clamp needs a range that is not
  // reversed.
  cols_ = std::clamp(cols, 1, std::max(1, g.width() / cell_w_ - 2));
  rows_ = std::clamp(rows, 1, std::max(1, g.height() / cell_h_ - 2));
  // One cell of margin on each side, and half a cell plus two pixels above and below. For 36
  // columns of 8 pixels the width is 304, which on a 320-pixel screen starts at x = 8.
  const int w = (cols_ + 2) * cell_w_, h = (rows_ + 1) * cell_h_ + 4;
  x0_ = std::max(0, (g.width() - w) / 2);
  y0_ = std::max(0, (g.height() - h) / 2);
  x1_ = std::min(g.width() - 1, x0_ + w - 1);
  y1_ = std::min(g.height() - 1, y0_ + h - 1);
  // The pixels must be read before draw_frame paints over them.
  saved_.reserve(static_cast<std::size_t>((x1_ - x0_ + 1) * (y1_ - y0_ + 1)));
  for (int y = y0_; y <= y1_; ++y)
    for (int x = x0_; x <= x1_; ++x) saved_.push_back(static_cast<std::uint8_t>(g.pixel(x, y)));
  draw_frame();
}

// Walks the rows and columns in the constructor's order, so the running index meets each pixel at
// its own place. Windows opened over one another must close in reverse order, or an older picture
// would be put back over a newer one.
GraphicsWindow::~GraphicsWindow() {
  GraphicsAdapter& g = s_.pc.graphics;
  if (!g.showing()) return;  // text mode came back for good meanwhile
  std::size_t i = 0;
  for (int y = y0_; y <= y1_; ++y)
    for (int x = x0_; x <= x1_; ++x) g.put_pixel(x, y, saved_[i++]);
}

// Blanks the box and draws two outlines two pixels apart. The text starts half a cell below the
// inner one and so leaves it whole.
void GraphicsWindow::draw_frame() {
  GraphicsAdapter& g = s_.pc.graphics;
  g.fill_rect(x0_, y0_, x1_, y1_, 0);
  g.rectangle(x0_, y0_, x1_, y1_, top_color(s_));
  g.rectangle(x0_ + 2, y0_ + 2, x1_ - 2, y1_ - 2, top_color(s_));
}

// Clears the text columns only, leaving the frame lines; the row's y is worked out as in put and
// must stay the same.
void GraphicsWindow::clear_row(int row) {
  if (row < 0 || row >= rows_) return;
  const int y = y0_ + 2 + cell_h_ / 2 + row * cell_h_;
  s_.pc.graphics.fill_rect(x0_ + cell_w_, y, x1_ - cell_w_, y + cell_h_ - 1, 0);
}

// Text starting outside the window is not drawn at all, while text starting inside loses its tail:
// from column 8 of 34 at most 26 characters appear.
void GraphicsWindow::put(int row, int col, std::string_view text, bool highlight) {
  if (row < 0 || row >= rows_ || col < 0 || col >= cols_) return;
  std::string t(text.substr(0, static_cast<std::size_t>(cols_ - col)));
  GraphicsAdapter& g = s_.pc.graphics;
  const int x = x0_ + cell_w_ * (col + 1);
  const int y = y0_ + 2 + cell_h_ / 2 + row * cell_h_;
  const int fg = highlight ? 0 : top_color(s_);
  g.fill_rect(x, y, x + cell_w_ * static_cast<int>(t.size()) - 1, y + cell_h_ - 1,
              highlight ? top_color(s_) : 0);
  if (!t.empty()) g.text(x, y, t, slot_font(s_, 0), fg);
}

KeyCode GraphicsWindow::edit(int row, int col, int width, std::string& text, bool digits_only,
                             std::string_view exit_keys) {
  const std::string before = text;
  // The edit runs on a copy held at exactly `width` characters, so the accepted text comes back
  // padded with blanks and the caller has to trim or parse it.
  std::string t = text.substr(0, static_cast<std::size_t>(width));
  t.resize(static_cast<std::size_t>(width), ' ');
  std::size_t cursor = 0;
  bool typed = false;
  for (;;) {
    put(row, col, t, true);
    const KeyCode k = workspace_key(s_);
    if (k == key::esc) {
      text = before;
      put(row, col, text.substr(0, static_cast<std::size_t>(width)));
      return k;
    }
    // A key set names extended keys by 80h + scan: only a control or an
    // extended key can be one of them, never a typed character.
    const bool control = k < 32 && k != 0;
    if (k == key::enter || (control && exit_keys.find(key_set_byte(k)) != std::string_view::npos)) {
      text = t;
      put(row, col, t);
      return k;
    }
    if (k == key::backspace) {
      // The rest moves left and a blank is added at the end, which keeps the length: "ABC " with
      // the cursor on C becomes "AC  ".
      if (cursor > 0) {
        --cursor;
        t.erase(cursor, 1);
        t += ' ';
      }
      continue;
    }
    if (k == key::left && cursor > 0) --cursor;
    if (k == key::right && cursor + 1 < t.size()) ++cursor;
    // Only printable characters pass, which also keeps negative key codes away from isdigit and
    // toupper.
    if (k < 32 || k > 126) continue;
    if (digits_only && !std::isdigit(k) && k != '/' && k != ' ') continue;
    // Moving the cursor or using Backspace does not count as typing, so the first character after
    // them still clears the field and lands in its first cell.
    if (!typed) {
      // The first character typed replaces the text.
      t.assign(static_cast<std::size_t>(width), ' ');
      cursor = 0;
      typed = true;
    }
    if (cursor < t.size()) {
      t[cursor] = static_cast<char>(std::toupper(k));
      // The cursor stays on the last cell, where further characters overwrite each other: 1234
      // typed into a width of 3 leaves "124".
      if (cursor + 1 < t.size()) ++cursor;
    }
  }
}

std::vector<std::string> wrapped_lines(std::string_view text, int cols) {
  std::vector<std::string> lines;
  // At least 1, since with a width of 0 the cutting loop below would never use up a word.
  const auto width = static_cast<std::size_t>(std::max(1, cols));
  std::string line;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    std::size_t end = i;
    while (end < text.size() && text[end] != ' ') ++end;
    if (end == i) break;
    std::string_view word = text.substr(i, end - i);
    i = end;
    // Repeats until the word is placed: it joins the line if it fits, else the line is closed and
    // the word tried on an empty one. With width 5, "to enormous" gives "to", "enorm" and "ous".
    for (;;) {
      const std::size_t need = line.empty() ? word.size() : line.size() + 1 + word.size();
      if (need <= width) {
        if (!line.empty()) line += ' ';
        line += word;
        break;
      }
      if (!line.empty()) {
        lines.push_back(line);
        line.clear();
        continue;
      }
      // Reached only with an empty line and a word longer than the width, so remove_prefix stays
      // within the word.
      lines.emplace_back(word.substr(0, width));
      word.remove_prefix(width);
      if (word.empty()) break;
    }
  }
  // Empty or blank text still gives one empty line, so callers can count on at least one.
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

KeyCode chart_message_text(System& s, std::string_view line1) {
  const int widest = GraphicsWindow::widest(s);
  std::vector<std::string> lines = wrapped_lines(line1, widest);
  for (std::string& l : wrapped_lines(screen_string(s, ui_string::press_a_key), widest))
    lines.push_back(std::move(l));
  std::size_t cols = 0;
  for (const std::string& l : lines) cols = std::max(cols, l.size());
  GraphicsWindow w(s, static_cast<int>(cols), static_cast<int>(lines.size()));
  for (std::size_t i = 0; i < lines.size(); ++i)
    w.put(static_cast<int>(i), std::max(0, (w.cols() - static_cast<int>(lines[i].size())) / 2), lines[i]);
  // The window goes, and the picture under it comes back, only after the key has arrived.
  return workspace_key(s);
}

KeyCode chart_message_with(System& s, int string1, std::string_view text) {
  std::string line = screen_string(s, string1);
  // Only the first "%s" is replaced, and literally, so a '%' inside `text` stays as it is; a
  // string without the mark is shown unchanged.
  if (const std::size_t at = line.find("%s"); at != std::string::npos) line.replace(at, 2, text);
  return chart_message_text(s, line);
}

KeyCode chart_message(System& s, int string1) {
  return chart_message_text(s, screen_string(s, string1));
}

// `lines` holds the title at 0, the items from 1 and the keys line last. With 4 items and a keys
// line the items are on rows 2 to 5 and the keys on row 7, eight rows in all.
int letter_menu(System& s, const LetterMenu& menu, int marked) {
  std::vector<std::string> lines;
  lines.push_back(screen_string(s, menu.title));
  for (int i = 0; i < menu.count; ++i) lines.push_back(screen_string(s, menu.first_item + i));
  if (menu.keys_line > 0) lines.push_back(screen_string(s, menu.keys_line));
  std::size_t cols = 0;
  for (const std::string& l : lines) cols = std::max(cols, l.size());
  GraphicsWindow w(s, static_cast<int>(cols) + 2,
                   static_cast<int>(lines.size()) + (menu.keys_line > 0 ? 2 : 1));
  w.put(0, std::max(0, (w.cols() - static_cast<int>(lines[0].size())) / 2), lines[0]);
  for (int i = 0; i < menu.count; ++i)
    w.put(i + 2, 1, lines[static_cast<std::size_t>(i) + 1], i == marked);
  if (menu.keys_line > 0) w.put(menu.count + 3, 1, lines.back());
  for (;;) {
    const KeyCode k = workspace_key(s);
    if (k == key::esc) return -1;
    // Enter takes the marked item; with a mark outside the items it is treated like any other key.
    if (k == key::enter && marked >= 0 && marked < menu.count) return marked;
    if (k <= 0 || k > 255) continue;
    const char c = static_cast<char>(std::toupper(k));
    // The pressed key is raised to a capital but the item is not, so an item answers only if its
    // first non-blank character is a capital or has no case. If two items share a letter the first
    // one wins.
    for (int i = 0; i < menu.count; ++i) {
      const std::string& item = lines[static_cast<std::size_t>(i) + 1];
      const std::size_t at = item.find_first_not_of(' ');
      if (at != std::string::npos && item[at] == c) return i;
    }
  }
}

}  // namespace orx
