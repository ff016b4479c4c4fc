// A new data directory, laid out from the program files an installation
// keeps in data/ beside the program, and the test for a data directory.
//
// The program files (screen texts, the menu, the help and its index, the
// option lists, report definitions, fonts, the worksheet template) are
// copied as they are; no record file is made: the program makes its empty
// master files itself when it first writes them.
#pragma once

#include <string>

namespace orx {

// The directory of the program files that ship with the running program:
// data/ beside its executable ("" when the executable cannot be found).
std::string shipped_program_files_dir();

// Copies every file of `from` into `dir`, made when absent.  Refuses a
// `dir` that already holds a KVCONFIG.DAT (in any case: a user's data is
// never overwritten) or any other file.  0, or -1 with `why` filled.
int lay_out_data_dir(const std::string& from, const std::string& dir, std::string& why);

// True when `dir` holds a KVCONFIG.DAT, its name matched case-blind.
bool holds_system_options(const std::string& dir);

// The directory the program was started in.
std::string working_dir();

}  // namespace orx
