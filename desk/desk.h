// The entry points of this subsystem that the start-up and the main loop call.
//
// Each returns at once until the screen or step behind it is built; a screen
// returns the key that closed it (27 when it did nothing).
#pragma once

#include "desk/state.h"

namespace orx {

// reads the help index; 0 or -1 (a missing index leaves help empty)
int load_help_index(DeskState& s);
// shows a help topic
void show_help(DeskState& s, int topic);
// the planning calculators
int planning_menu(DeskState& s, int from_menu);

}  // namespace orx
