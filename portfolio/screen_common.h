// What the master-record screens share: the list window, the messages of a
// failed change, the delete confirmation.
#pragma once

#include <functional>

#include <string_view>

#include "portfolio/master_files.h"
#include "ui/keys.h"
#include "ui/texts.h"

namespace orx {

class ScopedWindow;

// The mode argument of the list screens: keep the records, or tick their
// include flags (the selection lists of the reports and the Shift keys).
inline constexpr int list_mode_maintain = 0;
inline constexpr int list_mode_include = 1;
// The include-flag mode of the security list whose ticks stay in memory:
// a selection that lives only while one screen runs (the hot lists).
inline constexpr int list_mode_tick_in_memory = 2;

// Opens a list or form window: yellow single frame, interior 7 on 0, the
// layout string drawn.
void open_master_window(System& s, ScopedWindow& w, int top, int left, int width,
                        int height, int layout);

// Writes screen strings a and b on two rows of the current window from
// column 1, each row blanked first over width cells.
void write_key_lines(System& s, int row, int width, int a, int b);

// Tells the user why a change failed: its screen string with line 157, or
// the text of a damaged file; nothing for ok or a file error (the file
// layer's dialog has spoken).  Returns r.
MasterResult show_master_result(System& s, MasterResult r);
// The same, except that a file error is shown with its text when the file
// layer showed no dialog since files.dialogs_shown was `dialogs_before` (a
// write unit that could not begin or commit asks nothing).
MasterResult show_master_result(System& s, MasterResult r, int dialogs_before);
// Runs a change of the master files and tells the user why it failed, a
// file error included when the file layer asked nothing while it ran.
MasterResult run_master_change(System& s, const std::function<MasterResult()>& change);

// Shows a message line with line 157 and waits for a key.
void show_message(System& s, int line);

// Shows what a load of the master lists found damaged (master.damage), if
// anything, and waits for a key.
void show_master_damage(System& s);

// Asks before a delete: true when the user pressed Y.
bool confirm_delete(System& s);

// The current portfolio's code at column 12 of the top line (four blanks
// for none), as the main loop shows it.
void show_current_portfolio_code(System& s);

}  // namespace orx
