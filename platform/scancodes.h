// BIOS scan codes of the keys the system uses.
//
// An extended key reaches the system as {ASCII 0, scan code}; its KeyCode
// is the scan code with the high bit set read as a signed byte (scan - 128
// below 128).  The front-ends name keys by these constants; the asserts at
// the end tie them to the key codes the screens test for.
#pragma once

#include <cstdint>

namespace orx::scan {

// Shift-Tab is {0, tab}.  Ordinary keys travel with scan 0: the system
// reads only their ASCII code.
inline constexpr std::uint8_t tab = 15;

inline constexpr std::uint8_t f1 = 59;  // F1..F10 are 59..68
inline constexpr std::uint8_t f10 = 68;
inline constexpr std::uint8_t shift_f1 = 84;  // Shift-F1..F10 are 84..93
inline constexpr std::uint8_t ctrl_f1 = 94;   // Ctrl-F1..F10 are 94..103
inline constexpr std::uint8_t alt_f1 = 104;   // Alt-F1..F10 are 104..113

inline constexpr std::uint8_t home = 71;
inline constexpr std::uint8_t up = 72;
inline constexpr std::uint8_t pgup = 73;
inline constexpr std::uint8_t left = 75;
inline constexpr std::uint8_t right = 77;
inline constexpr std::uint8_t end = 79;
inline constexpr std::uint8_t down = 80;
inline constexpr std::uint8_t pgdn = 81;
inline constexpr std::uint8_t ins = 82;
inline constexpr std::uint8_t del = 83;

inline constexpr std::uint8_t ctrl_left = 115;
inline constexpr std::uint8_t ctrl_right = 116;
inline constexpr std::uint8_t ctrl_end = 117;
inline constexpr std::uint8_t ctrl_pgdn = 118;
inline constexpr std::uint8_t ctrl_home = 119;
// Above 127: its KeyCode is the signed byte, -124.
inline constexpr std::uint8_t ctrl_pgup = 132;

// The scan code of a letter key (either case); 0 for anything else.  Alt
// with a letter is {0, this}.
constexpr std::uint8_t letter(char c) {
  constexpr std::uint8_t codes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  if (c >= 'a' && c <= 'z') return codes[c - 'a'];
  if (c >= 'A' && c <= 'Z') return codes[c - 'A'];
  return 0;
}

// The KeyCode the system sees for an extended key with this scan code.
constexpr int extended_code(std::uint8_t s) { return static_cast<std::int8_t>(s | 0x80); }

static_assert(extended_code(f1) == -69 && extended_code(f10) == -60);
static_assert(extended_code(shift_f1) == -44 && extended_code(shift_f1 + 9) == -35);
static_assert(extended_code(tab) == -113);  // Shift-Tab
static_assert(extended_code(home) == -57 && extended_code(end) == -49);
static_assert(extended_code(up) == -56 && extended_code(down) == -48);
static_assert(extended_code(left) == -53 && extended_code(right) == -51);
static_assert(extended_code(pgup) == -55 && extended_code(pgdn) == -47);
static_assert(extended_code(ins) == -46 && extended_code(del) == -45);
static_assert(extended_code(ctrl_left) == -13 && extended_code(ctrl_right) == -12);
static_assert(extended_code(ctrl_end) == -11 && extended_code(ctrl_pgdn) == -10);
static_assert(extended_code(ctrl_pgup) == -124);
static_assert(extended_code(letter('A')) == -98 && extended_code(letter('B')) == -80);
static_assert(extended_code(letter('C')) == -82 && extended_code(letter('D')) == -96);
static_assert(extended_code(letter('F')) == -95 && extended_code(letter('I')) == -105);
static_assert(extended_code(letter('K')) == -91 && extended_code(letter('L')) == -90);
static_assert(extended_code(letter('M')) == -78 && extended_code(letter('O')) == -104);
static_assert(extended_code(letter('P')) == -103 && extended_code(letter('Q')) == -112);
static_assert(extended_code(letter('T')) == -108 && extended_code(letter('V')) == -81);
static_assert(extended_code(letter('W')) == -111 && extended_code(letter('X')) == -83);

}  // namespace orx::scan
