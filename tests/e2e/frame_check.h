// The journeys' frame check: on a captured screen (one line of Unicode text
// per screen row, as tmux shows it), finds the lines of a framed window whose
// text runs into the window's right-hand frame, which is how a text cut at
// its window's edge looks ("<ESC> CANC│", "Gai│").
//
// A right-hand frame is a column that runs from a top-right corner down
// through vertical frame characters (tees included) to a bottom-right
// corner.  Columns broken by another window drawn over them, column rules
// of a table (they end in tees, not corners) and the left-hand frame are
// never taken for one, so line-drawing layouts do not trip the check.
//
// The cell left of the frame must not hold a character that a cut text
// leaves there: a letter, or a mark that does not end an item (". , : ; <
// ( [ / ..."; on the corner rows this catches a title or a key line that
// runs into the corner).  Digits and closing marks ") ] > %" are a
// right-justified number or a whole item, and the rules "-", "=", "*" and
// the field fill "_" are drawn to the frame on purpose.  Two things are
// not faults:
// - a text that ends exactly at its frame by design, given as one of the
//   `fits` (a regular expression the row's text up to the frame ends with);
// - a window with text of any kind against its frame on three rows or
//   more: a viewport onto wider text (the report viewer, a table of
//   right-justified columns), which the user scrolls sideways.
#pragma once

#include <string>
#include <vector>

namespace orx::e2e {

struct FrameFault {
  int row = 0;     // 0-based screen row
  int column = 0;  // 0-based column of the frame character
};

std::u32string decode_utf8(const std::string& line);
std::vector<FrameFault> frame_faults(const std::vector<std::string>& rows,
                                     const std::vector<std::string>& fits = {});

}  // namespace orx::e2e
