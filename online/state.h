// The state of the online layer.
//
// On-line quote retrieval: the serial port and modem, the service settings, the news flag.
#pragma once

#include "prices/state.h"

namespace orx {

struct OnlineState : PricesState {
  explicit OnlineState(Pc& machine) : PricesState(machine) {}
};

}  // namespace orx
