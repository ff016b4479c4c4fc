// Entry points not built yet: each does the least its caller needs.
#include "online/online.h"

namespace orx {

void online_first_setup(OnlineState& /*s*/) {}

int load_modem_settings(OnlineState& /*s*/) {
  return 0;
}

int automatic_price_update(OnlineState& /*s*/, int /*from_menu*/) {
  return 27;
}

int quick_quotes(OnlineState& /*s*/, int /*from_menu*/) {
  return 27;
}

int online_session(OnlineState& /*s*/, int /*from_menu*/) {
  return 27;
}

int modem_settings_screen(OnlineState& /*s*/) {
  return 27;
}

}  // namespace orx
