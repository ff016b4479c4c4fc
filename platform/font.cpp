// The font file readers.  Each builds into a local font and hands it over
// only when the whole file followed its layout.
#include "platform/font.h"

#include <charconv>

namespace orx {

// Rows of all characters lie one after another, height per character, with the leftmost pixel in
// bit 15. At height 16, row 3 of character 65 is rows[1043], and x = 7 tests 0x0100. Anything out
// of range reads as not set.
bool Font::set(int ch, int x, int y) const {
  if (ch < 0 || ch > 255 || x < 0 || x >= width || y < 0 || y >= height) return false;
  const std::size_t at = static_cast<std::size_t>(ch * height + y);
  return at < rows.size() && (rows[at] & (0x8000u >> x)) != 0;
}

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// The whole trimmed text must be a number: "12x" and an empty text fail.
bool number(std::string_view s, int& out) {
  s = trim(s);
  const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace

// Reads a header such as "FY 8 16", then for each "CHAR n" exactly height lines of "#" and ".".
// Characters not listed stay blank, and one listed twice keeps its later rows.
bool read_fy_font(std::string_view text, Font& font) {
  Font f;
  bool have_header = false;
  int ch = -1;
  int row = 0;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = trim(text.substr(pos, end - pos));
    pos = end + 1;
    if (line.empty() || line.front() == ';') continue;
    if (!have_header) {
      if (line.substr(0, 3) != "FY ") return false;
      const std::string_view rest = line.substr(3);
      const std::size_t sp = rest.find(' ');
      if (sp == std::string_view::npos || !number(rest.substr(0, sp), f.width) ||
          !number(rest.substr(sp + 1), f.height))
        return false;
      if (f.width < 1 || f.width > 16 || f.height < 1 || f.height > 32) return false;
      f.rows.assign(256u * static_cast<unsigned>(f.height), 0);
      have_header = true;
      continue;
    }
    if (line.substr(0, 5) == "CHAR ") {
      // The character before must be complete before a new one starts; the last one has no
      // successor, so it is checked after the loop.
      if (ch >= 0 && row != f.height) return false;
      if (!number(line.substr(5), ch) || ch < 0 || ch > 255) return false;
      row = 0;
      continue;
    }
    if (ch < 0 || row >= f.height || static_cast<int>(line.size()) != f.width) return false;
    // The first column goes to bit 15: "#..#" at width 4 gives 0x9000.
    std::uint16_t bits = 0;
    for (int x = 0; x < f.width; ++x) {
      const char c = line[static_cast<std::size_t>(x)];
      if (c == '#') bits = static_cast<std::uint16_t>(bits | (0x8000u >> x));
      else if (c != '.') return false;
    }
    f.rows[static_cast<std::size_t>(ch * f.height + row)] = bits;
    ++row;
  }
  if (!have_header || (ch >= 0 && row != f.height)) return false;
  font = std::move(f);
  return true;
}

// The height follows from the size alone, at one byte per row for 256 characters: 4096 bytes make
// height 16. Each byte moves to the high half, so 0x81 becomes 0x8100 and its left pixel is in bit
// 15, where Font::set looks.
bool read_set_font(std::string_view bytes, Font& font) {
  if (bytes.empty() || bytes.size() % 256 != 0 || bytes.size() / 256 > 32) return false;
  Font f;
  f.width = 8;
  f.height = static_cast<int>(bytes.size() / 256);
  f.rows.resize(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i)
    f.rows[i] = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[i]) << 8);
  font = std::move(f);
  return true;
}

bool read_esi_font(std::string_view bytes, Font& font) {
  if (bytes.size() < 4) return false;
  const auto u = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  Font f;
  f.width = u(0);
  f.height = u(1);
  const unsigned first = u(2);
  const unsigned count = u(3);
  // The range first to first + count - 1 must end by 255, or the copy below would run past rows.
  if (f.width < 1 || f.width > 16 || f.height < 1 || f.height > 32 || first + count > 256) return false;
  // The size must match exactly: 10 characters of height 14 need 4 + 10 * 14 * 2 = 284 bytes.
  const std::size_t need = 4 + std::size_t{count} * static_cast<std::size_t>(f.height) * 2;
  if (bytes.size() != need) return false;
  f.rows.assign(256u * static_cast<unsigned>(f.height), 0);
  // Bits right of the width are not part of the character.
  const auto inside = static_cast<std::uint16_t>(~(0xFFFFu >> f.width));
  // Rows follow the header as two bytes, low byte first, so 00 80 is 0x8000, the leftmost pixel.
  // The mask keeps the top width bits, 0xFF80 at width 9. Characters outside the range stay blank.
  std::size_t at = 4;
  for (unsigned c = first; c < first + count; ++c)
    for (int r = 0; r < f.height; ++r, at += 2)
      f.rows[c * static_cast<unsigned>(f.height) + static_cast<unsigned>(r)] =
          static_cast<std::uint16_t>((u(at) | (u(at + 1) << 8)) & inside);
  font = std::move(f);
  return true;
}

}  // namespace orx
