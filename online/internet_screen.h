// The INTERNET settings window of the modem configuration (INTERNET.DAT
// itself is in internet_settings.h).
#pragma once

#include "system/system.h"
#include "ui/keys.h"

namespace orx {

// The INTERNET settings window of the modem configuration: the key that
// ended it.
KeyCode edit_internet_settings(System& s);

}  // namespace orx
