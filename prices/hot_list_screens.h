// The hot-list screens: the file windows that load and save a list, the
// hot-list editor, and the main-menu function.  The include flags they
// change live in memory only while the main-menu function runs; it puts
// them back at its end.
#pragma once

#include <string>

#include "prices/hot_lists.h"
#include "system/system.h"
#include "ui/keys.h"

namespace orx {

// The file window, then apply_hot_list_file; name (8.3 form) in-out.
// ALT-L is disabled while it runs.  0 or -1.
int load_hot_list(System& s, std::string& name);
// The file window, then write_hot_list_file.  0 or -1.
int save_hot_list(System& s, std::string& name);
// The hot-list editor; returns the key that ended it (F10 or Esc).
KeyCode edit_hot_list(System& s, const std::string& name);
// The main-menu function: Esc, 0 or -1.
int hot_lists(System& s);

// The hot-list choice of ALT-L and the reports' option '<': 0 when a hot
// list was applied, -1 otherwise.
int choose_hot_list(System& s);

}  // namespace orx
