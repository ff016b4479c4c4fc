// The state of the reports layer.
//
// The report writer: option lists, report definitions, the page buffer and output.
#pragma once

#include "online/state.h"

namespace orx {

struct ReportsState : OnlineState {
  explicit ReportsState(Pc& machine) : OnlineState(machine) {}
};

}  // namespace orx
