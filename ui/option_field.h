// Showing and editing one configuration field (an OptionField) on an
// options screen: the three option screens and the modem settings screen.
//
// A text field is its value at (row, column); a choice field is a row of
// labels drawn by the screen's layout string, of which the field paints the
// chosen one bright white on red.
#pragma once

#include <string_view>

#include "core/options.h"
#include "ui/keys.h"

namespace orx {

struct UiState;

// Colours of a chosen label and of an edited text.
inline constexpr int option_mark_fg = 15;
inline constexpr int option_mark_bg = 4;

// The keys that end a text field of a settings form, the same keys that
// end a choice field: F10, Tab, Shift-Tab, ALT-X, Enter, Esc, F2, Up, Down.
inline constexpr KeyCode option_exit_key_list[] = {key::f10, key::tab, key::shift_tab, key::alt_x, key::enter,
                                                   key::esc, key::f2,  key::up,        key::down};
inline constexpr auto option_exit_key_bytes = fixed_key_set(option_exit_key_list);
inline constexpr std::string_view option_exit_keys{option_exit_key_bytes.data(), std::size(option_exit_key_list)};

// Text field: writes its value, blank-padded to the field width, at (row,
// column) in the current colours.  Choice field: paints the chosen label
// 15 on 4; the colours are 7 on 0 afterwards.
void draw_option_field(UiState& s, const OptionField& f);

// Edits the field and returns the key that ended the edit.
// Text field: its value, left-justified, goes through edit_line at (row,
// column) with the field width, its EditType, upper case, no auto-exit,
// fill "_", 15 on 0, `allowed` and `exit_keys`; the result is left-justified
// again.  Choice field: Left and Right move the mark (wrapping at both
// ends); F10, ALT-X, Tab, Shift-Tab, F2, Esc, Enter, Up or Down ends the
// edit.  `exit_keys` and `allowed` are not used by a choice field.
KeyCode edit_option_field(UiState& s, OptionField& f, std::string_view exit_keys,
                          std::string_view allowed = {});

// The text with its leading blanks moved to its end (same length).
std::string left_justified(std::string_view text);

}  // namespace orx
