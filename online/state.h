// The state of the on-line subsystem: modem control, log-on, quote requests, session screens.
#pragma once

#include <array>
#include <string>

namespace orx {

// The services, always in this order.
inline constexpr int service_count = 3;
inline constexpr const char* service_names[service_count] = {"DOW JONES", "COMPUSERVE", "WARNER"};

// The eight values of one service, in the order of their MODEM.DAT lines
// and screen rows.  Choice values are the one-digit texts "0".."2".
struct ServiceSettings {
  enum Field { heading, user_id, password, phone_number, dial_method, network, port, speed };
  static constexpr int field_count = 8;
  std::array<std::string, field_count> values;
  std::string& operator[](Field f) { return values[static_cast<std::size_t>(f)]; }
  const std::string& operator[](Field f) const { return values[static_cast<std::size_t>(f)]; }
  // A choice value as its number (the digit minus '0'; 0 when empty).
  int choice(Field f) const {
    const std::string& v = (*this)[f];
    return v.empty() ? 0 : v[0] - '0';
  }
};

// Hours, minutes and seconds since the connection was made.
struct SessionClock {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  int last_second = 0;  // the DOS clock second last seen
  bool running = false;
};

// How the last wait of a session ended (the reason a failure names).
enum class WaitEnd {
  none,
  received,      // an answer came (the wrong one, when the wait failed)
  silent,        // nothing at all arrived in the time
  overflow,      // a line longer than the buffer
  aborted,       // Esc or Alt-Z
  carrier_lost,  // the modem reported NO CARRIER
};

// The quote source on the internet: the fourth choice of the service
// chooser, after the three services (online/internet.h).
inline constexpr int internet_service = service_count;
inline constexpr const char* internet_service_name = "INTERNET";

// INTERNET.DAT (online/internet.h has the file and the template's form).
struct InternetSettings {
  std::string url_template;
  std::string suffixes;  // "TYPE=SUFFIX" words; "*" for every other type
  int connect_timeout_s = 10;
  int total_timeout_s = 30;
  std::string proxy;
  std::string proxy_user;
  std::string proxy_password;
  // A protected password line this key could not open: written back as
  // it is until the user types a new one.
  std::string kept_password;
};

struct OnlineState {
  InternetSettings internet;
  std::array<ServiceSettings, service_count> services;
  // A protected password line this key could not open, per service: kept
  // to be written back until the user types a new password.
  std::array<std::string, service_count> kept_password;
  // The choices of the session's service, as numbers (open_session_windows).
  int dial_method = 0;
  int network = 0;
  int port = 0;
  int speed = 2;
  SessionClock clock;
  int status_window = -1;
  int monitor_window = -1;
  // hang_up_until_done gives up after this many failed hang-ups (or Esc at
  // its prompt): DTR dropped, the port closed, the failure reported.
  int hang_up_tries = 3;
  bool hang_up_gave_up = false;  // the last hang_up_until_done did
  // The last wait of the line: how it ended, its seconds and the first
  // pattern it waited for.
  WaitEnd last_wait = WaitEnd::none;
  int last_wait_seconds = 0;
  int last_wait_limit = 0;  // the line limit (an overflow)
  std::string last_wait_pattern;
  // Esc or Alt-Z ended a wait of the current session.
  bool cancelled = false;
  // Why the current session failed, as the user reads it ("" while
  // nothing has): the first reason found is kept.
  std::string failure;
  // A quote session wrote a line to DOWNLOAD.MSG: the messages are shown
  // after it.
  bool news = false;
  // The terminal's capture: the file is open while capturing.
  bool capturing = false;
  std::string capture_line;  // the line collected so far (at most 256 bytes)
};

}  // namespace orx
