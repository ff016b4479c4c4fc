// The simulated service: the dialogues of the networks and the hosts.
#include "tools/simservice/sim_service.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orx::sim {
namespace {
std::string trimmed(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\n')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\n')) --b;
  return s.substr(a, b - a);
}
bool same(const std::string& line, const char* address) {
  std::string a = address;
  while (!a.empty() && a.back() == '\r') a.pop_back();
  return line == a;
}
}  // namespace

SimService::SimService(Network net, Options opt) : net_(net), opt_(std::move(opt)) {
  switch (net_) {
    case Network::packet_a:
      state_ = State::a_wake;  // the network speaks when woken by a CR
      break;
    case Network::packet_b:
      state_ = State::b_ident;
      say("\r\nplease type your terminal identifier\r\n");
      break;
    case Network::own:
      state_ = State::own_host;
      say("\r\nHost Name: ");
      break;
  }
  if (opt_.drop_after == 0) closed_ = true;
}

void SimService::say(std::string_view text) {
  if (opt_.garbage) {
    // Noise in place of every answer: any byte but the flow-control pair.
    for (std::size_t i = 0; i < 64; ++i) {
      noise_ = noise_ * 1103515245u + 12345u;
      char c = static_cast<char>((noise_ >> 16) & 0xFF);
      if (c == 17 || c == 19) c = '#';
      out_ += c;
    }
    return;
  }
  out_ += text;
}

bool SimService::count_input() {
  ++inputs_;
  if (opt_.drop_after >= 0 && inputs_ >= opt_.drop_after) {
    closed_ = true;
    return false;
  }
  return true;
}

std::string SimService::transmit(std::uint32_t, std::size_t room) {
  std::string out;
  if (opt_.silent) {
    out_.clear();
    return out;
  }
  if (opt_.flood) {
    const std::size_t n = std::min(room, flood_bytes - flooded_);
    flooded_ += n;
    return std::string(n, 'x');
  }
  const std::size_t n = std::min(room, out_.size());
  out = out_.substr(0, n);
  out_.erase(0, n);
  return out;
}

void SimService::receive(std::string_view bytes) {
  for (const char c : bytes) {
    if (closed_) return;
    if (state_ == State::b_ident) {
      // The terminal identifier is one letter, no CR.
      if (c == '\r' || c == '\n') continue;
      if (!count_input()) return;
      lines_.push_back(std::string(1, c));
      state_ = State::b_login;
      say("-2231-005-\r\nplease log in: ");
      continue;
    }
    if (c == '\r') {
      const std::string line = trimmed(line_);
      line_.clear();
      if (!count_input()) return;
      on_line(line);
    } else if (c != '\n' && line_.size() < 250) {
      line_ += c;
    }
  }
}

void SimService::start_host(Host h) {
  host_ = h;
  switch (h) {
    case Host::dow_jones:
      state_ = State::dj_service;
      say("\r\nWHAT SERVICE PLEASE????\r\n");
      break;
    case Host::compuserve:
      state_ = State::cs_id;
      say("\r\nCompuServe\r\nUser ID: ");
      break;
    case Host::warner:
      state_ = State::wn_password;
      say("\r\nWARNER COMPUTER SYSTEMS\r\nEnter license:");
      break;
    case Host::none:
      break;
  }
}

void SimService::password_line(const std::string& line) {
  ++password_attempts_;
  const bool right = !opt_.wrong_password && line == opt_.password;
  if (right) logged_on_ = true;
  switch (host_) {
    case Host::dow_jones:
      if (right) {
        state_ = State::dj_ready;
        say("\r\nDOW JONES NEWS/RETRIEVAL\r\nENTER QUERY\r\n");
      } else {
        say("\r\nINVALID PASSWORD\r\n@@");
      }
      break;
    case Host::compuserve:
      if (right) {
        state_ = State::cs_ready;
        say("\r\nCompuServe Information Service\r\n\r\nOK\r\n!");
      } else {
        say("\r\n?LGNPIN Invalid entry - try again\r\nPassword: ");
      }
      break;
    case Host::warner:
      if (right) {
        state_ = State::wn_ready;
        say("\r\nWelcome to Warner Computer Systems!\r\n");
      } else {
        say("\r\nNot known, who are you?\r\nEnter license:");
      }
      break;
    case Host::none:
      break;
  }
}

void SimService::on_line(const std::string& line) {
  const bool secret = state_ == State::dj_password || state_ == State::cs_password ||
                      state_ == State::wn_password;
  lines_.push_back(secret ? "<password>" : line);
  switch (state_) {
    case State::a_wake:
      state_ = State::a_terminal;
      say("\r\nTELENET\r\nTERMINAL=");
      break;
    case State::a_terminal:
      state_ = State::a_address;
      say("\r\n@");
      break;
    case State::a_address:
      if (same(line, sim_addresses.dow_jones_a)) {
        say("\r\nDOW JONES CONNECTED\r\n");
        start_host(Host::dow_jones);
      } else if (same(line, sim_addresses.compuserve_a)) {
        say("\r\nCIS CONNECTED\r\n");
        start_host(Host::compuserve);
      } else if (same(line, sim_addresses.warner_a)) {
        say("\r\nWARNER CONNECTED\r\n");
        start_host(Host::warner);
      } else if (!line.empty()) {
        say("\r\n? ADDRESS NOT AVAILABLE\r\n@");
      } else {
        say("\r\n@");
      }
      break;
    case State::b_ident:
      break;
    case State::b_login:
      if (same(line, sim_addresses.dow_jones_b)) {
        say("\r\nhost is online\r\n");
        start_host(Host::dow_jones);
      } else if (same(line, sim_addresses.compuserve_b)) {
        say("\r\nhost is online\r\n");
        start_host(Host::compuserve);
      } else {
        say("\r\nhost not available\r\nplease log in: ");
      }
      break;
    case State::own_host:
      if (same(line, sim_addresses.compuserve_own)) {
        start_host(Host::compuserve);
      } else {
        say("\r\nHost Name: ");
      }
      break;
    case State::dj_service:
      if (line == "DJNS") {
        state_ = State::dj_password;
        say("\r\nENTER PASSWORD\r\n@@");
      } else {
        say("\r\nWHAT SERVICE PLEASE????\r\n");
      }
      break;
    case State::dj_password:
    case State::wn_password:
      password_line(line);
      break;
    case State::cs_id:
      if (!line.empty() && (opt_.user_id.empty() || line == opt_.user_id)) {
        state_ = State::cs_password;
        say("Password: ");
      } else {
        say("\r\nUser ID: ");
      }
      break;
    case State::cs_password:
      password_line(line);
      break;
    case State::dj_ready:
      if (line == "//CQE") {
        if (opt_.format_answers > 0) {
          --opt_.format_answers;
          say("\r\nINVALID FORMAT\r\n");
        } else {
          quote_mode_ = true;
          say("\r\nCURRENT QUOTES - ENTER QUERY\r\n");
        }
      } else if (!quote_mode_) {
        say("\r\nENTER QUERY\r\n");
      }
      break;
    case State::cs_ready:
      if (line == "GO MQINT") {
        state_ = State::cs_menu;
        say("\r\nMicroQuote II\r\nEnter choice or interface: ");
      } else {
        say("\r\n!");
      }
      break;
    case State::cs_menu:
      if (line == "110") quote_mode_ = true;
      say("\r\n");
      break;
    case State::wn_ready:
      if (line == "WARNERC.FINLIB") {
        say("\r\nFINLIB READY\r\n\x16");
      } else if (line.rfind("ITEM", 0) == 0) {
        state_ = State::wn_items;
        say("\r\nITEMS?\r\n");
      } else if (line == "TICK") {
        state_ = State::wn_tickers;
        quote_mode_ = true;
        say("\r\nTICKERS?\r\n");
      }
      break;
    case State::wn_items:
      if (line.empty()) {
        state_ = State::wn_ready;
        say("\x16");
      }
      break;
    case State::wn_tickers:
      break;
  }
}

// ------------------------------------------------------------- TCP

struct SimServer::Call {
  int fd = -1;
  SimService service;
  std::string pending;  // to send
  Call(int f, Network n, const Options& o) : fd(f), service(n, o) {}
  ~Call() {
    if (fd >= 0) ::close(fd);
  }
};

SimServer::SimServer(const std::string& host, int base_port, Options opt) : opt_(std::move(opt)) {
  for (int i = 0; i < 3; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(base_port == 0 ? 0 : base_port + i));
    if (fd < 0 || ::inet_pton(AF_INET, host.c_str(), &a.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 4) != 0) {
      why_ = host + ": " + std::strerror(errno);
      if (fd >= 0) ::close(fd);
      return;
    }
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    listen_fd_[i] = fd;
    ports_[i] = ntohs(a.sin_port);
  }
  ok_ = true;
}

SimServer::~SimServer() {
  for (const int fd : listen_fd_)
    if (fd >= 0) ::close(fd);
}

int SimServer::calls_open() const { return static_cast<int>(calls_.size()); }

int SimServer::serve(int timeout_ms) {
  if (!ok_) return 0;
  std::vector<pollfd> fds;
  for (const int fd : listen_fd_) fds.push_back(pollfd{fd, POLLIN, 0});
  for (const auto& c : calls_)
    fds.push_back(pollfd{c->fd, static_cast<short>(POLLIN | (c->pending.empty() ? 0 : POLLOUT)), 0});
  ::poll(fds.data(), fds.size(), timeout_ms);
  for (int i = 0; i < 3; ++i) {
    if ((fds[static_cast<std::size_t>(i)].revents & POLLIN) == 0) continue;
    const int fd = ::accept4(listen_fd_[i], nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0) calls_.push_back(std::make_unique<Call>(fd, static_cast<Network>(i), opt_));
  }
  int ended = 0;
  for (std::size_t i = 0; i < calls_.size();) {
    Call& c = *calls_[i];
    char buf[1024];
    bool gone = false;
    while (true) {
      const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
      if (n > 0) {
        c.service.receive(std::string_view(buf, static_cast<std::size_t>(n)));
        continue;
      }
      if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) gone = true;
      break;
    }
    if (c.pending.size() < 65536) c.pending += c.service.transmit(0, 65536);
    while (!c.pending.empty()) {
      const ssize_t n = ::send(c.fd, c.pending.data(), c.pending.size(), MSG_NOSIGNAL);
      if (n <= 0) break;
      c.pending.erase(0, static_cast<std::size_t>(n));
    }
    if (gone || (c.service.closed() && c.pending.empty())) {
      calls_.erase(calls_.begin() + static_cast<std::ptrdiff_t>(i));
      ++ended;
      ++ended_;
    } else {
      ++i;
    }
  }
  return ended;
}

}  // namespace orx::sim
