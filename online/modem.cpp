// Modem control: the AT dialogue, the receive primitive, the session
// windows and clock.
#include "online/modem.h"

#include <cstdio>

#include "platform/clock.h"
#include "ui/screen.h"
#include "ui/texts.h"
#include "ui/window.h"

namespace orx {
namespace {

// Carries a modem call from opening the port to hanging up, and supplies the timed waits on which
// the log-on dialogues rest. receive_line gathers one line or prompt, and await_response repeats
// it until a wanted pattern appears or time runs out. The wait loops also poll the keyboard and
// yield through idle_line, and most of them advance the session clock. Results are shared through
// s.online: the cancel flag, the first failure text, how the last wait ended, and the window
// numbers. A session opens its windows first, then dials, ends the session and closes the windows.
constexpr std::string_view press_a_key = "PRESS A KEY TO CONTINUE";
constexpr KeyCode esc_key = 27;
constexpr KeyCode alt_z = -84;

// The second within the minute, 0 to 59. The wait loops count its changes and do not subtract
// values, so the step from 59 to 0 needs no special case.
int dos_second(System& s) { return s.pc.clock().time().second; }

// Adding a day before subtracting keeps the unsigned result right across midnight: a start 10
// ticks before the end of the day and a present count of 5 give 15.
std::uint32_t ticks_since(System& s, std::uint32_t start) {
  return (s.pc.clock().ticks() + ticks_per_day - start) % ticks_per_day;
}

bool tail_is(const std::string& text, std::string_view tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The character as the monitor window's terminal prints it.
void echo(System& s, int byte) {
  if (s.online.monitor_window < 0) return;
  const int before = current_window(s);
  select_window(s, s.online.monitor_window);
  // Printable characters, CR, LF and backspace are drawn and a bell is sounded. Other codes are
  // dropped, so line noise does not reach the window.
  if (byte == '\r' || byte == '\n' || byte == 8 || (byte >= 32 && byte < 127)) {
    put_char(s, byte);
  } else if (byte == 7) {
    s.pc.beep();
  }
  select_window(s, before);
}

// Waits for any key; Esc gives -1.
int any_key(System& s) {
  const KeyCode k = read_key_code(s);
  return k == esc_key ? -1 : 0;
}

// Notes how a wait ended for wait_failure to word later. The first pattern is copied into a string
// because the views belong to the caller.
void record_wait(System& s, WaitEnd end, int seconds, std::span<const std::string_view> patterns) {
  s.online.last_wait = end;
  s.online.last_wait_seconds = seconds;
  s.online.last_wait_pattern = patterns.empty() ? std::string() : std::string(patterns[0]);
}

// A wait's pattern as the user reads it: line ends and control characters
// named.
std::string shown_pattern(std::string_view p) {
  if (p == "\r\n" || p.empty()) return "a line";
  std::string out = "\"";
  for (const char c : p) {
    if (c == '\r') out += "<CR>";
    else if (c == '\n') out += "<LF>";
    else if (static_cast<unsigned char>(c) < 32) out += "<^" + std::string(1, static_cast<char>(c + 64)) + ">";
    else out += c;
  }
  return out + "\"";
}

}  // namespace

// %% is a percent sign; nothing else in the text is taken as a directive.
std::string format_one(std::string_view format, std::string_view arg) {
  std::string out;
  bool used = false;
  // Only the first %s takes the argument, and the argument is not scanned again, so percent signs
  // in it stay as they are. "%s of 100%%" with "5" gives "5 of 100%".
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size()) {
      if (format[i + 1] == 's' && !used) {
        out += arg;
        used = true;
        ++i;
        continue;
      }
      if (format[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
    }
    out += format[i];
  }
  return out;
}

// The first reason wins, since later failures are often consequences of it. dial_service empties
// the text for a new call.
void note_failure(System& s, std::string text) {
  if (s.online.failure.empty()) s.online.failure = std::move(text);
}

// A cancel outranks how the last wait ended. The default case covers a wait in which text came but
// not the expected one.
std::string wait_failure(System& s) {
  const OnlineState& o = s.online;
  if (o.cancelled) return screen_string(s, online_string::cancelled_hanging_up);
  switch (o.last_wait) {
    case WaitEnd::silent: return format_one(screen_string(s, online_string::far_silent), std::to_string(o.last_wait_seconds));
    case WaitEnd::overflow: return format_one(screen_string(s, online_string::far_flood), std::to_string(o.last_wait_limit));
    case WaitEnd::aborted: return screen_string(s, online_string::cancelled_hanging_up);
    case WaitEnd::carrier_lost: return screen_string(s, online_string::line_dropped);
    default: return format_one(screen_string(s, online_string::far_garbage), shown_pattern(o.last_wait_pattern));
  }
}

void monitor_note(System& s, std::string_view text) {
  if (s.online.monitor_window < 0) return;
  const int before = current_window(s);
  select_window(s, s.online.monitor_window);
  for (const char c : text) put_char(s, static_cast<unsigned char>(c));
  put_char(s, '\r');
  put_char(s, '\n');
  select_window(s, before);
}

// Waits at least n - 1 full ticks, as the first may be partly gone at the start. There are about
// 18.2 ticks a second, so 18 is roughly one second. The keyboard is not looked at here.
void wait_ticks(System& s, int n) {
  const std::uint32_t start = s.pc.clock().ticks();
  while (ticks_since(s, start) < static_cast<std::uint32_t>(n)) s.pc.idle_line();
}

// Sends at typing pace: two ticks after each character, about a ninth of a second, so "ATZ\r"
// takes 8 ticks. Log-in answers and passwords go through put_text instead.
void send_text(System& s, int port, std::string_view text) {
  for (const char c : text) {
    s.pc.serial.put_byte(port, static_cast<unsigned char>(c));
    wait_ticks(s, 2);
  }
}

// Takes one waiting key out of the keyboard buffer, so a key other than Esc or Alt-Z is lost. The
// cancelled flag stays set until the next dial_service, which lets callers notice a cancel made
// inside a routine that reports none.
int user_abort(System& s) {
  if (!s.pc.key_ready()) return 0;
  const KeyEvent ev = s.pc.read_key();
  const KeyCode k = key_code(ev.ascii, ev.scan);
  if (k != esc_key && k != alt_z) return 0;
  s.online.cancelled = true;
  return -1;
}

// Returns 0 as soon as a byte is waiting and leaves it unread. The reason is set to silent
// beforehand, so the time-out path needs no further note.
int wait_first_char(System& s, int port, int seconds) {
  int last = dos_second(s);
  int elapsed = 0;
  s.online.last_wait = WaitEnd::silent;
  while (true) {
    if (s.pc.serial.rx_count(port) > 0) return 0;
    if (user_abort(s) != 0) {
      s.online.last_wait = WaitEnd::aborted;
      return -1;
    }
    tick_clock(s);
    const int now = dos_second(s);
    if (now != last) {
      // A change counts as one second, and the first may come right after the start: a limit of 6
      // ends after between 5 and 6 seconds.
      ++elapsed;
      last = now;
    }
    if (elapsed >= seconds) return -1;
    s.pc.idle_line();
  }
}

// Collects one line into buffer and returns the seconds counted, 0 or more; -1 means silence,
// overflow or a cancel, and -2 a lost carrier. A successful return says that text came, not that a
// pattern matched: the caller must search the buffer.
int receive_line(System& s, int port, std::string& buffer, std::span<const std::string_view> patterns,
                 std::string_view terminator, int seconds, int max_length) {
  // 1.
  int last_second = dos_second(s);
  int elapsed = 0;
  // The longest pause allowed after the last character. With a terminator and 30 seconds it is 29,
  // so the text so far is returned at the 30th counted second of quiet; without a terminator, at
  // the second.
  int quiet_limit = terminator.empty() ? 1 : seconds - 1;
  bool data_seen = false;
  int last_data = 0;
  buffer.clear();
  // Compared with the length before a character is added: for 250 the limit is 249, so the 250th
  // character overflows unless it completes the line, which is tested earlier.
  const std::size_t limit = max_length > 0 ? static_cast<std::size_t>(max_length - 1) : 0;
  s.online.last_wait_limit = max_length;
  // 2.
  if (wait_first_char(s, port, seconds) != 0) {
    record_wait(s, s.online.last_wait == WaitEnd::aborted ? WaitEnd::aborted : WaitEnd::silent, seconds,
                patterns);
    return -1;
  }
  record_wait(s, WaitEnd::received, seconds, patterns);
  // 3.
  while (true) {
    tick_clock(s);  // a.
    const int now = dos_second(s);
    if (now != last_second) {
      ++elapsed;
      last_second = now;
    }
    const bool waiting = s.pc.serial.rx_count(port) > 0;  // b.
    if (waiting) {
      data_seen = true;
      last_data = elapsed;
    } else if (data_seen && elapsed > last_data + quiet_limit) {
      // A line that falls quiet is returned as it stands and not as a failure. This is how prompts
      // without a line end get through.
      return elapsed;  // 4.
    }
    if (waiting) {  // c.
      tick_clock(s);  // d.
      const int byte = s.pc.serial.get_byte(port);
      if (byte >= 0 && byte != 127) {
        const std::size_t position = buffer.size();
        buffer += static_cast<char>(byte);
        echo(s, byte);
        if (!terminator.empty()) {  // e.
          // Acts on the modem's NO CARRIER as soon as its last letter arrives, before the line
          // end. Text from the host ending in the same capitals has the same effect.
          if (tail_is(buffer, "CARRIER")) {
            s.online.last_wait = WaitEnd::carrier_lost;
            return -2;
          }
          // CR LF ends a line even when another terminator was asked for, so a wait for ":" sees
          // banner lines one by one and await_response goes on to the next.
          if (tail_is(buffer, "\r\n") || tail_is(buffer, terminator)) return elapsed;
        }
        for (const std::string_view p : patterns) {  // f.
          if (!p.empty() && tail_is(buffer, p)) {
            // A matched pattern does not end the line at once, since more text may follow it; it
            // only cuts the allowed pause.
            quiet_limit = 1;
            break;
          }
        }
        if (position >= limit) {  // g.: the buffer is full
          s.online.last_wait = WaitEnd::overflow;
          return -1;
        }
      }
    } else {
      s.pc.idle_line();
    }
    if (user_abort(s) != 0) {  // h.
      s.online.last_wait = WaitEnd::aborted;
      return -1;
    }
  }
}

int await_response(System& s, int port, std::string& buffer,
                   std::span<const std::string_view> patterns, std::string_view terminator,
                   int seconds, int max_length) {
  // The passes' own seconds are whole DOS seconds and a pass that ends
  // within one second counts none: the ticks since the start bound the
  // wait as well, and so does the number of lines a line could carry in
  // the time, so a stream of short lines cannot keep it waiting.
  const std::uint32_t start = s.pc.clock().ticks();
  const long max_passes = static_cast<long>(seconds) * 120 + 16;
  int used = 0;
  for (long pass = 0; pass < max_passes; ++pass) {
    const int r = receive_line(s, port, buffer, patterns, terminator, seconds, max_length);
    if (r < 0) return r;
    // With neither pattern nor terminator, whatever arrived is the answer; the first step of the B
    // network tables relies on this.
    if ((patterns.empty() || patterns[0].empty()) && terminator.empty()) return 0;
    // The order of the patterns decides, not their place in the text: if the line holds two of
    // them, the lower index is returned.
    for (std::size_t i = 0; i < patterns.size(); ++i)
      if (!patterns[i].empty() && buffer.find(patterns[i]) != std::string::npos)
        return static_cast<int>(i);
    used += r;
    // 182 / 10 is the 18.2 ticks a second in whole numbers: 30 seconds are 546 ticks. The limits
    // are tested between passes, so a pass already begun may still use its own full time.
    if (used >= seconds || ticks_since(s, start) >= static_cast<std::uint32_t>(seconds) * 182 / 10)
      break;
  }
  // Answers came, none of them the one waited for.
  record_wait(s, WaitEnd::received, seconds, patterns);
  return -1;
}

// Reads and discards input, showing it in the monitor, and returns the number of bytes. A cancel
// ends it early but is seen only in s.online.cancelled.
int drain_input(System& s, int port, int seconds) {
  // No more than the line could carry in the time (a flooding far end).
  const long bytes_per_second = 240;
  const long cap = static_cast<long>(seconds) * bytes_per_second + session_rx_buffer;
  int last = dos_second(s);
  int elapsed = 0;
  long count = 0;
  while (count < cap) {
    tick_clock(s);
    const int now = dos_second(s);
    if (now != last) {
      ++elapsed;
      last = now;
    }
    // A line silent from the start is given up after 3 counted seconds, even if 5 were asked for;
    // once a byte has come, the full time is used.
    if (elapsed >= seconds || (count == 0 && elapsed >= 3)) break;
    const int byte = s.pc.serial.get_byte(port);
    if (byte >= 0) {
      ++count;
      if (byte != 127) echo(s, byte);
    } else {
      if (user_abort(s) != 0) break;
      s.pc.idle_line();
    }
  }
  return static_cast<int>(count);
}

// 0 when OK arrives within about 6 seconds. Other lines, such as the echo of the command, are
// passed over by await_response.
int await_ok(System& s, int port) {
  static constexpr std::string_view ok[] = {"OK"};
  std::string buffer;
  return await_response(s, port, buffer, ok, "\r\n", 6, 250);
}

// Row 0 clears the window first, so a second row must be written after it. The monitor window is
// left selected, ready for received text.
void show_status(System& s, std::string_view text, int row) {
  if (s.online.status_window < 0) return;
  select_window(s, s.online.status_window);
  if (row == 0) clear_window(s);
  write_at(s, row, 1, text);
  if (s.online.monitor_window >= 0) select_window(s, s.online.monitor_window);
}

// Copies the service's choices into s.online, where the log-on routines and run_logon_session read
// them; it must therefore run before those.
void open_session_windows(System& s, int service) {
  const ServiceSettings& v = s.online.services[static_cast<std::size_t>(service)];
  s.online.dial_method = v.choice(ServiceSettings::dial_method);
  s.online.network = v.choice(ServiceSettings::network);
  s.online.port = v.choice(ServiceSettings::port);
  s.online.speed = v.choice(ServiceSettings::speed);
  s.online.status_window = open_titled_window(s, true, 10, 15, 48, 2, Border::double_line, 14, 1, 15, 1,
                                              " MODEM STATUS ", std::nullopt);
  s.online.monitor_window = open_titled_window(s, true, 14, 15, 48, 5, Border::double_line, 14, 1, 7, 0,
                                               " MODEM MONITOR ", "");
}

void close_session_windows(System& s) {
  if (s.online.monitor_window >= 0) {
    select_window(s, s.online.monitor_window);
    close_window(s);
  }
  if (s.online.status_window >= 0) {
    select_window(s, s.online.status_window);
    close_window(s);
  }
  // With -1 in both numbers, later status texts, echoes and monitor notes do nothing.
  s.online.monitor_window = s.online.status_window = -1;
  select_window(s, 0);
}

void start_clock(System& s) {
  SessionClock& c = s.online.clock;
  c.hours = c.minutes = c.seconds = 0;
  c.last_second = dos_second(s);
  c.running = true;
  write_bottom_line(s, 50, std::string(29, ' '));
}

void stop_clock(System& s) {
  write_bottom_line(s, 50, std::string(29, ' '));
  s.online.clock.running = false;
}

void tick_clock(System& s) {
  SessionClock& c = s.online.clock;
  if (!c.running) return;
  const int now = dos_second(s);
  if (now == c.last_second) return;
  // Adds the real difference, unlike the waits that count changes: from 58 to 3 is 3 - 58 + 60 = 5
  // seconds. It must therefore be called at least once a minute while the clock runs.
  c.seconds += now - c.last_second + (now < c.last_second ? 60 : 0);
  while (c.seconds >= 60) {
    c.seconds -= 60;
    ++c.minutes;
  }
  while (c.minutes >= 60) {
    c.minutes -= 60;
    ++c.hours;
  }
  char text[40];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", c.hours % 100, c.minutes, c.seconds);
  // Eight characters from column 71 fill 71 to 78, the end of the 29 columns from 50 that
  // start_clock and stop_clock blank.
  write_bottom_line(s, 71, text);
  c.last_second = now;
}

// Opens the port, wakes the modem and places the call. Returns 0 with the clock running once a
// connection is reported, or -1 with the reason in s.online.failure and, if the port had opened,
// the line hung up.
int dial_service(System& s, int service, int port) {
  // 1.
  stop_clock(s);
  s.online.cancelled = false;
  s.online.failure.clear();
  s.online.last_wait = WaitEnd::none;
  const ServiceSettings& v = s.online.services[static_cast<std::size_t>(service)];
  const int dial = v.choice(ServiceSettings::dial_method);
  std::string prefix = "ATDT";
  prefix[3] = dial == 0 ? 'T' : 'P';
  // Keys typed before the call are dropped, so an old Esc cannot cancel it.
  s.pc.flush_keys();
  wait_ticks(s, 18);
  // 2.
  static constexpr long speeds[] = {300, 1200, 2400};
  const int speed = v.choice(ServiceSettings::speed);
  const long bps = speeds[speed >= 0 && speed <= 2 ? speed : 2];
  if (s.pc.serial.open(port, 3, session_rx_buffer, session_tx_buffer, bps, 2, 1, 7, 1, 1) != 0) {
    const std::string why = format_one(screen_string(s, online_string::port_failed_why), s.pc.serial.open_error(port));
    note_failure(s, why);
    show_status(s, screen_string(s, online_string::port_unusable), 0);
    monitor_note(s, why);
    show_status(s, press_a_key, 1);
    read_key_code(s);
    return -1;
  }
  switch (s.pc.serial.framing(port)) {
    case LineFraming::hardware: monitor_note(s, screen_string(s, online_string::line_hardware)); break;
    case LineFraming::software_parity: monitor_note(s, screen_string(s, online_string::line_software_parity)); break;
    case LineFraming::none: break;
  }
  // NN is found in the modem's CONNECT and RR in ERROR. NO CARRIER contains RR too, but
  // receive_line reports it first as -2.
  static constexpr std::string_view connect_answers[] = {"NN", "RR"};
  std::string buffer;
  int r = -1;
  // A modem that does not answer a command: the reason names it.
  auto modem_failed = [&](const char* command) {
    note_failure(s, s.online.cancelled ? screen_string(s, online_string::cancelled_hanging_up)
                                       : format_one(screen_string(s, online_string::modem_silent), command));
  };
  // The loop runs once; a break leaves with r still -1 and the reason noted, so each failed step
  // reaches the same hang-up code below.
  do {
    // 3.
    s.pc.serial.flush(port, 3);
    s.pc.serial.xon_on(port, 30, 70, 17, 19);
    drain_input(s, port, 2);
    show_status(s, screen_string(s, online_string::initialising), 0);
    send_text(s, port, "ATZ\r");
    // The flag is tested before waiting, because drain_input may have been cancelled without its
    // result showing it.
    if (s.online.cancelled || await_ok(s, port) != 0) {
      modem_failed("ATZ");
      break;
    }
    // 4.
    drain_input(s, port, 3);
    send_text(s, port, "ATH1\r");
    if (s.online.cancelled || await_ok(s, port) != 0) {
      modem_failed("ATH1");
      break;
    }
    int seconds = 25;
    if (dial != 2) {
      // 5.
      show_status(s, format_one(screen_string(s, online_string::dialling), service_names[service]), 0);
      drain_input(s, port, 2);
      send_text(s, port, prefix + v[ServiceSettings::phone_number] + "\r");
      static constexpr std::string_view cr[] = {"\r"};
      // Waits for a carriage return, such as the one in the modem's echo of the dial command,
      // before the 54 ticks, about 3 seconds, and the wait for the connection.
      if (s.online.cancelled || await_response(s, port, buffer, cr, "\r", 6, 250) != 0) {
        modem_failed("ATD");
        break;
      }
      wait_ticks(s, 54);
      r = await_response(s, port, buffer, connect_answers, "\r\n", 25, 250);
    } else {
      // 6.
      show_status(s, format_one(screen_string(s, online_string::dial_manually), v[ServiceSettings::phone_number]), 0);
      show_status(s, press_a_key, 1);
      s.pc.beep();
      if (any_key(s) != 0) {
        note_failure(s, screen_string(s, online_string::cancelled_hanging_up));
        break;
      }
      // About 10 seconds for the user's call to get through before ATO asks the modem to go on
      // line.
      wait_ticks(s, 180);
      send_text(s, port, "ATO\r");
      seconds = 45;
      r = await_response(s, port, buffer, connect_answers, "\r\n", 45, 250);
    }
    if (r == 1 || r == -2) note_failure(s, screen_string(s, online_string::call_no_carrier));
    else if (r < 0 && s.online.last_wait == WaitEnd::aborted) note_failure(s, screen_string(s, online_string::cancelled_hanging_up));
    else if (r < 0) note_failure(s, format_one(screen_string(s, online_string::call_timed_out), std::to_string(seconds)));
  } while (false);
  // 7.
  if (r == 0) {
    start_clock(s);
    return 0;
  }
  // 8.
  show_status(s, screen_string(s, online_string::no_connection), 0);
  show_status(s, s.online.failure, 1);
  // This may leave the port open; end_session closes it.
  hang_up_until_done(s, port);
  return -1;
}

// Returns 0 when the line is known to be down. A negative carrier reading means the device cannot
// tell, so the escape is sent in that case as well.
int hang_up(System& s, int port) {
  // Where the device tells that no call is up there is no data mode to
  // escape from: the modem only goes on hook.
  if (s.pc.serial.carrier(port) != 0) {
    // The modem takes +++ as an escape only after a pause in the data; 36 ticks are about 2
    // seconds. The OK is not checked, as ATH0 below gives the answer that counts.
    wait_ticks(s, 36);
    send_text(s, port, "+++");
    await_ok(s, port);
    drain_input(s, port, 3);
  }
  send_text(s, port, "ATH0\r");
  const bool ok = await_ok(s, port) == 0;
  // Late answers are cleared away so that the next attempt does not take them for its own.
  if (!ok) drain_input(s, port, 5);
  stop_clock(s);
  // The carrier where the device reports it; otherwise the modem's own
  // word and a quiet line.
  const int carrier = s.pc.serial.carrier(port);
  // A reported carrier decides alone, even when the modem gave no OK; only without one do the
  // modem's word and the line status count.
  if (carrier >= 0) return carrier == 0 ? 0 : -1;
  return ok && s.pc.serial.status(port, 2) != 0 ? 0 : -1;
}

// Repeats hang_up until it succeeds, the user presses Esc or the tries are used up. With 3 tries
// the third failure still waits for a key before giving up.
int hang_up_until_done(System& s, int port) {
  s.online.hang_up_gave_up = false;
  for (int attempt = 1;; ++attempt) {
    if (hang_up(s, port) == 0) return 0;
    show_status(s, screen_string(s, online_string::hang_up_failed), 0);
    show_status(s, press_a_key, 1);
    // Esc, or the last of the tries: the line is dropped the hard way.
    if (any_key(s) != 0 || attempt >= s.online.hang_up_tries) break;
    show_status(s, screen_string(s, online_string::hang_up_retry), 0);
  }
  // DTR is lowered while the port is still open, since the signal tells the modem to drop the
  // call. Closing here also makes end_session skip its own closing.
  s.pc.serial.set_dtr(port, false);
  s.pc.serial.close(port);
  s.online.hang_up_gave_up = true;
  show_status(s, screen_string(s, online_string::hang_up_failed), 0);
  show_status(s, screen_string(s, online_string::hang_up_gave_up), 1);
  return -1;
}

// The result depends on the two flags and not on how the hang-up went: completed gives 0,
// connected only -2, neither -1.
int end_session(System& s, int port, bool connected, bool completed) {
  show_status(s, screen_string(s, online_string::logging_off), 0);
  if (s.online.cancelled) show_status(s, screen_string(s, online_string::cancelled_hanging_up), 1);
  if (connected) hang_up_until_done(s, port);
  // The port may be closed already, if opening it failed or the hang-up was forced.
  if (s.pc.serial.is_open(port)) {
    s.pc.serial.xon_off(port);
    s.pc.serial.flush(port, 3);
    s.pc.serial.close(port);
  }
  if (completed) return 0;
  return connected ? -2 : -1;
}

}  // namespace orx
