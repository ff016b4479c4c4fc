// Quote requests and answers: the parsers, QUOTE.PRC and DOWNLOAD.MSG,
// and the request loop of each service.
#include "online/quotes.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/numbers.h"
#include "core/price_record.h"
#include "core/text.h"
#include "online/logon.h"
#include "online/modem.h"
#include "online/settings_screen.h"
#include "prices/current_prices.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace orx {
namespace {

// The Dow Jones query class of each of the 20 type indices.
constexpr std::array<char, 20> query_classes{',', ',', ',', ',', ',', '/', '/', '#', '#', '-',
                                             ' ', '+', '+', '+', '+', '+', ' ', ' ', ' ', ' '};

// Width of one price field, both as the limit handed to parse_number and for the columns cut out
// of a Dow Jones line.
constexpr std::size_t price_width = 10;

// The line without its CR and LF characters.
std::string without_line_ends(std::string_view text) {
  // Drops CR and LF wherever they stand, not just at the end, so a line end received ahead of the
  // data does not shift the column positions the parsers count from.
  std::string out;
  for (const char c : text)
    if (c != '\r' && c != '\n') out += c;
  return out;
}

// The fraction-aware price in the 10 columns from `column` (0 past the end).
double price_at(std::string_view line, std::size_t column) {
  // A short line yields 0, which the rest of this file treats as "no value": put_value and
  // put_rate write nothing for it.
  if (column >= line.size()) return 0;
  return parse_number(line.substr(column), static_cast<int>(price_width));
}

// A plain decimal number at the start of the text (blanks skipped); 0 when
// there is none.
double decimal_of(std::string_view text) {
  // strtod needs a terminated string, which a string_view does not promise, hence the copy. It
  // also accepts spellings such as "inf" and "nan"; as_float rejects those afterwards.
  const std::string copy(text);
  return std::strtod(copy.c_str(), nullptr);
}

// As price_at, but for plain decimals and with a chosen width; npos as the width reads to the end
// of the line.
double decimal_at(std::string_view line, std::size_t column, std::size_t width) {
  if (column >= line.size()) return 0;
  return decimal_of(line.substr(column, width));
}

// `to` is inclusive, and columns past the end count as blank. For 35 to 49 on a line of 42
// characters, only columns 35 to 41 are looked at.
bool all_blank(std::string_view line, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i <= to && i < line.size(); ++i)
    if (line[i] != ' ') return false;
  return true;
}

// Equal values pass, so a security that traded at a single price is accepted, and so is a quote
// whose three values are all 0.
bool in_range(const Quote& q) { return q.high >= q.last && q.last >= q.low; }

// A value as the float of a Quote; a value no price or volume can be (not
// a number, or beyond a float) makes the answer unusable.
constexpr double largest_value = 1e12;
// Clears `usable` but never sets it, so a parser can pass one flag through all its conversions and
// test it once at the end. The check comes before the cast because converting a double beyond the
// range of a float is undefined.
float as_float(double v, bool& usable) {
  if (!std::isfinite(v) || std::fabs(v) >= largest_value) {
    usable = false;
    return 0.0f;
  }
  return static_cast<float>(v);
}

// Starts with one empty field, so n separators give n + 1 fields and the result is never empty.
// "A,,B" gives "A", "" and "B": neighbouring separators keep their empty field, which holds the
// later fields at their index.
std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> out(1);
  for (const char c : text) {
    if (c == separator) out.emplace_back();
    else out.back() += c;
  }
  return out;
}

// "YYMMDD" as "MM/DD/YY"; nothing when the field is not six digits.
std::optional<std::string> warner_date(std::string_view field) {
  const std::string f = trimmed(field);
  if (f.size() != 6) return std::nullopt;
  for (const char c : f)
    if (c < '0' || c > '9') return std::nullopt;
  // "910315" becomes "03/15/91": the month from position 2, the day from 4, the year from 0.
  return f.substr(2, 2) + "/" + f.substr(4, 2) + "/" + f.substr(0, 2);
}

// Zero or less leaves the slot as it was, so a value the service did not give stays blank in a
// fresh record instead of being stored as 0.
void put_value(Bytes& rec, RecordField slot, double v) {
  if (v > 0) set_field_f64(rec, slot, v);
}

// Stores a 4-byte float where put_value stores an f64, and blanks the rest of the slot so that no
// bytes of an earlier, wider value remain behind it.
void put_rate(Bytes& rec, RecordField slot, float v) {
  if (v <= 0) return;
  put_f32(rec, slot.offset, v);
  for (std::size_t i = 4; i < slot.width; ++i) rec[slot.offset + i] = ' ';
}

// An empty or all-blank date leaves the record's date alone; find_first_not_of gives npos for
// both.
void put_date(Bytes& rec, const Quote& q) {
  if (q.date.find_first_not_of(' ') != std::string::npos)
    put_text(rec, price_layout::date.offset, price_layout::date.width, q.date);
}

}  // namespace

// Cuts or pads the symbol to exactly 7 characters: "IBM" is kept with four blanks behind it. The
// Dow Jones request is sent at that fixed width, while code that matches a symbol in received text
// trims it first. A negative price_record means there is no price record to update.
QuoteRequest make_quote_request(std::string_view symbol, std::string_view type_code,
                                int price_record) {
  QuoteRequest r;
  r.type_index = security_type_index(type_code);
  r.symbol = std::string(symbol.substr(0, 7));
  r.symbol.resize(7, ' ');
  r.price_record = price_record;
  return r;
}

// An index outside the table gives ' ', the same as a type without a class, so the Dow Jones loop
// skips both with one test.
char query_class(int type_index) {
  if (type_index < 0 || type_index >= static_cast<int>(query_classes.size())) return ' ';
  return query_classes[static_cast<std::size_t>(type_index)];
}

// ------------------------------------------------------------ parsers

int parse_dow_jones(int type_index, std::string_view answer, std::string_view trading_date,
                    std::string_view previous_date, Quote& quote) {
  // Reads fixed columns, and the query class decides which. The values are collected in a local
  // Quote and copied out only at the end, so the caller's quote is unchanged whenever -1 is
  // returned.
  const std::string line = without_line_ends(answer);
  if (line.find("ERR") != std::string::npos) return -1;
  Quote q;
  bool usable = true;
  q.date = std::string(trading_date);
  switch (query_class(type_index)) {
    case ',':
    case '-':
      if (line.size() < 40) {
        // Only the closing price: the previous session's.
        q.last = as_float(price_at(line, 10), usable);
        q.date = std::string(previous_date);
      } else if (all_blank(line, 35, 49)) {
        // Long line with columns 35 to 49 blank: there is no range to check, so only the price at
        // column 10 and the volume are taken, under the trading date.
        q.last = as_float(price_at(line, 10), usable);
        q.volume = as_float(price_at(line, 60), usable);
      } else {
        q.last = as_float(price_at(line, 50), usable);
        q.high = as_float(price_at(line, 30), usable);
        q.low = as_float(decimal_at(line, 40, price_width), usable);
        q.volume = as_float(decimal_at(line, 60, std::string::npos), usable);
        // Columns that do not satisfy low <= last <= high are taken as a misread line, and the
        // whole answer is refused.
        if (!in_range(q)) return -1;
      }
      break;
    case '/':
      q.last = as_float(price_at(line, 50), usable);
      // Falls back to the price at column 10 when column 50 is blank or past the end, both of
      // which read as 0.
      if (q.last == 0) q.last = as_float(price_at(line, 10), usable);
      q.volume = as_float(price_at(line, 60), usable);
      break;
    case '#': {
      // A quotation in 32nds: "99.16" is 99 16/32.
      const std::string field = line.size() > 10 ? line.substr(10, price_width) : "";
      const std::size_t dot = field.find('.');
      if (dot == std::string::npos) {
        // Without a point the field is an ordinary number and is not divided by 32.
        q.last = as_float(parse_number(field, static_cast<int>(price_width)), usable);
      } else {
        const long whole = std::strtol(field.substr(0, dot).c_str(), nullptr, 10);
        // Base 10 is given explicitly so that "08" is eight and not an invalid octal number:
        // "99.08" becomes 99 + 8/32 = 99.25. Blanks after the digits end the conversion.
        const long thirty_seconds = std::strtol(field.substr(dot + 1).c_str(), nullptr, 10);
        q.last = as_float(static_cast<double>(whole) + static_cast<double>(thirty_seconds) / 32.0,
                          usable);
      }
      // For this class `high` carries the figure that quote_to_price_record stores as a rate in
      // the second slot.
      q.high = line.size() > 30 ? as_float(price_at(line, 30), usable) : 0.0f;
      break;
    }
    default:  // '+' funds (a type without a class is never asked)
      q.last = as_float(price_at(line, 10), usable);
      break;
  }
  if (!usable) return -1;
  quote = q;
  return 0;
}

// The answer gives volume and high as they are, but low and last as distances below the high.
// "1200 50 2 0.5" means volume 1200, high 50, low 48 and last 49.5. The caller's quote changes
// only on success.
int parse_compuserve(int /*type_index*/, std::string_view answer, std::string_view trading_date,
                     Quote& quote) {
  const std::string line = without_line_ends(answer);
  if (line.find("I&Q") != std::string::npos) return -1;
  // Trimmed before splitting, because a leading blank would produce an empty first field and move
  // the volume out of index 0.
  const std::vector<std::string> fields = split(trimmed(line), ' ');
  if (fields.size() < 4) return -1;
  Quote q;
  bool usable = true;
  q.date = std::string(trading_date);
  const double volume = decimal_of(fields[0]);
  const double high = decimal_of(fields[1]);
  q.volume = as_float(volume, usable);
  q.high = as_float(high, usable);
  q.low = as_float(high - decimal_of(fields[2]), usable);
  q.last = as_float(high - decimal_of(fields[3]), usable);
  // With low and last derived from the high, this amounts to requiring that neither last nor low
  // lies above the high and that low is not above last.
  if (!in_range(q)) return -1;
  if (!usable) return -1;
  quote = q;
  return 0;
}

// Splits at commas, and the display group of the type decides which of two layouts is expected.
// The date comes from the answer itself, so unlike the other two parsers this one takes no trading
// date.
int parse_warner(int type_index, std::string_view answer, Quote& quote) {
  const std::string line = without_line_ends(answer);
  if (line.find("NA,NA,NA") != std::string::npos) return -1;
  const std::vector<std::string> fields = split(line, ',');
  // Cannot wrap below zero, since split returns at least one field.
  const std::size_t commas = fields.size() - 1;
  Quote q;
  bool usable = true;
  if (display_group(type_index) == 0) {
    // symbol, last, high, low, volume in tens, date
    if (commas < 5) return -1;
    q.last = as_float(decimal_of(fields[1]), usable);
    q.high = as_float(decimal_of(fields[2]), usable);
    q.low = as_float(decimal_of(fields[3]), usable);
    // A volume field of 1500 is stored as 15000.
    q.volume = as_float(decimal_of(fields[4]) * 10.0, usable);
    const std::optional<std::string> date = warner_date(fields[5]);
    if (!date || !in_range(q)) return -1;
    q.date = *date;
  } else {
    // symbol, last, date
    if (commas != 2) return -1;
    q.last = as_float(decimal_of(fields[1]), usable);
    const std::optional<std::string> date = warner_date(fields[2]);
    if (!date) return -1;
    q.date = *date;
  }
  if (!usable) return -1;
  quote = q;
  return 0;
}

// Writes just the slots the type's class uses and only the values that are present; everything
// else in `rec` stays. The second slot has two forms: the high as an f64 for ',' and '-', a 4-byte
// rate for '/' and '#'.
void quote_to_price_record(int type_index, const Quote& q, Bytes& rec) {
  // Lengthens a short record with blanks and never cuts a longer one.
  if (rec.size() < price_layout::length) rec.resize(price_layout::length, ' ');
  const char cls = query_class(type_index);
  put_value(rec, price_layout::last, q.last);
  switch (cls) {
    case ',':
    case '-':
      put_value(rec, price_layout::second, q.high);
      put_value(rec, price_layout::third, q.low);
      put_value(rec, price_layout::volume, q.volume);
      put_date(rec, q);
      break;
    case '/':
      put_value(rec, price_layout::volume, q.volume);
      put_rate(rec, price_layout::second, q.high);
      put_date(rec, q);
      break;
    case '#':
      put_rate(rec, price_layout::second, q.high);
      put_date(rec, q);
      break;
    case '+':
      put_date(rec, q);
      break;
    default:  // the last price alone
      break;
  }
}

// ------------------------------------------------------------ the files

std::string quote_file_name(const System& s) { return s.settings.portfolio_dir + "QUOTE.PRC"; }
// Quick quotes are gathered here and take the name QUOTE.PRC only when close_quote_session finds
// the session completed.
std::string new_quote_file_name(const System& s) { return s.settings.portfolio_dir + "QUOTE.NEW"; }
std::string download_file_name(const System& s) {
  return s.settings.portfolio_dir + "DOWNLOAD.MSG";
}

namespace {

// Record 0 of the quote file: the number of quotes as a 16-bit integer at offset 0, the rest
// blank. The quotes themselves begin at record 1.
Bytes quote_file_header(int count) {
  Bytes rec = blank_record(price_layout::length);
  put_i16(rec, 0, static_cast<std::int16_t>(count));
  return rec;
}

}  // namespace

int open_session_files(System& s, QuoteSession& q) {
  if (q.destination == QuoteDestination::price_file) {
    DataFile prices(static_cast<int>(price_layout::length));
    set_file_name(prices, s.settings.portfolio_dir, "price.cur");
    // Opened and released at once, just to learn before dialling whether the price file can be
    // updated. The quotes are stored later through read_price and write_price.
    if (open_update(s, prices, false) != 0) return -1;
    release_file(s, prices);
  } else {
    set_file_name(q.quote_file, "", new_quote_file_name(s));
    if (open_create(s, q.quote_file, false) != 0) return -1;
    // The header goes in first with a count of 0 to occupy record 0; close_session_files
    // overwrites it with the real count.
    if (write_record(s, q.quote_file, quote_file_header(0), 0, false) != 0) {
      release_file(s, q.quote_file);
      return -1;
    }
  }
  q.records_stored = 0;
  set_file_name(q.messages, "", download_file_name(s));
  if (open_create(s, q.messages, false) != 0) {
    // Without the message file the session does not start, so the quote file opened above must not
    // stay open.
    release_file(s, q.quote_file);
    return -1;
  }
  return 0;
}

// The final count has to be written before the quote file is closed. A failure at one step does
// not stop the others, so both files are closed in any case.
int close_session_files(System& s, QuoteSession& q) {
  int r = 0;
  if (q.quote_file.stream) {
    if (write_record(s, q.quote_file, quote_file_header(q.records_stored), 0, true) != 0) r = -1;
    if (close_file(s, q.quote_file, true) != 0) r = -1;
  }
  if (q.messages.stream && close_file(s, q.messages, true) != 0) r = -1;
  return r;
}

// The order matters: the failure reason is recorded before end_session works on the line,
// hang_up_gave_up is read after it, and the files close last because both messages go to
// DOWNLOAD.MSG.
int finish_quote_session(System& s, QuoteSession& q, int port, bool connected, bool completed) {
  if (!completed) write_failure_line(s, q);
  const int result = end_session(s, port, connected, completed);
  if (s.online.hang_up_gave_up) write_download_line(s, q, screen_string(s, online_string::hang_up_gave_up));
  close_quote_session(s, q, completed);
  return result;
}

void close_quote_session(System& s, QuoteSession& q, bool completed) {
  // Taken before close_session_files, because it depends on the quote file still being open.
  const bool quick = q.destination == QuoteDestination::quick_quotes && q.quote_file.stream;
  close_session_files(s, q);
  if (quick) {
    // The quotes of a completed session replace the previous ones; a
    // failed session leaves the previous QUOTE.PRC as it was.
    DataFile fresh(static_cast<int>(price_layout::length));
    set_file_name(fresh, "", new_quote_file_name(s));
    DataFile previous(static_cast<int>(price_layout::length));
    set_file_name(previous, "", quote_file_name(s));
    // A previous file that cannot go makes the rename fail, and the new
    // quotes are then dropped; a new file that cannot be dropped stays as a
    // stray file the next session overwrites.
    if (completed && file_exists(s, previous, true) == 1)
      static_cast<void>(remove_file(s, previous, true));
    // For a session that did not complete, the first test already decides: no rename is tried and
    // the new file is removed.
    if (!completed || rename_file(s, fresh, quote_file_name(s), true) != 0)
      static_cast<void>(remove_file(s, fresh, true));
  }
}

// Reached twice in an aborted session, from write_not_processed and again from
// finish_quote_session; told_failure keeps the reason to one line. note_failure keeps an earlier,
// more direct reason if there is one.
void write_failure_line(System& s, QuoteSession& q) {
  if (q.told_failure) return;
  note_failure(s, wait_failure(s));
  write_download_line(s, q, s.online.failure);
  q.told_failure = true;
}

// Every message line passes through here. `news` is set even if the line cannot be written, and a
// failed write is only counted, so it does not end the session.
void write_download_line(System& s, QuoteSession& q, std::string_view text) {
  s.online.news = true;
  if (q.messages.stream && write_line(s, q.messages, text, true) != 0) ++q.failed_writes;
}

void write_no_data_line(System& s, QuoteSession& q, std::string_view symbol) {
  write_download_line(s, q, "No data is available for " + std::string(symbol) + " at this time.");
}

void write_news_line(System& s, QuoteSession& q, std::string_view received) {
  write_download_line(s, q, "***" + without_line_ends(received));
}

void write_not_recognized_line(System& s, QuoteSession& q, std::string_view symbol) {
  char text[80];
  // "%-7.7s" both pads and cuts to 7 characters, which keeps the text aligned and well within the
  // buffer.
  std::snprintf(text, sizeof text, "%-7.7s: might not be recognized on this database",
                std::string(symbol).c_str());
  write_download_line(s, q, text);
}

void write_answer_line(System& s, QuoteSession& q, std::string_view symbol,
                       std::string_view received) {
  std::string text = std::string(symbol.substr(0, 7));
  text.resize(7, ' ');
  write_download_line(s, q, text + ": " + without_line_ends(received));
}

// `from` is the index at which the service loop stopped, so the list begins with the request that
// was interrupted. The reason for the failure is written ahead of it.
void write_not_processed(System& s, QuoteSession& q, std::span<const QuoteRequest> list,
                         std::size_t from) {
  write_failure_line(s, q);
  write_download_line(s, q, "Communication problems - download aborted");
  write_download_line(s, q, "The following symbols were not processed:");
  for (std::size_t i = from; i < list.size(); ++i) write_download_line(s, q, list[i].symbol);
}

// Stores one result in the session's destination. The request's type_index must be valid, since it
// indexes security_type_codes; the service loops check that before calling. Write errors are
// counted in failed_writes and the session goes on.
void store_quote(System& s, QuoteSession& q, int status, const QuoteRequest& request,
                 const Quote& quote) {
  Bytes rec = blank_record(price_layout::length);
  if (status == 0) quote_to_price_record(request.type_index, quote, rec);
  // Quick quotes get a record even when status is not 0: it carries the type and symbol without
  // prices, so the request still appears in the file.
  if (q.destination == QuoteDestination::quick_quotes) {
    rec[price_layout::type_index.offset] = static_cast<std::uint8_t>(request.type_index);
    set_field_text(rec, price_layout::symbol, request.symbol);
    set_field_text(rec, price_layout::type,
                   security_type_codes[static_cast<std::size_t>(request.type_index)]);
    // Record 0 is the header, so with 5 quotes stored the next goes to record 6. The count rises
    // only after a successful write; a failed one leaves no gap, as the next quote uses the same
    // number.
    if (!q.quote_file.stream ||
        write_record(s, q.quote_file, rec, q.records_stored + 1, true) != 0) {
      ++q.failed_writes;
      return;
    }
    ++q.records_stored;
    return;
  }
  // In the price file a failed quote changes nothing, so the earlier price remains.
  if (status != 0 || request.price_record < 0) return;
  std::optional<Bytes> current = read_price(s, request.price_record);
  if (!current) {
    ++q.failed_writes;
    return;
  }
  Bytes merged = *current;
  merged.resize(price_layout::length, ' ');
  const std::size_t from = price_layout::values.offset;
  // Copies the whole block of values and nothing outside it, so the rest of the current record is
  // preserved. Values the quote did not supply are replaced too, by what blank_record left in
  // `rec`.
  for (std::size_t i = 0; i < price_layout::values.width; ++i) merged[from + i] = rec[from + i];
  if (write_price(s, request.price_record, merged, 89) != 0) {
    ++q.failed_writes;
    return;
  }
  q.stored_any = true;
  // The holdings are revalued after the action, whether or not the
  // session goes on to complete.
  s.portfolio.pending_update = true;
}

// --------------------------------------------------------- the sessions

namespace {

// Result of a service loop that reached the end of the list. Any other result but script_failed is
// the index of the request at which the loop stopped.
constexpr std::size_t ran_through = static_cast<std::size_t>(-1);
// The Warner collection script failed: the session ends without listing
// what was not processed.
constexpr std::size_t script_failed = static_cast<std::size_t>(-2);

// Guards the table lookups made with type_index, here and in store_quote.
bool askable(const QuoteRequest& r) {
  return r.type_index >= 0 && r.type_index < static_cast<int>(security_type_codes.size());
}
bool blank_symbol(const QuoteRequest& r) { return trimmed(r.symbol).empty(); }

// Drops what has arrived already and nobody waits for (an answer taken as
// "LATER." without reading it), so it is not read as the next answer.
void discard_waiting(System& s, int port) {
  // The break ends the loop if a byte is reported as waiting but cannot be read; otherwise it
  // could spin for ever.
  while (s.pc.serial.rx_count(port) > 0)
    if (s.pc.serial.get_byte(port) < 0) break;
}

// Asks for one symbol at a time: send the request, wait for the word that announces the kind of
// answer, read the data line, then wait for the prompt. A failed wait for an answer returns the
// current index.
std::size_t dow_jones_loop(System& s, QuoteSession& q, int port, std::span<const QuoteRequest> list) {
  std::string buffer;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const QuoteRequest& r = list[i];
    const char cls = query_class(r.type_index);
    if (cls == ' ') continue;  // not asked at this service
    if (blank_symbol(r)) {
      // A blank symbol is not sent, but it is stored as failed, so quick quotes still receive a
      // record for it.
      store_quote(s, q, -1, r, Quote{});
      continue;
    }
    discard_waiting(s, port);
    // The class character, the symbol at its full 7 columns and a CR, for example ",IBM    " and
    // CR.
    send_text(s, port, std::string(1, cls) + r.symbol + "\r");
    const std::size_t ti = static_cast<std::size_t>(r.type_index);
    // 1 is the index of "LATER." in the patterns below. Once a type has been answered that way,
    // later requests of the same type are still sent but not waited for; they go straight to the
    // no-data branch, and discard_waiting clears their answers before the next request.
    int answer = 1;
    if (!q.later[ti]) {
      // The order is fixed by the tests below: 0 means data follows, 1 is "LATER." and 2 is
      // "INVALID".
      const std::string_view patterns[] = {cls == '#' ? "ELD" : "VOL", "LATER.", "INVALID"};
      answer = await_response(s, port, buffer, patterns, "\r\n", 30, 250);
      if (answer < 0) return i;
    }
    if (answer == 1) {
      q.later[ti] = true;
      write_no_data_line(s, q, r.symbol);
      continue;
    }
    int status = -1;
    if (answer == 2) {
      store_quote(s, q, status, r, Quote{});
    } else {
      const std::string_view line_end[] = {"\r\n"};
      if (await_response(s, port, buffer, line_end, "\r\n", 30, 80) < 0) return i;
      Quote quote;
      // The previous business day is passed along for the short answer that holds only a closing
      // price.
      status = parse_dow_jones(r.type_index, buffer, s.prices.trading_date,
                               add_business_days(s.prices.trading_date, -1), quote);
      store_quote(s, q, status, r, quote);
      const std::string_view prompt[] = {"\x1e", "NEWS"};
      const int after = await_response(s, port, buffer, prompt, "\x1e", 5, 250);
      // Only a lost carrier ends the loop here. A time-out is tolerated, because the quote has
      // already been stored.
      if (after == -2) return i;
      if (after == 1) write_news_line(s, q, buffer);
    }
    if (status != 0) write_not_recognized_line(s, q, r.symbol);
  }
  return ran_through;
}

// Waits for the ':' prompt before each symbol, then reads past the echo of the symbol; without
// that step the echoed line could be taken for the answer.
std::size_t compuserve_loop(System& s, QuoteSession& q, int port,
                            std::span<const QuoteRequest> list) {
  std::string buffer;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const QuoteRequest& r = list[i];
    if (!askable(r)) continue;
    if (blank_symbol(r)) {
      store_quote(s, q, -1, r, Quote{});
      continue;
    }
    const std::string_view prompt[] = {":"};
    if (await_response(s, port, buffer, prompt, ":", 30, 250) < 0) return i;
    send_text(s, port, r.symbol + "\r");
    const std::string symbol = trimmed_right(r.symbol);
    // The view points into `symbol`, which therefore has to be a named string that outlives the
    // wait.
    const std::string_view echo[] = {symbol};
    if (await_response(s, port, buffer, echo, "\r\n", 30, 250) < 0) return i;
    const std::string_view numbers[] = {" "};
    if (await_response(s, port, buffer, numbers, "\r\n", 30, 40) < 0) return i;
    Quote quote;
    const int status = parse_compuserve(r.type_index, buffer, s.prices.trading_date, quote);
    // An answer that cannot be parsed is written to DOWNLOAD.MSG as received, so the user can read
    // what the service said.
    if (status != 0) write_answer_line(s, q, r.symbol, buffer);
    store_quote(s, q, status, r, quote);
  }
  return ran_through;
}

// Works as a batch, unlike the other two loops: all symbols are sent first, a script starts the
// collection, and the answers are then read in list order. Both passes must skip the same
// requests, or the second would wait for a symbol that was never sent.
std::size_t warner_loop(System& s, QuoteSession& q, int port, std::span<const QuoteRequest> list) {
  for (const QuoteRequest& r : list)
    if (askable(r) && !blank_symbol(r)) send_text(s, port, trimmed_right(r.symbol) + "\r");
  if (run_service_script(s, port, warner_quote_collection, 26) != 0) return script_failed;
  std::string buffer;
  bool first = true;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const QuoteRequest& r = list[i];
    if (!askable(r)) continue;
    if (blank_symbol(r)) {
      store_quote(s, q, -1, r, Quote{});
      continue;
    }
    const std::string symbol = trimmed_right(r.symbol);
    const std::string_view patterns[] = {symbol};
    // The first answer may take 120 seconds, the following ones 20 each.
    if (await_response(s, port, buffer, patterns, "\r\n", first ? 120 : 20, 80) < 0) return i;
    first = false;
    Quote quote;
    const int status = parse_warner(r.type_index, buffer, quote);
    if (status != 0) write_not_recognized_line(s, q, r.symbol);
    store_quote(s, q, status, r, quote);
  }
  return ran_through;
}

}  // namespace

int quote_session(System& s, QuoteDestination destination, int service,
                  std::span<const QuoteRequest> list) {
  if (service < 0 || service >= service_count) return -1;
  // Asked before any file is created or the line is dialled, so refusing leaves nothing to undo.
  if (ask_missing_password(s, service) != 0) return -1;
  // 1.
  s.online.news = false;
  QuoteSession q;
  q.destination = destination;
  // One flag for each security type, all clear at the start, so a "LATER." holds for the rest of
  // this session only.
  q.later.assign(security_type_codes.size(), false);
  if (open_session_files(s, q) != 0) return -1;
  const ServiceSettings& v = s.online.services[static_cast<std::size_t>(service)];
  s.online.dial_method = v.choice(ServiceSettings::dial_method);
  s.online.network = v.choice(ServiceSettings::network);
  s.online.port = v.choice(ServiceSettings::port);
  s.online.speed = v.choice(ServiceSettings::speed);
  const int port = s.online.port;
  bool connected = false;
  bool completed = false;
  // 2. to 4.
  if (dial_service(s, service, port) == 0) {
    // Set before the logon, so that a refused logon is reported by end_session as connected but
    // not completed (-2), not as never connected (-1).
    connected = true;
    if (logon_service(s, service, port) == 0) {
      // 5.
      std::size_t stopped = ran_through;
      switch (service) {
        case 0: stopped = dow_jones_loop(s, q, port, list); break;
        case 1: stopped = compuserve_loop(s, q, port, list); break;
        // Can only be service 2, as the range was checked on entry.
        default: stopped = warner_loop(s, q, port, list); break;
      }
      // A stop at an index lists the requests from there on. After script_failed nothing is
      // listed, and only the reason is written, by finish_quote_session.
      if (stopped == ran_through) completed = true;
      else if (stopped != script_failed) write_not_processed(s, q, list, stopped);
    }
  }
  // 6.
  return finish_quote_session(s, q, port, connected, completed);
}

// `service` must already be valid: it indexes the settings before the switch can reject it.
int logon_only(System& s, int service, int port) {
  const ServiceSettings& v = s.online.services[static_cast<std::size_t>(service)];
  const std::string& password = v[ServiceSettings::password];
  switch (service) {
    case 0: return logon_dow_jones(s, port, password);
    case 1: return logon_compuserve(s, port, password, v[ServiceSettings::user_id]);
    case 2: return logon_warner(s, port, password);
    default: return -1;
  }
}

}  // namespace orx
