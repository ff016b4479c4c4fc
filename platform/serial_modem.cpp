// The built-in modem and its TCP connections.
#include "platform/serial_modem.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/ascii.h"
#include "platform/clock.h"
#include "platform/devices.h"

namespace orx {
namespace {

// Imitates a dial-up modem whose telephone line is a TCP connection. Bytes from the port enter
// HayesModem::exchange, which, by data_mode_, gathers them into a command line for run_command or
// passes them to far_. Echo, result texts and received data all queue in to_port_, so they reach
// the port in order and within the room it has. Dialling calls the Dialer, which turns a number
// into an address and returns the connected socket inside a TcpFarEnd; hang_up drops that
// connection and returns to command mode.
constexpr std::uint32_t guard_ticks = 18;  // S12 = 50: one second


// A TCP connection.  The two directions fail apart: a send that meets a
// closed connection drops what was still to be sent, but what arrived
// before the far end closed is read to its end before the line counts as
// closed, as a modem's buffer delivers it before NO CARRIER.
class TcpFarEnd final : public FarEnd {
 public:
  // Takes ownership of fd, which must be non-blocking: transmit is called on each exchange and
  // would otherwise stall until data came.
  explicit TcpFarEnd(int fd) : fd_(fd) {}
  ~TcpFarEnd() override { ::close(fd_); }
  void receive(std::string_view bytes) override {
    if (send_failed_) return;
    pending_ += bytes;
    flush();
  }
  std::string transmit(std::uint32_t, std::size_t room) override {
    // Sends leftovers here as well, because receive is not called while the near end has nothing
    // new to say.
    flush();
    std::string out;
    // The room test matters: recv with a length of 0 returns 0, which would be read below as the
    // far end closing.
    if (ended_ || room == 0) return out;
    char buf[4096];
    const ssize_t n = ::recv(fd_, buf, room < sizeof buf ? room : sizeof buf, 0);
    if (n > 0) {
      out.assign(buf, static_cast<std::size_t>(n));
    } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      ended_ = true;
    }
    return out;
  }
  bool closed() const override { return ended_; }
  int wait_fd() const override { return fd_; }

 private:
  int fd_;
  bool ended_ = false;        // nothing more can be read
  bool send_failed_ = false;  // the far end takes nothing more
  std::string pending_;
  void flush() {
    while (!pending_.empty() && !send_failed_) {
      // MSG_NOSIGNAL turns a write to a closed connection into an error; the default SIGPIPE would
      // end the program. The call may take part of the data, hence the loop.
      const ssize_t n = ::send(fd_, pending_.data(), pending_.size(), MSG_NOSIGNAL);
      if (n > 0) {
        pending_.erase(0, static_cast<std::size_t>(n));
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        return;
      } else {
        send_failed_ = true;
        pending_.clear();
      }
    }
  }
};

// The digits of a telephone number, without the decoration people add.
std::string plain_number(const std::string& n) {
  std::string out;
  for (const char c : n)
    if (c != ' ' && c != '-' && c != '(' && c != ')' && c != ',') out += ascii_upper(c);
  return out;
}

}  // namespace

// Tries each address of the host until one connects. The timeout holds for each address, so two
// silent ones at 3000 ms take about 6 seconds, and the name lookup comes on top.
std::unique_ptr<FarEnd> connect_tcp(const std::string& host_port, int timeout_ms, std::string& why) {
  // The last colon divides host from port, so a host that itself contains colons works: "::1:23"
  // gives "::1" and "23".
  const std::size_t colon = host_port.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == host_port.size()) {
    why = "not host:port";
    return nullptr;
  }
  const std::string host = host_port.substr(0, colon);
  const std::string port = host_port.substr(colon + 1);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &res) != 0 || res == nullptr) {
    why = "unknown host";
    return nullptr;
  }
  int fd = -1;
  for (addrinfo* a = res; a != nullptr && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    int r = ::connect(fd, a->ai_addr, a->ai_addrlen);
    if (r != 0 && errno == EINPROGRESS) {
      pollfd pfd{fd, POLLOUT, 0};
      int err = 0;
      socklen_t len = sizeof err;
      // A socket also becomes writable when its connect has failed, so SO_ERROR has to be read
      // before r is set to success. On a timeout r stays non-zero and the next address is tried.
      if (::poll(&pfd, 1, timeout_ms) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 &&
          err == 0)
        r = 0;
    }
    if (r != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(res);
  if (fd < 0) {
    why = "no answer";
    return nullptr;
  }
  // HayesModem hands over one byte at a time; with the usual gathering of small packets, typed
  // characters could be held back.
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return std::make_unique<TcpFarEnd>(fd);
}

Dialer tcp_dialer(const Devices& devices) {
  // Holds a reference to devices, which must outlive the Dialer.
  return [&devices](const std::string& number, std::string& why) -> std::unique_ptr<FarEnd> {
    std::string target = number;
    // A number with a colon is used as an address directly. Otherwise "(555) 12-34" looks up "DIAL
    // 5551234".
    if (number.find(':') == std::string::npos) {
      target = devices.value("DIAL " + plain_number(number));
      if (target.empty()) {
        why = "no DIAL entry";
        return nullptr;
      }
    }
    return connect_tcp(target, 3000, why);
  };
}

bool HayesModem::open(const SerialParams& p, std::string&) {
  speed_bps_ = p.speed_bps;
  return true;
}

void HayesModem::close() {
  hang_up();
  line_.clear();
  to_port_.clear();
  echo_ = true;
  off_hook_ = false;
}

void HayesModem::set_dtr(bool on) {
  if (!on) hang_up();
}

// Adding a day before subtracting carries the count over midnight, as long as less than a day has
// passed.
std::uint32_t HayesModem::since(std::uint32_t tick) const {
  return (clock_.ticks() + ticks_per_day - tick) % ticks_per_day;
}

void HayesModem::result(const char* text) {
  to_port_ += "\r\n";
  to_port_ += text;
  to_port_ += "\r\n";
}

// Reports nothing itself; a caller that owes the port a result adds it.
void HayesModem::hang_up() {
  far_.reset();
  data_mode_ = false;
  plus_count_ = 0;
}

// Blocks while the dialer works. A call in progress is dropped first, even if the new one then
// fails.
void HayesModem::dial(const std::string& number) {
  hang_up();
  std::string why;
  far_ = dialer_ ? dialer_(number, why) : nullptr;
  if (!far_) {
    off_hook_ = false;
    result("NO CARRIER");
    return;
  }
  off_hook_ = true;
  data_mode_ = true;
  // Counts connecting as traffic, so an escape needs a full guard time of silence after it.
  last_tx_ = clock_.ticks();
  char text[32];
  std::snprintf(text, sizeof text, "CONNECT %ld", speed_bps_);
  result(text);
}

void HayesModem::run_command(const std::string& raw) {
  commands_.push_back(raw);
  std::string line;
  // Commands are matched in capitals, while raw keeps the spelling for host names.
  for (const char c : raw) line += ascii_upper(c);
  // The attention sequence starts the command, as a modem's UART listens
  // for it.
  const std::size_t attention = line.find("AT");
  if (attention != std::string::npos) line.erase(0, attention);
  while (!line.empty() && line.front() == ' ') line.erase(0, 1);
  if (line.size() < 2 || line[0] != 'A' || line[1] != 'T') {
    if (!line.empty()) result("ERROR");
    return;
  }
  // Characters were removed from the front alone, so line[i] is raw[lead + i]. For "xat dtHost:23"
  // lead is 13 - 12 = 1, and after the D the rest of raw is "tHost:23".
  const std::size_t lead = raw.size() - line.size();
  std::size_t i = 2;
  // Reads the digits at a position and moves i past them. No digits count as 0, so "H" means the
  // same as "H0"; several callers want just the move.
  auto number_at = [&](std::size_t at) {
    std::size_t j = at;
    while (j < line.size() && line[j] >= '0' && line[j] <= '9') ++j;
    const int v = j > at ? std::atoi(line.substr(at, j - at).c_str()) : 0;
    i = j;
    return v;
  };
  while (i < line.size()) {
    const char c = line[i++];
    if (c == ' ') continue;
    switch (c) {
      case 'Z':
        hang_up();
        off_hook_ = false;
        echo_ = true;
        number_at(i);
        break;
      case 'H':
        if (number_at(i) == 0) {
          hang_up();
          off_hook_ = false;
        } else {
          off_hook_ = true;
        }
        break;
      case 'E':
        echo_ = number_at(i) != 0;
        break;
      case 'D': {
        // The rest of the line is the number, in its own spelling (host
        // names), after T or P.
        std::string number = raw.substr(lead + i);
        while (!number.empty() && number.front() == ' ') number.erase(0, 1);
        if (!number.empty() && (ascii_upper(number[0]) == 'T' || ascii_upper(number[0]) == 'P')) number.erase(0, 1);
        while (!number.empty() && number.front() == ' ') number.erase(0, 1);
        while (!number.empty() && number.back() == ' ') number.pop_back();
        dial(number);
        return;  // dialling ends the line; its result is the answer
      }
      case 'O':
        number_at(i);
        if (far_) {
          data_mode_ = true;
          last_tx_ = clock_.ticks();
          char text[32];
          std::snprintf(text, sizeof text, "CONNECT %ld", speed_bps_);
          result(text);
        } else if (off_hook_) {
          // Off the hook with no connection, as after ATH1: the tcp_dialer looks for an entry
          // "DIAL MANUAL".
          dial("MANUAL");
        } else {
          result("NO CARRIER");
        }
        return;
      case 'S':
        number_at(i);
        // Registers are parsed and not stored. In "S12=50" the call above takes 12 and this one
        // 50, and the guard time stays at guard_ticks.
        if (i < line.size() && (line[i] == '=' || line[i] == '?')) number_at(i + 1);
        break;
      case '&':
        if (i < line.size()) ++i;
        number_at(i);
        break;
      case 'V': case 'Q': case 'L': case 'M': case 'X':
        number_at(i);
        break;
      default:
        // Commands earlier in the line have already taken effect and are not undone.
        result("ERROR");
        return;
    }
  }
  result("OK");
}

void HayesModem::command_byte(char c) {
  if (echo_) to_port_ += c;
  if (c == '\r') {
    // Copied and cleared first, so the next command starts with an empty buffer whatever this one
    // does.
    const std::string line = line_;
    line_.clear();
    run_command(line);
  } else if (c == 8 || c == 127) {
    if (!line_.empty()) line_.pop_back();
  } else if (c != '\n' && line_.size() < 60) {
    line_ += c;
  }
}

void HayesModem::exchange(std::string& out, std::string& in, std::size_t room) {
  // An escape that has had its guard time after the third '+'.
  if (data_mode_ && plus_count_ == 3 && since(plus_tick_) >= guard_ticks) {
    data_mode_ = false;
    plus_count_ = 0;
    result("OK");
  }
  // The mode is tested for each byte, since a dial command can switch it midway: what follows its
  // carriage return goes to the far end.
  for (const char c : out) {
    if (!data_mode_) {
      command_byte(c);
      continue;
    }
    // The first '+' needs a guard time of silence before it, and the next two must each follow
    // sooner than that. A fourth, or another character, sets the count back to 0. The plus signs
    // are still sent on as data.
    if (c == '+' && plus_count_ < 3 &&
        (plus_count_ > 0 ? since(plus_tick_) < guard_ticks : since(last_tx_) >= guard_ticks)) {
      ++plus_count_;
      plus_tick_ = clock_.ticks();
    } else {
      plus_count_ = 0;
    }
    last_tx_ = clock_.ticks();
    if (far_) far_->receive(std::string_view(&c, 1));
  }
  out.clear();
  // Queued results use up the room first; what does not fit stays with the far end.
  if (far_ && data_mode_ && to_port_.size() < room)
    to_port_ += far_->transmit(clock_.ticks(), room - to_port_.size());
  // Checked after transmit, so the last data received stands in to_port_ ahead of NO CARRIER.
  if (far_ && far_->closed()) {
    hang_up();
    off_hook_ = false;
    result("NO CARRIER");
  }
  const std::size_t n = to_port_.size() < room ? to_port_.size() : room;
  in.append(to_port_, 0, n);
  to_port_.erase(0, n);
}

}  // namespace orx
