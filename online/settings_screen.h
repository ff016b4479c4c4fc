// The modem configuration screen (MODEM.DAT itself is in modem_settings.h).
#pragma once

#include "system/system.h"
#include "ui/keys.h"

namespace orx {

// Before a session of a service whose stored password could not be opened
// (its key is not on this machine): asks for the password, masked, with
// a message saying why.  0 when the service has a password to send (typed
// or as it was), -1 when the user gave up with Esc.
int ask_missing_password(System& s, int service);

// The configuration window of one service: the key that ended it.
KeyCode edit_service_settings(System& s, int service);

}  // namespace orx
