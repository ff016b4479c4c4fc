/*
 * Holds the text screen as one row-major array and raises a version number when a cell or the
 * cursor changes, so a reader can tell whether to redraw. Cell writes all end in put, which drops
 * positions off the screen and writes that alter nothing. Changing half a cell fetches the other
 * half first, and scrolling is a run of single puts.
 */
#include "platform/video.h"

#include <algorithm>

namespace orx {

VideoMemory::VideoMemory() { cells_.fill(Cell{}); }

namespace {
bool on_screen(int row, int col) {
  return row >= 0 && row < VideoMemory::rows && col >= 0 && col < VideoMemory::cols;
}
}  // namespace

Cell VideoMemory::cell(int row, int col) const {
  if (!on_screen(row, col)) return Cell{};
  return cells_[row * cols + col];
}

void VideoMemory::put(int row, int col, std::uint8_t ch, std::uint8_t attr) {
  if (!on_screen(row, col)) return;
  Cell& c = cells_[row * cols + col];
  if (c.ch == ch && c.attr == attr) return;
  c = Cell{ch, attr};
  touch();
}

void VideoMemory::put_char(int row, int col, std::uint8_t ch) {
  // Tested here as well as in put, because the old attribute is read from the array first.
  if (!on_screen(row, col)) return;
  put(row, col, ch, cells_[row * cols + col].attr);
}

void VideoMemory::put_attr(int row, int col, std::uint8_t attr) {
  if (!on_screen(row, col)) return;
  put(row, col, cells_[row * cols + col].ch, attr);
}

void VideoMemory::scroll_up(int top, int left, int bottom, int right, int lines,
                            std::uint8_t attr) {
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, rows - 1);
  right = std::min(right, cols - 1);
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  if (lines <= 0 || lines >= height) lines = height;
  // Top to bottom, so each source row is read before it is overwritten: scrolling rows 5 to 9 by 2
  // fills 5 from 7 before 7 takes 9.
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      const int src = r + lines;
      if (src <= bottom) {
        const Cell from = cells_[src * cols + c];
        put(r, c, from.ch, from.attr);
      } else {
        put(r, c, ' ', attr);
      }
    }
  }
}

void VideoMemory::set_cursor(int row, int col) {
  if (row == cursor_row_ && col == cursor_col_) return;
  cursor_row_ = row;
  cursor_col_ = col;
  touch();
}

void VideoMemory::set_cursor_shape(int start_line, int end_line) {
  if (start_line == cursor_start_ && end_line == cursor_end_) return;
  cursor_start_ = start_line;
  cursor_end_ = end_line;
  touch();
}

std::array<Cell, VideoMemory::cols> VideoMemory::row(int r) const {
  std::array<Cell, cols> out{};
  for (int c = 0; c < cols; ++c) out[c] = cell(r, c);
  return out;
}

}  // namespace orx
