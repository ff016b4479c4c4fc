#include "ui/texts.h"
// The memo pad (ALT-M): a 15-line note in the text window that can be
// saved as a memo file (*.MEM, by default MEMOPAD.MEM on the PORTFOLIO data
// disk), loaded again, printed and resized.  The note lives only while
// the pad is open; only a save keeps it.
#pragma once

namespace orx {

struct UiState;

// Opens the memo pad at (row, col) on an empty note; returns when the user
// leaves it with Esc.
void memo_pad(UiState& s, int row, int col);

}  // namespace orx
