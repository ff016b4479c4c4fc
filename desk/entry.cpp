// Entry points not built yet: each does the least its caller needs.
#include "desk/desk.h"

namespace orx {

int load_help_index(DeskState& /*s*/) {
  return 0;
}

void show_help(DeskState& /*s*/, int /*topic*/) {
  }

int planning_menu(DeskState& /*s*/, int /*from_menu*/) {
  return 27;
}

}  // namespace orx
