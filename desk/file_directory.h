// The file directory (ALT-V).
//
// It lists the files that match a pattern (by default every file on the
// PORTFOLIO data disk) with size, date and time in a scrolling pop-up,
// through the directory listing of ui/file_picker.h.
//
// Directory line of one file (39 visible characters and a newline):
//   " " name blank-padded to 13, size right-justified in 7, " ",
//   date "m-dd-yyyy" with the month blank-padded to 2, " ",
//   12-hour time "h:mm" with the hour blank-padded to 2, "a" or "p", "\n".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orx {

struct UiState;

inline constexpr int directory_max_files = 200;

// The directory line of a file (above); date and time are the packed DOS
// words (date: year - 1980 in bits 9-15, month 5-8, day 0-4; time: hours
// in bits 11-15, minutes 5-10).
std::string directory_line(std::string_view name, std::uint64_t size_bytes, std::uint16_t date,
                           std::uint16_t time);

// ALT-V: the file directory at (row, col), 40 x 15.  While the memo busy
// flag is set (the memo pad, help or another text window is open) it only
// beeps.
void file_directory(UiState& s, int row, int col);

}  // namespace orx
