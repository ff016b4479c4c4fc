// The three options screens of menu 4: system options (data disks, display,
// graphics, printer port), display options (prices, quantities, dates,
// rounding, value multiplier) and printer options (page pause, memo codes,
// the grid of printer code sequences, chart printer).
//
// Each screen edits the fields of its option table in a bordered window.
// F10 applies the edited values to the running settings, F2 also writes
// the file, Esc and ALT-X leave without applying and give the screen's
// fields back as they were on entry.  Each returns the key that ended it.
// The printer options screen is also the ALT-P hot key.
#pragma once

#include "ui/keys.h"
#include "ui/texts.h"

namespace orx {

struct UiState;

// Screen strings of the layouts.
inline constexpr int system_options_strings[2] = {app_string::system_options, app_string::system_options + 1};
inline constexpr int display_options_strings[2] = {app_string::display_options, app_string::display_options + 1};
inline constexpr int printer_options_strings[2] = {app_string::printer_options, app_string::printer_options + 1};

KeyCode system_options_screen(UiState& s);
KeyCode display_options_screen(UiState& s);
KeyCode printer_options_screen(UiState& s);

// Field navigation of the screens (field numbers as on each screen; the
// printer screen numbers its 27 fields from page_pause = 0 to
// graph_printer = 26).  The next field after key k, or `field` itself.
int display_options_next_field(int field, KeyCode k);
int system_options_next_field(int field, KeyCode k);
int printer_options_next_field(int field, KeyCode k);

// Makes ALT-P open the printer options screen.
void install_option_hooks(UiState& s);

}  // namespace orx
