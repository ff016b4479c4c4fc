// The simulated service: the dialogues of the networks and the hosts.
#include "tools/simservice/sim_service.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/text.h"

namespace orx::sim {
namespace {
// The address table keeps the CR the caller sends, while receive has already taken it off the line
// as its end mark. Dropping trailing CRs from the table entry makes both kinds of entry match: "C
// 60942\r" and "CPS" compare as "C 60942" and "CPS". The comparison is exact, so case and inner
// blanks count.
bool same(const std::string& line, const char* address) {
  std::string a = address;
  while (!a.empty() && a.back() == '\r') a.pop_back();
  return line == a;
}
}  // namespace

// say reads opt_ and appends to out_, so a greeting queued here already obeys the noise mode. It
// waits in out_ until the first transmit.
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
  // Zero cannot be left to count_input, which runs only once something has arrived. The call must
  // be closed before the first byte comes in.
  if (opt_.drop_after == 0) closed_ = true;
}

// Answers only collect in out_; transmit hands them over. An answer may therefore be built from
// several calls in a row, and their order is the order the caller sees.
void SimService::say(std::string_view text) {
  if (opt_.garbage) {
    // Noise in place of every answer: any byte but the flow-control pair.
    for (std::size_t i = 0; i < 64; ++i) {
      // A linear congruential step from a fixed seed, with unsigned wrap-around intended. The
      // noise is the same on every run, so a failing test can be repeated.
      noise_ = noise_ * 1103515245u + 12345u;
      char c = static_cast<char>((noise_ >> 16) & 0xFF);
      // 17 and 19 are XON and XOFF. Noise holding an XOFF could stop the other side's transmission
      // instead of testing how it reads rubbish.
      if (c == 17 || c == 19) c = '#';
      out_ += c;
    }
    return;
  }
  out_ += text;
}

// The Nth input itself gets no answer: with drop_after 3 two inputs are handled, and the third
// sets closed_ and returns false. Callers must return at once on false, before the input is
// recorded in lines_ or changes the state.
bool SimService::count_input() {
  ++inputs_;
  if (opt_.drop_after >= 0 && inputs_ >= opt_.drop_after) {
    closed_ = true;
    return false;
  }
  return true;
}

// Hands over at most room bytes and keeps the rest for the next call. The tick count is not used,
// since no answer is timed.
std::string SimService::transmit(std::uint32_t, std::size_t room) {
  std::string out;
  if (opt_.silent) {
    // Input still runs through the dialogue in silent mode and queues answers. Clearing them here
    // keeps out_ from growing through a long silent call.
    out_.clear();
    return out;
  }
  if (opt_.flood) {
    // flooded_ carries the total across calls, so the last piece is cut to what is left of
    // flood_bytes and later calls return an empty string. Queued answers are not sent in this
    // mode.
    const std::size_t n = std::min(room, flood_bytes - flooded_);
    flooded_ += n;
    return std::string(n, 'x');
  }
  const std::size_t n = std::min(room, out_.size());
  out = out_.substr(0, n);
  out_.erase(0, n);
  return out;
}

// Bytes may arrive in pieces of any size: line_ keeps an unfinished line between calls, and one
// call may complete several lines. Each finished line goes through on_line before the next byte is
// looked at, so the following byte meets the new state.
void SimService::receive(std::string_view bytes) {
  for (const char c : bytes) {
    // Tested for each byte, because an earlier byte of the same block may have closed the line.
    // What follows it is then dropped.
    if (closed_) return;
    if (c == 17 || c == 19) continue;  // the caller's flow control, not text
    if (state_ == State::b_ident) {
      // The terminal identifier is one letter, no CR.
      if (c == '\r' || c == '\n') continue;
      if (!count_input()) return;
      lines_.push_back(std::string(1, c));
      // From the next byte on, input is read as lines. A CR sent after the letter therefore counts
      // as an empty log-in line and is answered with "host not available".
      state_ = State::b_login;
      say("-2231-005-\r\nplease log in: ");
      continue;
    }
    if (c == '\r') {
      // line_ never holds a '\n' (it is dropped below): only blanks to trim.
      const std::string line = trimmed(line_);
      // Cleared before count_input and on_line, so the next line starts empty whichever way this
      // one ends.
      line_.clear();
      if (!count_input()) return;
      on_line(line);
    } else if (c != '\n' && line_.size() < 250) {
      line_ += c;
    }
  }
}

// The connect message of the network, where there is one, must be said before this call, since the
// host's first prompt is queued here. host_ set here later tells password_line whose replies to
// give.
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

// Shared by the three password states. A refusal leaves state_ alone, so the next line is again
// taken as a password, with no limit on attempts; password_attempts_ counts right and wrong ones
// alike.
void SimService::password_line(const std::string& line) {
  ++password_attempts_;
  // The wrong_password mode wins even over the correct text, which lets a test drive the refusal
  // path without changing the password.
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

// One step of the dialogue: state_ says which question the line answers, and the case says the
// reply and picks the next state. A case that leaves state_ alone asks again or stays in the same
// mode.
void SimService::on_line(const std::string& line) {
  // Decided before the switch, because the switch moves state_ on and a right password would no
  // longer be recognised as one. lines_ then holds the placeholder instead of the text.
  const bool secret = state_ == State::dj_password || state_ == State::cs_password ||
                      state_ == State::wn_password;
  lines_.push_back(secret ? "<password>" : line);
  switch (state_) {
    // The content of the line does not matter here: a bare CR arrives as an empty line and is
    // enough to bring up the terminal question.
    case State::a_wake:
      state_ = State::a_terminal;
      say("\r\nTELENET\r\nTERMINAL=");
      break;
    // Whatever terminal type is given is accepted, an empty one included.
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
        // An unknown address keeps the state, so the caller may try another after the new "@". A
        // bare CR gets the prompt without the complaint.
        say("\r\n? ADDRESS NOT AVAILABLE\r\n@");
      } else {
        say("\r\n@");
      }
      break;
    // receive handles this state a byte at a time and leaves it on the first letter, so no line
    // reaches this case.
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
      // An empty line is refused even when the option accepts every ID; otherwise a stray CR would
      // pass as a user ID and bring up the password prompt.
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
      if (line == "//HQ" || line == "//DJA") {
        if (opt_.format_answers > 0) {
          // One counter serves the history commands and "//CQE" together. With format_answers 2,
          // the first two such commands that get here are refused, and a repeat of the same
          // command then succeeds.
          --opt_.format_answers;
          say("\r\nINVALID FORMAT\r\n");
        } else {
          quote_mode_ = false;
          // The choice fixes the page layout: dow_jones_page leaves out the volume column for
          // averages. From here on lines other than the two history commands are read as page
          // requests.
          dj_history_ = line == "//HQ" ? HistoryMode::stocks : HistoryMode::averages;
          say(dj_history_ == HistoryMode::stocks ? "\r\nHISTORICAL QUOTES - ENTER QUERY\r\n"
                                                 : "\r\nDOW JONES AVERAGES - ENTER QUERY\r\n");
        }
      } else if (dj_history_ != HistoryMode::none) {
        dow_jones_page(line);
      } else if (line == "//CQE") {
        if (opt_.format_answers > 0) {
          --opt_.format_answers;
          say("\r\nINVALID FORMAT\r\n");
        } else {
          dj_history_ = HistoryMode::none;
          quote_mode_ = true;
          say("\r\nCURRENT QUOTES - ENTER QUERY\r\n");
        }
      } else if (quote_mode_) {
        dow_jones_quote(line);
      } else {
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
      // The modes are tested before the menu choices, so once "200" or "110" has been taken, later
      // lines are requests and a symbol is not mistaken for a choice. Neither flag is cleared, so
      // the mode lasts for the rest of the call.
      if (cs_history_) {
        compuserve_history(line);
      } else if (quote_mode_) {
        compuserve_quote(line);
      } else if (line == "200") {
        cs_history_ = true;
        say("\r\nDaily history\r\nSymbol: ");
      } else if (line == "110") {
        quote_mode_ = true;
        say("\r\nSymbol: ");
      } else {
        say("\r\n");
      }
      break;
    case State::wn_ready:
      if (line == "WARNERC.FINLIB") {
        // The byte 0x16 (SYN) closes this answer and the one that ends item entry; it has no line
        // end after it.
        say("\r\nFINLIB READY\r\n\x16");
      } else if (line.rfind("ITEM", 0) == 0) {
        // Item lines are taken without a reply until an empty line leads back to wn_ready.
        state_ = State::wn_items;
        say("\r\nITEMS?\r\n");
      } else if (line == "TICK") {
        state_ = State::wn_tickers;
        quote_mode_ = true;
        say("\r\nENTER TICKERS\r\n");
      } else {
        // The download parameters: FROM,TO,d with the dates as YYMMDD.
        const std::size_t a = line.find(',');
        // The second search is made only when a first comma exists, since a + 1 on npos would wrap
        // to 0 and search from the start again.
        const std::size_t b = a == std::string::npos ? a : line.find(',', a + 1);
        // The comma positions prove two six-character fields: "900101,900319,d" has commas at 6
        // and 13 and ends in ",d". Only the lengths are checked here; the dates are read in
        // warner_history.
        if (b != std::string::npos && line.substr(b) == ",d" && a == 6 && b == 13) {
          wn_history_ = true;
          wn_from_ = line.substr(0, 6);
          wn_to_ = line.substr(7, 6);
          say("\r\nDOWNLOAD PARAMETERS SET\r\n");
        } else if (!line.empty()) {
          say("\r\nUNKNOWN COMMAND\r\n");
        }
      }
      break;
    case State::wn_items:
      if (line.empty()) {
        state_ = State::wn_ready;
        say("\x16");
      }
      break;
    case State::wn_tickers:
      if (!line.empty()) {
        // Tickers are kept in the order sent and not checked until the answer, where an unknown
        // one gets its own NA line.
        tickers_.push_back(line);
      } else if (wn_history_ && !wn_range_confirmed_) {
        // A history download needs two empty lines: the first ends the ticker list and brings the
        // "OK?" question, the second starts the download. Plain quotes start on the first.
        wn_range_confirmed_ = true;
        say("\r\nTICKERS: " + std::to_string(tickers_.size()) + "  DAILY DATA " + wn_from_ +
            " TO " + wn_to_ + " OK?");
      } else if (!warner_answered_) {
        // Both answers set warner_answered_, so the list is answered once per call and further
        // empty lines bring nothing.
        if (wn_history_) warner_history();
        else warner_quotes();
      }
      break;
  }
}

// ----------------------------------------------------------- quotes

namespace {

// Four decimals at most, without trailing zeros: 43.125 gives "43.1250" and then "43.125", 28
// gives "28.0000", "28." and then "28". The point in the text stops the loop, so zeros of the
// whole part survive: 0 stays "0".
std::string number(double v) {
  char text[48];
  std::snprintf(text, sizeof text, "%.4f", v);
  std::string out = text;
  while (out.back() == '0') out.pop_back();
  if (out.back() == '.') out.pop_back();
  return out;
}

// Exactly ten characters, filled with blanks or cut. A text of ten or more leaves no gap before
// the next column, so readers must go by position and not by blanks.
std::string column(const std::string& text) {
  std::string c = text.substr(0, 10);
  c.resize(10, ' ');
  return c;
}

// Stocks, warrants and options have the long answer forms.
bool stock_form(const std::string& type) { return !type.empty() && (type[0] == 'S' || type[0] == 'O'); }

}  // namespace

// The numbers follow the order of SimQuote: last, high, low, volume. In the bond rows the second
// number is not a day's high but the rate, which the "#" query prints as the yield: GOVN95 has
// 101.5 and 8.45.
std::vector<SimQuote> demo_quotes() {
  return {
      {"BRAMGW", "S ", 43.125, 43.5, 42.25, 201500},  {"QUILFP", "S ", 27.875, 28.0, 27.25, 88100},
      {"MARWBK", "S ", 60.75, 61.5, 60.25, 243900},   {"TIDWKE", "S ", 19.0, 19.25, 18.5, 398200},
      {"LARKSP", "S ", 34.5, 34.75, 33.5, 611000},    {"COPFEN", "S ", 9.375, 9.5, 9.0, 70400},
      {"OSTWCH", "S ", 54.25, 54.75, 53.5, 120900},   {"HAVINS", "S ", 13.125, 13.25, 12.75, 18800},
      {"TIDWKP", "SP", 24.375, 24.5, 24.25, 9100},    {"BRAMCV", "SC", 38.75, 39.0, 38.5, 2800},
      {"FENWHR", "SU", 6.875, 7.0, 6.75, 16200},      {"LARKWT", "SW", 4.25, 4.5, 4.125, 31000},
      {"QUIL04", "B ", 98.75, 9.25, 0, 110},          {"MARW11", "BC", 104.5, 7.0, 0, 50},
      {"GOVN95", "BU", 101.5, 8.45, 0, 0},            {"VESS08", "BM", 96.875, 7.05, 0, 0},
      {"BRMJUL", "O ", 2.75, 2.875, 2.5, 1620},       {"PENGRO", "M ", 14.71, 0, 0, 0},
      {"GLENIN", "MC", 11.5, 0, 0, 0},                {"ASHUT12", "MU", 9.86, 0, 0, 0},
      {"SALTEQ", "ML", 22.58, 0, 0, 0},               {"BRAKBF", "MB", 10.09, 0, 0, 0},
  };
}

bool read_quote_file(const std::string& path, std::vector<SimQuote>& out, std::string* why) {
  std::ifstream in(path);
  if (!in) {
    if (why) *why = path + ": cannot be read";
    return false;
  }
  // Cleared only once the file is open, so an unreadable path leaves the caller's list as it was.
  // A bad line later on leaves the rows read before it in out.
  out.clear();
  std::string line;
  // n counts the skipped lines too, so the number in the message is the one an editor shows.
  for (int n = 1; std::getline(in, line); ++n) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream fields(line);
    SimQuote q;
    std::string type, last;
    if (!(fields >> q.symbol) || q.symbol[0] == '#') continue;
    if (!(fields >> type >> last) || q.symbol.size() > 7 || type.size() > 2) {
      if (why) *why = path + ": line " + std::to_string(n) + " is not SYMBOL TYPE LAST [HIGH LOW VOLUME]";
      return false;
    }
    q.type = type;
    // Filled up to the two characters of the demo types, so "S" becomes "S ". stock_form looks
    // only at the first.
    q.type.resize(2, ' ');
    if (last == "LATER") {
      q.later = true;
    } else {
      q.last = std::atof(last.c_str());
      // Values left off keep their zero. A stock without high and low is then answered by
      // dow_jones_quote with its close alone.
      fields >> q.high >> q.low >> q.volume;
    }
    out.push_back(q);
  }
  return true;
}

// The first entry with the symbol wins, and case matters. The pointer leads into opt_.quotes, so
// it holds only while that list is not changed.
const SimQuote* SimService::find_quote(const std::string& symbol) const {
  if (opt_.unknown_symbols) return nullptr;
  for (const SimQuote& q : opt_.quotes)
    if (q.symbol == symbol) return &q;
  return nullptr;
}

// A Dow Jones request: the query class, then the symbol.  The answer is a
// heading and a line of fixed 10-column fields: symbol, close, open,
// high, low, last, volume; the bond lines give 32nds and the rate.
void SimService::dow_jones_quote(const std::string& line) {
  if (line.empty()) return;
  const char cls = line[0];
  const SimQuote* q = find_quote(trimmed(line.substr(1)));
  // An unknown symbol and an unknown query class get the same answer, so the caller cannot tell
  // them apart.
  if (!q || std::string(",/#-+").find(cls) == std::string::npos) {
    say("\r\nINVALID\r\n");
    return;
  }
  if (q->later) {
    say("\r\nLATER.\r\n");
    return;
  }
  std::string answer;
  if (cls == '#') {
    const double whole = std::floor(q->last);
    char price[32];
    // The digits after the point are 32nds, not decimals: 101.5 has 0.5 * 32 = 16 and prints as
    // "101.16". The two-digit zero fill keeps 1/32 as ".01", apart from 10/32 as ".10".
    std::snprintf(price, sizeof price, "%.0f.%02.0f", whole, std::round((q->last - whole) * 32));
    say("\r\nISSUE     BID       ASKED     YIELD\r\n");
    answer = column(q->symbol) + column(price) + column(price) + number(q->high);
  } else if (cls == '+') {
    say("\r\nFUND      NAV       OFFER     VOL\r\n");
    answer = column(q->symbol) + column(number(q->last)) + number(q->last);
  } else if (cls == '/') {
    say("\r\nBOND      CLOSE                         LAST      VOL\r\n");
    // The 30 blanks stand for the open, high and low columns, so the last price begins at offset
    // 50, as it does in the full stock line.
    answer = column(q->symbol) + column(number(q->last)) + std::string(30, ' ') +
             column(number(q->last)) + number(q->volume);
  } else {
    say("\r\nSTOCK     CLOSE     OPEN      HIGH      LOW       LAST      VOL\r\n");
    // High and low both zero is the sign for a day without trades. The line then ends after the
    // close and is shorter than the heading.
    if (q->high == 0 && q->low == 0)
      answer = column(q->symbol) + number(q->last);  // no trading yet: the close alone
    else
      answer = column(q->symbol) + column(number(q->last)) + column(number(q->last)) +
               column(number(q->high)) + column(number(q->low)) + column(number(q->last)) +
               number(q->volume);
  }
  say(answer + "\r\n");
  if (!opt_.news.empty() && !news_sent_) {
    // The notice comes once per call, after the first answered quote; refused and LATER requests
    // do not use it up. The 0x1e follows the notice, so each answered quote still ends in a single
    // RS.
    news_sent_ = true;
    say("\r\nNEWS: " + opt_.news + "\r\n\x1e");
  } else {
    say("\x1e");
  }
}

// A CompuServe request: the symbol, echoed, then volume, high, the
// day's range and the fall from the high to the last price.
void SimService::compuserve_quote(const std::string& line) {
  // An empty line skips the answer and just brings the prompt again. For BRAMGW the demo quote
  // gives "201500 43.5 1.25 0.375": the range is 43.5 - 42.25 and the fall 43.5 - 43.125.
  if (!line.empty()) {
    say("\r\n" + line + "\r\n");
    const SimQuote* q = find_quote(line);
    if (!q || q->later)
      say("I&Q Issue not found\r\n");
    else if (stock_form(q->type))
      say(number(q->volume) + " " + number(q->high) + " " + number(q->high - q->low) + " " +
          number(q->high - q->last) + "\r\n");
    else  // one price a day
      say(number(q->volume) + " " + number(q->last) + " 0 0\r\n");
  }
  say("Symbol: ");
}

// The Warner answers to the tickers sent: comma lines, the date last.
void SimService::warner_quotes() {
  warner_answered_ = true;
  say("\r\nEND*\r\nQUEUE: " + std::to_string(tickers_.size()) + "\r\nREADY?\r\n");
  // One line per ticker in the order sent, so a caller can match answers by position. BRAMGW gives
  // "BRAMGW,43.125,43.5,42.25,20150,900319", the volume in tens; PENGRO, no stock form, gives
  // "PENGRO,14.71,900319".
  for (const std::string& t : tickers_) {
    const SimQuote* q = find_quote(t);
    if (!q || q->later)
      say(t + ",NA,NA,NA\r\n");
    else if (stock_form(q->type))
      say(t + "," + number(q->last) + "," + number(q->high) + "," + number(q->low) + "," +
          number(std::round(q->volume / 10)) + "," + opt_.date + "\r\n");
    else
      say(t + "," + number(q->last) + "," + opt_.date + "\r\n");
  }
}


// ----------------------------------------------------------- history

namespace {

// Day numbers of the proleptic Gregorian calendar (0: 01/01/1970).
long days_from_civil(int y, int m, int d) {
  // The year is counted from March, which puts the leap day at its end; January and February
  // belong to the year before. For 03/19/1990: era 4, yoe 390, doy 18, doe 142462, and 584388 +
  // 142462 - 719468 = 7382.
  y -= m <= 2;
  // The shift by 399 makes the division round down for negative years, where C++ would cut toward
  // zero.
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The inverse of days_from_civil, with the same March year and 400-year eras of 146097 days. Day
// 7382 gives era 4, doe 142462, yoe 390, doy 18 and mp 0, which is 03/19/1990.
void civil_from_days(long z, int& y, int& m, int& d) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February were counted with the year before, so the calendar year is one more for
  // them.
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

bool all_digits(const std::string& s) {
  if (s.empty()) return false;
  for (const char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// "mm/dd/yy" as a day number (yy below 69 is 20yy, as the system reads it); -1 when it is no date.
long day_of_mdy(const std::string& t) {
  // The fixed length and slash positions let the fields be cut without further bounds checks;
  // "3/19/90" is refused for its length.
  if (t.size() != 8 || t[2] != '/' || t[5] != '/') return -1;
  const std::string mm = t.substr(0, 2), dd = t.substr(3, 2), yy = t.substr(6, 2);
  if (!all_digits(mm) || !all_digits(dd) || !all_digits(yy)) return -1;
  const int m = std::atoi(mm.c_str()), d = std::atoi(dd.c_str());
  if (m < 1 || m > 12 || d < 1 || d > 31) return -1;
  const int y = std::atoi(yy.c_str());
  return days_from_civil(y < 69 ? 2000 + y : 1900 + y, m, d);
}

// "YYMMDD" as a day number; -1 when it is no date.
long day_of_yymmdd(const std::string& t) {
  if (t.size() != 6 || !all_digits(t)) return -1;
  // Only the order of the parts changes: "900319" becomes "03/19/90", so both layouts share one
  // set of checks and one rule for the century.
  return day_of_mdy(t.substr(2, 2) + "/" + t.substr(4, 2) + "/" + t.substr(0, 2));
}

std::string mdy_of_day(long n) {
  int y = 0, m = 0, d = 0;
  civil_from_days(n, y, m, d);
  char text[16];
  // The remainders hold each part to two digits, so the text has the eight characters day_of_mdy
  // asks for.
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", m % 100, d % 100, y % 100);
  return text;
}

// Expects "mm/dd/yy" and checks nothing: "03/19/90" becomes "900319". A text shorter than six
// characters makes substr throw.
std::string yymmdd_of_mdy(const std::string& t) { return t.substr(6, 2) + t.substr(0, 2) + t.substr(3, 2); }

bool weekday(long n) {
  // The remainder of a negative day is negative or zero in C++, so 7 is added before the final
  // remainder. Day 7382 gives (4 + 7 + 4) % 7 = 1, a Monday.
  const long w = ((n % 7) + 7 + 4) % 7;  // 0 Sunday: 01/01/1970 was a Thursday
  return w != 0 && w != 6;
}

double eighths(double v) { return std::round(v * 8.0) / 8.0; }

std::string field(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return s.substr(a, b - a);
}

constexpr int dow_jones_page_days = 20;

}  // namespace

bool read_history_file(const std::string& path, std::vector<SimDay>& out, std::string* why) {
  std::ifstream in(path);
  if (!in) {
    if (why) *why = path + ": cannot be read";
    return false;
  }
  out.clear();
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string first = field(line);
    if (first.empty() || first[0] == '#') continue;
    // Starting with one empty field and adding one at each bar keeps empty fields, so a missing
    // value shows as an empty text and the count stays right.
    std::vector<std::string> f(1);
    for (const char c : line) {
      if (c == '|') f.emplace_back();
      else f.back() += c;
    }
    for (std::string& x : f) x = field(x);
    SimDay d;
    char* end = nullptr;
    // ok also guards the loop below: f[i + 2] is read only when there are exactly six fields.
    bool ok = f.size() == 6 && !f[0].empty() && f[0].size() <= 7 && day_of_mdy(f[1]) >= 0;
    double v[4] = {0, 0, 0, 0};
    for (std::size_t i = 0; ok && i < 4; ++i) {
      v[i] = std::strtod(f[i + 2].c_str(), &end);
      // strtod stops at the first character it cannot use, so requiring the end of the text
      // refuses "12x"; an empty field is caught by its own test.
      ok = !f[i + 2].empty() && end && *end == '\0';
    }
    if (!ok) {
      if (why) *why = path + ": line " + std::to_string(n) + " is not SYMBOL | MM/DD/YY | CLOSE | HIGH | LOW | VOLUME";
      return false;
    }
    d.symbol = f[0];
    d.date = f[1];
    d.close = v[0];
    d.high = v[1];
    d.low = v[2];
    d.volume = v[3];
    out.push_back(d);
  }
  return true;
}

std::vector<SimDay> sim_history(const std::vector<SimQuote>& quotes,
                                const std::vector<SimDay>& history, const std::string& symbol,
                                const std::string& latest) {
  std::vector<SimDay> out;
  for (const SimDay& d : history)
    if (d.symbol == symbol) out.push_back(d);
  // Given days replace the made ones entirely, and they keep the order of the list. The hosts rely
  // on that order being oldest first; nothing here sorts it.
  if (!out.empty()) return out;
  const SimQuote* q = nullptr;
  for (const SimQuote& k : quotes)
    if (k.symbol == symbol) q = &k;
  long day = day_of_yymmdd(latest);
  // No day is made without a usable price and a valid latest date; the empty result is what the
  // hosts report as an unknown symbol.
  if (!q || q->later || q->last <= 0 || day < 0) return out;
  // 300 business days back from the latest, each close a little off the
  // quote's last price by a fixed pattern of eighths.
  std::vector<long> days;
  // The latest day itself counts when it is a weekday, and holidays are not known. From "900319",
  // days[0] is 03/19/90 and days[1] is 03/16/90, over the weekend.
  for (; days.size() < 300; --day)
    if (weekday(day)) days.push_back(day);
  // days was filled newest first, so walking it from the end gives oldest first. The test comes
  // before the decrement takes effect in the body, which lets the unsigned index reach 0 without
  // wrapping.
  for (std::size_t i = days.size(); i-- > 0;) {
    // The remainder runs from 0 to 12, so the step lies between -6/8 and +6/8. It must be signed
    // before 6 is taken off. For BRAMGW at i = 0 the close is 43.125 - 0.75 = 42.375.
    const double step = static_cast<double>(static_cast<long>(i * 7 % 13) - 6) / 8.0;
    SimDay d;
    d.symbol = symbol;
    d.date = mdy_of_day(days[i]);
    // The floor of an eighth keeps low-priced securities above zero when the step is larger than
    // the price.
    d.close = std::max(eighths(q->last + step), 0.125);
    d.high = d.close + 0.25;
    d.low = std::max(d.close - 0.25, 0.125);
    // The factor goes through 0.5, 0.75, 1, 1.25 and 1.5, so BRAMGW's newest day has 201500 * 0.5
    // = 100750.
    d.volume = q->volume > 0 ? std::round(q->volume * (0.5 + static_cast<double>(i % 5) / 4.0)) : 0;
    out.push_back(d);
  }
  return out;
}

std::vector<SimDay> SimService::days_of(const std::string& symbol) const {
  // Tested before the history is searched, so the mode hides symbols with given days as well as
  // those with only a quote.
  if (opt_.unknown_symbols) return {};
  return sim_history(opt_.quotes, opt_.history, symbol, opt_.date);
}

// Every history line of the three hosts goes through here, so the break counts days over the whole
// call and not per request. On false the caller must return without its closing text, or the break
// would look like a complete answer.
bool SimService::send_day(const std::string& text) {
  if (hang_up_when_sent_) return false;
  if (opt_.break_after_days >= 0 && days_sent_ >= opt_.break_after_days) {
    // closed_ would report the line as dropped at once. This flag makes closed() wait until out_
    // is empty, so with break_after_days 5 the five days already queued still reach the caller.
    hang_up_when_sent_ = true;  // the line drops once what was said has gone
    return false;
  }
  ++days_sent_;
  say(text);
  return true;
}

// A Dow Jones history page: "SYMBOL Pn".  The days newest first, twenty a
// page, under a heading (the averages have no volume); a page beyond the
// history or an unknown symbol: "INVALID"; the page ends with RS.
void SimService::dow_jones_page(const std::string& line) {
  // The last " P" is taken, and all that follows must be digits. "BRAMGW P2" splits into the
  // symbol "BRAMGW" and page 2.
  const std::size_t space = line.rfind(" P");
  const std::string page_text = space == std::string::npos ? "" : line.substr(space + 2);
  if (space == std::string::npos || !all_digits(page_text)) {
    say("\r\nINVALID REQUEST\r\n");
    return;
  }
  const std::vector<SimDay> days = days_of(field(line.substr(0, space)));
  const long page = std::atol(page_text.c_str());
  const long first = (page - 1) * dow_jones_page_days;  // from the newest
  if (days.empty()) {
    say("\r\nINVALID SYMBOL\r\n");
    return;
  }
  // With 300 days, page 15 starts at 280 and is the last; page 16 starts at 300 and is refused.
  // Page 0 would start at -20, so it is tested by itself.
  if (page < 1 || first >= static_cast<long>(days.size())) {
    say("\r\nINVALID PAGE\r\n");
    return;
  }
  const bool averages = dj_history_ == HistoryMode::averages;
  say(averages ? "\r\nDATE      HIGH      LOW       CLOSE\r\n"
               : "\r\nDATE      HIGH      LOW       CLOSE     VOL\r\n");
  for (long i = first; i < first + dow_jones_page_days && i < static_cast<long>(days.size()); ++i) {
    // days is oldest first, so the index counts back from the end. Page 2 of 300 days covers i =
    // 20 to 39, which is days[279] down to days[260].
    const SimDay& d = days[days.size() - 1 - static_cast<std::size_t>(i)];
    std::string text = column(d.date) + column(number(d.high)) + column(number(d.low));
    text += averages ? number(d.close) : column(number(d.close)) + number(d.volume);
    if (!send_day(text + "\r\n")) return;
  }
  say("\x1e");
}

// A CompuServe history request: "SYMBOL,d,FROM,TO" with the dates as
// YYMMDD.  Echoed, then a line a day oldest first: date (YYMMDD), volume,
// high, low, close; "I&Q" for what cannot be answered; then the prompt.
void SimService::compuserve_history(const std::string& line) {
  if (line.empty()) {
    say("\r\nSymbol: ");
    return;
  }
  say("\r\n" + line + "\r\n");
  std::vector<std::string> f(1);
  for (const char c : line) {
    if (c == ',') f.emplace_back();
    else f.back() += c;
  }
  // The date fields may be read only when there are four; otherwise -1 leads into the refusal
  // below.
  const long from = f.size() == 4 ? day_of_yymmdd(f[2]) : -1;
  const long to = f.size() == 4 ? day_of_yymmdd(f[3]) : -1;
  if (f.size() != 4 || f[1] != "d" || from < 0 || to < 0) {
    say("I&Q Invalid request\r\nSymbol: ");
    return;
  }
  const std::vector<SimDay> days = days_of(f[0]);
  if (days.empty()) {
    say("I&Q Issue not found\r\nSymbol: ");
    return;
  }
  for (const SimDay& d : days) {
    const long n = day_of_mdy(d.date);
    // Both ends of the range belong to it. When no day falls inside, the caller gets the echo and
    // then just the prompt.
    if (n < from || n > to) continue;
    if (!send_day(yymmdd_of_mdy(d.date) + " " + number(d.volume) + " " + number(d.high) + " " +
                  number(d.low) + " " + number(d.close) + "\r\n"))
      return;
  }
  say("Symbol: ");
}

// The Warner history: for each ticker its days of the range oldest first
// in the quote layout (volume in tens, the date last), then the end line.
void SimService::warner_history() {
  // Set before sending, so a download cut short by the break is not started again by another empty
  // line.
  warner_answered_ = true;
  say("\r\nEND*\r\nQUEUE: " + std::to_string(tickers_.size()) + "\r\nREADY?\r\n");
  const long from = day_of_yymmdd(wn_from_);
  const long to = day_of_yymmdd(wn_to_);
  for (const std::string& t : tickers_) {
    const std::vector<SimDay> days = days_of(t);
    if (days.empty()) {
      say(t + ",NA,NA,NA\r\n");
      // An unknown ticker does not end the download; the remaining ones still follow.
      continue;
    }
    for (const SimDay& d : days) {
      const long n = day_of_mdy(d.date);
      if (n < from || n > to) continue;
      if (!send_day(t + "," + number(d.close) + "," + number(d.high) + "," + number(d.low) + "," +
                    number(std::round(d.volume / 10)) + "," + yymmdd_of_mdy(d.date) + "\r\n"))
        return;
    }
  }
  say("DOWNLOAD COMPLETE\r\n");
}

// ------------------------------------------------------------- TCP

struct SimServer::Call {
  // Owned by the Call and closed by its destructor, so a call must not be copied: two owners would
  // close the same descriptor. calls_ therefore holds pointers, and erasing an entry hangs up.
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
    // Lets a restarted service bind its port again while connections of the former run are still
    // in TIME_WAIT.
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // Base 5000 gives 5000, 5001 and 5002 in the order of Network. With 0 the system picks each
    // port separately, so the three need not be neighbours.
    a.sin_port = htons(static_cast<std::uint16_t>(base_port == 0 ? 0 : base_port + i));
    if (fd < 0 || ::inet_pton(AF_INET, host.c_str(), &a.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 4) != 0) {
      why_ = host + ": " + std::strerror(errno);
      if (fd >= 0) ::close(fd);
      // Listeners opened in earlier rounds stay in listen_fd_ for the destructor to close. ok_
      // stays false, so serve does nothing.
      return;
    }
    // The port is read back from the socket, since with port 0 the real number exists only after
    // bind.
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
  // The three listeners come first, so the index of a listener in fds is also its index in
  // listen_fd_ and its Network value.
  for (const int fd : listen_fd_) fds.push_back(pollfd{fd, POLLIN, 0});
  // POLLOUT is asked for only with bytes waiting. An idle socket is nearly always writable, and
  // poll would then return at once in every round.
  for (const auto& c : calls_)
    fds.push_back(pollfd{c->fd, static_cast<short>(POLLIN | (c->pending.empty() ? 0 : POLLOUT)), 0});
  ::poll(fds.data(), fds.size(), timeout_ms);
  for (int i = 0; i < 3; ++i) {
    if ((fds[static_cast<std::size_t>(i)].revents & POLLIN) == 0) continue;
    const int fd = ::accept4(listen_fd_[i], nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    // The new call is served in the loop below in this same round, so its greeting goes out
    // without waiting for another poll. Nothing limits the calls per port; a second one is served
    // beside the first.
    if (fd >= 0) calls_.push_back(std::make_unique<Call>(fd, static_cast<Network>(i), opt_));
  }
  int ended = 0;
  for (std::size_t i = 0; i < calls_.size();) {
    Call& c = *calls_[i];
    char buf[1024];
    bool gone = false;
    // Each call is read whether or not poll reported it, which works because the sockets do not
    // block. Reading goes on until recv has nothing more, and that ends the loop with EAGAIN.
    while (true) {
      const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
      if (n > 0) {
        c.service.receive(std::string_view(buf, static_cast<std::size_t>(n)));
        continue;
      }
      // 0 means the caller has closed its side. The three errors listed only mean nothing to read
      // now, so the call stays.
      if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) gone = true;
      break;
    }
    // The limit keeps pending below 131072 bytes when the caller reads slowly, as in the flood.
    // Fetching before the closing test matters too: closed() after a history break turns true only
    // once out_ has been emptied.
    if (c.pending.size() < 65536) c.pending += c.service.transmit(0, 65536);
    while (!c.pending.empty()) {
      // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE
      // would end the whole process.
      const ssize_t n = ::send(c.fd, c.pending.data(), c.pending.size(), MSG_NOSIGNAL);
      if (n <= 0) break;
      // send may take only part, so just the accepted bytes are removed and the rest waits for a
      // later round.
      c.pending.erase(0, static_cast<std::size_t>(n));
    }
    // When the caller has gone, pending bytes are dropped, as nobody can read them. When the
    // service hangs up, the call stays until they are sent, so the last answer is not lost.
    if (gone || (c.service.closed() && c.pending.empty())) {
      // Erasing moves the next call to index i, so i is not advanced here. The reference c is dead
      // from this line on.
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
