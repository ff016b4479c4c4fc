// Bitmap fonts for text in graphics: the adapter's ROM font and the three
// font file kinds.
//
// The ROM font is our own: an 8x8 face for the 200-line modes and an 8x14
// face for the 350- and 348-line modes, both drawn in rom_font.cpp.  Its
// characters are 32 to 126; any other character draws as a blank cell.
//
// Font files (the reader is chosen by the end of the upper-cased name):
//   *.FY, *.FYI  text: a line "FY width height", then per character a line
//                "CHAR n" (n decimal, 0..255) and `height` lines of `width`
//                characters, "#" a set pixel and "." a clear one.  Blank
//                lines and lines starting with ";" are comments.
//   *.SET        binary: 256 characters of one byte per row (8 wide), the
//                height is the file size / 256 (1..32).
//   *.ESI        binary: byte 0 width (1..16), byte 1 height (1..32), byte 2
//                first character, byte 3 count, then per character `height`
//                rows of 2 bytes (little-endian, bit 15 the leftmost pixel).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orx {

struct Font {
  int width = 8;
  int height = 8;
  // 256 characters of `height` rows; bit 15 of a row is the leftmost pixel.
  std::vector<std::uint16_t> rows;
  bool set(int ch, int x, int y) const;
};

// What set_font_options stores with a slot.  With `magnified`, each pixel is
// drawn as x_scale by y_scale pixels and `spacing` blank pixels follow each
// character; otherwise the font is drawn as it is.
struct FontOptions {
  bool magnified = false;
  int x_scale = 1;
  int y_scale = 1;
  int spacing = 0;
};

const Font& rom_font_8x8();
const Font& rom_font_8x14();

// Each reader returns false (the font untouched) for a file that does not
// follow its layout.
bool read_fy_font(std::string_view text, Font& font);
bool read_set_font(std::string_view bytes, Font& font);
bool read_esi_font(std::string_view bytes, Font& font);

}  // namespace orx
