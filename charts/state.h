// The state of the charts layer.
//
// Graphs and charts: the graphics layer, the fonts, the chart workspace.
#pragma once

#include "research/state.h"

namespace orx {

struct ChartsState : ResearchState {
  explicit ChartsState(Pc& machine) : ResearchState(machine) {}
  bool graphics_active = false;  // a graphics screen is shown
};

}  // namespace orx
