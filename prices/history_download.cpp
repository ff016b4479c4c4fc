// The history downloads: the day parsers and the dialogue of each service
// (see history_download.h).
#include "prices/history_download.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "core/numbers.h"
#include "core/price_record.h"
#include "core/text.h"
#include "online/logon.h"
#include "online/modem.h"
#include "online/quotes.h"
#include "online/sessions.h"
#include "online/settings_screen.h"
#include "ui/texts.h"

namespace orx {
namespace {

// A session that stopped short: the list from this entry was not done.
constexpr std::size_t ran_through = static_cast<std::size_t>(-1);
// The Dow Jones pages asked for at most per entry (twenty days a page).
constexpr int max_pages = 30;
// Lines taken beyond the days an answer can hold before the answer counts
// as broken: a far end sending lines without end cannot keep a session.
constexpr int spare_lines = 40;
// The reading loop tests with >, so 61 answers of a page are taken before the session is given up.
constexpr int dow_jones_page_lines = 20 + spare_lines;

std::string without_line_ends(std::string_view text) {
  std::string out;
  for (const char c : text)
    if (c != '\r' && c != '\n') out += c;
  return out;
}

// Splits at blanks, tabs, CR and LF. A run of them gives no empty word, so the parsers can count
// columns whatever the padding.
std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  std::string w;
  for (const char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      if (!w.empty()) out.push_back(w);
      w.clear();
    } else {
      w += c;
    }
  }
  if (!w.empty()) out.push_back(w);
  return out;
}

// A plain decimal number that is the whole word and could be a price or a
// volume.
std::optional<float> value_of(const std::string& word) {
  char* end = nullptr;
  const double v = std::strtod(word.c_str(), &end);
  // An empty word needs its own test, since strtod gives 0 for it and leaves `end` on the
  // terminator. "12x" stops at the x, a NaN or infinity fails isfinite, and a number below zero is
  // refused.
  if (word.empty() || !end || *end != '\0' || !std::isfinite(v) || v < 0 || v >= 1e12)
    return std::nullopt;
  return static_cast<float>(v);
}

// A close of zero marks a line without a price; high, low and volume may be zero.
bool is_day(const DownloadedDay& d) { return d.values.close > 0; }

}  // namespace

long history_date_number(std::string_view date) {
  const std::optional<DateParts> p = parse_date_text(date);
  if (!p || date.size() != 8) return 0;
  // 03/15/94 gives 94 * 10000 + 3 * 100 + 15 = 940315.
  return static_cast<long>(p->year % 100) * 10000 + p->month * 100 + p->day;
}

std::optional<std::string> history_date_of_number(std::string_view digits) {
  if (digits.size() != 6) return std::nullopt;
  for (const char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  const std::string d(digits);
  // "940315" splits into 94, 03 and 15 and becomes "03/15/94". Six digits need not make a date, so
  // the text is checked before it is returned.
  const std::string text = d.substr(2, 2) + "/" + d.substr(4, 2) + "/" + d.substr(0, 2);
  if (!is_valid_date_text(text)) return std::nullopt;
  return text;
}

std::optional<DownloadedDay> parse_dow_jones_day(std::string_view line, bool with_volume) {
  const std::vector<std::string> w = words(line);
  // The count is tested first, so w[0] exists when its size is read. A line with a volume under a
  // heading without one, or the reverse, is refused.
  if (w.size() != (with_volume ? 5u : 4u) || w[0].size() != 8 || !is_valid_date_text(w[0]))
    return std::nullopt;
  DownloadedDay d;
  d.date = w[0];
  std::array<std::optional<float>, 4> v{value_of(w[1]), value_of(w[2]), value_of(w[3]),
                                        with_volume ? value_of(w[4]) : std::optional<float>(0.0f)};
  for (const auto& x : v)
    if (!x) return std::nullopt;
  // HistoryDay takes close, high, low, volume while the line gives high, low, close, volume:
  // "03/15/94 51 49.5 50.25 12000" has its close in v[2]. Without a volume column v[3] is the 0
  // put in above.
  d.values = HistoryDay{*v[2], *v[0], *v[1], *v[3]};
  if (!is_day(d)) return std::nullopt;
  return d;
}

std::optional<DownloadedDay> parse_compuserve_day(std::string_view line) {
  const std::vector<std::string> w = words(line);
  if (w.size() != 5) return std::nullopt;
  const std::optional<std::string> date = history_date_of_number(w[0]);
  if (!date) return std::nullopt;
  DownloadedDay d;
  d.date = *date;
  std::array<std::optional<float>, 4> v{value_of(w[1]), value_of(w[2]), value_of(w[3]),
                                        value_of(w[4])};
  for (const auto& x : v)
    if (!x) return std::nullopt;
  // The volume stands first here: "940315 12000 51 49.5 50.25" has its volume in v[0] and its
  // close in v[3].
  d.values = HistoryDay{*v[3], *v[1], *v[2], *v[0]};
  if (!is_day(d)) return std::nullopt;
  return d;
}

std::optional<DownloadedDay> parse_warner_day(int type_index, std::string_view line) {
  Quote q;
  // The quotes' own parser reads the line; what is left here is to repack its fields and to refuse
  // a day without a valid date or a close.
  if (parse_warner(type_index, line, q) != 0) return std::nullopt;
  DownloadedDay d;
  d.date = q.date;
  d.values = HistoryDay{q.last, q.high, q.low, q.volume};
  if (!is_valid_date_text(d.date) || !is_day(d)) return std::nullopt;
  return d;
}

// ------------------------------------------------------- the session

namespace {

// The Warner range confirmed and the collection started (units run: 11, 26).
const std::array<ScriptUnit, 12> warner_date_script = {{
    0, "\r",
    1, 1, "?", "?", 35, 250,
    2, "Sending date...", 0,
    -1,
}};
const std::array<ScriptUnit, 27> warner_history_collection = {{
    0, "\r\r\r",
    2, "Waiting for proper response...", 0,
    1, 1, "END*", "\r\n", 120, 250,
    1, 1, "UE:", "\r\n", 30, 250,
    1, 1, "?", "?", 60, 250,
    2, "Retrieving data...", 0,
    -1,
}};
// The count given to run_service_script, 22, is the number of units before the closing -1. A step
// added here changes both the array size and that count.
const std::array<ScriptUnit, 23> compuserve_history_entry = {{
    2, "More online protocols...", 0,
    1, 1, "!", "!", 30, 250,
    0, "GO MQINT\r",
    1, 1, "face:", ":", 30, 250,
    0, "200\r",
    2, "Retrieving data...", 0,
    -1,
}};

// An index i means the same entry in `entries`, `requests`, `stored_of` and `reported`, so the
// list must not grow, shrink or be reordered during a session. `entries` refers to the caller's
// own list, which has to outlive this object.
struct Download {
  System& s;
  QuoteSession q;
  std::vector<HistoryEntry>& entries;
  std::vector<QuoteRequest> requests;
  std::string from, to;
  long from_number = 0, to_number = 0;
  int range_days = 0;  // business days from `from` to `to`
  int port = 0;
  int stored = 0;
  int failed = 0;
  std::vector<int> stored_of;     // per entry: days stored
  std::vector<bool> reported;     // per entry: a line about it is in DOWNLOAD.MSG

  Download(System& sys, std::vector<HistoryEntry>& e, const std::string& f, const std::string& t)
      : s(sys), entries(e), from(f), to(t) {}

  std::string symbol(std::size_t i) const { return history_symbol(entries[i].rec); }

  // Stores a delivered day of entry i when it lies in the range.
  void store(std::size_t i, const DownloadedDay& d) {
    // Both ends belong to the range. Dow Jones answers in whole pages, so days outside it do
    // arrive and are dropped here uncounted. The keys are compared because mm/dd/yy text does not
    // sort by time.
    if (date_key(d.date) < date_key(from) || date_key(d.date) > date_key(to)) return;
    // 0 counts as stored and a negative result as failed; a positive one counts as neither. The
    // session goes on in each case.
    const int r = store_history_day(s, entries[i], d.date, d.values);
    if (r == 0) {
      ++stored;
      ++stored_of[i];
    } else if (r < 0) {
      ++failed;
    }
  }
  void answer_line(std::size_t i, std::string_view received) {
    write_answer_line(s, q, symbol(i), received);
    reported[i] = true;
  }
  void not_recognized(std::size_t i) {
    write_not_recognized_line(s, q, symbol(i));
    reported[i] = true;
  }
  // After the entry's answer: a line when the range gave nothing.
  void finish(std::size_t i) {
    // Days that store dropped or could not write do not raise stored_of, so an entry that got
    // nothing else still gets this line, unless another line about it was written.
    if (stored_of[i] == 0 && !reported[i]) write_no_data_line(s, q, symbol(i));
  }
};

bool blank(std::string_view text) { return text.find_first_not_of(" \r\n") == std::string_view::npos; }

void discard_waiting(System& s, int port) {
  // Left-over characters could be taken for the answer to the next request. A negative get_byte
  // ends the loop even if the count stays above zero.
  while (s.pc.serial.rx_count(port) > 0)
    if (s.pc.serial.get_byte(port) < 0) break;
}

// "//HQ\r" or "//DJA\r" until "QUERY": twice at most.
int enter_dow_jones_history(System& s, int port, bool averages) {
  std::string buffer;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (attempt > 0) s.pc.beep();
    discard_waiting(s, port);
    send_text(s, port, averages ? "//DJA\r" : "//HQ\r");
    const std::string_view patterns[] = {"QUERY", "FORMAT"};
    const int r = await_response(s, port, buffer, patterns, "\r\n", 30, 250);
    if (r == 0) return 0;
    // -2 gives up at once; "FORMAT" or another failure uses up one of the two attempts.
    if (r == -2) return -1;
  }
  s.pc.beep();
  return -1;
}

std::size_t dow_jones_download(Download& d) {
  System& s = d.s;
  std::string buffer;
  // -1 equals neither kind, so the first entry sends its "//" command; a later entry sends one
  // again when its kind differs from that of the entry before.
  int mode = -1;  // 0 securities, 1 the market index
  show_status(s, "Retrieving data...", 0);
  for (std::size_t i = 0; i < d.entries.size(); ++i) {
    const int wanted = history_type(d.entries[i].rec) == "OI" ? 1 : 0;
    if (wanted != mode) {
      if (enter_dow_jones_history(s, d.port, wanted == 1) != 0) return i;
      mode = wanted;
    }
    const std::string sym = trimmed(d.symbol(i));
    for (int page = 1; page <= max_pages; ++page) {
      discard_waiting(s, d.port);
      char request[40];
      std::snprintf(request, sizeof request, "%s P%d\r", sym.c_str(), page);
      send_text(s, d.port, request);
      const std::string_view headings[] = {"VOL", "LOW", "INVALID"};
      const int h = await_response(s, d.port, buffer, headings, "\r\n", 30, 250);
      if (h < 0) return i;
      if (h == 2) {
        // On a later page "INVALID" just ends the paging, and finish decides whether a no-data
        // line is due.
        if (page == 1) d.not_recognized(i);
        break;
      }
      int days = 0;
      std::string oldest;
      for (int lines = 0;; ++lines) {
        // Blank and unreadable lines count too. Returning i puts this entry and those after it
        // among the not processed.
        if (lines > dow_jones_page_lines) return i;
        const std::string_view ends[] = {"\x1e", "\r\n"};
        const int r = await_response(s, d.port, buffer, ends, "\x1e", 30, 250);
        if (r < 0) return i;
        if (r == 0) break;
        if (blank(buffer)) continue;
        const std::optional<DownloadedDay> day = parse_dow_jones_day(buffer, h == 0);
        if (!day) {
          d.answer_line(i, buffer);
          continue;
        }
        ++days;
        // Days come newest first, so the last one read is the oldest of the page.
        oldest = day->date;
        d.store(i, *day);
      }
      // Equality ends the paging too, as nothing older than the start is wanted: at twenty days a
      // page, a range of 45 business days up to the newest day takes three pages. A page without a
      // day also ends it.
      if (days == 0 || date_key(oldest) <= date_key(d.from)) break;
    }
    d.finish(i);
  }
  return ran_through;
}

std::size_t compuserve_download(Download& d) {
  System& s = d.s;
  if (run_service_script(s, d.port, compuserve_history_entry, 22) != 0) return 0;
  std::string buffer;
  const std::string_view prompt[] = {":"};
  // Takes the first prompt. The loop of each entry then reads up to the next prompt, so a request
  // goes out when the service is waiting for one.
  if (await_response(s, d.port, buffer, prompt, ":", 30, 250) < 0) return 0;
  for (std::size_t i = 0; i < d.entries.size(); ++i) {
    const std::string sym = trimmed(d.symbol(i));
    char request[64];
    std::snprintf(request, sizeof request, "%s,d,%ld,%ld\r", sym.c_str(), d.from_number,
                  d.to_number);
    send_text(s, d.port, request);
    const std::string echo = sym + ",";
    for (int lines = 0;; ++lines) {
      if (lines > d.range_days + spare_lines) return i;
      const std::string_view ends[] = {":", "\r\n"};
      const int r = await_response(s, d.port, buffer, ends, ":", 30, 250);
      if (r < 0) return i;
      if (r == 0) break;
      const std::string line = trimmed(without_line_ends(buffer));
      // The echoed request begins with the symbol and a comma; without this test it would be
      // logged as an answer that cannot be used.
      if (line.empty() || line.rfind(echo, 0) == 0) continue;
      const std::optional<DownloadedDay> day =
          line.find("I&Q") == std::string::npos ? parse_compuserve_day(line) : std::nullopt;
      if (day) d.store(i, *day);
      else d.answer_line(i, line);
    }
    d.finish(i);
  }
  return ran_through;
}

std::size_t warner_download(Download& d) {
  System& s = d.s;
  show_status(s, screen_string(s, online_string::selecting_library), 0);
  send_text(s, d.port, "WARNERC.FINLIB\r");
  show_status(s, "Setting download parameters...", 0);
  char range[40];
  std::snprintf(range, sizeof range, "%ld,%ld,d\r", d.from_number, d.to_number);
  send_text(s, d.port, range);
  const auto steps = warner_item_selection(60);
  if (run_network_login(s, d.port, steps, false) != 0) return 0;
  show_status(s, "Sending tickers...", 0);
  // The symbols go out together before an answer is read, so the lines that come back have to be
  // matched to the entries by symbol.
  for (std::size_t i = 0; i < d.entries.size(); ++i)
    send_text(s, d.port, trimmed(d.symbol(i)) + "\r");
  if (run_service_script(s, d.port, warner_date_script, 11) != 0) return 0;
  if (run_service_script(s, d.port, warner_history_collection, 26) != 0) return 0;
  std::string buffer;
  std::size_t current = 0;  // the entry the latest line was about
  bool first = true;
  // One line a day and one more for each entry, plus the slack: 3 entries over 10 days allow 3 *
  // 11 + 40 = 73.
  const long most_lines = static_cast<long>(d.entries.size()) * (d.range_days + 1) + spare_lines;
  for (long lines = 0;; ++lines) {
    // The entry of the latest matched line counts as not done, since more of its days may have
    // been due.
    if (lines > most_lines) return current;
    const std::string_view ends[] = {"DOWNLOAD COMPLETE", "\r\n"};
    const int r = await_response(s, d.port, buffer, ends, "\r\n", first ? 120 : 30, 250);
    first = false;
    if (r < 0) return current;
    if (r == 0) break;
    const std::string line = without_line_ends(buffer);
    if (blank(line)) continue;
    // Without a comma find gives npos and the whole line is taken as the symbol.
    const std::string sym = trimmed(line.substr(0, line.find(',')));
    std::size_t i = 0;
    while (i < d.entries.size() && trimmed(d.symbol(i)) != sym) ++i;
    if (i == d.entries.size()) continue;  // not an answer line
    current = i;
    if (line.find("NA,NA,NA") != std::string::npos) {
      d.not_recognized(i);
      continue;
    }
    // The type decides how parse_warner reads the line, so the entry has to be found first.
    const int type_index = security_type_index(history_type(d.entries[i].rec));
    const std::optional<DownloadedDay> day = parse_warner_day(type_index, line);
    if (day) d.store(i, *day);
    else d.answer_line(i, line);
  }
  return ran_through;
}

}  // namespace

DownloadResult history_download_session(System& s, int service, std::vector<HistoryEntry>& entries,
                                        const std::string& from, const std::string& to) {
  DownloadResult result;
  if (service < 0 || service >= service_count) return result;
  if (ask_missing_password(s, service) != 0) return result;
  // download_history tests this flag after the session to decide whether to show the messages, so
  // a value from an earlier session must not remain.
  s.online.news = false;
  Download d(s, entries, from, to);
  d.from_number = history_date_number(from);
  d.to_number = history_date_number(to);
  // Never less than 1: a count that fails or is negative is taken as 0, which keeps the line
  // limits of the dialogues usable.
  d.range_days = std::max(0, business_days_between(from, to).value_or(0)) + 1;
  d.stored_of.assign(entries.size(), 0);
  d.reported.assign(entries.size(), false);
  for (const HistoryEntry& e : entries)
    d.requests.push_back(make_quote_request(history_symbol(e.rec), history_type(e.rec)));
  set_file_name(d.q.messages, "", download_file_name(s));
  // Without the message file nothing is dialled, and the result keeps its -1 for never connected.
  if (open_create(s, d.q.messages, false) != 0) return result;
  const ServiceSettings& v = s.online.services[static_cast<std::size_t>(service)];
  s.online.dial_method = v.choice(ServiceSettings::dial_method);
  s.online.network = v.choice(ServiceSettings::network);
  s.online.port = v.choice(ServiceSettings::port);
  s.online.speed = v.choice(ServiceSettings::speed);
  d.port = s.online.port;
  bool connected = false;
  bool completed = false;
  if (dial_service(s, service, d.port) == 0) {
    // Set before the logon, so a failed logon still ends as connected but not completed.
    connected = true;
    if (logon_only(s, service, d.port) == 0) {
      std::size_t stopped = ran_through;
      switch (service) {
        case 0: stopped = dow_jones_download(d); break;
        case 1: stopped = compuserve_download(d); break;
        default: stopped = warner_download(d); break;
      }
      if (stopped == ran_through) completed = true;
      else write_not_processed(s, d.q, d.requests, stopped);
    }
  }
  // A failed store does not make the session incomplete; the failures are told here as one total.
  if (d.failed > 0) {
    char text[80];
    std::snprintf(text, sizeof text, "%d days could not be stored in HISTORY.PRC", d.failed);
    write_download_line(s, d.q, text);
  }
  // Reached after a failed dial as well, then with both flags false.
  result.session = finish_quote_session(s, d.q, d.port, connected, completed);
  result.days_stored = d.stored;
  return result;
}

}  // namespace orx
