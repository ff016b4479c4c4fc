// The entry points of this subsystem that the start-up and the main loop call.
//
// Each returns at once until the screen or step behind it is built; a screen
// returns the key that closed it (27 when it did nothing).
#pragma once

#include "core/app/system.h"

namespace orx {

// reads the company-name file at start-up; 0 or -1
int load_company_names(System& s);
// the security profile (F6)
int security_profile(System& s, int from_menu);
// security screening
int security_screening(System& s, int from_menu);

}  // namespace orx
