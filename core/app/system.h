// The running system: every layer's state in one object.
//
// System derives from the state of the highest layer, which derives in turn
// from the layers below it; a routine of any layer takes a System as its own
// layer's state.  A test builds a System (or any lower layer) on a fresh Pc.
#pragma once

#include <string>

#include "desk/state.h"

namespace orx {

// What the start-up and the main loop own for the whole run.
struct AppState {
  int menu_code = 0;           // menu * 256 + item, or a function key's code
  std::string today;           // "mm/dd/yy", made at start-up
  std::string menu_file_name;  // the PORTFOLIO directory + "kvii"
};

struct System : DeskState {
  explicit System(Pc& machine) : DeskState(machine) {}

  AppState app;
};

}  // namespace orx
