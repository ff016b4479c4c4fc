// The pick list: a short vertical list of choices in a framed pop-up, one
// highlighted, chosen with Enter.
//
// The frame is yellow on black (14 on 0) with the title, when there is
// one, on its top row; the items are written at interior rows 0 onward,
// column 1, in 7 on 0, and the highlighted one is painted 15 on 4 across
// the interior.  Up and Down move the highlight, wrapping at either end;
// Home and End go to the first and the last item; an item's first letter
// (typed in either case) highlights the next item starting with it.  The
// window is as wide as the longest item or the title, plus two, and
// closes on every way out, the previous window selected again.
#pragma once

#include <string>
#include <vector>

#include "ui/keys.h"

namespace orx {

struct UiState;

struct PickListSpec {
  int row = 3;     // the frame's top-left corner on the screen
  int column = 4;
  std::string title;               // written on the frame; empty: untitled
  std::vector<std::string> items;  // at least one
};

// Runs the pick list from item `choice` (in-out: the item chosen, or the
// item highlighted when it was left).  Returns Enter (an item chosen), Esc
// or ALT-X (nothing chosen); Esc at once when there are no items.
KeyCode pick_from_list(UiState& s, const PickListSpec& list, int& choice);

}  // namespace orx
