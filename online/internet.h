// Quotes over the internet: the request URLs built from the template of
// INTERNET.DAT (online/internet_settings.h), the answers read as CSV
// quotes, and the session that stores them as a modem session's quotes
// are stored.
//
// The URL template is http:// or https:// and holds one of:
//   {symbols}    every security of the request, joined by commas: one request
//   {symbols+}   the same, joined by '+'
//   {symbol}     one security: a request for each
// in its path or query (never in the host name).
// Each symbol is the security's symbol trimmed, with the suffix of its
// type, percent-encoded (only letters, digits and "-._~" stand as they
// are), so a symbol never changes what the URL asks for.
//
// The answer is CSV quotes as the price import reads them (a header with
// Symbol, Date and Close, optionally High, Low, Volume, Open and Time,
// by name): a row's symbol is matched to the security asked for with or
// without its suffix.  Everything that goes wrong is written to
// DOWNLOAD.MSG, one line each, as a modem session's messages are.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "online/quotes.h"
#include "system/system.h"

namespace orx {

inline constexpr int internet_timeout_max_s = 600;

// The checks of a settings value: "" when it may be used, else why not.
std::string url_template_problem(std::string_view url_template);
std::string suffixes_problem(std::string_view suffixes);
// A time-out as typed: whole seconds 1..600, else nothing.
std::optional<int> timeout_seconds(std::string_view text);

// The suffix of a type code by the suffix words ("" when none applies).
std::string suffix_for(std::string_view suffixes, std::string_view type_code);
// Percent-encoding of everything but letters, digits and "-._~".
std::string url_encoded(std::string_view text);

// One request of a session: its URL and the list positions it asks for.
struct QuoteUrl {
  std::string url;
  std::vector<std::size_t> asks;
};
// The requests for a list (securities with a blank symbol or a type outside
// the table are not asked).  Empty with *problem when the template is
// refused.
std::vector<QuoteUrl> quote_urls(const InternetSettings& settings, std::span<const QuoteRequest> list,
                                 std::string* problem);

// The internet quote session: chooses nothing, asks the source for the
// list, stores the quotes at the destination, writes DOWNLOAD.MSG.
// 0 completed (also with unknown symbols), -2 the source answered but not
// with quotes (an error status, garbage, nothing), -1 never answered
// (no template, cannot connect, time-out, Esc, the files).
int internet_quote_session(System& s, QuoteDestination destination, std::span<const QuoteRequest> list);

}  // namespace orx
