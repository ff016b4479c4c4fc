// Screen strings, screen layouts, titles and record fields on a screen row.
//
// The fixed texts of the interface live in screen.inf on the PORTFOLIO
// data disk, one string per line, addressed by number from 0.  The first
// line holds the count in its first three characters.  A string is either
// a plain message or a layout: segments "RRCCNNtext|" that write text at
// row RR, column CC of the current window on NN consecutive rows.  In the
// text a run of one or two digits and a code letter stands for that many
// copies of a character:
//
//   A C4 horizontal   B B3 vertical      C DA top-left     D C3 T right
//   E C0 bottom-left  F BF top-right     G B4 T left       H D9 bottom-right
//   I C5 cross        J C2 T down        K C1 T up         L 18 up arrow
//   M blank           N .                O..X the digits 0..9
//
// so a literal digit is written as a run ("1P" is one "1").  A string with
// no "|" draws nothing, which lets messages and layouts share the table.
//
// A field list (FieldSpec entries) places the fields of a record on one
// screen row, each shown through its format code.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.h"

namespace orx {

struct UiState;

// The table of screen strings, read once at start-up (UiState::screens).
struct ScreenStrings {
  std::vector<std::string> strings;  // CP437 bytes, index = string number
};

// One field of a field list.
struct FieldSpec {
  std::uint16_t offset = 0;  // byte offset of the field in the record
  std::uint16_t length = 0;  // field length, also the display width
  std::uint16_t column = 0;  // screen column on the row
  std::uint16_t format = 0;  // format code (0 = plain text)
};

// Screen strings from the lines of screen.inf: the count is the whole
// number in the first three characters of the first line (not a number:
// 0), then that many lines; lines missing at the end are empty strings.
// Nothing when there is no first line.
std::optional<ScreenStrings> parse_screen_strings(std::span<const std::string> lines);

// Reads "<PORTFOLIO directory>screen.inf" into s.screens.  0 or -1 (the
// file cannot be opened or its first line read).
int load_screen_strings(UiState& s);

// String n; empty when n is out of range.
const std::string& screen_string(const UiState& s, int n);

// The expansion of one segment text: runs of a code letter expanded,
// everything else as it is; at most 132 characters.
std::string expand_layout_text(std::string_view text);

// Draws a layout into the current window in its current colours.  Numbers
// that do not parse count 0.
void draw_layout(UiState& s, std::string_view layout);
// Draws screen string n as a layout.
void draw_screen(UiState& s, int n);

// The text cut to 30 characters and centred in 30 blanks, an odd blank
// going to the right.
std::string centre_title(std::string_view text);
// Screen string n centred at column 25 of the top line.
void show_screen_title(UiState& s, int n);

// One record field at (row, column) of the current window in fg on bg:
// `length` characters, the field's display text by its format code, or
// blanks when the stored bytes are all blank.
void draw_record_field(UiState& s, int row, int column, int fg, int bg, ByteView record,
                       int offset, int length, int format);
// Every entry of a field list on one row.  A list line is highlighted by
// drawing it in 15 on 4.
void draw_record_fields(UiState& s, int row, int fg, int bg, ByteView record,
                        std::span<const FieldSpec> fields);

}  // namespace orx
