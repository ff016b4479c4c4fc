// Pop-up windows inside the charts' graphics screen: a framed box of text
// lines in the ROM font, drawn over the picture and taken away again with
// the pixels it covered, the letter menus of the set-up, a one-line field
// editor and the message window of a refused chart.
//
// Positions are in character cells of the ROM font (8 pixels wide, 8 or 14
// high by the mode); a window is centred on the screen and cut to it.
// Keys come through workspace_key, so the hot keys work over the windows
// and a companion's resume request is answered.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "system/system.h"
#include "ui/keys.h"

namespace orx {

class GraphicsWindow {
 public:
  // A window of `rows` text lines of `cols` characters inside its frame.
  GraphicsWindow(System& s, int cols, int rows);
  ~GraphicsWindow();
  GraphicsWindow(const GraphicsWindow&) = delete;
  GraphicsWindow& operator=(const GraphicsWindow&) = delete;

  // The most text columns a window can have on the current graphics mode
  // (38 at 320 pixels across with an 8-pixel font).
  static int widest(const System& s);

  int cols() const { return cols_; }
  int rows() const { return rows_; }
  // Writes text at (row, col), cut to the window; highlighted text is drawn
  // in the background colour on the frame colour.
  void put(int row, int col, std::string_view text, bool highlight = false);
  // The row blanked.
  void clear_row(int row);
  // Edits text in place at (row, col), width characters: typed characters
  // (digits, '/' and blanks only when digits_only), Backspace, Esc (the
  // text as it was) and the keys of `exit_keys` end it (Enter and Esc
  // always).  Returns the key that ended it.
  KeyCode edit(int row, int col, int width, std::string& text, bool digits_only,
               std::string_view exit_keys);

 private:
  System& s_;
  int cols_ = 0, rows_ = 0;
  int x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;  // the frame's pixels
  int cell_w_ = 8, cell_h_ = 8;
  std::vector<std::uint8_t> saved_;  // the covered pixels, row by row
  void draw_frame();
};

// `text` cut into lines of at most `cols` characters at its blanks (a word
// longer than that is cut where the line ends).
std::vector<std::string> wrapped_lines(std::string_view text, int cols);

// The refused chart's message window: screen string `string1` above string
// 157, each wrapped to the screen's width, until a key.  Returns the key.
KeyCode chart_message(System& s, int string1);
// The same with a text of its own.
KeyCode chart_message_text(System& s, std::string_view line1);
// Screen string `string1` with its "%s" replaced by `text`.
KeyCode chart_message_with(System& s, int string1, std::string_view text);

// A letter menu: screen string `title` on the first line, the strings
// first_item .. first_item + count - 1 below it (each starting with its
// letter) and `keys_line` (0: none) at the end; the items whose index
// `marked` says are highlighted.  Returns the letter's index 0.. (its
// first character - 'A' of the first item), or -1 for Esc.  Extra keys
// (F2, F10) end it as their negative key code through `key_out`.
struct LetterMenu {
  int title = 0;
  int first_item = 0;
  int count = 0;
  int keys_line = 0;
};
int letter_menu(System& s, const LetterMenu& menu, int marked);

}  // namespace orx
