// Text video memory: the 80x25 screen the system writes, as on a PC.
//
// A cell is {character byte in code page 437, attribute byte}; the
// attribute's low nibble is the foreground, bits 4-6 the background and
// bit 7 blink.  The front-ends read this memory and show it; the system
// writes it through the window layer only.  The cursor is the hardware
// cursor: a position and a shape in scan lines (start > end hides it).
#pragma once

#include <array>
#include <cstdint>

namespace orx {

enum class Adapter { color, monochrome };

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

class VideoMemory {
 public:
  static constexpr int rows = 25;
  static constexpr int cols = 80;

  VideoMemory();

  Adapter adapter() const { return adapter_; }
  void set_adapter(Adapter a) { adapter_ = a; touch(); }
  // The video segment: B000h on a monochrome adapter, B800h on colour.
  std::uint16_t segment() const { return adapter_ == Adapter::monochrome ? 0xB000 : 0xB800; }

  // Cells outside the screen read as a blank and ignore writes.
  Cell cell(int row, int col) const;
  void put(int row, int col, std::uint8_t ch, std::uint8_t attr);
  void put_char(int row, int col, std::uint8_t ch);
  void put_attr(int row, int col, std::uint8_t attr);

  // BIOS video function 6: scroll the rectangle up by `lines` (0 clears it),
  // filling vacated rows with blanks in `attr`.  Corners are inclusive and
  // are clipped to the screen.
  void scroll_up(int top, int left, int bottom, int right, int lines, std::uint8_t attr);

  void set_cursor(int row, int col);
  int cursor_row() const { return cursor_row_; }
  int cursor_col() const { return cursor_col_; }
  // BIOS video function 1: the cursor's first and last scan line.
  void set_cursor_shape(int start_line, int end_line);
  int cursor_start() const { return cursor_start_; }
  int cursor_end() const { return cursor_end_; }
  bool cursor_visible() const { return cursor_start_ <= cursor_end_ && cursor_start_ < 16; }

  // Grows on every change: a front-end skips a frame when it has not moved.
  std::uint64_t version() const { return version_; }

  // The text of one row (CP437 bytes), for tests and dumps.
  std::array<Cell, cols> row(int r) const;

 private:
  void touch() { ++version_; }

  std::array<Cell, rows * cols> cells_{};
  Adapter adapter_ = Adapter::color;
  int cursor_row_ = 0;
  int cursor_col_ = 0;
  int cursor_start_ = 6;
  int cursor_end_ = 7;
  std::uint64_t version_ = 1;
};

}  // namespace orx
