// The state of the research layer.
//
// Research: the company names, the security profile and screening.
#pragma once

#include "reports/state.h"

namespace orx {

struct ResearchState : ReportsState {
  explicit ResearchState(Pc& machine) : ReportsState(machine) {}
};

}  // namespace orx
