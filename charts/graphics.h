// The graphics device layer: entering and leaving graphics mode for the
// charts workspace, suspending it for a text window and resuming it with
// the picture intact, the font slots, and the mailbox for a companion
// program (interrupt vectors 63h and 64h, platform/vectors.h).
//
// Mailbox words: vector 64h offset = the signature "QZ" ('Q' in the low
// byte), segment = 1 while the workspace shows graphics (on a Hercules card
// also 0 across a suspend); both 0 once the run has ended.  Vector 63h is
// 0:0, or FFFF:FFFF when a companion asks for the graphics screen back.
#pragma once

#include <string_view>

#include "system/system.h"

namespace orx {

inline constexpr std::uint16_t mailbox_signature = 'Q' | ('Z' << 8);
inline constexpr std::size_t saved_text_area_bytes = 4096;

// Start-up: vector 64h <- signature with flag 0; vector 63h <- 0:0.
void init_graphics_state(System& s);
// 0; -1 slot outside 0..7; -2 slot already loaded; -3 file cannot be
// opened; -4 unknown font kind (the name's end is not FY, FYI, SET or ESI,
// or the file does not follow its kind's layout).  "IBMROM" (any case)
// loads the ROM font of the mode's height without a file; other names are
// files of the PROGRAM data disk.
int load_font(System& s, int slot, std::string_view name);
// 0; -1 slot outside 0..7; -2 slot not loaded; -3 flag not 0 or 1.  A
// negative argument keeps that setting.  flag 1 draws the slot magnified:
// a = horizontal scale, b = vertical scale, c = blank pixels after each
// character.
int set_font_options(System& s, int slot, int flag, int a, int b, int c);
// Chooses the primitives, segment and row bytes of the configured adapter.
void install_graphics_driver(System& s);
// The workspace's graphics screen in the current mode: palette, cleared
// picture, the top line, the active flag and the mailbox flag set.
void enter_graphics(System& s);
// Back to text for good (the workspace ends): the mailbox flag cleared.
void leave_graphics(System& s);
// Only while the active flag is set: keeps what text mode overwrites,
// switches to 80x25 text, clears the text screen and the flag.
void suspend_graphics(System& s);
// Back to the mode of the current index; with restore_picture the kept
// bytes are copied back.  Sets the flag.  Nothing happens when no picture
// was suspended.
void resume_graphics(System& s, bool restore_picture);
// While the workspace waits for a key: a companion's FFFF:FFFF in vector
// 63h brings the graphics mode back (without the kept picture) and resets
// 63h to 0:0.  True when it did.
bool poll_resume_request(System& s);
// quit_program: vector 64h <- 0:0.
void leave_graphics_mailbox(System& s);

// The font of a slot (slot 0, the ROM font, when that slot is empty).
const Font& slot_font(const System& s, int slot);

}  // namespace orx
