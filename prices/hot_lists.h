// The hot-list choice the reports' option lists call (code '<'): the user
// picks a saved hot list and it becomes the include flags of the securities.
#pragma once

#include "core/app/system.h"

namespace orx {

// Lets the user choose a hot list and applies it to the securities'
// include flags: 0 when one was applied, -1 otherwise.
int choose_hot_list(System& s);

}  // namespace orx
