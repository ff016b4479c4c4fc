// What the master-record screens share: their screen strings and help
// topics, the list window, the messages of a failed change, the delete
// confirmation.
#pragma once

#include <functional>

#include <string_view>

#include "portfolio/master_files.h"
#include "ui/keys.h"

namespace orx {

class ScopedWindow;

namespace screen_line {
inline constexpr int press_key = 157;
inline constexpr int no_current_portfolio = 211;
inline constexpr int no_accounts = 226;
inline constexpr int current_security = 232;
inline constexpr int portfolio_list_layout = 310;
inline constexpr int security_list_layout = 311;
inline constexpr int account_list_layout = 312;
inline constexpr int select_keys = 313;      // the first key line of the portfolio and security lists
inline constexpr int maintain_keys = 314;    // the second key line of the three lists
inline constexpr int account_keys = 315;     // the account list's first key line
inline constexpr int include_keys = 316;     // the include-flag mode's key lines
inline constexpr int include_done_keys = 317;
inline constexpr int portfolio_form = 319;
inline constexpr int security_form = 321;
inline constexpr int account_form = 322;
inline constexpr int type_grid_layout = 323;
inline constexpr int holding_list_layout = 325;
inline constexpr int type_list_layout = 327;
inline constexpr int confirm_delete = 336;
inline constexpr int confirm_delete_keys = 338;
inline constexpr int no_cash_register = 339;
inline constexpr int no_security_screen = 340;
inline constexpr int duplicate_portfolio = 341;
inline constexpr int blank_account = 342;
inline constexpr int no_holdings = 343;
inline constexpr int choose_some = 349;  // the SOME / ALL / NONE choice of the type grid
inline constexpr int choose_all = 351;
inline constexpr int choose_none = 356;
}  // namespace screen_line

namespace help_topic_of {
inline constexpr int portfolio_list = 66;
inline constexpr int security_list = 67;
inline constexpr int account_list = 68;
inline constexpr int type_table = 69;
inline constexpr int holding_list = 70;
inline constexpr int include_mode = 71;
}  // namespace help_topic_of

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

// Asks before a delete: true when the user pressed Y.
bool confirm_delete(System& s);

// The current portfolio's code at column 12 of the top line (four blanks
// for none), as the main loop shows it.
void show_current_portfolio_code(System& s);

}  // namespace orx
