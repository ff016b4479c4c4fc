// A graphics picture as bytes for the terminal: sixel, kitty (PNG) or iTerm2
// images, or, where the terminal shows no pixels, the texts of the picture
// as characters and the drawing between them in Braille dots and block
// symbols through libchafa.  The terminal front-end chooses the protocol
// (DEVICES.DAT's GRAPHICS, or what the terminal answers) and sends what
// render_picture returns; the benchmark measures the same call.
#pragma once

#include <string>
#include <string_view>

#include "platform/graphics.h"

namespace orx {

enum class PixelProtocol { unknown, none, symbols, sixel, kitty, iterm2 };

// The GRAPHICS value: "auto" -> unknown (ask the terminal); the others by
// name; anything else -> unknown.
PixelProtocol protocol_from_setting(std::string_view value);
const char* protocol_name(PixelProtocol p);

// What to ask the terminal: the kitty graphics query, then primary device
// attributes (which every terminal answers, and which end the answers).
inline constexpr std::string_view protocol_query =
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c";
// True once `answers` holds the device-attributes reply (ESC [ ? ... c).
bool protocol_answers_complete(std::string_view answers);
// The protocol the answers show: kitty when the kitty query was answered
// OK, sixel when the device attributes list 4, iTerm2 when the terminal's
// program (TERM_PROGRAM, passed in) says so, otherwise symbols.
PixelProtocol protocol_from_answers(std::string_view answers, std::string_view term_program);
// The answers taken out of input: the rest (keys typed meanwhile) stays.
std::string strip_protocol_answers(std::string_view input);

struct PictureTarget {
  int top = 0, left = 0;        // the screen area's first cell (0-based)
  int cols = 80, rows = 25;     // its size in cells
  int cell_width = 10;          // pixels of one cell (pixel protocols)
  int cell_height = 20;
  int colors = 256;             // colours of the terminal (symbols): 16, 256, or 1 << 24
};

// The bytes that draw the picture over the target area (cursor moves
// included): symbols (and none, without the drawing) write the text layer's
// characters as characters; kitty sends a PNG; empty for unknown.
std::string render_picture(const GraphicsAdapter& graphics, PixelProtocol protocol, const PictureTarget& target);

}  // namespace orx
