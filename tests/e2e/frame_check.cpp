/*
 * Finds text that runs into a right-hand window frame by looking at screen cells. The rows are
 * decoded to code points first, so that an index is a screen column, and are then searched column
 * by column for a corner, its sides and the closing corner. Suspect cells are held back until the
 * whole frame has been walked, because the number of rows touching it decides whether they count.
 */
#include "e2e/frame_check.h"

#include <algorithm>
#include <regex>
#include <string_view>

namespace orx::e2e {
namespace {

bool is_one_of(char32_t c, std::u32string_view set) { return set.find(c) != std::u32string_view::npos; }

// The right-hand frame's pieces, single and double lines.
constexpr std::u32string_view top_right = U"┐╗╖╕";
constexpr std::u32string_view bottom_right = U"┘╝╜╛";
constexpr std::u32string_view right_side = U"│║┤╢╡╣";

// What a text cut at the frame leaves against it (see the header).
bool is_cut_text(char32_t c) {
  // Anything outside printable ASCII passes, so line-drawing characters, accented letters and
  // U+FFFD are not taken for cut text.
  if (c <= U' ' || c >= 0x7f) return false;
  if (c >= U'0' && c <= U'9') return false;
  return std::u32string_view(U")]}>%!?-=*_").find(c) == std::u32string_view::npos;
}

// The UTF-8 of a row's first n characters.
std::string head_utf8(const std::string& row, std::size_t n) {
  // A lead byte and its continuation bytes count as one character, so the cut does not split one;
  // a shorter row comes back whole.
  std::size_t i = 0;
  for (std::size_t k = 0; k < n && i < row.size(); ++k) {
    ++i;
    while (i < row.size() && (static_cast<unsigned char>(row[i]) & 0xc0) == 0x80) ++i;
  }
  return row.substr(0, i);
}

constexpr int viewport_rows = 3;

}  // namespace

std::u32string decode_utf8(const std::string& line) {
  std::u32string out;
  for (std::size_t i = 0; i < line.size();) {
    const auto b = static_cast<unsigned char>(line[i]);
    // The lead byte gives the number of continuation bytes, and -1 marks a byte that cannot start
    // a character. For "│" (E2 94 82) extra is 2, the mask is 0x0f, and 2, 0x14 and 2 join to
    // U+2502.
    const int extra = b < 0x80 ? 0 : b >= 0xf0 ? 3 : b >= 0xe0 ? 2 : b >= 0xc0 ? 1 : -1;
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= line.size()) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    char32_t c = extra == 0 ? b : b & (0x3f >> extra);
    for (int k = 1; k <= extra; ++k) c = (c << 6) | (static_cast<unsigned char>(line[i + k]) & 0x3f);
    out.push_back(c);
    i += 1 + static_cast<std::size_t>(extra);
  }
  return out;
}

std::vector<FrameFault> frame_faults(const std::vector<std::string>& lines,
                                     const std::vector<std::string>& fits) {
  std::vector<std::u32string> rows;
  for (const auto& l : lines) rows.push_back(decode_utf8(l));
  std::vector<std::regex> fit_res;
  // The brackets keep an alternation such as a|b together under the closing $.
  for (const auto& f : fits) fit_res.emplace_back("(" + f + ")$");

  // Cells outside the capture read as blanks, so short rows and a bottom equal to rows.size() need
  // no check of their own.
  const auto at = [&](std::size_t r, std::size_t c) -> char32_t {
    return r < rows.size() && c < rows[r].size() ? rows[r][c] : U' ';
  };
  const auto fits_by_design = [&](std::size_t r, std::size_t c) {
    const std::string head = head_utf8(lines[r], c);
    return std::any_of(fit_res.begin(), fit_res.end(),
                       [&](const std::regex& re) { return std::regex_search(head, re); });
  };
  std::size_t width = 0;
  for (const auto& r : rows) width = std::max(width, r.size());

  std::vector<FrameFault> faults;
  for (std::size_t c = 1; c < width; ++c) {
    for (std::size_t top = 0; top < rows.size(); ++top) {
      if (!is_one_of(at(top, c), top_right)) continue;
      std::size_t bottom = top + 1;
      while (bottom < rows.size() && is_one_of(at(bottom, c), right_side)) ++bottom;
      // At least one side piece is needed: a bottom corner directly under a top corner is no
      // frame.
      if (bottom == top + 1 || !is_one_of(at(bottom, c), bottom_right)) continue;
      std::vector<FrameFault> here;
      int touching = 0;
      for (std::size_t r = top; r <= bottom; ++r) {
        const char32_t left = at(r, c - 1);
        // Digits and closing marks count here too, though they are no fault themselves.
        if (left > U' ' && left < 0x7f) ++touching;
        if (is_cut_text(left) && !fits_by_design(r, c)) here.push_back({static_cast<int>(r), static_cast<int>(c)});
      }
      if (touching < viewport_rows) faults.insert(faults.end(), here.begin(), here.end());
      // The search goes on below this frame, as one column can hold several.
      top = bottom;
    }
  }
  std::sort(faults.begin(), faults.end(), [](const FrameFault& a, const FrameFault& b) {
    return a.row != b.row ? a.row < b.row : a.column < b.column;
  });
  return faults;
}

}  // namespace orx::e2e
