// The program's spine: the start-up sequence, the main loop and its
// dispatch, and the end of a run.
//
// A run has three phases: start-up (the only phase in which a failure is
// fatal), the main loop (every action returns to it), and quit_program.
// quit_program restores the screen and throws ProgramQuit, which
// run_program catches: the program then returns 0 from main, and a test
// that drove a whole run sees it end the same way.
#pragma once

#include <string>

#include "system/system.h"
#include "ui/keys.h"

namespace orx {

// Thrown by quit_program after the screen is restored; a start-up that
// cannot go on carries a non-zero code and the reason, naming the file.
struct ProgramQuit {
  int exit_code = 0;
  std::string message;
};

// Start-up then the main loop, until quit_program.  Returns the exit code;
// a failed start-up leaves its reason in s.app.exit_message.
int run_program(System& s);

// The fixed start-up sequence, up to the main loop.  A failure of any
// required file ends the run through quit_program.
void start_up(System& s);

// One pass of the main loop: the menu, then the chosen action, then the
// pending-update flush.
void main_loop_pass(System& s);

// The action of a menu choice (menu * 256 + item); unknown codes do nothing.
void dispatch_menu_choice(System& s, int menu_code);
// A main-menu function key: its title, then its screen.  Other keys do nothing.
void run_main_function_key(System& s, KeyCode key);
// Menu 2 items 0 to 2: the charts screen, or a message without graphics.
void chart_entry(System& s, int kind);

// Ends the run: the text screen back, the cursor shown, ProgramQuit thrown.
[[noreturn]] void quit_program(System& s);
// Ends a start-up that cannot go on the same way, with exit code 1 and the
// message "FILE: WHY".
[[noreturn]] void fail_start_up(System& s, std::string_view file, std::string_view why);

// Reports, export: the journal and CSV files of orx-export into the
// REPORT directory; a message box says where.  0 or -1.
int export_to_report_dir(System& s);

// Fills the hot-key and quick-view tables of the key layer with the
// screens of every subsystem.
void install_hooks(System& s);

}  // namespace orx
