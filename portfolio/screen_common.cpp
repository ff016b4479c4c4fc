// What the master-record screens share.
#include "portfolio/screen_common.h"

#include <string>

#include "ui/message_box.h"
#include "ui/screen.h"
#include "ui/state.h"
#include "ui/texts.h"
#include "ui/window.h"

namespace orx {

void open_master_window(System& s, ScopedWindow& w, int top, int left, int width,
                        int height, int layout) {
  // The frame colours go in before the window opens because they apply to the next window; the
  // normal pair is set afterwards so that the layout is drawn in it.
  set_next_window_colors(s, 14, 0);
  w.open(true, top, left, width, height, Border::single_line);
  set_colors(s, normal_colors);
  draw_screen(s, layout);
}

void write_key_lines(System& s, int row, int width, int a, int b) {
  // width must not be negative, since the cast would turn it into a huge string length.
  const std::string blank(static_cast<std::size_t>(width), ' ');
  set_colors(s, normal_colors);
  write_at(s, row, 0, blank);
  write_at(s, row + 1, 0, blank);
  write_at(s, row, 1, screen_string(s, a));
  write_at(s, row + 1, 1, screen_string(s, b));
}

namespace {

// A result with its own screen line is shown by that line. The rest fall back to text, except ok
// and a file error already told. r comes back unchanged, so a caller can show and return it in one
// step.
MasterResult show_result(System& s, MasterResult r, bool file_error_told) {
  if (const int line = message_line(r); line != 0) {
    show_message(s, line);
  } else if (r != MasterResult::ok && !(r == MasterResult::file_error && file_error_told)) {
    std::string text = r == MasterResult::damaged ? s.portfolio.master.damage : std::string();
    if (text.empty()) text = std::string(result_text(r));
    if (text.empty()) return r;
    message_box_wait(s, text, screen_string(s, ui_string::press_a_key));
  }
  return r;
}

}  // namespace

MasterResult show_master_result(System& s, MasterResult r) {
  return show_result(s, r, true);
}

MasterResult show_master_result(System& s, MasterResult r, int dialogs_before) {
  // A counter that moved means a dialog was shown: 3 before and 4 now keeps a file error silent, 3
  // and 3 shows it.
  return show_result(s, r, s.files.dialogs_shown != dialogs_before);
}
MasterResult run_master_change(System& s, const std::function<MasterResult()>& change) {
  // Read before change() runs, or its own dialogs would not be noticed.
  const int dialogs_before = s.files.dialogs_shown;
  return show_master_result(s, change(), dialogs_before);
}

void show_message(System& s, int line) {
  message_box_wait(s, line, ui_string::press_a_key);
}

void show_master_damage(System& s) {
  const std::string& damage = s.portfolio.master.damage;
  if (damage.empty()) return;
  const int previous = message_box(s, damage, screen_string(s, ui_string::press_a_key));
  s.pc.read_key();
  close_message_box(s, previous);
}

bool confirm_delete(System& s) {
  return message_box_wait(s, screen_line::confirm_delete, screen_line::confirm_delete_keys) == 'Y';
}

void show_current_portfolio_code(System& s) {
  std::string code = current_portfolio_code(s);
  // Pads a short code and cuts a long one, so exactly four cells are overwritten and nothing of
  // the previous code stays.
  code.resize(4, ' ');
  write_top_line(s, 12, code);
}

}  // namespace orx
