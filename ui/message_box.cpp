// Message boxes.
#include "ui/message_box.h"

#include <algorithm>
#include <string>

#include "ui/screen.h"
#include "ui/state.h"
#include "ui/texts.h"
#include "ui/window.h"

namespace orx {

namespace {

constexpr int box_row = 14;

// The text centred in width blanks, an odd blank going to the right (as
// titles are centred).  Pre: text.size() <= width.
std::string centred(std::string_view text, int width) {
  std::string out(static_cast<std::size_t>(width), ' ');
  const std::size_t pad = (static_cast<std::size_t>(width) - text.size()) / 2;
  out.replace(pad, text.size(), text);
  return out;
}

}  // namespace

int message_box(UiState& s, std::string_view line1, std::string_view line2) {
  const int previous = current_window(s);
  line1 = line1.substr(0, std::min<std::size_t>(line1.size(), message_box_max_line));
  line2 = line2.substr(0, std::min<std::size_t>(line2.size(), message_box_max_line));
  const int e = static_cast<int>(std::max(line1.size(), line2.size()));

  // The interior is e + 2 wide (a blank each side of the text); with its
  // frame the box is e + 4 cells, centred in the 80 columns.
  set_next_window_colors(s, 14, 0);
  open_window(s, true, box_row, (80 - (e + 4)) / 2, e + 2, 3, Border::single_line);
  set_colors(s, 15, 0);
  write_at(s, 0, 1, centred(line1, e));
  write_at(s, 2, 1, centred(line2, e));
  return previous;
}

void close_message_box(UiState& s, int previous_window) {
  close_window(s);
  select_window(s, previous_window);
}

KeyCode message_box_wait(UiState& s, int string1, int string2) {
  return message_box_wait(s, screen_string(s, string1), screen_string(s, string2));
}

KeyCode message_box_wait(UiState& s, std::string_view line1, std::string_view line2) {
  const int previous = message_box(s, line1, line2);
  // Closes the box on every path, a key read that throws included.
  struct Closer {
    UiState& s;
    int previous;
    ~Closer() { close_message_box(s, previous); }
  } closer{s, previous};
  return wait_key(s, {});
}

void show_damage(UiState& s, std::string_view damage) {
  if (!damage.empty()) message_box_wait(s, damage, screen_string(s, ui_string::press_a_key));
}

}  // namespace orx
