// The entry points of the desk utilities that the start-up and the main loop call.
//
// A screen returns the key that closed it (27 when it did nothing).
#pragma once

#include "desk/help.h"  // load_help_index, show_help, install_desk_hooks
#include "system/system.h"

namespace orx {

// the planning calculators
int planning_menu(System& s, int from_menu);

}  // namespace orx
