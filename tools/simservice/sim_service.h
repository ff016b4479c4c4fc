// The simulated on-line service: the packet networks and the three
// services played from their side, for the tests and for trying a session.
//
// One SimService is one call: it answers as the network the caller
// reached (packet network A, packet network B, or the CompuServe network),
// passes the caller to the host its address names, and plays that host's
// log-on and quote entry.  It answers at once; modes make it misbehave:
// every password refused, the line dropped after the Nth thing the caller
// sent, silence after the connection, noise, or a flood without line ends.
//
// The addresses it knows are the ones MODEM.DAT and the log-on tables of
// the system ship with (sim_addresses below).  SimServer puts it on TCP:
// one listening port per network (base, base + 1, base + 2), loopback by
// default.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/serial.h"

namespace orx::sim {

enum class Network { packet_a = 0, packet_b = 1, own = 2 };
enum class Host { none, dow_jones, compuserve, warner };

// One security the simulated hosts know: its type code (two characters)
// and its prices; `later` makes Dow Jones answer "LATER." for it.
struct SimQuote {
  std::string symbol;
  std::string type = "S ";
  double last = 0;
  double high = 0;
  double low = 0;
  double volume = 0;
  bool later = false;
};

// The quotes of the demo data set's securities, a little moved.
std::vector<SimQuote> demo_quotes();

// One day of a security's history as the hosts deliver it.
struct SimDay {
  std::string symbol;
  std::string date;  // "mm/dd/yy"
  double close = 0;
  double high = 0;
  double low = 0;
  double volume = 0;
};

// A history file in the layout of the demo data set's history source, one
// security and day a line, "#" lines and blank lines skipped:
//   SYMBOL | MM/DD/YY | CLOSE | HIGH | LOW | VOLUME
// false, and *why names the line, when a line is not of this form.
bool read_history_file(const std::string& path, std::vector<SimDay>& out, std::string* why);

// The history the hosts deliver for a symbol, oldest first: the days of
// the history given for it, or, when none is given, 300 business days up
// to `latest` (YYMMDD) made from its quote (deterministic).  Nothing for
// a symbol the hosts do not know.
std::vector<SimDay> sim_history(const std::vector<SimQuote>& quotes,
                                const std::vector<SimDay>& history, const std::string& symbol,
                                const std::string& latest);

// A quote file: one security a line, "#" lines and blank lines skipped:
//   SYMBOL TYPE LAST HIGH LOW VOLUME    (TYPE "S", "SP", "B"...; HIGH, LOW
//                                        and VOLUME may be left off)
//   SYMBOL TYPE LATER                   (Dow Jones has no data for it yet)
// false, and *why names the line, when a line is not of these forms.
bool read_quote_file(const std::string& path, std::vector<SimQuote>& out, std::string* why);

struct Options {
  std::string password = "SECRET";  // the password every host accepts
  std::string user_id = "";         // CompuServe: accepted ID ("" any)
  bool wrong_password = false;      // every password refused
  int drop_after = -1;              // hang up on the Nth input (0: at once); -1 never
  bool silent = false;              // connect, then say nothing
  bool garbage = false;             // answer everything with noise
  bool flood = false;               // after connecting, 10 MB without a line end
  int format_answers = 0;           // Dow Jones: "//CQE" answered FORMAT this many times
  std::vector<SimQuote> quotes = demo_quotes();  // what the hosts answer
  bool unknown_symbols = false;     // every symbol unknown (INVALID, I&Q, NA,NA,NA)
  std::string news;                 // Dow Jones: a news notice after the first quote
  std::string date = "900319";      // Warner's answer date, YYMMDD; the latest day of the history
  std::vector<SimDay> history;      // the days the history downloads deliver (see sim_history)
  int break_after_days = -1;        // hang up after sending this many history days; -1 never
};

class SimService final : public FarEnd {
 public:
  SimService(Network net, Options opt);
  void receive(std::string_view bytes) override;
  std::string transmit(std::uint32_t now_ticks, std::size_t room) override;
  bool closed() const override { return closed_ || (hang_up_when_sent_ && out_.empty()); }

  // What the caller has reached so far (tests).
  Host host() const { return host_; }
  bool logged_on() const { return logged_on_; }
  bool in_quote_mode() const { return quote_mode_; }
  int password_attempts() const { return password_attempts_; }
  int inputs() const { return inputs_; }
  // Every line the caller sent, passwords shown as "<password>".
  const std::vector<std::string>& lines() const { return lines_; }

  static constexpr std::size_t flood_bytes = 10u * 1024u * 1024u;

 private:
  enum class State {
    a_wake, a_terminal, a_address,
    b_ident, b_login,
    own_host,
    dj_service, dj_password, dj_ready,
    cs_id, cs_password, cs_ready, cs_menu,
    wn_password, wn_ready, wn_items, wn_tickers,
  };
  Network net_;
  Options opt_;
  State state_;
  Host host_ = Host::none;
  bool closed_ = false;
  bool logged_on_ = false;
  bool quote_mode_ = false;
  int password_attempts_ = 0;
  int inputs_ = 0;
  std::string line_;
  std::string out_;
  std::size_t flooded_ = 0;
  std::uint32_t noise_ = 12345;
  std::vector<std::string> lines_;

  void say(std::string_view text);
  bool count_input();  // false: the line is dropped now
  void on_line(const std::string& line);
  void start_host(Host h);
  void password_line(const std::string& line);
  const SimQuote* find_quote(const std::string& symbol) const;
  void dow_jones_quote(const std::string& line);
  void compuserve_quote(const std::string& line);
  void warner_quotes();
  // History downloads.
  enum class HistoryMode { none, stocks, averages };
  HistoryMode dj_history_ = HistoryMode::none;
  bool cs_history_ = false;
  bool wn_history_ = false;
  bool wn_range_confirmed_ = false;
  std::string wn_from_, wn_to_;  // the Warner range, YYMMDD
  int days_sent_ = 0;
  bool hang_up_when_sent_ = false;
  bool send_day(const std::string& text);  // false: the break has come
  std::vector<SimDay> days_of(const std::string& symbol) const;
  void dow_jones_page(const std::string& line);
  void compuserve_history(const std::string& line);
  void warner_history();
  bool news_sent_ = false;
  bool warner_answered_ = false;
  std::vector<std::string> tickers_;
};

// The address of each host on each network, as the caller sends it.
struct Addresses {
  const char* dow_jones_a = "C 60942\r";
  const char* compuserve_a = "C 61410\r";
  const char* warner_a = "C 21231\r";
  const char* dow_jones_b = "DOWJONES\r";
  const char* compuserve_b = "CPS";  // the caller adds the CR
  const char* compuserve_own = "CIS";
};
inline constexpr Addresses sim_addresses{};

// The simulated service on TCP: three listening ports, one call at a time
// per port, each call a fresh SimService.
class SimServer {
 public:
  // base_port 0: ephemeral ports (tests read port()).  *why on failure.
  SimServer(const std::string& host, int base_port, Options opt);
  ~SimServer();
  SimServer(const SimServer&) = delete;
  SimServer& operator=(const SimServer&) = delete;
  bool ok() const { return ok_; }
  const std::string& error() const { return why_; }
  int port(Network n) const { return ports_[static_cast<int>(n)]; }
  // One round: accepts calls, passes bytes both ways; waits at most
  // timeout_ms.  The number of calls that ended.
  int serve(int timeout_ms);
  int calls_ended() const { return ended_; }
  int calls_open() const;

 private:
  struct Call;
  Options opt_;
  bool ok_ = false;
  std::string why_;
  int listen_fd_[3] = {-1, -1, -1};
  int ports_[3] = {0, 0, 0};
  std::vector<std::unique_ptr<Call>> calls_;
  int ended_ = 0;
};

}  // namespace orx::sim
