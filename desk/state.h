// The state of the desk layer.
//
// Desk utilities: help, the memo pad, the calculator, the file directory, planning.
#pragma once

#include "charts/state.h"

namespace orx {

struct DeskState : ChartsState {
  explicit DeskState(Pc& machine) : ChartsState(machine) {}
};

}  // namespace orx
