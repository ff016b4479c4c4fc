// The text window: a list of text lines in a framed pop-up, scrolled, and
// when allowed edited line by line, saved to a file, loaded, printed and
// resized; and the window resizer, its small width-and-height dialog.
//
// One routine serves the memo pad, the help viewer, the file directory and
// the planning schedules.  The caller's key set decides what it does:
//   - a set holding F2 makes the text editable (up to text_max_lines lines;
//     read-only, the text never grows past the lines given);
//   - a set holding the paging marker byte (FE hex) hands moves above the
//     first line and below the last to the caller's paging routine;
//   - the other keys of the set are the keys the window reacts to; any
//     other key goes to the line being edited (refused when read-only).
// Lines are at most text_line_max_chars long; the view shifts sideways in
// steps of 10 columns when the cursor runs past its right edge.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/keys.h"

namespace orx {

struct UiState;

using TextLines = std::vector<std::string>;

inline constexpr int text_max_lines = 999;       // editable text
inline constexpr int text_line_max_chars = 254;  // one line
inline constexpr int text_max_height = 19;
inline constexpr int text_min_height = 3;
inline constexpr int text_max_width = 78;
inline constexpr int text_min_width = 30;
// The most characters a loaded file may bring into memory.
inline constexpr long text_load_limit_chars = 400L * 1024L;
// The key-set byte that asks for paging.
inline constexpr char paging_marker = '\xFE';

// What a paging routine did.
enum class PageResult {
  close,      // close the window (nothing more to show)
  unchanged,  // no neighbouring text: go on as before
  changed,    // new lines and size: shown from their first line
};

// Called with step -1 (moving above the first line) or +1 (below the last);
// may replace the lines and change height and width.
using PageRoutine = std::function<PageResult(int step, TextLines& lines, int& height, int& width)>;

// One call of the text window.
struct TextWindowLayout {
  int top_row = 2;
  int height = 15;  // interior, at most text_max_height
  int width = 60;   // interior; the window sits at column 1, or 0 when wider than 76
  std::string directory;  // in-out: the file picker's pattern ("C:\DATA\*.MEM")
  std::string file_name;  // in-out: 8.3 form ("MEMOPAD .MEM"); shown on the frame
  std::string title;
  std::string key_set;
  std::string footer;
  PageRoutine page;  // used when the key set holds paging_marker
};

// Runs the text window until Esc or until the paging routine closes it.
// When title, file name, directory and footer are all empty no window is
// opened: the text shows in the caller's current window, which the text
// window closes when it ends (and then selects the window that was current
// before that one).  The memo busy flag is set for the whole call, so that
// neither the memo pad nor the file directory opens inside it.  Returns
// Esc.
KeyCode text_window(UiState& s, TextLines& lines, TextWindowLayout& setup);

// Fits a window to lines: height 19 for 19 lines or more, the line count +
// 1 for 3 to 18, otherwise 3; width the longest line, 30 to 78; empty lines
// are added up to the height.
void fit_window(TextLines& lines, int& height, int& width);

// For a window of messages: a line wider than the widest window goes on in
// the lines below it, and the width returned is the longest line and one
// blank column before the frame, never less than the footer, 30 to 78.
int wrap_with_margin(TextLines& lines, std::string_view footer);

// The dialog at (row, col): edits the width (30 to 78) and the height (3 to
// 19).  F10 stores both and returns F10; Esc returns Esc and changes
// nothing.  A value out of range beeps and gets its previous text back.
KeyCode window_resizer(UiState& s, int row, int col, int& width, int& height);

// Prints every line (ALT-W of the text window, and of the screens that
// print their text the same way), with the memo pad's printer codes when
// they are set; Esc or ALT-Z stops it.
void print_text_lines(UiState& s, const TextLines& lines);

// The memo pad's key set: ALT-W, ALT-D, ALT-I, Esc, PgUp, PgDn, Home,
// Ctrl-End, End, F2, Shift-F2, F3, Up, Down.
std::string_view memo_key_set();

// The file name a save writes: the directory part of the pattern (up to its
// last backslash or colon) and the name, blanks removed.
std::string text_file_path(std::string_view pattern, std::string_view name);

}  // namespace orx
