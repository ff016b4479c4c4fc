// Entry points not built yet: each does the least its caller needs.
#include "desk/desk.h"

namespace orx {}  // namespace orx
