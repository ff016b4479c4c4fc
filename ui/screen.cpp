// Screen strings, layouts, titles and record fields.
#include "ui/screen.h"

#include <algorithm>

#include "core/files.h"
#include "core/numbers.h"
#include "ui/state.h"
#include "ui/window.h"

namespace orx {
namespace {

constexpr std::size_t max_expanded_chars = 132;
constexpr std::size_t title_width = 30;
constexpr int title_column = 25;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The character a code letter stands for; nothing for a letter outside A-X.
std::optional<char> code_char(char letter) {
  // Indexed by letter - 'A', twelve line and arrow characters and then twelve text ones, 24 in all
  // to match the A to X test below. P is index 15 and gives "1". A character added or removed here
  // shifts the meaning of each letter after it.
  static constexpr std::string_view codes =
      "\xC4\xB3\xDA\xC3\xC0\xBF\xB4\xD9\xC5\xC2\xC1\x18"  // A-L
      " .0123456789";                                      // M-X
  if (letter < 'A' || letter > 'X') return std::nullopt;
  return codes[static_cast<std::size_t>(letter - 'A')];
}

}  // namespace

std::optional<ScreenStrings> parse_screen_strings(std::span<const std::string> lines) {
  if (lines.empty()) return std::nullopt;
  // The lower bound of 0 keeps a negative result of parse_count from becoming a huge size in the
  // resize below.
  const int count = std::max(0, parse_count(lines[0], 3));
  ScreenStrings out;
  out.strings.resize(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < out.strings.size() && i + 1 < lines.size(); ++i) {
    out.strings[i] = lines[i + 1];
  }
  return out;
}

int load_screen_strings(UiState& s) {
  DataFile file;
  set_file_name(file, s.settings.portfolio_dir, "screen.inf");
  if (open_read(s, file, false) != 0) return -1;
  std::vector<std::string> lines;
  LineResult line = read_line(s, file, false);
  if (line.status != LineStatus::line) {
    release_file(s, file);
    return -1;
  }
  const int count = std::max(0, parse_count(line.text, 3));
  lines.push_back(std::move(line.text));
  // Reading stops after count lines, so anything further down in screen.inf is ignored.
  for (int n = 0; n < count; ++n) {
    line = read_line(s, file, false);
    if (line.status == LineStatus::end_of_file) break;  // the rest are empty strings
    if (line.status == LineStatus::error) {
      release_file(s, file);
      return -1;
    }
    lines.push_back(std::move(line.text));
  }
  release_file(s, file, false);
  std::optional<ScreenStrings> parsed = parse_screen_strings(lines);
  if (!parsed) return -1;
  // The table is replaced only here, after reading and parsing have succeeded; a load that fails
  // leaves the strings in use untouched.
  s.screens = std::move(*parsed);
  return 0;
}

const std::string& screen_string(const UiState& s, int n) {
  // The function returns a reference, so the empty string must outlive the call. A reference into
  // the table holds only until s.screens is replaced.
  static const std::string empty;
  const auto& table = s.screens.strings;
  if (n < 0 || static_cast<std::size_t>(n) >= table.size()) return empty;
  return table[static_cast<std::size_t>(n)];
}

std::string expand_layout_text(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size() && out.size() < max_expanded_chars) {
    if (!is_digit(text[i])) {
      out += text[i++];
      continue;
    }
    int count = text[i++] - '0';
    // A count takes two digits at most. In "123A" the count is 12, the "3" is then read as the
    // code letter, stands for nothing and is dropped with its count, and the "A" is copied as
    // plain text.
    if (i < text.size() && is_digit(text[i])) count = count * 10 + (text[i++] - '0');
    if (i >= text.size()) break;  // a count with no code letter after it
    const std::optional<char> c = code_char(text[i++]);
    if (c) out.append(static_cast<std::size_t>(count), *c);
  }
  // The loop tests the length only before a run, so one run can overshoot: 130 characters followed
  // by "10M" make 140, cut here to 132.
  if (out.size() > max_expanded_chars) out.resize(max_expanded_chars);
  return out;
}

void draw_layout(UiState& s, std::string_view layout) {
  std::size_t pos = 0;
  for (;;) {
    const std::size_t bar = layout.find('|', pos);
    // Only text closed by a bar is a segment; whatever follows the last one is not drawn.
    if (bar == std::string_view::npos) return;
    const std::string_view segment = layout.substr(pos, bar - pos);
    auto number = [&](std::size_t at) {
      return at < segment.size() ? parse_count(segment.substr(at, 2), 2) : 0;
    };
    const int row = number(0);
    const int col = number(2);
    const int repeat = number(4);
    // The text starts after the six digits: "020503AB|" writes "AB" at column 5 of rows 2, 3 and
    // 4. A segment that ends before its repeat count has a repeat of 0 and draws nothing.
    const std::string text = expand_layout_text(segment.size() > 6 ? segment.substr(6) : "");
    for (int k = 0; k < repeat; ++k) write_at(s, row + k, col, text);
    pos = bar + 1;
  }
}

void draw_screen(UiState& s, int n) { draw_layout(s, screen_string(s, n)); }

std::string centre_title(std::string_view text) {
  const auto nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  text = text.substr(0, std::min(text.size(), title_width));
  // The division rounds down, which puts the odd blank on the right: 11 characters get 9 blanks
  // before them and 10 after.
  const std::size_t left = (title_width - text.size()) / 2;
  std::string out(title_width, ' ');
  out.replace(left, text.size(), text);
  return out;
}

void show_screen_title(UiState& s, int n) {
  write_top_line(s, title_column, centre_title(screen_string(s, n)));
}

void draw_record_field(UiState& s, int row, int column, int fg, int bg, ByteView record,
                       int offset, int length, int format) {
  if (length <= 0) return;
  std::string text(static_cast<std::size_t>(length), ' ');
  if (offset >= 0) {
    // Both ends are held to the record's size so that the test for blanks cannot read past it. A
    // field wholly beyond the record gives an empty range, which counts as blank and shows blanks.
    const std::size_t from = std::min(static_cast<std::size_t>(offset), record.size());
    const std::size_t to = std::min(from + static_cast<std::size_t>(length), record.size());
    // Blank bytes are caught before format_field, so an unfilled field shows as blanks whatever
    // its format code is.
    const bool blank =
        std::all_of(record.begin() + from, record.begin() + to, [](auto b) { return b == ' '; });
    if (!blank) {
      text = format_field(s.numbers, record, static_cast<std::size_t>(offset), length, format);
      // The formatted text is cut or padded to the field's length, so it overwrites just its own
      // columns and nothing of an earlier value stays behind.
      text.resize(static_cast<std::size_t>(length), ' ');
    }
  }
  set_colors(s, fg, bg);
  write_at(s, row, column, text);
}

void draw_record_fields(UiState& s, int row, int fg, int bg, ByteView record,
                        std::span<const FieldSpec> fields) {
  for (const FieldSpec& f : fields) {
    draw_record_field(s, row, f.column, fg, bg, record, f.offset, f.length, f.format);
  }
}

}  // namespace orx
