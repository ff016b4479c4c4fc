// The disk and printer error dialog of the file layer.
//
// When a file or the printer cannot be used, the file layer asks the user
// through this dialog: either to insert the data disk a missing directory
// lives on, or to acknowledge a disk or printer error.  The user answers
// Cancel or Retry.  The core cannot include ui/, so the UiState
// constructor puts this function into the file layer's dialog hook.
#pragma once

#include <string_view>

namespace orx {

struct UiState;

// Shows the dialog over the current screen in a saving window (row 10,
// column 20, 40 x 10, double border) and waits for C, R or F10 (letters
// in either case; F10 counts as R, Esc and ALT-Q as C).  Returns 'C' (cancel) or 'R' (retry)
// with the screen and the current window as they were.
//
// The disk prompt is chosen when the DOS error of the failed call is 2 and
// the name contains "KVCONFIG.DAT" (the PROGRAM disk), or when it is 3, the
// name is on drive A: or B: and contains the directory of the PORTFOLIO,
// PRICE, REPORT or HELP disk (the first that matches); otherwise the error
// report shows the name and the message ("P R I N T E R   E R R O R" with
// the printer flag).
char file_error_dialog(UiState& s, bool printer, std::string_view name, std::string_view message);

}  // namespace orx
