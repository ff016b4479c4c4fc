// The on-line session screens: the service chooser, the quote-session
// runner, the automatic price update, quick quotes with their viewer of
// QUOTE.PRC, the viewer of DOWNLOAD.MSG, and the interactive session with
// its terminal and the capture of what arrives to a file.
//
// The capture file: the name the user types (at most 8 characters, none
// of them a path separator, a drive colon, a dot or a wild card), blanks
// removed, with ".KV2", in the current directory.  CR never reaches it;
// every line feed ends one text line; a line of 256 bytes without a line
// feed is written as a line of its own.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "system/system.h"
#include "online/quotes.h"
#include "ui/keys.h"
#include "ui/texts.h"

namespace orx {

inline constexpr int capture_line_bytes = 256;

// The service chooser: Enter with the service index, Esc or Alt-X.
// with_internet: the internet quote source is offered after the three
// services (index internet_service).
KeyCode choose_service(System& s, int& service, bool with_internet = false);
// Chooser and session, until a session completes (its service index) or
// the user gives up in the chooser (-1).
int run_quote_sessions(System& s, QuoteDestination destination, std::span<const QuoteRequest> list);
// The QUOTE.PRC viewer in the current window.  run_function_keys: F5 to
// F9 run their screens; otherwise they end the viewer.  The key that ended
// it (Esc also when the file was missing or short, and deleted).
KeyCode view_quick_quotes(System& s, bool run_function_keys);
// The DOWNLOAD.MSG viewer.
KeyCode show_download_messages(System& s);
// The interactive session of a service: 0 when it was logged on, else -1.
int interactive_session(System& s, int service);
// The terminal on a connected port, until Alt-Z; `notice` is shown once
// the window is cleared.
void terminal(System& s, int port, std::string_view notice = "");
// Whether a typed capture name may be used (see above).
bool is_capture_name(std::string_view typed);

}  // namespace orx
