// The end of a run by a programming error (a window table overrun, a
// window closed twice): the terminal is put back first, so that the
// message can be read on a normal screen, then the message goes to the
// error stream and the process ends with the code given.
#pragma once

#include <string>

#include "platform/pc.h"

namespace orx {

[[noreturn]] void fatal_exit(Pc& pc, const std::string& message, int exit_code);

}  // namespace orx
