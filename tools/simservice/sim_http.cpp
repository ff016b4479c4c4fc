// The simulated internet quote source: a poll loop over one listening
// socket and its connections, one request and one answer each.
#include "tools/simservice/sim_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "core/text.h"

namespace orx::sim {
namespace {

// Returns -1 for a character that is no hex digit, which decoded() tests before it combines two
// digits.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decoded, '+' as a blank.
std::string decoded(const std::string& t) {
  // A "%" without two hex digits after it is kept as it stands, so "%4" and "%zz" pass through
  // unchanged while "%2C" becomes ",".
  std::string out;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '%' && i + 2 < t.size() && hex_digit(t[i + 1]) >= 0 && hex_digit(t[i + 2]) >= 0) {
      out += static_cast<char>(hex_digit(t[i + 1]) * 16 + hex_digit(t[i + 2]));
      i += 2;
    } else {
      out += t[i] == '+' ? ' ' : t[i];
    }
  }
  return out;
}

// Zero and negative values give an empty CSV field. Others print with up to ten significant digits
// and no trailing zeros: 43.5 gives "43.5", 201500 gives "201500".
std::string number(double v) {
  if (v <= 0) return "";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

// The pointer refers into opt.quotes, so it holds only while that vector is unchanged. With
// duplicate symbols the first entry wins.
const SimQuote* find(const HttpOptions& opt, const std::string& asked) {
  const std::string want = upper(asked);
  for (const SimQuote& q : opt.quotes)
    if (upper(q.symbol) == want) return &q;
  return nullptr;
}

// main.cpp subtracts last_activity_s() from this same steady clock, so both must keep the same
// clock and unit.
double now_s() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::vector<std::string> asked_symbols(const std::string& target) {
  std::string list;
  bool found = false;
  const std::size_t q = target.find('?');
  if (q != std::string::npos) {
    std::size_t at = q + 1;
    while (at <= target.size() && !found) {
      std::size_t end = target.find('&', at);
      if (end == std::string::npos) end = target.size();
      const std::string pair = target.substr(at, end - at);
      const std::size_t eq = pair.find('=');
      const std::string name = pair.substr(0, eq);
      // The first matching parameter ends the search even when its value is empty; "/q?s="
      // therefore yields no symbols and does not fall back to the path.
      if (eq != std::string::npos && (name == "s" || name == "symbols")) {
        list = decoded(pair.substr(eq + 1));
        found = true;
      }
      at = end + 1;
    }
  }
  if (!found) {
    const std::string path = target.substr(0, q);
    list = decoded(path.substr(path.rfind('/') + 1));
  }
  std::vector<std::string> out;
  std::string w;
  // Splitting comes after decoding, so "%2C" and "+" separate too. The added "," flushes the last
  // word, and empty pieces are dropped: "A,,B+C" gives A, B, C.
  for (char c : list + ",") {
    if (c == ',' || c == ' ') {
      if (!w.empty()) out.push_back(w);
      w.clear();
    } else {
      w += c;
    }
  }
  return out;
}

std::string quote_csv(const HttpOptions& opt, const std::vector<std::string>& asked) {
  std::string out = "Symbol,Date,Time,Open,High,Low,Close,Volume\r\n";
  for (const std::string& a : asked) {
    const SimQuote* q = find(opt, a);
    // The whole symbol is tried first, so a listed symbol containing a dot is found before its
    // suffix is cut. A leading dot is not cut, as nothing would remain to look up.
    if (q == nullptr && a.find('.') != std::string::npos && a.find('.') > 0) q = find(opt, a.substr(0, a.find('.')));
    if (q == nullptr) {
      out += upper(a) + ",N/D,N/D,N/D,N/D,N/D,N/D,N/D\r\n";
      continue;
    }
    // A high and low only where they are a day's range (a bond's second
    // value is its rate).
    const bool range = q->high >= q->last && q->low <= q->last;
    // The row repeats the symbol as asked, in upper case with its suffix, so the caller can match
    // it to the request. Open and close both carry the last price.
    out += upper(a) + "," + opt.date + ",22:00:00," + number(q->last) + "," + (range ? number(q->high) : "") + "," +
           (range ? number(q->low) : "") + "," + number(q->last) + "," + number(q->volume) + "\r\n";
  }
  return out;
}

SimHttpServer::SimHttpServer(const std::string& host, int port, HttpOptions opt) : opt_(std::move(opt)) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  const int one = 1;
  if (fd >= 0) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  if (fd < 0 || ::inet_pton(AF_INET, host.c_str(), &a.sin_addr) != 1 ||
      ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 8) != 0) {
    why_ = host + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return;
  }
  // Reads the bound address back, since with port 0 the system has picked the number only now.
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  listen_fd_ = fd;
  port_ = ntohs(a.sin_port);
  last_activity_s_ = now_s();
  ok_ = true;
}

SimHttpServer::~SimHttpServer() {
  // The thread must have ended before the sockets are closed, because serve() uses clients_ and
  // listen_fd_ without a lock.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  for (const Client& c : clients_) ::close(c.fd);
  if (listen_fd_ >= 0) ::close(listen_fd_);
}

// Does nothing after a failed construction or when already running. Once started, serve() must not
// be called from another thread: the mutex guards only targets_.
void SimHttpServer::start() {
  if (!ok_ || thread_.joinable()) return;
  thread_ = std::thread([this] {
    while (!stop_) serve(20);
  });
}

std::vector<std::string> SimHttpServer::targets() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return targets_;
}

// Called by serve() once the header is complete. It closes only the sending side; serve() closes
// the descriptor when the client ends the connection.
void SimHttpServer::answer(Client& c) {
  // "GET /target HTTP/1.1"
  const std::size_t sp1 = c.in.find(' ');
  const std::size_t sp2 = sp1 == std::string::npos ? sp1 : c.in.find(' ', sp1 + 1);
  const std::string target = sp2 == std::string::npos ? "/" : c.in.substr(sp1 + 1, sp2 - sp1 - 1);
  {
    // Recorded before the mode is looked at, so targets() also shows requests that get no reply.
    const std::lock_guard<std::mutex> lock(mutex_);
    targets_.push_back(target);
  }
  c.answered = true;
  if (opt_.mode == HttpMode::silent) return;
  int status = 200;
  std::string body;
  switch (opt_.mode) {
    case HttpMode::quotes: body = quote_csv(opt_, asked_symbols(target)); break;
    case HttpMode::garbage: {
      // The fixed seed makes the noise the same in every answer: 600 bytes plus a line feed after
      // each 60, 610 in all.
      std::uint32_t noise = 12345;
      for (int i = 0; i < 600; ++i) {
        noise = noise * 1103515245u + 12345u;
        body += static_cast<char>((noise >> 16) & 0xFF);
        if (i % 60 == 59) body += "\n";
      }
      break;
    }
    case HttpMode::status:
      status = opt_.status;
      body = "Service Unavailable\r\n";
      break;
    default: break;
  }
  const std::string head = "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Error") +
                           "\r\nContent-Type: text/csv\r\nContent-Length: " + std::to_string(body.size()) +
                           "\r\nConnection: close\r\n\r\n";
  const std::string all = head + body;
  std::size_t sent = 0;
  // The socket does not block, so a full buffer means waiting 1 ms and trying again. The limit of
  // 1000 rounds keeps a client that stops reading from holding up the loop for good.
  for (int tries = 0; sent < all.size() && tries < 1000; ++tries) {
    const ssize_t n = ::send(c.fd, all.data() + sent, all.size() - sent, MSG_NOSIGNAL);
    if (n > 0) sent += static_cast<std::size_t>(n);
    else if (n < 0 && errno != EAGAIN && errno != EINTR) break;
    else ::usleep(1000);
  }
  ::shutdown(c.fd, SHUT_WR);
}

void SimHttpServer::serve(int timeout_ms) {
  if (!ok_) return;
  // Entry 0 is the listening socket and clients_[i] is entry i + 1; the loop below relies on this,
  // so clients_ must not change before it ends.
  std::vector<pollfd> fds{pollfd{listen_fd_, POLLIN, 0}};
  for (const Client& c : clients_) fds.push_back(pollfd{c.fd, POLLIN, 0});
  ::poll(fds.data(), fds.size(), timeout_ms);
  std::vector<Client> kept;
  for (std::size_t i = 0; i < clients_.size(); ++i) {
    Client& c = clients_[i];
    bool done = false;
    if ((fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      char buf[4096];
      const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
      if (n <= 0) done = true;
      else if (!c.answered) c.in.append(buf, static_cast<std::size_t>(n));
    }
    // Searches all input gathered so far, so a blank line split over two reads is still found.
    if (!c.answered && c.in.find("\r\n\r\n") != std::string::npos) {
      answer(c);
      last_activity_s_ = now_s();
    }
    // Bounds what a client can pile up without finishing its header.
    if (c.in.size() > 65536) done = true;
    if (done) {
      ::close(c.fd);
      last_activity_s_ = now_s();
    } else {
      kept.push_back(std::move(c));
    }
  }
  clients_ = std::move(kept);
  // Accepting comes after clients_ is replaced by kept, or the new connection would be lost. It is
  // first polled in the next round.
  if ((fds[0].revents & POLLIN) != 0) {
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0) clients_.push_back(Client{fd, {}, false});
  }
}

}  // namespace orx::sim
