// The simulated quote source on the internet: a small HTTP/1.1 server on
// loopback that answers a GET with CSV quotes for the symbols it names,
// for the tests and for trying the internet quotes.
//
// The symbols are the value of the query parameter "s" (or "symbols"),
// percent-decoded, separated by ',' or '+' (a '+' also decodes to a
// blank, which separates too), or, without such a parameter, the last
// piece of the path (/quote/BRAMGW.us).  A symbol is looked up case-blind,
// without a suffix from its first '.' on when the whole is not known.
// The answer (one per connection, then the connection is closed):
//   Symbol,Date,Time,Open,High,Low,Close,Volume
//   BRAMGW.US,2026-01-05,22:00:00,43.125,43.5,42.25,43.125,201500
//   NOSUCH.US,N/D,N/D,N/D,N/D,N/D,N/D,N/D         (a symbol it does not know)
// Modes make it misbehave: noise in place of CSV, an error status, an
// empty answer, or silence (the request is read and never answered).
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/simservice/sim_service.h"

namespace orx::sim {

enum class HttpMode { quotes, garbage, status, empty, silent };

struct HttpOptions {
  HttpMode mode = HttpMode::quotes;
  int status = 503;                              // HttpMode::status
  std::vector<SimQuote> quotes = demo_quotes();  // what it knows
  std::string date = "2026-01-05";               // the quotes' date, YYYY-MM-DD
};

// The CSV answer for the symbols asked (as above).
std::string quote_csv(const HttpOptions& opt, const std::vector<std::string>& asked);
// The symbols a request target asks for (as above).
std::vector<std::string> asked_symbols(const std::string& target);

class SimHttpServer {
 public:
  // port 0: one the system chooses (port() tells).
  SimHttpServer(const std::string& host, int port, HttpOptions opt);
  ~SimHttpServer();
  SimHttpServer(const SimHttpServer&) = delete;
  SimHttpServer& operator=(const SimHttpServer&) = delete;
  bool ok() const { return ok_; }
  const std::string& error() const { return why_; }
  int port() const { return port_; }
  // One round: accepts, reads, answers; waits at most timeout_ms.
  void serve(int timeout_ms);
  // Serves on a thread of its own until the server goes.
  void start();
  // The request targets received so far ("/q?s=..."), in order.
  std::vector<std::string> targets() const;
  // When the last request was answered or a connection ended (seconds of
  // a steady clock; 0 never): the idle exit of orx-simservice.
  double last_activity_s() const { return last_activity_s_.load(); }

 private:
  struct Client {
    int fd = -1;
    std::string in;
    bool answered = false;
  };
  HttpOptions opt_;
  bool ok_ = false;
  std::string why_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::vector<Client> clients_;
  mutable std::mutex mutex_;
  std::vector<std::string> targets_;
  std::atomic<bool> stop_{false};
  std::atomic<double> last_activity_s_{0};
  std::thread thread_;
  void answer(Client& c);
};

}  // namespace orx::sim
