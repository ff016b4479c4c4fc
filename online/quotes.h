// Quote requests and answers: the request list, the security-type table of
// the services, the answer parsers of the three services, the quick-quote
// file QUOTE.PRC, the message file DOWNLOAD.MSG and the quote session of
// each service.
//
// A quote session takes a list of QuoteRequests, dials the service, logs
// on, asks for each security's quote and stores every usable answer either
// over the security's price.cur values (an automatic update) or as the
// next QUOTE.PRC record (quick quotes).  What the host says that is not a
// quote goes into DOWNLOAD.MSG, one line each.
//
// QUOTE.PRC (PORTFOLIO directory, made anew by every quick-quote session
// that completes; a session writes QUOTE.NEW, which replaces QUOTE.PRC at
// its end, so that a failed one leaves the previous quotes as they were):
// records of 260 bytes in the price.cur layout.
//   record 0      blanks, but bytes 0-1: the count of records that follow (i16)
//   records 1..n  byte 2 type index, 3-9 symbol, 10-11 type code, 37-88 the
//                 quote (blanks when the answer could not be used); the
//                 rest blanks
// A security the service is not asked for (Dow Jones has no query class
// for its type) gets no record; the header counts the records stored, so a
// session broken part-way leaves a file whose header still holds.
//
// DOWNLOAD.MSG (PORTFOLIO directory, made anew, empty, at the start of
// every quote session): text lines, each ended by a line feed.  Writing a
// line sets the session's news flag (OnlineState::news).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "system/system.h"
#include "core/files.h"

namespace orx {

// One security asked for: its type index (0..19, -1 when its type code is
// not one of the 20) and its symbol, 7 characters blank-padded.
// An automatic update also keeps the security's price record number.
struct QuoteRequest {
  int type_index = 0;
  std::string symbol = "       ";
  int price_record = -1;
};
QuoteRequest make_quote_request(std::string_view symbol, std::string_view type_code,
                                int price_record = -1);

// The Dow Jones query class of a type index: ',' stocks, warrants,
// options; '/' bonds; '#' government and municipal bonds; '-' options;
// '+' funds; ' ' (none) a type the service is not asked for, also for an
// index outside the table.
char query_class(int type_index);

// A parsed answer.  A value a parser does not set for a class stays 0 and
// is not stored.
struct Quote {
  std::string date = "        ";
  float last = 0;
  float high = 0;
  float low = 0;
  float volume = 0;
};

enum class QuoteDestination { quick_quotes = 0, price_file = 2 };

// The answer parsers: 0 and the quote when the line gave a usable quote,
// else -1.  trading_date and previous_date are "mm/dd/yy".
int parse_dow_jones(int type_index, std::string_view line, std::string_view trading_date,
                    std::string_view previous_date, Quote& quote);
int parse_compuserve(int type_index, std::string_view line, std::string_view trading_date,
                     Quote& quote);
int parse_warner(int type_index, std::string_view line, Quote& quote);

// Writes the quote into bytes 37-88 of a 260-byte price record: only the
// values the type's class keeps, each only when it is above 0 (else the
// slot stays as it was: blanks in a fresh record).
void quote_to_price_record(int type_index, const Quote& quote, Bytes& record);

// ------------------------------------------------------------ the files

// The files of one quote session, open from open_session_files to
// close_session_files.
struct QuoteSession {
  QuoteDestination destination = QuoteDestination::quick_quotes;
  DataFile quote_file{260};   // QUOTE.PRC (quick quotes)
  DataFile messages;          // DOWNLOAD.MSG
  int records_stored = 0;     // QUOTE.PRC records after the header
  int failed_writes = 0;      // price.cur or QUOTE.PRC writes that failed
  bool stored_any = false;    // a quote reached price.cur
  bool told_failure = false;  // the reason of the failure is in DOWNLOAD.MSG
  std::vector<bool> later;    // per type index: answered "LATER." already
};

std::string quote_file_name(const System& s);     // the PORTFOLIO directory + QUOTE.PRC
// QUOTE.NEW: the quick quotes of the session running, until it completes.
std::string new_quote_file_name(const System& s);
std::string download_file_name(const System& s);  // the PORTFOLIO directory + DOWNLOAD.MSG

// Checks that price.cur opens for update (an automatic update) or creates
// QUOTE.PRC with its header (quick quotes), then creates DOWNLOAD.MSG
// empty.  0, or -1 with everything closed again.
int open_session_files(System& s, QuoteSession& q);
// Rewrites the QUOTE.PRC header with the records stored and closes the
// files.  0 or -1.
int close_session_files(System& s, QuoteSession& q);

// The end of a quote session: the reason it failed (when it did) and a
// hang-up that gave up are written to DOWNLOAD.MSG, the line is hung up
// (end_session) and the files closed.  The result of end_session.
int finish_quote_session(System& s, QuoteSession& q, int port, bool connected, bool completed);

// Closes the files; the quick quotes of a completed session replace
// QUOTE.PRC, a failed session's are dropped.
void close_quote_session(System& s, QuoteSession& q, bool completed);

// The reason the session failed (OnlineState::failure, else the last
// wait's), written to DOWNLOAD.MSG once.
void write_failure_line(System& s, QuoteSession& q);

// The DOWNLOAD.MSG lines: each appends one line and sets the news flag.
void write_download_line(System& s, QuoteSession& q, std::string_view text);
void write_no_data_line(System& s, QuoteSession& q, std::string_view symbol);
void write_news_line(System& s, QuoteSession& q, std::string_view received);
void write_not_recognized_line(System& s, QuoteSession& q, std::string_view symbol);
void write_answer_line(System& s, QuoteSession& q, std::string_view symbol,
                       std::string_view received);
// "Communication problems - download aborted", then the symbols of the
// list from `from` to its end.
void write_not_processed(System& s, QuoteSession& q, std::span<const QuoteRequest> list,
                         std::size_t from);

// Stores one answer: quick quotes always write the next QUOTE.PRC record
// (the quote only when status is 0); an automatic update writes the quote
// over the price values of the security of the symbol when status is 0
// and leaves the record alone otherwise.
void store_quote(System& s, QuoteSession& q, int status, const QuoteRequest& request,
                 const Quote& quote);

// --------------------------------------------------------- the sessions

// The quote session of a service (0 Dow Jones, 1 CompuServe, 2 Warner):
// 0 completed, -2 connected but not completed, -1 never connected (also
// when the files could not be opened).
int quote_session(System& s, QuoteDestination destination, int service,
                  std::span<const QuoteRequest> list);

// The log-on of a service without its quote entry, on a connected line:
// 0 or -1 (the interactive session uses it).
int logon_only(System& s, int service, int port);

}  // namespace orx
