// MODEM.DAT: the modem services' settings (the screen that edits them is
// in settings_screen.h).
//
// MODEM.DAT, in the PORTFOLIO data directory, is 24 lines: the eight
// values of ServiceSettings for DOW JONES, then COMPUSERVE, then WARNER,
// each ended by a line feed.  Text values are written trimmed of trailing
// blanks, choices as their digit.  The password line is never the
// password: it is protected under the key of the program directory
// (platform/secret.h).  A password line that is not in that form is an
// older file's plain password: it is used, and protected at the next
// write.  A protected line that this key cannot open (the key file lost
// or changed) leaves the password empty and is written back unchanged
// until the user types a new one.
#pragma once

#include <string>

#include "system/system.h"

namespace orx {

// Reads MODEM.DAT into s.online.services: 0, or -1 (missing, short or
// unreadable: what could be read stays; *problem says what went wrong).
int read_modem_settings(System& s, std::string* problem = nullptr);
// Rewrites MODEM.DAT whole: 0 or -1.  When the key cannot be had nothing
// is written and *not_saved (when given) says why; shows nothing.
int write_modem_settings(System& s, std::string* not_saved = nullptr);

// The fields from the dial method on are choices, stored as their digit.
inline bool is_choice_field(int field) { return field >= ServiceSettings::dial_method; }

}  // namespace orx
