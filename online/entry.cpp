// Entry points not built yet: each does the least its caller needs.
#include "online/online.h"

namespace orx {

void online_first_setup(System& /*s*/) {}

int automatic_price_update(System& /*s*/, int /*from_menu*/) {
  return 27;
}

int quick_quotes(System& /*s*/, int /*from_menu*/) {
  return 27;
}

int online_session(System& /*s*/, int /*from_menu*/) {
  return 27;
}

}  // namespace orx
