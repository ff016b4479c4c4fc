// Hot lists: named selections of securities, each in a file of its own.
//
// NAME.HOT (portfolio directory), 7-byte records: record 0 holds the count
// of symbols (i16) and blanks, records 1..n one symbol each, in the order
// of the security list when it was saved.  A selection is the include
// flags of the securities in memory: loading a list sets them, saving one
// writes the flagged securities.  A save writes NAME.$$$ beside the list
// and renames it over the old one only when it was written whole, so a
// failed save keeps the old list.
#pragma once

#include <string>
#include <vector>

#include "system/system.h"
#include "ui/keys.h"

namespace orx {

inline constexpr int hot_record_length = 7;
// The name template of the file windows, and the name of a new list.
inline constexpr std::string_view hot_name_template = "        .HOT";
inline constexpr std::string_view new_hot_list = "NEW";

// Applies a hot-list file (a full DOS name) to the include flags in
// memory: every flag "NO ", then "YES" for each listed symbol that is a
// security (others skipped).  0, or -1 when the file is missing or short
// (the flags as far as it got).
int apply_hot_list_file(System& s, const std::string& dos_name);
// Writes the flagged securities to the file, replacing it whole.  0 or -1.
int write_hot_list_file(System& s, const std::string& dos_name);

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
