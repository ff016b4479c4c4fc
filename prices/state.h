// The state of the price subsystem: current prices, price history, alerts, hot lists.
#pragma once

namespace orx {

struct PricesState {};

}  // namespace orx
