// The graphics adapter: a framebuffer per graphics mode, its palette, the
// drawing primitives the charts use, and the byte view of video memory
// that a switch to text mode overwrites.
//
// Modes (index, size, colours, bits per pixel, bytes per pixel row):
//   0  320x200  4 colours   2 bpp   80 bytes   CGA BIOS mode 4, palette 1 bright
//   1  640x200  2 colours   1 bpp   80 bytes   CGA BIOS mode 6, white on black
//   2  640x350 16 colours   4 bpp  320 bytes   EGA mode 10h
//   3  640x350  4 levels    2 bpp  160 bytes   EGA monochrome mode 0Fh
//                                               (black, video, blink, intense)
//   4  720x348  2 colours   1 bpp   90 bytes   Hercules
// The framebuffer keeps one colour number per pixel.  Its byte view packs
// the pixels row after row, the leftmost pixel in the high bits of a byte,
// as the adapter's memory does (without the CGA's and Hercules' bank
// interleave): byte n of the picture is what text mode overwrites when it
// writes its cell n.
//
// The adapter is either showing text (the 80x25 VideoMemory) or a graphics
// picture; the Pc presents whichever is showing.  Headless, the same
// framebuffer is what tests look at (and write as PNG).
//
// Text layer: every character that text() draws is remembered with its
// place, colours and the pixels of its cell as they were drawn.  A terminal
// that shows no pixels writes those characters as characters; one stands
// as long as its cell's pixels are still as it left them, so a window drawn
// over a title hides it and the window's closing (its pixels put back)
// shows it again.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/font.h"

namespace orx {

struct GraphicsMode {
  int index;
  int width;
  int height;
  int colors;
  int bits_per_pixel;
  const char* name;
  int bytes_per_row() const { return width * bits_per_pixel / 8; }
};

inline constexpr int graphics_mode_count = 5;
// The table above; an index outside 0..4 gives mode 0.
const GraphicsMode& graphics_mode(int index);

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// One cell of the text layer laid over a grid of terminal cells.
struct TextCell {
  enum class Use : std::uint8_t { picture, blank, character };
  Use use = Use::picture;   // picture: the drawing shows through
  std::uint8_t ch = ' ';    // code page 437 (character cells)
  Rgb fg, bg;
};

// An EGA palette register value (6 bits, rgbRGB) as a colour.
Rgb ega_color(int value);

// How a primitive combines its colour with the picture.
enum class DrawMode { Set, Xor };

// An 8x8 fill pattern: one byte per row, bit 7 the leftmost pixel; a set
// bit takes the fill colour, a clear one the background (or is left alone
// when the background is -1).
using FillPattern = std::array<std::uint8_t, 8>;
inline constexpr FillPattern solid_pattern = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

class GraphicsAdapter {
 public:
  GraphicsAdapter();

  // Programs the adapter for a mode: size, palette; the picture is cleared
  // when `clear` is set and otherwise kept as the memory holds it.  Shows
  // the picture.
  void set_mode(int index, bool clear);
  // Text mode 3: the picture stays in memory but is not shown.
  void set_text_mode();
  bool showing() const { return showing_; }
  const GraphicsMode& mode() const { return *mode_; }
  int width() const { return mode_->width; }
  int height() const { return mode_->height; }

  // Palette: the mode's defaults are set by set_mode; EGA mode 2 takes
  // palette register values (0..63).
  void set_palette_register(int reg, int value);
  Rgb palette(int color) const;

  // Pixels outside the picture read as 0 and ignore writes; colours are
  // taken modulo the mode's colour count.
  int pixel(int x, int y) const;
  void put_pixel(int x, int y, int color);
  void clear(int color = 0);

  DrawMode draw_mode = DrawMode::Set;

  void line(int x0, int y0, int x1, int y1, int color);
  void rectangle(int x0, int y0, int x1, int y1, int color);  // outline, corners inclusive
  void fill_rect(int x0, int y0, int x1, int y1, int color, const FillPattern& pattern = solid_pattern,
                 int background = -1);
  // Angles in degrees, counter-clockwise from the positive x axis (screen
  // up is positive); an ellipse of radii rx, ry around (cx, cy).
  void arc(int cx, int cy, int rx, int ry, int from_deg, int to_deg, int color);
  // The slice's outline (arc and both radii) and, with a pattern, its inside.
  void pie_slice(int cx, int cy, int rx, int ry, int from_deg, int to_deg, int color,
                 const FillPattern* pattern = nullptr);
  // Text in a font: the top-left corner of the first character at (x, y);
  // a glyph's set pixels take the colour, its clear ones are left alone.
  // Returns the x after the last character.
  int text(int x, int y, const std::string& cp437, const Font& font, int color, const FontOptions& opt = {});

  // The byte view of video memory (see the top of this file).
  std::size_t memory_size() const;
  std::uint8_t memory_byte(std::size_t offset) const;
  void set_memory_byte(std::size_t offset, std::uint8_t value);

  // The picture as colour numbers, row after row.
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  // Grows on every change of the picture, the mode or the palette.
  std::uint64_t version() const { return version_; }

  // The text layer over a grid of cols x rows cells spread over the whole
  // picture: each character still standing in the cell nearest its place
  // (the characters of one text follow each other from the first), the
  // rest of a text's pixels blank, the other cells the picture's.
  std::vector<TextCell> text_cells(int cols, int rows) const;
  // Characters remembered (tests).
  std::size_t text_layer_size() const { return texts_.size(); }

 private:
  // A character of the text layer: its cell's top-left pixel and size, the
  // x of its text's first character and its place in that text, and the
  // cell's pixels just after it was drawn.
  struct TextChar {
    int x = 0, y = 0, w = 0, h = 0;
    int text_x = 0, index = 0, count = 1;  // the text's first x, this character's place, its length
    std::uint8_t ch = ' ';
    std::uint8_t fg = 0, bg = 0;
    std::vector<std::uint8_t> cell;
  };
  void remember_char(TextChar c);
  bool standing(const TextChar& c) const;
  std::vector<TextChar> texts_;

  void plot(int x, int y, int color);
  void hspan(int x0, int x1, int y, int color);

  const GraphicsMode* mode_;
  std::vector<std::uint8_t> pixels_;
  std::array<Rgb, 16> palette_{};
  bool showing_ = false;
  std::uint64_t version_ = 1;
};

}  // namespace orx
