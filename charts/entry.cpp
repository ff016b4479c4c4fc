// Entry points not built yet: each does the least its caller needs.
#include "charts/charts.h"

namespace orx {

void graphics_init_state(System& /*s*/) {}

int graphics_startup(System& /*s*/) {
  return 0;
}

int chart_screens(System& /*s*/, int /*kind*/) {
  return 27;
}

}  // namespace orx
