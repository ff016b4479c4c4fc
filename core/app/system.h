// The running system: every layer's state in one object.
//
// System derives from the state of the highest layer, which derives in turn
// from the layers below it; a routine of any layer takes a System as its own
// layer's state.  A test builds a System (or any lower layer) on a fresh Pc.
#pragma once

#include "desk/state.h"

namespace orx {

struct System : DeskState {
  explicit System(Pc& machine) : DeskState(machine) {}
};

}  // namespace orx
