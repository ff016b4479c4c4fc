// The running system: every layer's state in one object.
//
// System derives from the state of the highest layer built so far, which
// derives in turn from the layers below it; a routine of any layer takes a
// System as its own layer's state.
#pragma once

#include "ui/state.h"

namespace orx {

struct System : UiState {
  explicit System(Pc& machine) : UiState(machine) {}
};

}  // namespace orx
