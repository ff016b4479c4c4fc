// The state of the on-line subsystem: modem control, log-on, quote requests, session screens.
#pragma once

namespace orx {

struct OnlineState {};

}  // namespace orx
