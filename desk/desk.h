// The entry points of this subsystem that the start-up and the main loop call.
//
// Each returns at once until the screen or step behind it is built; a screen
// returns the key that closed it (27 when it did nothing).
#pragma once

#include "desk/help.h"  // load_help_index, show_help, install_desk_hooks
#include "system/system.h"

namespace orx {

// the planning calculators
int planning_menu(System& s, int from_menu);

}  // namespace orx
