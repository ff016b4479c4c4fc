// Entry points not built yet: each does the least its caller needs.
#include "charts/charts.h"

namespace orx {

void graphics_init_state(ChartsState& /*s*/) {}

int graphics_startup(ChartsState& /*s*/) {
  return 0;
}

int chart_screens(ChartsState& /*s*/, int /*kind*/) {
  return 27;
}

}  // namespace orx
