// Message boxes: the two-line box of confirmations, warnings and pauses.
//
// A box is a saving window of one single-line frame on row 14, centred on
// the screen and as wide as its longer line + 2, with the first line on its
// top interior row and the second (most often the press-a-key prompt) on
// its bottom row, each centred.  The box stays until the caller closes it;
// it keeps no state of its own.
#pragma once

#include <string_view>

#include "ui/keys.h"

namespace orx {

struct UiState;

// Longest line a box shows: longer lines are cut so that the box, frame
// included, stays on the 80-column screen.
inline constexpr int message_box_max_line = 76;

// Opens the box and shows the two lines.  Returns the window that was
// current before, for close_message_box.
int message_box(UiState& s, std::string_view line1, std::string_view line2);

// Closes the box (the current window) and selects previous_window again.
void close_message_box(UiState& s, int previous_window);

// Shows screen strings string1 and string2 in a box, waits for any key,
// closes the box and returns the key.
KeyCode message_box_wait(UiState& s, int string1, int string2);
// The same with the two lines as texts.
KeyCode message_box_wait(UiState& s, std::string_view line1, std::string_view line2);

// What a storage step found damaged, shown over the press-a-key prompt
// until a key; an empty text shows nothing.
void show_damage(UiState& s, std::string_view damage);

}  // namespace orx
