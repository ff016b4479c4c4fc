// The entry points of the charts that the start-up and the main loop call.
//
// A screen returns the key that closed it (27 when it did nothing).
#pragma once

#include "system/system.h"

namespace orx {

// initialises the graphics layer's state, before any screen change
void graphics_init_state(System& s);
// the graphics drivers, the two fonts and the graphics and chart window settings; 0 or -1
int graphics_startup(System& s);
// the charts screen with the chart kind of the menu item
int chart_screens(System& s, int kind);
// the workspace's key: waits, answering a companion's resume request
KeyCode workspace_key(System& s);

}  // namespace orx
