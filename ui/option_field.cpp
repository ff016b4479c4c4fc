// Showing and editing one configuration field.
#include "ui/option_field.h"

#include <string>

#include "ui/edit.h"
#include "ui/state.h"
#include "ui/window.h"

namespace orx {

namespace {

// Left and Right are in this set because the choice loop handles them itself; each of the other
// nine keys ends the edit.
constexpr KeyCode choice_move_list[] = {key::f10, key::alt_x, key::tab,   key::shift_tab,
                                        key::f2,  key::esc,   key::enter, key::left,
                                        key::right, key::up,  key::down};
constexpr auto choice_move_bytes = fixed_key_set(choice_move_list);

// Paints the label of choice i in fg on bg; the cursor ends on the label.
void paint_choice(UiState& s, const OptionField& f, int i, int fg, int bg) {
  // An index outside the labels paints nothing, so a field with a bad choice can still be drawn;
  // edit_option_field resets one that is too high to 0.
  if (i < 0 || i >= f.choices) return;
  set_colors(s, fg, bg);
  paint_attributes(s, f.choice_row(i), f.columns[static_cast<std::size_t>(i)],
                   f.widths[static_cast<std::size_t>(i)]);
  set_colors(s, normal_colors);
}

}  // namespace

std::string left_justified(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  // A text of blanks only, or an empty one, has no first character to move and comes back as it
  // is. Otherwise "  AB " has first = 2 and becomes "AB " plus two blanks.
  if (first == std::string_view::npos) return std::string(text);
  std::string out(text.substr(first));
  out.append(first, ' ');
  return out;
}

void draw_option_field(UiState& s, const OptionField& f) {
  if (f.is_text()) {
    std::string shown = f.value.substr(0, static_cast<std::size_t>(f.width()));
    shown.resize(static_cast<std::size_t>(f.width()), ' ');
    write_at(s, f.row, f.columns[0], shown);
    return;
  }
  paint_choice(s, f, f.current, option_mark_fg, option_mark_bg);
}

KeyCode edit_option_field(UiState& s, OptionField& f, std::string_view exit_keys,
                          std::string_view allowed) {
  if (f.is_text()) {
    f.value = left_justified(f.value);
    int cursor = 0;
    // In a text field f.current holds the EditType, not the index of a choice.
    KeyCode k = edit_line(s, f.row, f.columns[0], f.width(), cursor, static_cast<EditType>(f.current),
                          true, false, f.value, '_', 0x0F, allowed, exit_keys);
    f.value = left_justified(f.value);
    return k;
  }
  if (f.current >= f.choices) f.current = 0;
  std::string_view keys{choice_move_bytes.data(), std::size(choice_move_list)};
  KeyCode k = 0;
  for (;;) {
    paint_choice(s, f, f.current, option_mark_fg, option_mark_bg);
    show_cursor(s, true);
    k = wait_key(s, keys);
    if (k != key::left && k != key::right) break;
    // The old label goes back to 7 on 0 before the index moves, or two labels would stay marked.
    paint_choice(s, f, f.current, 7, 0);
    int n = f.choices;
    // Left adds n - 1 instead of subtracting 1, so the sum cannot go negative: with 3 choices,
    // Left from 0 gives 2 % 3 = 2 and Right from 2 gives 3 % 3 = 0.
    f.current = static_cast<std::uint8_t>((f.current + (k == key::right ? 1 : n - 1)) % n);
    // The value follows the mark at each move, so the field is already changed whichever key ends
    // the edit, Esc included.
    f.value = option_line(f);
  }
  show_cursor(s, false);
  return k;
}

}  // namespace orx
