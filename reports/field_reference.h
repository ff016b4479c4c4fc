// Field references: what a report column shows, read from a record of a
// portfolio file or from the current row of a transaction report.
//
// A reference is "(" seven tokens separated by ":" ")":
//   0 file stem; "*..." the code of the row's portfolio; "!..." the current
//     row buffer instead of a file
//   1 extension (its first four characters, ".dat")
//   2 record number; "*..." the row's record number
//   3 record length (bytes read; of the row buffer, its first bytes)
//   4 offset of the field in the record
//   5 length of the field
//   6 display format code (core/numbers.h); a "=" right after its digits
//     totals the column
// A token may itself hold references, e.g. the record number of a price
// read from the security record: "(price:.cur:(symbol:.dat:*:80:60:2:8):260:45:11:6)".
// The text is parsed once into a tree and the tree is evaluated: what a
// record holds is never read as a reference.  A "|" anywhere makes the
// column a number cell in a worksheet, a "&" makes the transaction report
// compute market values.  Numeric tokens read leading blanks, an optional
// "-" and digits, and stop at anything else.  A record number of -1 gives
// blanks.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.h"
#include "core/state.h"

namespace orx {

inline constexpr int reference_token_count = 7;

struct ReferenceNode;

// One piece of a token: literal text, or a nested reference.
struct ReferencePiece {
  std::string text;
  std::shared_ptr<ReferenceNode> nested;  // null for literal text
};

struct ReferenceNode {
  std::vector<std::vector<ReferencePiece>> tokens;  // reference_token_count
  // Set by the parse: the text of each token that holds no nested
  // reference, so that evaluating it builds nothing.
  std::array<std::optional<std::string>, reference_token_count> literal;
  std::array<long, reference_token_count> literal_number{};  // token_number of each literal
};

struct ReferenceParse {
  std::shared_ptr<ReferenceNode> root;
  std::string problem;  // why there is none
};

ReferenceParse parse_reference(std::string_view text);

// Checks a parsed reference whose record length, offset and width are
// literal numbers: the field lies in the record, a row-buffer record fits
// the row buffer, a literal stem or extension names a file of the portfolio
// directory.  "" when it is sound, else what is wrong.
std::string check_reference(const ReferenceNode& node);

// Whether a stem or extension keeps to the portfolio directory: no path
// separator, drive or "..".
bool plain_file_part(std::string_view part);

// The record files a reference may read: the ones the field catalogues,
// the standard report definitions and the screening form name, "*"
// standing for the row's portfolio code.  Any other file of the directory
// (MODEM.KEY, a memo) is refused, whatever a definition says.
inline constexpr std::string_view readable_record_files[] = {"symbol.dat", "price.cur", "port.inf",
                                                            "gifcom.dat", "*.sym"};
// Whether stem + extension (as a reference gives them, blanks dropped,
// case-blind; a stem starting with "*" is the portfolio code's) is one of
// readable_record_files.
bool readable_record_file(std::string_view stem, std::string_view extension);

// The number a token's text reads as (see above).
long token_number(std::string_view text);

// What evaluation reads through.
struct ReferenceContext {
  const NumberSettings* numbers = nullptr;
  // The 4-character code of the row's portfolio.
  std::string portfolio_code;
  long record_number = 0;         // the row's record number
  std::string_view row_buffer;    // the current row (transaction report)
  // Reads `length` bytes of record `record` of a portfolio file (the name
  // without directory); nothing when the read failed.
  std::function<std::optional<Bytes>(const std::string& file, long record, int length)> read;
};

struct ReferenceValue {
  bool ok = false;
  std::string text;     // the field as shown
  std::optional<double> value;  // a numeric field's value before rounding
  std::string problem;  // when not ok: "" for a failed read, else why refused
};

ReferenceValue evaluate_reference(const ReferenceNode& node, const ReferenceContext& c);

// The markers of a reference's text.
bool reference_totaled(std::string_view reference);  // "=" after the format digits
bool reference_numeric(std::string_view reference);  // "|"
bool reference_market_value(std::string_view reference);  // "&"
// The format code of the outermost reference (its token 6), -1 when none.
int reference_format(std::string_view reference);
// The decimals a totaled column's totals get: format 2 none, 5 and 6 the
// quantity and price decimals, any other 2.
int total_decimals(const NumberSettings& n, std::string_view reference);
// The same for an outermost format code.
int format_total_decimals(const NumberSettings& n, int format);

}  // namespace orx
