// Field references: a recursive parse into a tree of tokens and nested
// references, and the evaluation of that tree, each token's text made from
// its literal pieces and its nested references' results.
#include "reports/field_reference.h"

#include <cctype>

#include "core/numbers.h"
#include "core/text.h"
#include "reports/state.h"

namespace orx {

namespace {

// The format code has two digits at most (0 to 12).
constexpr int max_format_code = 12;

// The literal text of a token that holds no nested reference.
std::optional<std::string> literal_of(const std::vector<ReferencePiece>& token) {
  std::string out;
  for (const ReferencePiece& p : token) {
    // One nested piece makes the whole token non-literal, whatever text surrounds it. A token with
    // no pieces gives "" rather than nullopt, and so counts as literal.
    if (p.nested) return std::nullopt;
    out += p.text;
  }
  return out;
}

// A recursive descent with one shared cursor: a nested node() leaves `at` just past its own ")",
// where the enclosing call goes on. A failure sets `problem` once and returns null through all the
// levels.
struct Parser {
  std::string_view text;
  std::size_t at = 0;
  std::string problem;
  int depth = 0;

  // Pre: text[at] is '('.  Reads up to and including the matching ')'.
  std::shared_ptr<ReferenceNode> node() {
    // Sixteen levels are accepted and the seventeenth is refused. This bounds the recursion here
    // and also in check_reference and evaluate_reference, which walk the same tree.
    if (++depth > 16) {
      problem = "references are nested too deep";
      return nullptr;
    }
    ++at;
    auto n = std::make_shared<ReferenceNode>();
    // The first token exists before any ":" is seen, so six colons give the seven tokens.
    n->tokens.emplace_back();
    std::string literal;
    // Moves the gathered text into the current token as one piece. It has to run before a new
    // token or a nested reference is added, or the text would land in the wrong place: "12(...)3"
    // must become "12", the nested reference, then "3".
    auto flush = [&] {
      if (!literal.empty()) n->tokens.back().push_back({literal, nullptr});
      literal.clear();
    };
    while (at < text.size()) {
      const char c = text[at];
      if (c == ')') {
        ++at;
        flush();
        --depth;
        // This test must precede the loop below, which indexes arrays of exactly
        // reference_token_count elements.
        if (n->tokens.size() != static_cast<std::size_t>(reference_token_count)) {
          problem = "a reference has " + std::to_string(n->tokens.size()) + " parts, not 7";
          return nullptr;
        }
        for (std::size_t i = 0; i < n->tokens.size(); ++i) {
          n->literal[i] = literal_of(n->tokens[i]);
          if (n->literal[i]) n->literal_number[i] = token_number(*n->literal[i]);
        }
        return n;
      }
      if (c == ':') {
        flush();
        n->tokens.emplace_back();
        ++at;
      } else if (c == '(') {
        flush();
        auto inner = node();
        if (!inner) return nullptr;
        n->tokens.back().push_back({"", inner});
      } else {
        literal += c;
        ++at;
      }
    }
    problem = "a reference is not closed by \")\"";
    return nullptr;
  }
};

// The format token of the outermost reference's text, as written.
std::string format_token(std::string_view reference) {
  ReferenceParse p = parse_reference(reference);
  if (!p.root) return "";
  auto lit = literal_of(p.root->tokens[6]);
  return lit ? *lit : "";
}

}  // namespace

ReferenceParse parse_reference(std::string_view text) {
  ReferenceParse out;
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos || text[first] != '(') {
    out.problem = "a reference begins with \"(\"";
    return out;
  }
  // Reading stops at the matching ")", and what follows is not parsed. A "|" or "&" placed there
  // is still found, because reference_numeric and reference_market_value search the raw text.
  Parser p{text, first, "", 0};
  out.root = p.node();
  out.problem = p.problem;
  if (!out.root && out.problem.empty()) out.problem = "the reference cannot be read";
  return out;
}

// Text without digits reads as 0, so the caller cannot tell it from a written 0. "  12=" gives 12
// and "-1" gives -1.
long token_number(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  long v = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    // Digits after the ninth significant one are skipped, which rules out overflow: "1234567890"
    // reads as 123456789. The sum of two such numbers still fits a 32-bit long.
    if (v < 100000000) v = v * 10 + (text[i] - '0');
  }
  return negative ? -v : v;
}

bool plain_file_part(std::string_view part) {
  return part.find_first_of("\\/:") == std::string_view::npos &&
         part.find("..") == std::string_view::npos;
}

bool readable_record_file(std::string_view stem, std::string_view extension) {
  std::string name;
  // A stem starting with "*" shrinks to "*" alone, so that it can equal the "*.sym" entry: "*abc"
  // with ".SYM" becomes "*.sym". The extension is cut to four characters, just as evaluation cuts
  // it.
  if (!stem.empty() && stem[0] == '*') name = "*";
  else name = std::string(stem);
  name += extension.substr(0, 4);
  std::string form;
  for (char c : name)
    if (c != ' ') form += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (std::string_view f : readable_record_files)
    if (form == f) return true;
  return false;
}

std::string check_reference(const ReferenceNode& node) {
  for (const auto& token : node.tokens)
    for (const ReferencePiece& p : token)
      if (p.nested) {
        // Nested references are checked first, so the innermost problem is the one reported.
        std::string inner = check_reference(*p.nested);
        if (!inner.empty()) return inner;
      }
  // Only literal tokens can be judged before a record is read. For a token built from nested
  // references, evaluate_reference makes the file and range tests again on the finished text.
  const auto stem = literal_of(node.tokens[0]);
  const auto ext = literal_of(node.tokens[1]);
  if ((stem && !plain_file_part(*stem)) || (ext && !plain_file_part(ext->substr(0, 4))))
    return "a reference names a file outside the portfolio directory";
  // A row reference opens no file, so its stem need not be on the list of readable files.
  const bool from_row = stem && !stem->empty() && (*stem)[0] == '!';
  if (stem && ext && !from_row && !readable_record_file(*stem, *ext))
    return "a reference names a file that is not a record file of the reports";
  const auto length = literal_of(node.tokens[3]);
  const auto offset = literal_of(node.tokens[4]);
  const auto width = literal_of(node.tokens[5]);
  if (length && offset && width) {
    const long l = token_number(*length), o = token_number(*offset), w = token_number(*width);
    // The field must end inside the record: length 260, offset 45 and width 11 end at 56 and pass,
    // while offset 250 would end at 261 and be refused. A width of 0 is accepted.
    if (l <= 0 || l > 32767 || o < 0 || w < 0 || o + w > l)
      return "a reference's field lies outside its record";
    if (stem && !stem->empty() && (*stem)[0] == '!' && l > row_buffer_bytes)
      return "a reference reads past the current row";
  }
  const auto format = literal_of(node.tokens[6]);
  if (format && token_number(*format) > max_format_code)
    return "a reference has an unknown display format";
  return "";
}

ReferenceValue evaluate_reference(const ReferenceNode& node, const ReferenceContext& c) {
  // Each token's text: the literal the parse kept, or built from its pieces.
  std::array<std::string, reference_token_count> built;
  // These views point into the node's literals or into `built`. The node must therefore outlive
  // the call, and the strings in `built` must not change once viewed.
  std::array<std::string_view, reference_token_count> t;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (node.literal[i]) {
      t[i] = *node.literal[i];
      continue;
    }
    std::string& text = built[i];
    for (const ReferencePiece& p : node.tokens[i]) {
      if (!p.nested) {
        text += p.text;
        continue;
      }
      ReferenceValue inner = evaluate_reference(*p.nested, c);
      // A nested failure is returned as it is, with its problem text, so the outer reference reads
      // nothing with a half-built token.
      if (!inner.ok) return inner;
      text += inner.text;
    }
    t[i] = text;
  }
  const auto number = [&](std::size_t i) {
    return node.literal[i] ? node.literal_number[i] : token_number(t[i]);
  };
  ReferenceValue out;
  const long length = number(3);
  const long offset = number(4);
  const long width = number(5);
  const int format = static_cast<int>(number(6));
  if (length <= 0 || length > 32767 || offset < 0 || width < 0 || offset + width > length) {
    out.problem = "a reference's field lies outside its record";
    return out;
  }
  const bool from_row = !t[0].empty() && t[0][0] == '!';
  // In the header's price example, the inner reference has "*" here and reads the row's record of
  // symbol.dat; its two characters then become the text of the outer record number.
  const long record = !t[2].empty() && t[2][0] == '*' ? c.record_number : number(2);
  Bytes read;
  ByteView rec;
  if (from_row) {
    // The buffer's real size is tested, as it may be shorter than the row_buffer_bytes that
    // check_reference goes by.
    if (length > static_cast<long>(c.row_buffer.size())) {
      out.problem = "a reference reads past the current row";
      return out;
    }
    rec = ByteView(reinterpret_cast<const std::uint8_t*>(c.row_buffer.data()),
                   static_cast<std::size_t>(length));
  } else if (record == -1) {
    // The blanks count as a success, with no value, and no file is read. This branch follows the
    // row case, so a row reference ignores its record number.
    out.ok = true;
    out.text.assign(static_cast<std::size_t>(width), ' ');
    return out;
  } else {
    std::string_view stem = t[0];
    if (!stem.empty() && stem[0] == '*') stem = c.portfolio_code;
    const std::string_view ext = t[1].substr(0, 4);
    if (!plain_file_part(stem) || !plain_file_part(ext)) {
      out.problem = "a reference names a file outside the portfolio directory";
      return out;
    }
    // t[0] is passed rather than stem: the list knows the portfolio's own file only as "*", not by
    // its code. The code itself was tested by plain_file_part above.
    if (!readable_record_file(t[0], ext)) {
      out.problem = "a reference names a file that is not a record file of the reports";
      return out;
    }
    // Blanks are removed from the whole name, so a padded code still forms a file name: "AB  " and
    // ".sym" give "AB.sym".
    std::string name;
    for (char ch : trimmed(stem) + trimmed(ext))
      if (ch != ' ') name += ch;
    // A negative record other than -1, an absent reader and a failed read all return ok = false
    // with an empty problem, which tells the caller that nothing was refused.
    if (record < 0 || !c.read) return out;
    auto got = c.read(name, record, static_cast<int>(length));
    if (!got) return out;
    read = std::move(*got);
    // Makes the record exactly `length` bytes, padded with blanks, so the range tested above holds
    // for the bytes really present. rec views the local `read`, so it must be set after this
    // resize.
    read.resize(static_cast<std::size_t>(length), ' ');
    rec = read;
  }
  NumberSettings plain;
  out.ok = true;
  const NumberSettings& numbers = c.numbers ? *c.numbers : plain;
  out.text = format_field(numbers, rec, static_cast<std::size_t>(offset), static_cast<int>(width), format);
  out.value = field_value(numbers, rec, static_cast<std::size_t>(offset), static_cast<int>(width), format);
  return out;
}

// The "=" must follow the digits directly: " 6=" is totaled, "6 =" is not.
bool reference_totaled(std::string_view reference) {
  const std::string f = format_token(reference);
  std::size_t i = 0;
  while (i < f.size() && f[i] == ' ') ++i;
  while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i]))) ++i;
  return i < f.size() && f[i] == '=';
}

bool reference_numeric(std::string_view reference) {
  return reference.find('|') != std::string_view::npos;
}

bool reference_market_value(std::string_view reference) {
  return reference.find('&') != std::string_view::npos;
}

int reference_format(std::string_view reference) {
  ReferenceParse p = parse_reference(reference);
  if (!p.root) return -1;
  auto lit = literal_of(p.root->tokens[6]);
  // Gives -1 too when the format token holds a nested reference, since its code is known only on
  // evaluation. The totaling mark does no harm: "6=" reads as 6.
  return lit ? static_cast<int>(token_number(*lit)) : -1;
}

int total_decimals(const NumberSettings& n, std::string_view reference) {
  return format_total_decimals(n, reference_format(reference));
}

int format_total_decimals(const NumberSettings& n, int format) {
  switch (format) {
    case 2: return 0;
    case 5: return n.quantity_decimals;
    case 6: return n.price_decimals;
    // This also covers the -1 that reference_format gives when there is no literal code.
    default: return 2;
  }
}

}  // namespace orx
