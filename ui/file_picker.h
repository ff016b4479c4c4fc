// The file picker and the directory listing.
//
// Both read a directory through the DOS find-first / find-next search,
// ordinary files only (read-only and archive ones included; directories,
// hidden and system files and the volume label are not listed), in the
// order the disk reports them.  The file picker (the memo pad's save and
// load, and every screen that asks for a file) is a list box of names
// beside an editable name and an editable directory pattern.
//
// 8.3 name form: 12 characters, the name part left-justified in positions
// 0 to 7, "." at 8, the extension in 9 to 11 ("MEMOPAD .MEM").
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/keys.h"

namespace orx {

struct UiState;
struct DosDirEntry;

// Builds one table line from a file found.
using LineFormatter = std::function<std::string(const DosDirEntry&)>;

inline constexpr int picker_max_files = 112;
inline constexpr int pattern_width = 25;

// The 8.3 form of a typed or listed name: leading blanks moved to the end;
// without a "." the characters (up to 12) from position 0; otherwise up to
// 8 before the first "." from position 0 and up to 3 after it from 9.
std::string format_83_name(std::string_view text);

// The file name of an 8.3 form: blanks removed, and the dot of an empty
// extension dropped ("JUNK    .   " is JUNK, as DOS names it).
std::string file_name_of_83(std::string_view name);

// A pattern made usable: blanks removed, and "*.*" appended when nothing
// follows its last backslash or colon (or it is empty).
std::string complete_pattern(std::string_view text);

// Lists the files matching pattern (blanks removed): one line per file from
// the formatter, at most maximum + 1 lines, into lines (which it first
// empties).  0 at the normal end of the search (or when a critical error
// ends it: the files found before stay listed); -1 after a DOS error from
// 1 to 15 (the disk-error dialog named "FILE DIRECTORY" was shown).
int list_files(UiState& s, std::string_view pattern, std::vector<std::string>& lines,
               const LineFormatter& format, int maximum);

// Edits the pattern in 25 cells at (row, col) of the current window
// (upper case, 15 on 4), ending on a key of exit_keys (Enter and Esc
// always).  Unless Esc, the edited text through complete_pattern becomes
// the pattern.  The pattern is drawn again in the window's colours.
// Returns the key.
KeyCode edit_pattern(UiState& s, int row, int col, std::string& pattern,
                     std::string_view exit_keys);

// A name the user typed for a file of one directory: true, after a message
// box saying why, when it names a drive, a path, a way up or a pattern
// (core/files.h, typed_name_problem); false when it is a plain name.
bool refuse_typed_name(UiState& s, std::string_view name);

// The file picker at (row, col) with its title; pattern and name (8.3 form)
// are in-out.  Returns Esc (cancelled), or Enter or F10 (accepted: the name
// does not start with a blank, and refuse_typed_name took it).  With
// take_highlighted (a picker that loads), Enter or F10 on a blank name
// takes the highlighted file.
KeyCode file_picker(UiState& s, int row, int col, std::string_view title, std::string& pattern,
                    std::string& name, bool take_highlighted = false);

}  // namespace orx
