// Hot lists: named selections of securities, each in a file of its own.
//
// NAME.HOT (portfolio directory), 7-byte records: record 0 holds the count
// of symbols (i16) and blanks, records 1..n one symbol each, in the order
// of the security list when it was saved.  A selection is the include
// flags of the securities in memory: loading a list sets them, saving one
// writes the flagged securities.  A save replaces the file whole in one
// write unit, so a failed or killed save keeps the old list.  The screens
// are in hot_list_screens.h.
#pragma once

#include <string>
#include <string_view>

#include "system/system.h"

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
// Writes the flagged securities to the file, replacing it whole; a
// NAME.$$$ an earlier release left beside it goes in the same unit.
// 0 or -1.
int write_hot_list_file(System& s, const std::string& dos_name);
// Removes every NAME.$$$ of the portfolio directory that an earlier
// release's interrupted save left beside its NAME.HOT.  The count removed.
int clear_stray_hot_list_files(System& s);

}  // namespace orx
