// INTERNET.DAT: the settings of the internet quote source (the window that
// edits them is in internet_screen.h, the checks of a value in internet.h).
//
// INTERNET.DAT, in the PORTFOLIO data directory beside MODEM.DAT, is 7
// text lines, each ended by a line feed (a missing file: all defaults):
//   1  the URL template ("" until the user gives one)
//   2  the symbol suffixes by type: blank-separated words TYPE=SUFFIX, the
//      type code trimmed ("S=.us M=.f"), "*" for every type not named
//   3  the connect time-out, whole seconds 1..600 (default 10)
//   4  the time-out of the whole request, seconds 1..600 (default 30)
//   5  the proxy: "" for none, else [scheme://]host[:port] (http, https,
//      socks4, socks5, socks5h)
//   6  the proxy's user
//   7  the proxy's password, protected as MODEM.DAT's passwords are
//      (platform/secret.h); a plain line is taken as the password and
//      protected at the next write
// A value out of range, or a proxy that is not host:port, is read as its
// default, and the reading says so.
#pragma once

#include <string>

#include "system/system.h"

namespace orx {

// Reads INTERNET.DAT into s.online.internet: 0, or -1 (*problem says what
// was wrong; what could be read is kept, the rest is default).
int read_internet_settings(System& s, std::string* problem = nullptr);
// Rewrites INTERNET.DAT whole: 0 or -1.
int write_internet_settings(System& s);

}  // namespace orx
