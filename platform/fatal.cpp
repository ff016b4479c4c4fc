/*
 * Restores the screen before writing, then leaves through std::exit, which does not unwind the
 * callers' locals.
 */
#include "platform/fatal.h"

#include <cstdio>
#include <cstdlib>

namespace orx {

void fatal_exit(Pc& pc, const std::string& message, int exit_code) {
  pc.front().restore();
  std::fwrite(message.data(), 1, message.size(), stderr);
  std::fflush(stderr);
  std::exit(exit_code);
}

}  // namespace orx
