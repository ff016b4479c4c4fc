// Entry points not built yet: each does the least its caller needs.
#include "desk/desk.h"

namespace orx {

int planning_menu(DeskState& /*s*/, int /*from_menu*/) {
  return 27;
}

}  // namespace orx
