// The window layer.  (Bodies being filled in.)
#include "ui/window.h"

#include "ui/state.h"

namespace orx {

int open_window(UiState&, bool, int, int, int, int, Border) { return 0; }
int open_titled_window(UiState&, bool, int, int, int, int, Border, int, int, int, int,
                       std::string_view, std::optional<std::string_view>) {
  return 0;
}
void close_window(UiState&) {}
void select_window(UiState& s, int index) { s.windows.current = index; }
int current_window(const UiState& s) { return s.windows.current; }
void move_window(UiState&, int, int) {}
bool move_window_by_key(UiState&, int) { return false; }
void clear_window(UiState&) {}
void scroll_window_up(UiState&) {}
void move_cursor(UiState&, int, int) {}
void write_text(UiState&, std::string_view) {}
void write_at(UiState&, int, int, std::string_view) {}
void write_formatted(UiState&, const char*, ...) {}
void put_char(UiState&, int) {}
void put_string(UiState&, std::string_view) {}
void paint_attributes(UiState&, int, int, int) {}
void set_clip(UiState&, bool) {}
void show_cursor(UiState&, bool) {}
bool color_mode(const UiState&) { return true; }
void set_colors(UiState&, int, int) {}
void set_next_window_colors(UiState&, int, int) {}
std::vector<Cell> save_rect(const CoreState&, int, int, int, int) { return {}; }
void restore_rect(CoreState&, int, int, int, int, const std::vector<Cell>&) {}
void write_top_line(UiState&, int, std::string_view) {}
void write_bottom_line(UiState&, int, std::string_view) {}
void clear_bottom_line(UiState&) {}
void show_key_help_line(UiState&, std::string_view) {}
void save_top_line(UiState&) {}
void restore_top_line(UiState&) {}
void init_display(UiState&) {}
void restore_display(UiState&) {}
int open_base_window(UiState&) { return 0; }

WindowGuard::WindowGuard(UiState& s) : s_(s), previous_(current_window(s)) {}
WindowGuard::~WindowGuard() { select_window(s_, previous_); }

ScopedWindow::ScopedWindow(UiState& s) : s_(s), previous_(current_window(s)) {}
ScopedWindow::~ScopedWindow() { close(); }
int ScopedWindow::open(bool saves, int top, int left, int width, int height, Border border) {
  index_ = open_window(s_, saves, top, left, width, height, border);
  return index_;
}
int ScopedWindow::open_titled(bool saves, int top, int left, int width, int height,
                              Border border, int frame_fg, int frame_bg, int fg, int bg,
                              std::string_view title, std::optional<std::string_view> footer) {
  index_ = open_titled_window(s_, saves, top, left, width, height, border, frame_fg, frame_bg,
                              fg, bg, title, footer);
  return index_;
}
void ScopedWindow::close() {
  if (index_ < 0) return;
  select_window(s_, index_);
  close_window(s_);
  index_ = -1;
  select_window(s_, previous_);
}

}  // namespace orx
