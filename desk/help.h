// The help viewer: the text of the current help topic in a scrolling window.
//
// The texts live in HELP.INF on the HELP data disk, one topic after the
// other, each ending before the first line whose first character is "~"
// (or at the end of the file).  HELP.IDX on the PORTFOLIO data disk holds
// where each topic starts:
//
//   line 1          the topic count n (decimal)
//   line 2 onward   one decimal byte offset per line: where topic 0, 1, 2 ...
//                   starts in HELP.INF; at most n + 1 lines are read (the
//                   last one, when there, is the end of the file), further
//                   lines are ignored, a shorter file leaves offsets unset
//
// Neither file is ever written by the system; tools/helpindex.cpp makes the
// index from the text at build time.  F1 shows the current topic (the
// topics and their stack live in ui/help_topics.h); inside the window Up on
// the first line and Down on the last page to the neighbouring topic, and
// closing the window puts the screen's own topic back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orx {

struct System;
struct UiState;

// The help index as read at start-up (sys.desk.help_index).
struct HelpIndex {
  int count = 0;                       // topics 0 .. count - 1 are valid; 0: no index
  // count + 1 entries; -1 where the file had none, or where its line is no
  // byte offset (negative, or beyond 32 bits).
  std::vector<std::int32_t> offsets;
};

// The most lines of one topic that are shown.
inline constexpr int help_max_lines = 200;

// The index from the lines of HELP.IDX (see above).  A count that is not a
// positive number gives an empty index.
HelpIndex parse_help_index(const std::vector<std::string>& lines);

// Reads "<PORTFOLIO directory>HELP.IDX" quietly; sets the current topic to
// 0.  0, or -1 (no dialog, no message) with the index as it was.
int load_help_index(System& s);

// Reads topic's lines from "<HELP directory>HELP.INF" (with the disk
// dialog when the file cannot be opened) into lines, each as one blank,
// the line, one blank, at most max_lines of them, then fits the window to
// them (fit_window: empty lines may be added).  0, or -1 with lines empty.
int load_help_text(System& s, std::vector<std::string>& lines, int topic, int max_lines,
                   int& height, int& width);

// Shows topic (the key layer passes the current one) in the help window,
// the topic current while it shows; afterwards the topic current before
// is current again.  Without an index nothing is shown; a topic outside
// the index shows topic 0.
void show_help(System& s, int topic);

// The help window's key set: the paging marker, ALT-W, Home, End, PgUp,
// PgDn, Esc, Enter, Up, Down, F3.
std::string_view help_key_set();

// Fills the key layer's hooks of F1, ALT-F and ALT-O (help), ALT-M (memo
// pad) and ALT-V (file directory) with this layer's utilities.  The key
// layer sets each hook's busy flag around the call.
void install_desk_hooks(System& s);

}  // namespace orx
