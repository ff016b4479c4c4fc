// The entry points of this subsystem that the start-up and the main loop call.
//
// Each returns at once until the screen or step behind it is built; a screen
// returns the key that closed it (27 when it did nothing).
#pragma once

#include "research/state.h"

namespace orx {

// reads the company-name file at start-up; 0 or -1
int load_company_names(ResearchState& s);
// the security profile (F6)
int security_profile(ResearchState& s, int from_menu);
// security screening
int security_screening(ResearchState& s, int from_menu);

}  // namespace orx
