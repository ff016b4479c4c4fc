// The start-up step of the on-line subsystem.
#include "online/online.h"

namespace orx {

void online_first_setup(System& /*s*/) {}

}  // namespace orx
