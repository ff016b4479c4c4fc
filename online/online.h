// The entry points of the on-line subsystem that the start-up and the main loop call.
//
// A screen returns the key that closed it (27 when it did nothing).
#pragma once

#include "system/system.h"

namespace orx {

// the first set-up of the on-line subsystem at start-up
void online_first_setup(System& s);
// allocates the modem-settings buffers and reads the settings file
int load_modem_settings(System& s);
// automatic price update by modem
int automatic_price_update(System& s, int from_menu);
// quick quotes
int quick_quotes(System& s, int from_menu);
// the interactive on-line session
int online_session(System& s, int from_menu);
// the modem settings screen
int modem_settings_screen(System& s);

}  // namespace orx
