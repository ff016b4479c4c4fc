// Service log-on: the tables and their interpreters.
#include "online/logon.h"

#include <string>
#include <vector>

#include "online/modem.h"
#include "ui/screen.h"
#include "ui/texts.h"
#include "ui/window.h"

namespace orx {
namespace {
// Takes a connected line from the network's first prompt to the point where the host accepts quote
// requests. logon_service picks the host: its log-on routine runs a network table, answers the
// host's prompts and sends the password, and its quote-entry routine follows only if that
// succeeded. Tables and scripts hold the dialogue, while their two interpreters do the waiting
// through await_response and the sending on the port. run_logon_session wraps this in windows,
// dialling and hanging up, and passes on end_session's result.
constexpr std::string_view ctrl_v = "\x16";
}  // namespace

// The first step has an empty prompt and, being kind 1, an empty terminator too, so whatever
// arrives is accepted once the line falls quiet. The ":" step ends at CR LF, yet a bare prompt
// also gets through, because a matched pattern shortens the quiet time.
const std::array<NetworkStep, 2> dow_jones_packet_b = {{
    {"", 1, "A", 15},
    {":", 0, host_addresses.dow_jones_b, 25},
}};
const std::array<NetworkStep, 2> dow_jones_packet_a = {{
    {"=", 1, "D1\r", 15},
    {"@", 1, host_addresses.dow_jones_a, 30},
}};
const std::array<NetworkStep, 2> compuserve_packet_b = {{
    {"", 1, "A", 15},
    {":", 0, host_addresses.compuserve_b, 25},
}};
const std::array<NetworkStep, 2> compuserve_packet_a = {{
    {"=", 1, "D1\r", 15},
    {"@", 1, host_addresses.compuserve_a, 25},
}};
const std::array<NetworkStep, 1> compuserve_own_network = {{
    {"Name:", 1, host_addresses.compuserve_own, 15},
}};
const std::array<NetworkStep, 2> warner_packet_a = {{
    {"=", 1, "\r", 15},
    {"@", 1, host_addresses.warner_a, 25},
}};

// Prompts alternate: Ctrl-V asks for a command, CR LF for the field list that belongs to it. Only
// the first wait varies; the other eight are 30 seconds.
std::array<NetworkStep, 9> warner_item_selection(int first_seconds) {
  return {{
      {ctrl_v, 1, "ITEMS\r", first_seconds},
      {"\r\n", 1, "CPRC\rHIGH\rLOW\rVOL\rDATE\r\r", 30},
      {ctrl_v, 1, "ITEMO\r", 30},
      {"\r\n", 1, "CPRC\rHIGH\rLOW\rVOL\rDATE\r\r", 30},
      {ctrl_v, 1, "ITEMM\r", 30},
      {"\r\n", 1, "MBPR\rDATE\r\r", 30},
      {ctrl_v, 1, "ITEMC\r", 30},
      {"\r\n", 1, "CPRB\rDATE\r\r", 30},
      {ctrl_v, 1, "TICK\r", 30},
  }};
}

// A literal 0 picks the int constructor, so an operation unit has a null text, and that tells it
// from an operand text. Units here: show 3, send 2, await with two patterns 7, show 3, which makes
// the 15 that are run.
const std::array<ScriptUnit, 16> dow_jones_quote_entry = {{
    2, "More online protocols...", 0,
    0, "//CQE\r",
    1, 2, "QUERY", "FORMAT", "\r\n", 30, 250,
    2, "Retrieving data...", 0,
    -1,
}};
const std::array<ScriptUnit, 23> compuserve_quote_entry = {{
    2, "More online protocols...", 0,
    1, 1, "!", "!", 30, 250,
    0, "GO MQINT\r",
    1, 1, "face:", ":", 30, 250,
    0, "110\r",
    2, "Retrieving data...", 0,
    -1,
}};
const std::array<ScriptUnit, 27> warner_quote_collection = {{
    0, "\r\r\r\r",
    2, "Waiting for proper response...", 0,
    1, 1, "END*", "\r\n", 120, 250,
    1, 1, "UE:", "\r\n", 30, 250,
    1, 1, "?", "?", 60, 250,
    2, "Retrieving data...", 0,
    -1,
}};

// Works through the steps in order and gives up at the first prompt that does not come. Returns 0
// when the last answer has been sent, without waiting for a reaction to it.
int run_network_login(System& s, int port, std::span<const NetworkStep> steps, bool wake_up) {
  show_status(s, screen_string(s, online_string::connecting), 0);
  if (wake_up) {
    send_text(s, port, "\r");
    int last = s.pc.clock().time().second;
    // One more carriage return goes out at each change of the second, at most 20, until a byte is
    // waiting. The byte is left unread for the first step; if none came, that step's own time-out
    // decides.
    for (int more = 0; more < 20 && s.pc.serial.rx_count(port) == 0;) {
      if (user_abort(s) != 0) return -1;
      const int now = s.pc.clock().time().second;
      if (now != last) {
        last = now;
        send_text(s, port, "\r");
        ++more;
      }
      s.pc.idle_line();
    }
  }
  std::string buffer;
  for (const NetworkStep& step : steps) {
    const std::string_view terminator = step.terminator_kind == 0 ? std::string_view("\r\n") : step.expect;
    const std::string_view pattern[] = {step.expect};
    // With a single pattern the result is 0 or negative, so testing for a negative value is
    // enough.
    if (await_response(s, port, buffer, pattern, terminator, step.seconds, 250) < 0) return -1;
    s.pc.serial.put_text(port, step.send, -1);
  }
  return 0;
}

// Runs operations from the front until the unit count is reached; position must land on an
// operation unit after each one. Returns 0 at the end, otherwise the result of the await that
// stopped it.
int run_service_script(System& s, int port, std::span<const ScriptUnit> units, int unit_count) {
  const int count = std::min(unit_count, static_cast<int>(units.size()));
  auto at = [&](int i) -> const ScriptUnit& { return units[static_cast<std::size_t>(i)]; };
  std::string buffer;
  int position = 0;
  while (position < count) {
    const int start = position;
    if (at(position).number == 0 && at(position).text == nullptr && position + 1 < count) {
      send_text(s, port, at(position + 1).text);
      position += 2;
    }
    // An await is laid out as 1, n, n patterns, terminator, seconds, length limit: n + 5 units,
    // which the table must hold whole. In the Dow Jones script n is 2, so position goes from 5 to
    // 12.
    if (position < count && at(position).text == nullptr && at(position).number == 1) {
      const int n = at(position + 1).number;
      std::vector<std::string_view> patterns;
      for (int i = 0; i < n; ++i) patterns.emplace_back(at(position + 2 + i).text);
      const std::string_view terminator = at(position + 2 + n).text;
      const int seconds = at(position + 3 + n).number;
      const int limit = at(position + 4 + n).number;
      const int r = await_response(s, port, buffer, patterns, terminator, seconds, limit);
      // Only the first pattern lets the script go on. A later one, such as "FORMAT" in the Dow
      // Jones script, returns its index, here 1, which callers treat as failure.
      if (r != 0) return r;
      position += n + 5;
    }
    if (position < count && at(position).text == nullptr && at(position).number == 2) {
      show_status(s, at(position + 1).text, at(position + 2).number);
      position += 3;
    }
    if (position == start) break;  // not an operation: the table is damaged
  }
  return 0;
}

namespace {

// The password attempts of a log-on: sent at most twice; 0 when the first
// pattern answers, -1 otherwise.
int send_password(System& s, int port, std::string_view password,
                  std::span<const std::string_view> answers, std::string_view terminator) {
  std::string buffer;
  for (int attempt = 0; attempt < 2; ++attempt) {
    show_status(s, attempt == 0 ? "Sending password..." : "Re-sending password...", 0);
    s.pc.serial.put_text(port, password, -1);
    s.pc.serial.put_byte(port, '\r');
    const int r = await_response(s, port, buffer, answers, terminator, 30, 250);
    // Silence, a lost line or a cancel ends the log-on at once; only a positive index, a pattern
    // after the first, earns the second attempt.
    if (r < 0) return -1;
    if (r == 0) return 0;
    s.pc.beep();  // asked again
  }
  note_failure(s, screen_string(s, online_string::password_refused));
  return -1;
}

int await_one(System& s, int port, std::string_view pattern, std::string_view terminator) {
  std::string buffer;
  const std::string_view p[] = {pattern};
  return await_response(s, port, buffer, p, terminator, 30, 250) == 0 ? 0 : -1;
}

}  // namespace

// Network 1 is entered through the B table without wake-up; other values use the A table, which
// needs carriage returns to get a prompt.
int logon_dow_jones(System& s, int port, std::string_view password) {
  const int r = s.online.network == 1 ? run_network_login(s, port, dow_jones_packet_b, false)
                                      : run_network_login(s, port, dow_jones_packet_a, true);
  if (r != 0) return -1;
  if (await_one(s, port, "??", "\r\n") != 0) return -1;
  send_text(s, port, "DJNS\r");
  if (await_one(s, port, "@@", "\r\n") != 0) return -1;
  static constexpr std::string_view answers[] = {"ENTER QUERY", "@@"};
  return send_password(s, port, password, answers, "\r\n");
}

int logon_compuserve(System& s, int port, std::string_view password, std::string_view user_id) {
  int r = -1;
  switch (s.online.network) {
    case 0: r = run_network_login(s, port, compuserve_packet_a, true); break;
    case 1: r = run_network_login(s, port, compuserve_packet_b, false); break;
    default: r = run_network_login(s, port, compuserve_own_network, true); break;
  }
  if (r != 0) return -1;
  if (await_one(s, port, "ID:", ":") != 0) return -1;
  s.pc.serial.put_text(port, user_id, -1);
  s.pc.serial.put_byte(port, '\r');
  if (await_one(s, port, "word:", ":") != 0) return -1;
  // The order carries the meaning: index 0 is the welcome, index 1 the password prompt coming
  // back, which makes send_password try again.
  static constexpr std::string_view answers[] = {"vice", "word:"};
  return send_password(s, port, password, answers, "\r\n");
}

// Uses the A table whatever s.online.network says, and sends two carriage returns itself in place
// of the wake-up loop.
int logon_warner(System& s, int port, std::string_view password) {
  show_status(s, screen_string(s, online_string::connecting), 0);
  send_text(s, port, "\r\r");
  if (run_network_login(s, port, warner_packet_a, false) != 0) return -1;
  if (await_one(s, port, "se:", ":") != 0) return -1;
  static constexpr std::string_view answers[] = {"!", "word:", "who"};
  return send_password(s, port, password, answers, "!");
}

int enter_quote_mode_dow_jones(System& s, int port) {
  show_status(s, screen_string(s, online_string::entering_quotes), 0);
  if (run_service_script(s, port, dow_jones_quote_entry, 15) == 0) return 0;
  s.pc.beep();
  // Again from the command, without the first status text.
  if (run_service_script(s, port, std::span(dow_jones_quote_entry).subspan(3), 12) == 0) return 0;
  s.pc.beep();
  return -1;
}

int enter_quote_mode_compuserve(System& s, int port) {
  return run_service_script(s, port, compuserve_quote_entry, 22) == 0 ? 0 : -1;
}

int enter_quote_mode_warner(System& s, int port) {
  show_status(s, screen_string(s, online_string::selecting_library), 0);
  send_text(s, port, "WARNERC.FINLIB\r");
  const auto steps = warner_item_selection(30);
  if (run_network_login(s, port, steps, false) != 0) return -1;
  show_status(s, screen_string(s, online_string::sending_symbols), 0);
  return 0;
}

}  // namespace orx

namespace orx {

// The service number indexes the settings before the switch looks at it, so it must already be in
// range; run_logon_session checks that.
int logon_service(System& s, int service, int port) {
  const ServiceSettings& v = s.online.services[static_cast<std::size_t>(service)];
  const std::string& password = v[ServiceSettings::password];
  switch (service) {
    case 0:
      if (logon_dow_jones(s, port, password) != 0) return -1;
      return enter_quote_mode_dow_jones(s, port);
    case 1:
      if (logon_compuserve(s, port, password, v[ServiceSettings::user_id]) != 0) return -1;
      return enter_quote_mode_compuserve(s, port);
    case 2:
      if (logon_warner(s, port, password) != 0) return -1;
      return enter_quote_mode_warner(s, port);
    default:
      return -1;
  }
}

int run_logon_session(System& s, int service) {
  if (service < 0 || service >= service_count) return -1;
  const int before = current_window(s);
  open_session_windows(s, service);
  // Read only after open_session_windows, which copies the port from the service's settings into
  // s.online.
  const int port = s.online.port;
  int result = -1;
  if (dial_service(s, service, port) != 0) {
    // A failed dial has already hung up, so end_session is told there was no connection and only
    // closes what is still open.
    result = end_session(s, port, false, false);
  } else {
    const bool ready = logon_service(s, service, port) == 0;
    result = end_session(s, port, true, ready);
  }
  close_session_windows(s);
  select_window(s, before);
  return result;
}

}  // namespace orx
