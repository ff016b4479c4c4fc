// The window layer: every character the system shows goes through here.
//
// A window is a rectangle of the 80x25 text screen with an optional
// one-cell frame.  Positions given to output routines are relative to the
// window's interior, which starts at (top + 1, left + 1); top and left may
// be -1 for a frameless window touching the screen edge.  A window that
// saves keeps a copy of the cells under its whole rectangle (frame
// included) and puts them back when it closes, so pop-ups vanish without
// a trace; a window that does not save blanks its rectangle on closing.
//
// There is always one current window: output, colours, the cursor and the
// clip flag refer to it.  Rows 0 and 24 are the bars of the base window.
// At most 10 windows are open at once; opening an eleventh or closing a
// free entry is a programming error that ends the run.
//
// Window discipline: a screen remembers current_window(), opens its
// window, works in it, closes it and selects the remembered window again.
// WindowGuard and ScopedWindow below do that on every path.
//
// Text is code page 437 bytes.  It only ever reaches video memory cells.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/video.h"
#include "ui/colors.h"

namespace orx {

struct CoreState;
struct UiState;

// Frame styles.  Character order of a frame: horizontal, vertical,
// top-left, top-right, bottom-right, bottom-left.
enum class Border : int {
  none = -1,        // no frame drawn; the interior is not cleared on opening
  blank = 0,        // six blanks
  double_line = 1,  // CD BA C9 BB BC C8
  single_line = 2,  // C4 B3 DA BF D9 C0
};

// One entry of the window table.
struct Window {
  std::vector<Cell> saved_under;    // (height + 2) x (width + 2) cells, row by row; empty: none
  std::vector<Cell> carried_image;  // the window's own cells while it moves
  bool saves = false;               // only saving windows can be moved
  int top = 0;                      // screen row of the frame's top-left cell
  int left = 0;                     // screen column of the frame's top-left cell
  int cursor_row = 0;               // relative to the interior
  int cursor_col = 0;
  int width = 0;                    // interior size in cells
  int height = 0;
  int fg = 7;
  int bg = 0;
  std::uint8_t attribute = 0x07;  // made from fg and bg by set_colors
  bool cursor_visible = false;
  bool clip = true;  // true: writes are clipped to the interior and move the cursor
};

// The window table and what goes with it (kept in UiState::windows).
struct WindowTable {
  static constexpr int capacity = 10;
  static constexpr int free_entry = -1;  // in-use word of a free entry
  static constexpr int used_entry = 0;   // in-use word of an open entry

  std::array<Window, capacity> entries{};
  std::array<int, capacity> in_use{free_entry, free_entry, free_entry, free_entry, free_entry,
                                    free_entry, free_entry, free_entry, free_entry, free_entry};
  int current = 0;          // index of the current window
  int pending_fg = 7;       // colours for the next window opened
  int pending_bg = 0;
  std::uint16_t video_segment = 0xB800;  // B000h monochrome, B800h colour (init_display)
  std::uint8_t attribute = 0x07;         // copy of the current window's attribute
  bool clip = true;                      // copy of the current window's clip flag
  int base_window = -1;                  // the full-screen window of the bars, -1 before it opens
  std::vector<Cell> top_line_copy;       // save_top_line / restore_top_line (80 cells)
};

// The footer an empty footer text stands for.
inline constexpr std::string_view default_footer = "<ESC> CANCEL  <F10> CONTINUE";

// ------------------------------------------------------------ windows

// Opens a window in the first free entry and makes it current: applies the
// pending colours (then resets them to 7 on 0), turns clipping on, hides
// the cursor, saves the cells under the rectangle when `saves`, draws the
// frame and clears the interior unless border is Border::none, puts the
// cursor at (0, 0).  Returns the window's index.  An eleventh window ends
// the run with "\nNO AVAILABLE NODES\n".
int open_window(UiState& s, bool saves, int top, int left, int width, int height, Border border);

// As open_window with the interior colours; the frame is drawn in the
// frame colours, the title written on the top frame row and the footer on
// the bottom frame row, each from the second frame cell.  No footer:
// std::nullopt; an empty footer means default_footer; the footer is cut to
// the interior width.  Ends with the interior colours, clipping on, the
// cursor at (0, 0).
int open_titled_window(UiState& s, bool saves, int top, int left, int width, int height,
                       Border border, int frame_fg, int frame_bg, int fg, int bg,
                       std::string_view title, std::optional<std::string_view> footer);

// Closes the current window: a saving window puts the saved cells back, a
// non-saving one blanks its whole rectangle (frame included) in its
// attribute.  The entry becomes free; the current index is NOT changed
// (the caller selects the window it had before).  Closing a free entry
// ends the run with "Improper closing (top,left,width,height)\n", exit 0.
void close_window(UiState& s);

// Makes window i current and restores its cursor, colours, cursor
// visibility and clip flag.
void select_window(UiState& s, int index);

// The index of the current window.
int current_window(const UiState& s);

// Moves the current saving window so that its frame's top-left cell is at
// (top, left).  A non-saving window does not move.
void move_window(UiState& s, int top, int left);

// Key-driven move of the current saving window: Ctrl-PgUp (-124) up while
// top > 1, Ctrl-PgDn (-10) down while top + height < 22, Ctrl-Left (-13)
// left while left > 1, Ctrl-Right (-12) right while left + width < 78.
// Returns true when the key was taken as a move key (the current window
// saves and key_code is one of the four, moved or not at a limit); the
// hardware cursor goes back to the window's cursor.  Any other key, or any
// key over a non-saving window, returns false and is the caller's.
bool move_window_by_key(UiState& s, int key_code);

// ------------------------------------------------------------- output

// Blanks the interior in the current attribute; cursor to (0, 0).
void clear_window(UiState& s);

// Scrolls the interior up one line; cursor to the start of the last row.
void scroll_window_up(UiState& s);

// Records the cursor (relative to the interior) and puts the hardware
// cursor at (top + row + 1, left + col + 1).
void move_cursor(UiState& s, int row, int col);

// Writes text at the cursor in the current attribute.  A write stops at a
// NUL or a newline.  Clip off: the text goes out as it is and the cursor
// stays.  Clip on: a final newline is dropped, the text is cut to the
// width left on the row, the cursor column advances by the full length
// passed in, and goes to column 0 of the next row when it reaches the
// width or the text ended in a newline.  There is no scrolling.
void write_text(UiState& s, std::string_view text);

// move_cursor then write_text.
void write_at(UiState& s, int row, int col, std::string_view text);

// printf-style text (at most 149 bytes) through write_text.
void write_formatted(UiState& s, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Teletype output into the window: CR, LF, backspace, form feed and
// vertical tab (clear), printable characters from 1Eh (low 7 bits kept);
// wraps at the width and scrolls at the bottom.
void put_char(UiState& s, int ch);
void put_string(UiState& s, std::string_view text);

// Sets the attribute of `count` cells from (row, col) of the interior to
// the current attribute, leaving the characters; the cursor moves there.
void paint_attributes(UiState& s, int row, int col, int count);

// Clip flag of the current window; turning it off puts the cursor at (0, 0).
void set_clip(UiState& s, bool on);

// Shows (scan lines 6-7) or hides (start line 22) the hardware cursor and
// records the choice in the current window.
void show_cursor(UiState& s, bool visible);

// ------------------------------------------------------------ colours

// True when colours are shown as given: a colour adapter and the
// color_display setting on.  Otherwise the monochrome rules apply.
bool color_mode(const UiState& s);

// Colours of the current window.  Colour mode: fg (low four bits) on bg;
// monochrome: any non-zero bg gives 0 on 7, else 7 on 0.  Attribute =
// bg * 16 + fg, plus 128 (blink) when the requested fg was 16 or more.
void set_colors(UiState& s, int fg, int bg);
inline void set_colors(UiState& s, ColorPair c) { set_colors(s, c.fg, c.bg); }

// The colours the next open_window applies.  On a monochrome adapter any
// non-zero bg becomes 0 on 7, else 7 on 0.
void set_next_window_colors(UiState& s, int fg, int bg);

// ------------------------------------------------------ screen copies

// Copies width x height screen cells from (row, col) into a buffer, row by
// row, and back (restoring works from the last row upwards).  Cells off
// the screen read as blanks and are not written.
std::vector<Cell> save_rect(const CoreState& s, int row, int col, int width, int height);
void restore_rect(CoreState& s, int row, int col, int width, int height,
                  const std::vector<Cell>& buffer);

// --------------------------------------------------------------- bars

// Row 0 and row 24 (through the base window): the whole row painted 15 on
// 1, the text written at col, then 7 on 0 and the previous window
// reselected.
void write_top_line(UiState& s, int col, std::string_view text);
void write_bottom_line(UiState& s, int col, std::string_view text);
// 79 blanks at column 0 of the bottom line.
void clear_bottom_line(UiState& s);
// Clears the bottom line, "<F1> HELP  <ALT-F> COMMAND KEYS  " at column 1,
// the text at column 34.
void show_key_help_line(UiState& s, std::string_view text);
// One saved copy of row 0.
void save_top_line(UiState& s);
void restore_top_line(UiState& s);

// ------------------------------------------------------------ display

// Start-up: chooses the video segment from the adapter, clears the screen,
// hides the cursor.  (The file layer installs its critical-error handling
// itself.)
void init_display(UiState& s);
// End of the run: shows the cursor again.
void restore_display(UiState& s);
// Opens the full-screen, borderless, non-saving base window (top -1, left
// -1, 80 x 25), clears it, paints rows 0 and 24 in 15 on 1 and records it
// as base_window.  Returns its index.
int open_base_window(UiState& s);

// ------------------------------------------------------------- guards

// Remembers the current window and selects it again when it goes.
class WindowGuard {
 public:
  explicit WindowGuard(UiState& s);
  ~WindowGuard();
  WindowGuard(const WindowGuard&) = delete;
  WindowGuard& operator=(const WindowGuard&) = delete;

  int previous() const { return previous_; }

 private:
  UiState& s_;
  int previous_ = 0;
};

// Remembers the current window, opens one of its own with open() or
// open_titled(), and on close() or when it goes closes that window and
// selects the remembered one.  At most one window per guard.
class ScopedWindow {
 public:
  explicit ScopedWindow(UiState& s);
  ~ScopedWindow();
  ScopedWindow(const ScopedWindow&) = delete;
  ScopedWindow& operator=(const ScopedWindow&) = delete;

  int open(bool saves, int top, int left, int width, int height, Border border);
  int open_titled(bool saves, int top, int left, int width, int height, Border border,
                  int frame_fg, int frame_bg, int fg, int bg, std::string_view title,
                  std::optional<std::string_view> footer);
  // Closes the window now (nothing when none is open) and reselects the
  // remembered one.
  void close();

  int index() const { return index_; }  // -1 while none is open
  int previous() const { return previous_; }

 private:
  UiState& s_;
  int previous_ = 0;
  int index_ = -1;
};

}  // namespace orx
