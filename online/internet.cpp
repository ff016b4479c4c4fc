// The internet quote source: the request URLs and the session.
#include "online/internet.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "core/files.h"
#include "core/text.h"
#include "online/modem.h"
#include "platform/secret.h"
#include "prices/price_import.h"
#include "ui/screen.h"
#include "ui/texts.h"
#include "ui/window.h"

namespace orx {
namespace {

// Runs of blanks and tabs count as one separator, so no empty word is ever returned and blank text
// gives an empty list.
std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> out;
  std::string w;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      if (!w.empty()) out.push_back(std::move(w));
      // The string was moved from, which leaves its content unspecified; clearing it gives the
      // next word a known empty start.
      w.clear();
    } else {
      w += c;
    }
  }
  if (!w.empty()) out.push_back(std::move(w));
  return out;
}

}  // namespace

// ------------------------------------------------------------ the URLs

std::string url_template_problem(std::string_view t) {
  // The closing brace keeps the two apart: "{symbol}" is not found inside "{symbols}" or
  // "{symbols+}".
  const bool one = t.find("{symbol}") != std::string_view::npos;
  const bool many = t.find("{symbols}") != std::string_view::npos || t.find("{symbols+}") != std::string_view::npos;
  // Tested first because the host search further down relies on "://" being there.
  if (!is_web_url(t)) return "it is not an http:// or https:// address";
  if (!one && !many) return "it holds no {symbols} or {symbol}";
  // quote_urls fills in only {symbol} when that one is present, so the other placeholder would be
  // sent unreplaced.
  if (one && many) return "it holds both {symbols} and {symbol}";
  // The symbols never choose the host: they stand in the path or the query.
  const std::size_t host = t.find("://") + 3;
  // The host ends at the first slash, question mark or hash sign, or at the end of the template
  // when there is none. An opening brace in that stretch refuses the template.
  const std::size_t path = t.find_first_of("/?#", host);
  if (t.substr(host, path == std::string_view::npos ? t.npos : path - host).find('{') != std::string_view::npos)
    return "the symbols stand in the host name";
  return {};
}

std::string suffixes_problem(std::string_view text) {
  for (const std::string& w : words_of(text)) {
    const std::size_t eq = w.find('=');
    // The '=' must stand at position 1 or 2, so the type before it has one or two characters.
    // "AB=.X" passes; "=.X", "ABC=.X" and "ABX" do not.
    if (eq == std::string::npos || eq == 0 || eq > 2) return "\"" + w + "\" is not TYPE=SUFFIX";
    // A suffix is accepted when encoding leaves it unchanged, which ties the allowed characters to
    // url_encoded. An empty suffix, as in "AB=", passes.
    if (url_encoded(w.substr(eq + 1)) != w.substr(eq + 1)) return "\"" + w + "\": a suffix of letters, digits and -._~ only";
  }
  return {};
}

// The whole trimmed text must be one number. "30s" fails on the leftover character, a number too
// large for int fails through ec, and 0, -5 and 601 fail the range test.
std::optional<int> timeout_seconds(std::string_view text) {
  const std::string t = trimmed(text);
  int v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || ec != std::errc{} || end != t.data() + t.size()) return std::nullopt;
  if (v < 1 || v > internet_timeout_max_s) return std::nullopt;
  return v;
}

// An exact type match returns at once, so the first such word wins. A "*" word is only remembered,
// since an exact match may still follow, and the last one counts. With "*=.A XY=.B", type xy gets
// ".B" and type ZZ gets ".A"; "XY=" would give XY no suffix in spite of the "*".
std::string suffix_for(std::string_view suffixes, std::string_view type_code) {
  const std::string code = upper(trimmed(type_code));
  std::string any;
  for (const std::string& w : words_of(suffixes)) {
    const std::size_t eq = w.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = upper(w.substr(0, eq));
    if (key == code) return w.substr(eq + 1);
    if (key == "*") any = w.substr(eq + 1);
  }
  return any;
}

std::string url_encoded(std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  // The bytes are taken as unsigned so that the shift and mask give table positions 0 to 15 for
  // values above 127 too. '&' is 0x26 and becomes "%26".
  for (unsigned char c : text) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

namespace {

// Guards type_code_of and source_symbol, which use type_index as an array index unchecked.
// Requests failing this test are never put in a URL.
bool askable_request(const QuoteRequest& r) {
  return r.type_index >= 0 && r.type_index < static_cast<int>(security_type_codes.size()) &&
         !trimmed(r.symbol).empty();
}

std::string type_code_of(const QuoteRequest& r) {
  return std::string(security_type_codes[static_cast<std::size_t>(r.type_index)]);
}

// The symbol as the source is asked for it: trimmed, with its suffix.
std::string source_symbol(const InternetSettings& v, const QuoteRequest& r) {
  return trimmed(r.symbol) + suffix_for(v.suffixes, type_code_of(r));
}

std::string replaced(std::string text, std::string_view what, std::string_view with) {
  // The search goes on behind the inserted text, so a replacement that contained the placeholder
  // could not loop forever.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

}  // namespace

// Builds either one URL per security or a single URL for the whole list, depending on the
// placeholder. In both cases asks holds positions in the caller's list, not a count of the
// securities asked, because skipped entries leave gaps.
std::vector<QuoteUrl> quote_urls(const InternetSettings& v, std::span<const QuoteRequest> list,
                                 std::string* problem) {
  std::vector<QuoteUrl> out;
  if (const std::string why = url_template_problem(v.url_template); !why.empty()) {
    if (problem != nullptr) *problem = why;
    return out;
  }
  const bool one_each = v.url_template.find("{symbol}") != std::string::npos;
  QuoteUrl all;
  std::string commas, pluses;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!askable_request(list[i])) continue;
    const std::string sym = url_encoded(source_symbol(v, list[i]));
    if (one_each) {
      out.push_back({replaced(v.url_template, "{symbol}", sym), {i}});
      continue;
    }
    // Both joined forms are kept because a template may hold {symbols} and {symbols+} together.
    // The separators are added after encoding: "AB" and "C&D" give "AB,C%26D", and a comma inside
    // a symbol would arrive as %2C.
    commas += (commas.empty() ? "" : ",") + sym;
    pluses += (pluses.empty() ? "" : "+") + sym;
    all.asks.push_back(i);
  }
  // With no askable security there is no request at all, rather than one with an empty symbol
  // list.
  if (!one_each && !all.asks.empty()) {
    all.url = replaced(replaced(v.url_template, "{symbols}", commas), "{symbols+}", pluses);
    out.push_back(std::move(all));
  }
  return out;
}

// ---------------------------------------------------------- the session

namespace {

// Accepts line ends with or without a carriage return. Empty lines in the middle are kept, so a
// line's place in the list matches its place in the answer; a final newline adds no extra line.
std::vector<std::string> body_lines(std::string_view body) {
  std::vector<std::string> out;
  std::size_t from = 0;
  while (from < body.size()) {
    std::size_t end = body.find('\n', from);
    if (end == std::string_view::npos) end = body.size();
    std::string l(body.substr(from, end - from));
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(std::move(l));
    from = end + 1;
  }
  return out;
}

// Used for the progress window only. Without "://" the text is taken to begin with the host.
std::string host_of(std::string_view url) {
  const std::size_t sep = url.find("://");
  const std::size_t from = sep == std::string_view::npos ? 0 : sep + 3;
  const std::size_t end = url.find_first_of("/?#", from);
  return std::string(url.substr(from, end == std::string_view::npos ? url.npos : end - from));
}

// Which asked position a row's symbol answers: the symbol as asked
// (suffix and all) or the security's own symbol.  npos when none.
std::size_t position_of(const InternetSettings& v, std::span<const QuoteRequest> list,
                        const std::vector<std::size_t>& asks, std::string_view row_symbol) {
  const std::string row = upper(trimmed(row_symbol));
  // The comparison ignores case and the first match wins, so when two asked positions share a
  // symbol the row goes to the earlier one.
  for (std::size_t i : asks) {
    const std::string asked = upper(source_symbol(v, list[i]));
    if (row == asked || row == upper(trimmed(list[i].symbol))) return i;
  }
  return std::string::npos;
}

// Collected over all requests of one session. latest must already have the size of the list when
// take_answer runs, since it is indexed by list position.
struct Answers {
  std::vector<std::optional<ImportedPrice>> latest;  // per list position
  std::vector<SkippedLine> skipped;                   // rows that could not be read
};

// What a request's answer came to: "" when it held quotes, else the line
// for DOWNLOAD.MSG.  *stop: the rest of the requests are not tried.
std::string take_answer(System& s, const HttpResult& res, const QuoteUrl& u, std::span<const QuoteRequest> list,
                        Answers& a, bool& answered, bool& stop) {
  const InternetSettings& v = s.online.internet;
  // Outcomes that would probably repeat for the next request set stop. An answer that is too long
  // concerns only its own request, so it counts as answered and the session goes on.
  switch (res.outcome) {
    case HttpOutcome::answered: break;
    case HttpOutcome::cancelled:
      stop = true;
      return screen_string(s, online_string::internet_stopped);
    case HttpOutcome::timed_out:
      stop = true;
      // The time-out quoted is the one that ran out: the total one once a connection existed,
      // otherwise the connect one.
      return format_one(screen_string(s, online_string::internet_timed_out),
                        std::to_string(res.connected ? v.total_timeout_s : v.connect_timeout_s));
    case HttpOutcome::cannot_connect:
      stop = true;
      return format_one(screen_string(s, online_string::internet_cannot_connect), res.error);
    case HttpOutcome::too_long:
      answered = true;
      return screen_string(s, online_string::internet_too_long);
    default:
      stop = true;
      return format_one(screen_string(s, online_string::internet_failed), res.error);
  }
  // Set before the status is examined, so an error status or an empty body still counts as an
  // answer and the session ends with -2 instead of -1.
  answered = true;
  if (res.status < 200 || res.status > 299)
    return format_one(screen_string(s, online_string::internet_http_status), std::to_string(res.status));
  if (trimmed(res.body).empty()) return screen_string(s, online_string::internet_empty);
  // A request for one security takes every row as that security's (a
  // source may answer one symbol without a Symbol column: the rows then
  // carry the name given here).
  const bool one = u.asks.size() == 1;
  ParsedPriceFile parsed =
      parse_price_file(body_lines(res.body), one ? trimmed(list[u.asks[0]].symbol) : "", s.numbers.date_order);
  if (!parsed.problem.empty()) return format_one(screen_string(s, online_string::internet_not_quotes), parsed.problem);
  for (ImportedPrice& p : parsed.rows) {
    // With several securities asked, a row matching none of them is dropped without a message.
    const std::size_t i = one ? u.asks[0] : position_of(v, list, u.asks, p.symbol);
    if (i == std::string::npos) continue;
    std::optional<ImportedPrice>& slot = a.latest[i];
    // The newest date wins whatever the order of the rows; on equal dates the later row replaces
    // the earlier one.
    if (!slot || date_key(p.date) >= date_key(slot->date)) slot = std::move(p);
  }
  a.skipped.insert(a.skipped.end(), parsed.skipped.begin(), parsed.skipped.end());
  return {};
}

// High, low and volume that the source did not give become 0, and the doubles are narrowed to
// float.
Quote quote_of(const ImportedPrice& p) {
  Quote q;
  q.date = p.date;
  q.last = static_cast<float>(p.close);
  q.high = static_cast<float>(p.high.value_or(0));
  q.low = static_cast<float>(p.low.value_or(0));
  q.volume = static_cast<float>(p.volume.value_or(0));
  return q;
}

}  // namespace

// Runs in three stages: ask each URL and gather the newest price per security, store what came,
// then report what is missing. Failures are noted in failed and do not prevent the storing.
int internet_quote_session(System& s, QuoteDestination destination, std::span<const QuoteRequest> list) {
  s.online.news = false;
  s.online.cancelled = false;
  QuoteSession q;
  q.destination = destination;
  q.later.assign(security_type_codes.size(), false);
  if (open_session_files(s, q) != 0) return -1;
  const InternetSettings& v = s.online.internet;
  std::string problem;
  const std::vector<QuoteUrl> urls = quote_urls(v, list, &problem);
  bool answered = false;
  bool failed = false;
  Answers a;
  a.latest.resize(list.size());
  // An empty template is also refused by quote_urls, so it is tested first to get its own message.
  // Either way urls is empty and nothing is asked.
  if (trimmed(v.url_template).empty()) {
    write_download_line(s, q, screen_string(s, online_string::internet_no_template));
    failed = true;
  } else if (!problem.empty()) {
    write_download_line(s, q, format_one(screen_string(s, online_string::internet_template_refused), problem));
    failed = true;
  } else {
    ScopedWindow w(s);
    w.open_titled(true, 10, 15, 48, 2, Border::double_line, 14, 1, 15, 1, " INTERNET QUOTES ", std::nullopt);
    // Handed to the HTTP call so that a user's abort can end a request while it is running.
    const HttpPoll keep_going = [&s] { return user_abort(s) == 0; };
    for (const QuoteUrl& u : urls) {
      std::string host = host_of(u.url);
      // Shortened for the window line, which is 48 columns wide and also carries the message text.
      if (host.size() > 30) host.resize(30);
      clear_window(s);
      write_at(s, 0, 1, format_one(screen_string(s, online_string::internet_asking), host));
      write_at(s, 1, 1, screen_string(s, online_string::internet_esc_stops));
      HttpRequest rq;
      rq.url = u.url;
      rq.proxy = v.proxy;
      rq.proxy_user = v.proxy_user;
      rq.proxy_password = v.proxy_password;
      rq.connect_timeout_s = v.connect_timeout_s;
      rq.total_timeout_s = v.total_timeout_s;
      const HttpResult res = s.pc.http.get(rq, keep_going);
      bool stop = false;
      const std::string why = take_answer(s, res, u, list, a, answered, stop);
      if (!why.empty()) {
        write_download_line(s, q, why);
        failed = true;
      }
      // Only a stop ends the loop. Another failure, such as an error status, leaves the remaining
      // requests to be tried.
      if (stop) break;
    }
  }
  // What came is stored, also when a later request failed.
  std::vector<ImportedPrice> rows;
  // Goes through the list, not the answers, so securities without a price are handled too.
  for (std::size_t i = 0; i < list.size(); ++i) {
    const QuoteRequest& r = list[i];
    const std::optional<ImportedPrice>& p = a.latest[i];
    if (r.type_index < 0 || r.type_index >= static_cast<int>(security_type_codes.size())) continue;
    if (destination == QuoteDestination::quick_quotes) {
      // Quick quotes get an entry for each security of a valid type: status 0 with the quote, or
      // -1 with an empty one.
      store_quote(s, q, p ? 0 : -1, r, p ? quote_of(*p) : Quote{});
    } else if (p && r.price_record >= 0) {
      ImportedPrice row = *p;
      // The row may carry the source's symbol with its suffix; the import is given the security's
      // own symbol.
      row.symbol = trimmed(r.symbol);
      rows.push_back(std::move(row));
    }
    // Needs at least one answer. After a failed connection the session's own message is enough,
    // and a line for each security would add nothing.
    if (!p && answered && askable_request(r)) {
      std::string sym = trimmed(r.symbol);
      // Short symbols are padded to 7 characters so the message texts line up; longer ones stay
      // whole.
      sym.resize(std::max<std::size_t>(sym.size(), 7), ' ');
      std::string line = format_one(screen_string(s, online_string::internet_no_price), sym);
      // The row the source gave for it and why it could not be read (a
      // source's way of saying it does not know a symbol, or a damaged row).
      const auto row = std::find_if(a.skipped.begin(), a.skipped.end(), [&](const SkippedLine& k) {
        // Asked with the single position i, position_of can only return i or npos, so this tests
        // whether the unread row belongs to this security.
        return !k.symbol.empty() && position_of(v, list, std::vector<std::size_t>{i}, k.symbol) == i;
      });
      if (row != a.skipped.end()) {
        line += " (line " + std::to_string(row->line) + ": " + row->why + ")";
        // Removed once it is reported, so the count of unread rows below does not include it
        // again.
        a.skipped.erase(row);
      }
      write_download_line(s, q, line);
    }
  }
  // Rows of no security asked for, or of one that got its price from
  // another row: counted, the first named.
  const std::vector<SkippedLine>& unread = a.skipped;
  if (!unread.empty())
    write_download_line(s, q, format_one(format_one(format_one(screen_string(s, online_string::internet_rows_unread),
                                                               std::to_string(unread.size())),
                                                    std::to_string(unread.front().line)),
                                         unread.front().why));
  if (!rows.empty()) {
    PriceImportReport report;
    report.file = internet_service_name;
    if (import_price_rows(s, std::move(rows), report) != 0) {
      // A damaged history is said in the session's messages, as the rest.
      write_download_line(s, q, report.damage.empty() ? report.problem
                                                      : report.problem + ": " + report.damage);
      // Makes the session count as not completed, although the requests themselves may have gone
      // well.
      ++q.failed_writes;
    } else {
      q.stored_any = report.securities > 0;
      if (report.kept_newer > 0)
        write_download_line(s, q, format_one(screen_string(s, online_string::internet_kept_later),
                                             std::to_string(report.kept_newer)));
    }
  }
  if (q.stored_any) s.portfolio.pending_update = true;
  q.told_failure = true;
  const bool completed = !failed && q.failed_writes == 0;
  close_quote_session(s, q, completed);
  if (completed) return 0;
  // -2 says that something answered, even if prices were stored. Example: the first of three
  // requests brings a price and the second times out; the third is not tried, the first price is
  // stored and the result is -2.
  return answered ? -2 : -1;
}

}  // namespace orx
