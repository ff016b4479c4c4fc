// The window layer over the PC's video memory.
//
// Screen coordinates of a window: the frame's top-left cell is (top, left),
// the interior runs from (top + 1, left + 1) over width x height cells and
// the frame's bottom-right cell is (top + height + 1, left + width + 1).
// Every write goes into s.pc.video cell by cell; cells off the screen are
// dropped by the video memory itself.
#include "ui/window.h"

#include <cstdarg>
#include <cstdio>

#include "platform/fatal.h"
#include "ui/keys.h"
#include "ui/state.h"

namespace orx {
namespace {

// Frame characters: horizontal, vertical, top-left, top-right,
// bottom-right, bottom-left.
using FrameChars = std::array<std::uint8_t, 6>;
constexpr FrameChars blank_frame{' ', ' ', ' ', ' ', ' ', ' '};
constexpr FrameChars double_frame{0xCD, 0xBA, 0xC9, 0xBB, 0xBC, 0xC8};
constexpr FrameChars single_frame{0xC4, 0xB3, 0xDA, 0xBF, 0xD9, 0xC0};

// Hardware cursor shapes (scan lines).
constexpr int cursor_on_start = 6;
constexpr int cursor_on_end = 7;
// The start line is greater than the end line; show_cursor(false) and init_display select this
// pair to hide the cursor.
constexpr int cursor_off_start = 22;
constexpr int cursor_off_end = 7;

// A clipped write_text shows at most 255 characters, one less than this size.
constexpr std::size_t clip_buffer_bytes = 256;
// Formatted text holds 149 characters plus the NUL; vsnprintf cuts off the rest.
constexpr std::size_t format_buffer_bytes = 150;

// The index is not checked. The reference stays on the same entry when another window becomes
// current, so take it again after select_window or open_window.
Window& current(UiState& s) { return s.windows.entries[s.windows.current]; }

// The text up to its first NUL.
std::string_view up_to_nul(std::string_view text) {
  const auto nul = text.find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}

// Writes characters at a screen position until a NUL or a newline.
void put_run(VideoMemory& v, int row, int col, std::string_view text, std::uint8_t attr) {
  for (const char c : text) {
    // A newline ends the run here because video memory would store it as a glyph. Moving to the
    // next row is left to write_text.
    if (c == '\0' || c == '\n') break;
    v.put(row, col++, static_cast<std::uint8_t>(c), attr);
  }
}

// Any border other than double or single draws blanks over the ring, so callers test for
// Border::none first if the ring must stay untouched. With top 5 and height 3 the bottom edge
// lands on row 9.
void draw_frame(UiState& s, const Window& w, Border border) {
  const FrameChars& f = border == Border::double_line   ? double_frame
                        : border == Border::single_line ? single_frame
                                                        : blank_frame;
  VideoMemory& v = s.pc.video;
  const int bottom = w.top + w.height + 1;
  const int right = w.left + w.width + 1;
  v.put(w.top, w.left, f[2], w.attribute);
  v.put(bottom, w.left, f[5], w.attribute);
  for (int c = w.left + 1; c < right; ++c) {
    v.put(w.top, c, f[0], w.attribute);
    v.put(bottom, c, f[0], w.attribute);
  }
  v.put(w.top, right, f[3], w.attribute);
  v.put(bottom, right, f[4], w.attribute);
  for (int r = w.top + 1; r < bottom; ++r) {
    v.put(r, w.left, f[1], w.attribute);
    v.put(r, right, f[1], w.attribute);
  }
}

// The rectangle of a window, frame included.
std::vector<Cell> save_window_rect(const UiState& s, const Window& w) {
  // The extra two rows and columns cover the frame ring, and they are included even for a window
  // opened without a border.
  return save_rect(s, w.top, w.left, w.width + 2, w.height + 2);
}
void restore_window_rect(UiState& s, const Window& w, const std::vector<Cell>& cells) {
  restore_rect(s, w.top, w.left, w.width + 2, w.height + 2, cells);
}

// The colours set_colors would give, and the attribute byte.
struct Colors {
  int fg = 7;
  int bg = 0;
  std::uint8_t attribute = 0x07;
};

// In colour mode both values are cut to four bits: (15, 1) gives 0x1F. Otherwise only the
// background counts, and any nonzero value selects reverse video, so (15, 1) gives 0x70. A
// foreground of 16 or more sets the blink bit in either mode: (30, 1) in colour gives 0x9E.
Colors resolve_colors(const UiState& s, int fg, int bg) {
  Colors c;
  if (color_mode(s)) {
    c.fg = fg & 0x0F;
    c.bg = bg & 0x0F;
  } else if (bg != 0) {
    c.fg = 0;
    c.bg = 7;
  } else {
    c.fg = 7;
    c.bg = 0;
  }
  c.attribute = static_cast<std::uint8_t>((c.bg << 4) | c.fg | (fg >= 16 ? 0x80 : 0));
  return c;
}

// A bar (row 0 or 24) through the base window; straight into video
// memory while no base window is open.
void write_bar(UiState& s, int row, int col, std::string_view text) {
  WindowTable& t = s.windows;
  const bool base_open = t.base_window >= 0 && t.in_use[t.base_window] == WindowTable::used_entry;
  if (!base_open) {
    // The colours are resolved without set_colors, which would change the entry of whichever
    // window is current.
    const Colors c = resolve_colors(s, 15, 1);
    for (int x = 0; x < VideoMemory::cols; ++x) s.pc.video.put_attr(row, x, c.attribute);
    // The check keeps the length given to substr from going negative and becoming a huge unsigned
    // count.
    if (col >= 0 && col < VideoMemory::cols) {
      put_run(s.pc.video, row, col, up_to_nul(text).substr(0, VideoMemory::cols - col),
              c.attribute);
    }
    return;
  }
  // The base window's interior starts at screen cell (0, 0), so row and col can be passed on
  // unchanged. The detour moves the cursor, and selecting the previous window at the end puts back
  // its cursor, clip flag and attribute.
  const int previous = t.current;
  select_window(s, t.base_window);
  set_colors(s, 15, 1);
  paint_attributes(s, row, 0, VideoMemory::cols);
  write_at(s, row, col, text);
  set_colors(s, normal_colors);
  select_window(s, previous);
}

}  // namespace

// ------------------------------------------------------------ windows

int open_window(UiState& s, bool saves, int top, int left, int width, int height, Border border) {
  // The lowest free entry is taken. With none free the code relies on fatal_exit not returning,
  // since index is used as a subscript right after.
  WindowTable& t = s.windows;
  int index = -1;
  for (int i = 0; i < WindowTable::capacity; ++i) {
    if (t.in_use[i] == WindowTable::free_entry) {
      index = i;
      break;
    }
  }
  if (index < 0) fatal_exit(s.pc, "\nNO AVAILABLE NODES\n", 1);

  Window& w = t.entries[index];
  // Entries are reused, so the reset drops the cursor, colours and saved cells of the window that
  // held this one before.
  w = Window{};
  w.saves = saves;
  w.top = top;
  w.left = left;
  w.width = width;
  w.height = height;
  t.in_use[index] = WindowTable::used_entry;
  // This must come before the calls below: set_colors, show_cursor, clear_window and move_cursor
  // all act on the current window.
  t.current = index;

  // The pending colours serve one window only and fall back to 7 on 0 for the next.
  set_colors(s, t.pending_fg, t.pending_bg);
  t.pending_fg = 7;
  t.pending_bg = 0;
  w.clip = true;
  t.clip = true;
  show_cursor(s, false);
  // The cells are saved before anything is drawn; later, the copy would hold this window's own
  // frame.
  if (saves) w.saved_under = save_window_rect(s, w);
  // With Border::none the interior is not cleared either, so the old screen contents show until
  // the caller clears them.
  if (border != Border::none) {
    draw_frame(s, w, border);
    clear_window(s);
  }
  move_cursor(s, 0, 0);
  return index;
}

int open_titled_window(UiState& s, bool saves, int top, int left, int width, int height,
                       Border border, int frame_fg, int frame_bg, int fg, int bg,
                       std::string_view title, std::optional<std::string_view> footer) {
  // Opened without a border so that the interior can be cleared in its own colours and the frame
  // then drawn in different ones.
  const int index = open_window(s, saves, top, left, width, height, Border::none);
  Window& w = current(s);
  set_colors(s, fg, bg);
  clear_window(s);
  set_colors(s, frame_fg, frame_bg);
  if (border != Border::none) draw_frame(s, w, border);
  // Clipping goes off before the cursor is placed, because set_clip(false) sends the cursor to (0,
  // 0). Row -1 is the top frame row, and an unclipped title is not cut to the width.
  set_clip(s, false);
  move_cursor(s, -1, 0);
  write_text(s, title);
  // No footer leaves the bottom edge plain, while an empty one asks for default_footer. The text
  // is cut to the width here because clipping is off, and row height is the bottom frame row.
  if (footer) {
    std::string_view text = footer->empty() ? default_footer : up_to_nul(*footer);
    if (static_cast<int>(text.size()) > width) text = text.substr(0, width > 0 ? width : 0);
    move_cursor(s, height, 0);
    write_text(s, text);
  }
  set_clip(s, true);
  set_colors(s, fg, bg);
  s.windows.pending_fg = 7;
  s.windows.pending_bg = 0;
  move_cursor(s, 0, 0);
  return index;
}

// Closes the current window and leaves the freed entry current, so the caller must select another
// one afterwards. Saved cells date from the opening or the last move; where windows overlap,
// closing them out of reverse order puts back outdated cells.
void close_window(UiState& s) {
  WindowTable& t = s.windows;
  Window& w = current(s);
  if (t.in_use[t.current] == WindowTable::free_entry) {
    char message[80];
    std::snprintf(message, sizeof message, "Improper closing (%d,%d,%d,%d)\n", w.top, w.left,
                  w.width, w.height);
    fatal_exit(s.pc, message, 0);
  }
  if (w.saves) {
    restore_window_rect(s, w, w.saved_under);
    w.saved_under.clear();
    w.saved_under.shrink_to_fit();
  } else {
    // A count of 0 blanks the whole rectangle instead of scrolling it. The frame ring is included.
    s.pc.video.scroll_up(w.top, w.left, w.top + w.height + 1, w.left + w.width + 1, 0,
                         w.attribute);
  }
  t.in_use[t.current] = WindowTable::free_entry;
}

// An index out of range is ignored, but a free entry is accepted. Nothing is redrawn: only the
// shared attribute and clip flag, the cursor position and its shape follow the new window.
void select_window(UiState& s, int index) {
  if (index < 0 || index >= WindowTable::capacity) return;
  WindowTable& t = s.windows;
  t.current = index;
  const Window& w = t.entries[index];
  t.attribute = w.attribute;
  t.clip = w.clip;
  move_cursor(s, w.cursor_row, w.cursor_col);
  show_cursor(s, w.cursor_visible);
}

int current_window(const UiState& s) { return s.windows.current; }

// Works only for an open window that saves what it covers. The old background goes back before the
// new one is saved, since the two rectangles usually overlap and the window's own cells would
// otherwise be stored as background.
void move_window(UiState& s, int top, int left) {
  Window& w = current(s);
  if (!w.saves || s.windows.in_use[s.windows.current] == WindowTable::free_entry) return;
  w.carried_image = save_window_rect(s, w);
  restore_window_rect(s, w, w.saved_under);
  w.top = top;
  w.left = left;
  w.saved_under = save_window_rect(s, w);
  restore_window_rect(s, w, w.carried_image);
  w.carried_image.clear();
  move_cursor(s, w.cursor_row, w.cursor_col);
}

// The limits keep the frame within rows 1 to 23 and columns 1 to 79, clear of both bars. For
// instance, top + height may reach 22, which puts the bottom edge on row 23. An arrow key stopped
// by a limit still returns true; false means the key was not used.
bool move_window_by_key(UiState& s, int key_code) {
  const Window& w = current(s);
  if (!w.saves || s.windows.in_use[s.windows.current] == WindowTable::free_entry) return false;
  switch (key_code) {
    case key::ctrl_pgup:
      if (w.top > 1) move_window(s, w.top - 1, w.left);
      break;
    case key::ctrl_pgdn:
      if (w.top + w.height < 22) move_window(s, w.top + 1, w.left);
      break;
    case key::ctrl_left:
      if (w.left > 1) move_window(s, w.top, w.left - 1);
      break;
    case key::ctrl_right:
      if (w.left + w.width < 78) move_window(s, w.top, w.left + 1);
      break;
    default:
      return false;
  }
  move_cursor(s, w.cursor_row, w.cursor_col);
  return true;
}

// ------------------------------------------------------------- output

void clear_window(UiState& s) {
  const Window& w = current(s);
  s.pc.video.scroll_up(w.top + 1, w.left + 1, w.top + w.height, w.left + w.width, 0,
                       w.attribute);
  move_cursor(s, 0, 0);
}

void scroll_window_up(UiState& s) {
  const Window& w = current(s);
  s.pc.video.scroll_up(w.top + 1, w.left + 1, w.top + w.height, w.left + w.width, 1,
                       w.attribute);
  move_cursor(s, w.height - 1, 0);
}

// There is no range check, and titles and footers depend on that: rows -1 and height address the
// frame. In a window at top 5, left 10, cell (0, 0) is screen cell (6, 11).
void move_cursor(UiState& s, int row, int col) {
  Window& w = current(s);
  w.cursor_row = row;
  w.cursor_col = col;
  s.pc.video.set_cursor(w.top + row + 1, w.left + col + 1);
}

void write_text(UiState& s, std::string_view text) {
  const Window& w = current(s);
  text = up_to_nul(text);
  const int screen_row = w.top + w.cursor_row + 1;
  const int screen_col = w.left + w.cursor_col + 1;
  // Without clipping the text is neither cut nor followed by the cursor, so a second call writes
  // over the first.
  if (!w.clip) {
    put_run(s.pc.video, screen_row, screen_col, text, w.attribute);
    return;
  }
  // Taken from the full text, so a final newline still counts when the shown part is cut short.
  const bool ends_in_newline = !text.empty() && text.back() == '\n';
  std::string_view shown = text.substr(0, std::min(text.size(), clip_buffer_bytes - 1));
  if (!shown.empty() && shown.back() == '\n') shown.remove_suffix(1);
  const int room = w.width - w.cursor_col;
  if (room <= 0) {
    shown = {};
  } else if (static_cast<int>(shown.size()) > room) {
    shown = shown.substr(0, room);
  }
  put_run(s.pc.video, screen_row, screen_col, shown, w.attribute);

  int row = w.cursor_row;
  // The cursor advances by the full length, not the shown part. At width 20 and column 15, eight
  // characters show five, and column 23 then wraps to the start of the next row. Text that exactly
  // fills the row wraps too. Nothing scrolls here, so the row can pass the last one.
  int col = w.cursor_col + static_cast<int>(text.size());
  if (col >= w.width || ends_in_newline) {
    ++row;
    col = 0;
  }
  move_cursor(s, row, col);
}

void write_at(UiState& s, int row, int col, std::string_view text) {
  move_cursor(s, row, col);
  write_text(s, text);
}

void write_formatted(UiState& s, const char* format, ...) {
  char buffer[format_buffer_bytes];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  write_text(s, buffer);
}

void put_char(UiState& s, int ch) {
  Window& w = current(s);
  VideoMemory& v = s.pc.video;
  move_cursor(s, w.cursor_row, w.cursor_col);
  // Only seven bits are kept, so 0xC1 prints as 'A' (0x41).
  const int c = ch & 0x7F;
  int row = w.cursor_row;
  int col = w.cursor_col;
  if (c == '\r') {
    col = 0;
  } else if (c == '\n') {
    // Setting the column to the width makes the wrap below do the line feed, including any
    // scrolling.
    col = w.width;
  } else if (c == '\b') {
    if (col > 0) {
      // Backspace, then two blanks: the character before the cursor and
      // the one under it are wiped.
      const int r = w.top + row + 1;
      v.put(r, w.left + col, ' ', w.attribute);
      if (col < w.width) v.put(r, w.left + col + 1, ' ', w.attribute);
      --col;
    }
  } else if (c == '\f' || c == '\v') {
    clear_window(s);
    row = 0;
    col = 0;
  } else if (c >= 0x1E) {
    // Codes below 0x1E that have no branch above, such as tab and NUL, draw nothing and leave the
    // cursor where it was.
    v.put(w.top + row + 1, w.left + col + 1, static_cast<std::uint8_t>(c), w.attribute);
    ++col;
  }
  if (col >= w.width || col < 0) {
    col = 0;
    ++row;
    // A wrap past the last row scrolls the interior by one line and stays on that row, unlike
    // write_text.
    if (row >= w.height) {
      scroll_window_up(s);
      row = w.height - 1;
    }
  }
  // Reached when the cursor was left on the top frame row; it continues on the last interior row.
  if (row < 0) row = w.height - 1;
  move_cursor(s, row, col);
}

void put_string(UiState& s, std::string_view text) {
  // Unlike write_text, a NUL does not end the text: put_char skips it and the loop goes on.
  for (const char c : text) put_char(s, static_cast<unsigned char>(c));
}

// Changes colours only and keeps the characters. The count is not limited to the window's width,
// and the cursor stays at (row, col).
void paint_attributes(UiState& s, int row, int col, int count) {
  move_cursor(s, row, col);
  const Window& w = current(s);
  for (int k = 0; k < count; ++k) {
    s.pc.video.put_attr(w.top + row + 1, w.left + col + 1 + k, w.attribute);
  }
}

void set_clip(UiState& s, bool on) {
  current(s).clip = on;
  s.windows.clip = on;
  // Turning clipping off homes the cursor, so callers must position it after this call.
  if (!on) move_cursor(s, 0, 0);
}

void show_cursor(UiState& s, bool visible) {
  // Stored per window so that select_window can bring the same shape back.
  current(s).cursor_visible = visible;
  if (visible) {
    s.pc.video.set_cursor_shape(cursor_on_start, cursor_on_end);
  } else {
    s.pc.video.set_cursor_shape(cursor_off_start, cursor_off_end);
  }
}

// ------------------------------------------------------------ colours

bool color_mode(const UiState& s) {
  return s.pc.video.adapter() == Adapter::color && s.settings.color_display;
}

// The window keeps the resolved colours, not the requested ones. Cells already on the screen do
// not change.
void set_colors(UiState& s, int fg, int bg) {
  const Colors c = resolve_colors(s, fg, bg);
  Window& w = current(s);
  w.fg = c.fg;
  w.bg = c.bg;
  w.attribute = c.attribute;
  s.windows.attribute = c.attribute;
}

void set_next_window_colors(UiState& s, int fg, int bg) {
  // Only the adapter is tested here; the colour setting takes effect when open_window passes the
  // pair to set_colors. On a monochrome adapter a blinking foreground is replaced and loses its
  // blink.
  if (s.pc.video.adapter() == Adapter::monochrome) {
    fg = bg != 0 ? 0 : 7;
    bg = bg != 0 ? 7 : 0;
  }
  s.windows.pending_fg = fg;
  s.windows.pending_bg = bg;
}

// ------------------------------------------------------ screen copies

std::vector<Cell> save_rect(const CoreState& s, int row, int col, int width, int height) {
  // Cells are stored row by row, the layout restore_rect expects. A size of zero or less gives an
  // empty buffer.
  std::vector<Cell> out;
  if (width <= 0 || height <= 0) return out;
  out.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) out.push_back(s.pc.video.cell(row + r, col + c));
  }
  return out;
}

void restore_rect(CoreState& s, int row, int col, int width, int height,
                  const std::vector<Cell>& buffer) {
  if (width <= 0 || height <= 0) return;
  for (int r = height - 1; r >= 0; --r) {
    for (int c = 0; c < width; ++c) {
      // The width must match the one used for saving: at width 4, row 2, column 1 is cell 9. Cells
      // beyond the end of the buffer are skipped, so an empty buffer changes nothing.
      const std::size_t i = static_cast<std::size_t>(r) * width + c;
      if (i >= buffer.size()) continue;
      s.pc.video.put(row + r, col + c, buffer[i].ch, buffer[i].attr);
    }
  }
}

// --------------------------------------------------------------- bars

void write_top_line(UiState& s, int col, std::string_view text) { write_bar(s, 0, col, text); }

void write_bottom_line(UiState& s, int col, std::string_view text) {
  write_bar(s, VideoMemory::rows - 1, col, text);
}

// 79 blanks end one short of an 80-column row, so a clipped write leaves the cursor on that row
// instead of wrapping.
void clear_bottom_line(UiState& s) { write_bottom_line(s, 0, std::string(79, ' ')); }

void show_key_help_line(UiState& s, std::string_view text) {
  clear_bottom_line(s);
  write_bottom_line(s, 1, "<F1> HELP  <ALT-F> COMMAND KEYS  ");
  // The fixed text is 33 characters long and starts at column 1, so column 34 is the first one
  // after it.
  write_bottom_line(s, 34, text);
}

// There is a single copy: a second save replaces the first, while restoring keeps it for further
// use.
void save_top_line(UiState& s) { s.windows.top_line_copy = save_rect(s, 0, 0, VideoMemory::cols, 1); }

void restore_top_line(UiState& s) {
  restore_rect(s, 0, 0, VideoMemory::cols, 1, s.windows.top_line_copy);
}

// ------------------------------------------------------------ display

void init_display(UiState& s) {
  VideoMemory& v = s.pc.video;
  s.windows.video_segment = v.segment();
  v.scroll_up(0, 0, VideoMemory::rows - 1, VideoMemory::cols - 1, 0, 0x07);
  v.set_cursor(0, 0);
  v.set_cursor_shape(cursor_off_start, cursor_off_end);
}

// Brings back only the visible cursor shape; the screen contents stay as they are.
void restore_display(UiState& s) { s.pc.video.set_cursor_shape(cursor_on_start, cursor_on_end); }

// At (-1, -1) the interior covers the whole screen and the frame ring falls outside it. Since the
// window saves nothing, move_window leaves it alone. Both bar rows get their colours here, before
// normal colours return for ordinary text.
int open_base_window(UiState& s) {
  const int index =
      open_window(s, false, -1, -1, VideoMemory::cols, VideoMemory::rows, Border::none);
  clear_window(s);
  set_colors(s, 15, 1);
  paint_attributes(s, 0, 0, VideoMemory::cols);
  paint_attributes(s, VideoMemory::rows - 1, 0, VideoMemory::cols);
  set_colors(s, normal_colors);
  move_cursor(s, 0, 0);
  // From here on write_bar goes through this window instead of writing straight to video memory.
  s.windows.base_window = index;
  return index;
}

// ------------------------------------------------------------- guards

WindowGuard::WindowGuard(UiState& s) : s_(s), previous_(current_window(s)) {}
// The window that was current at construction becomes current again on every way out of the scope.
WindowGuard::~WindowGuard() { select_window(s_, previous_); }

// The window to return to is noted here, not in open, so later opens come back to the same one.
ScopedWindow::ScopedWindow(UiState& s) : s_(s), previous_(current_window(s)) {}
ScopedWindow::~ScopedWindow() { close(); }

int ScopedWindow::open(bool saves, int top, int left, int width, int height, Border border) {
  // An earlier window is closed first, so its background is back on the screen before the new one
  // saves what lies under it.
  close();
  index_ = open_window(s_, saves, top, left, width, height, border);
  return index_;
}

int ScopedWindow::open_titled(bool saves, int top, int left, int width, int height,
                              Border border, int frame_fg, int frame_bg, int fg, int bg,
                              std::string_view title, std::optional<std::string_view> footer) {
  close();
  index_ = open_titled_window(s_, saves, top, left, width, height, border, frame_fg, frame_bg,
                              fg, bg, title, footer);
  return index_;
}

// Safe to repeat: after the first call index_ is -1, so the destructor does nothing more. The
// window is selected first because close_window acts on the current one, which may have changed
// since opening.
void ScopedWindow::close() {
  if (index_ < 0) return;
  select_window(s_, index_);
  close_window(s_);
  index_ = -1;
  select_window(s_, previous_);
}

}  // namespace orx
