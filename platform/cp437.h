// Code page 437: the character set of the text screen.
//
// Every character the system stores or draws is one byte of code page 437.
// The table turns a byte into its Unicode glyph at the very edge (the
// terminal front-end and the test dumps); nothing else converts.
#pragma once

#include <cstdint>
#include <string>

namespace orx {

// The Unicode code point that shows CP437 byte b.  Control bytes 1..31 and
// 127 map to their CP437 glyphs (smileys, arrows, the house), so a stray
// control byte is drawn, never sent to the terminal as a control.  Byte 0
// shows as a blank.
char32_t cp437_to_unicode(std::uint8_t b);

// An ASCII stand-in for b, for terminals without a UTF-8 locale: line and
// block characters become + - | #, everything else outside 32..126 a '?'.
char cp437_to_ascii(std::uint8_t b);

// Appends the UTF-8 form of code point c to out.
void append_utf8(std::string& out, char32_t c);

// The UTF-8 text of a CP437 byte string (for dumps and messages).
std::string cp437_to_utf8(const std::string& text);

}  // namespace orx
