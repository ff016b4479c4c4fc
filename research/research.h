// The entry points of this subsystem that the start-up and the main loop call.
//
// A screen
// returns the key that closed it (27 for Esc).
#pragma once

#include "system/system.h"

namespace orx {

// reads the company-name file at start-up; 0 or -1
int load_company_names(System& s);
// the security profile (F6)
int security_profile(System& s, int from_menu);
// security screening
int security_screening(System& s, int from_menu);

}  // namespace orx
