// Modem control: the serial port of a session, the AT dialogue that
// resets, dials and hangs up, the line receive primitive every service
// dialogue is built on, the status and monitor windows and the session
// clock on the bottom line.
//
// Times are whole seconds of the DOS clock unless called ticks (18.2 a
// second).  Every wait polls the line, the clock and the keyboard; Esc or
// Alt-Z ends it as a time-out.  Results: 0 or a count on success, -1 on
// failure, and -2 from the receive routines when the modem reported a
// lost carrier.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "system/system.h"

namespace orx {

// The fixed line of a session: 7 data bits, even parity, 1 stop bit.
inline constexpr int session_rx_buffer = 1024;
inline constexpr int session_tx_buffer = 255;

// Keeps `text` as the reason the session failed, unless one is kept.
void note_failure(System& s, std::string text);
// The reason the last wait of the line failed, as note_failure keeps it.
std::string wait_failure(System& s);
// A screen string's format with its one %s filled.
std::string format_one(std::string_view format, std::string_view arg);
// A line of text in the monitor window, after what it shows.
void monitor_note(System& s, std::string_view text);

// Waits n timer ticks (the line and the keys polled meanwhile).
void wait_ticks(System& s, int n);

void send_text(System& s, int port, std::string_view text);
// 0 when a received character is waiting, -1 on time-out or Esc.
int wait_first_char(System& s, int port, int seconds);
// Takes a waiting key: -1 when it was Esc or Alt-Z, else 0.
int user_abort(System& s);
// One receive pass into `buffer` (its text from the pass's start).  -1
// time-out, overflow or abort; -2 lost carrier; else the seconds taken.
int receive_line(System& s, int port, std::string& buffer, std::span<const std::string_view> patterns,
                 std::string_view terminator, int seconds, int max_length);
// Passes until a pattern is in a pass's text: its index; -1 when the
// seconds are used up; a negative pass result at once.  No patterns (or an
// empty first one) with an empty terminator: 0 after the first pass.
int await_response(System& s, int port, std::string& buffer,
                   std::span<const std::string_view> patterns, std::string_view terminator,
                   int seconds, int max_length);
// Reads and echoes for up to `seconds` (3 when nothing comes); the count.
int drain_input(System& s, int port, int seconds);
int await_ok(System& s, int port);

int dial_service(System& s, int service, int port);
// Drops the line: 0 when it is known to be down (no carrier, or the modem
// answered OK to ATH0 and fell quiet where the device cannot tell the
// carrier), -1 otherwise.
int hang_up(System& s, int port);
// hang_up until it succeeds, the user gives up with Esc, or
// OnlineState::hang_up_tries have failed: then DTR is dropped, the port
// closed and -1 returned (and hang_up_gave_up set).
int hang_up_until_done(System& s, int port);

void show_status(System& s, std::string_view text, int row);
void open_session_windows(System& s, int service);
void close_session_windows(System& s);
void start_clock(System& s);
void stop_clock(System& s);
void tick_clock(System& s);
// connected: the line was up; completed: the session did its work.  0
// completed, -2 connected but not completed, -1 never connected.
int end_session(System& s, int port, bool connected, bool completed);

}  // namespace orx
