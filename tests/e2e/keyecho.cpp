// orx_keyecho: a test tool that shows the key events the terminal
// front-end decodes, numbered, newest on top.  Alt-Q ends it.
//
// The screen also carries a row of code page 437 bytes that a terminal
// would take as controls (ESC [ 2 J, BEL) beside line characters, so that
// a journey can see they are drawn as glyphs.
#include <cstdio>
#include <string>

#include "platform/clock.h"
#include "platform/pc.h"
#include "platform/scancodes.h"
#include "platform/terminal.h"

namespace {

using orx::KeyEvent;

// A zero ascii marks a key without a character, named from its scan code; any other key is named
// from its character. Both halves go from special names to general ranges, so the order counts: 9
// has to match as Tab before the control range would call it Ctrl-I.
std::string key_name(KeyEvent ev) {
  // Indexed by scan minus home. An empty entry is a scan inside the range without a name of its
  // own; it fails the test on its first character and falls through to the later checks.
  static const char* const cursor_names[] = {"Home", "Up", "PgUp", "", "Left", "", "Right",
                                             "", "End", "Down", "PgDn", "Ins", "Del"};
  char buf[32];
  if (ev.ascii == 0) {
    const int s = ev.scan;
    if (s >= orx::scan::f1 && s <= orx::scan::f10) return "F" + std::to_string(s - orx::scan::f1 + 1);
    if (s >= orx::scan::shift_f1 && s < orx::scan::shift_f1 + 10)
      return "Shift-F" + std::to_string(s - orx::scan::shift_f1 + 1);
    if (s >= orx::scan::ctrl_f1 && s < orx::scan::ctrl_f1 + 10)
      return "Ctrl-F" + std::to_string(s - orx::scan::ctrl_f1 + 1);
    if (s >= orx::scan::alt_f1 && s < orx::scan::alt_f1 + 10)
      return "Alt-F" + std::to_string(s - orx::scan::alt_f1 + 1);
    if (s >= orx::scan::home && s <= orx::scan::del && cursor_names[s - orx::scan::home][0])
      return cursor_names[s - orx::scan::home];
    switch (s) {
      case orx::scan::tab: return "Shift-Tab";
      case orx::scan::ctrl_left: return "Ctrl-Left";
      case orx::scan::ctrl_right: return "Ctrl-Right";
      case orx::scan::ctrl_end: return "Ctrl-End";
      case orx::scan::ctrl_pgdn: return "Ctrl-PgDn";
      case orx::scan::ctrl_home: return "Ctrl-Home";
      case orx::scan::ctrl_pgup: return "Ctrl-PgUp";
      default: break;
    }
    // letter() maps a letter to its scan code, and those codes follow the keyboard rows, not the
    // alphabet. The reverse is therefore found by trying all 26.
    for (char c = 'A'; c <= 'Z'; ++c)
      if (orx::scan::letter(c) == s) return std::string("Alt-") + c;
    std::snprintf(buf, sizeof buf, "scan %d", s);
    return buf;
  }
  switch (ev.ascii) {
    case 27: return "Esc";
    case 13: return "Enter";
    case 9: return "Tab";
    case 8: return "Backspace";
    default: break;
  }
  // Control codes count from 1, so 3 gives 'A' + 3 - 1, Ctrl-C. Codes 28 to 31 run on past Z into
  // the punctuation, 28 giving Ctrl-\.
  if (ev.ascii < 32) return std::string("Ctrl-") + static_cast<char>('A' + ev.ascii - 1);
  if (ev.ascii < 127) return std::string("'") + static_cast<char>(ev.ascii) + "'";
  std::snprintf(buf, sizeof buf, "byte %02X ", ev.ascii);
  return buf + std::string(1, static_cast<char>(ev.ascii));  // and its glyph
}

// The loop variable is unsigned so that bytes from 0x80 up, such as the line characters, keep
// their value. The column advances without wrapping; the caller keeps the text within the row.
void put_text(orx::VideoMemory& v, int row, int col, const std::string& text, std::uint8_t attr) {
  for (unsigned char c : text) v.put(row, col++, c, attr);
}

}  // namespace

int main() {
  std::string why;
  auto term = orx::TerminalFrontEnd::open(why);
  if (!term) {
    std::fprintf(stderr, "orx_keyecho: %s\n", why.c_str());
    return 1;
  }
  orx::RealClock clock;
  orx::Pc pc(*term, clock);
  orx::VideoMemory& v = pc.video;
  v.scroll_up(0, 0, 24, 79, 0, 0x07);
  put_text(v, 0, 0, std::string(80, ' '), 0x1F);
  put_text(v, 0, 1, "Key echo: press keys, Alt-Q ends", 0x1F);
  // A hex escape runs on for as long as hex digits follow. The space after \x07 ends it there;
  // without it the e of "end" would be taken into the number.
  put_text(v, 2, 1, "glyphs: \xC4\xC4\xC4\xB3\xDA\xBF \x1B[2J\x07 end", 0x0E);
  v.set_cursor_shape(22, 7);

  const int first_row = 4;
  const int history = 20;
  std::string lines[history];
  for (int n = 1;; ++n) {
    KeyEvent ev;
    try {
      ev = pc.read_key();
    } catch (const orx::InputEnded&) {
      break;
    }
    char text[80];
    std::snprintf(text, sizeof text, "#%d %s (ascii %d, scan %d)", n, key_name(ev).c_str(), ev.ascii,
                  ev.scan);
    // Moves from the oldest end, so that a line is copied down before its own slot is overwritten.
    for (int i = history - 1; i > 0; --i) lines[i] = lines[i - 1];
    lines[0] = text;
    for (int i = 0; i < history; ++i) {
      // Blanks the row first: a shorter line would otherwise leave the tail of the longer one it
      // replaces.
      put_text(v, first_row + i, 1, std::string(78, ' '), 0x07);
      put_text(v, first_row + i, 1, lines[i], i == 0 ? 0x0F : 0x07);
    }
    // Tested after the drawing, so the closing Alt-Q is shown too.
    if (ev == KeyEvent{0, orx::scan::letter('Q')}) break;
  }
  term->restore();
  return 0;
}
