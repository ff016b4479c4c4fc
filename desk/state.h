// The state of the desk utilities: help, the memo pad, the calculator, the
// file directory, planning.
#pragma once

#include <string>

#include "desk/help.h"

namespace orx {

struct DeskState {
  HelpIndex help_index;  // where each help topic starts, read at start-up
  std::string calculator_memory;  // the calculator's M key, kept for the whole run
};

}  // namespace orx
