// Text helpers for the blank-padded fields every file and screen deals in.
//
// "Trimmed" removes blanks (the byte ' ', nothing else) from both ends;
// "trimmed_right" only from the end, for text whose leading blanks mean
// something (a right-aligned number, an indented line).  "Padded" gives
// exactly the width asked: blanks added or the tail cut.  Upper-casing is
// ASCII only, as DOS folds names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/ascii.h"

namespace orx {

inline std::string trimmed_right(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  return std::string(text.substr(0, n));
}

inline std::string trimmed(std::string_view text) {
  std::size_t a = 0;
  while (a < text.size() && text[a] == ' ') ++a;
  return trimmed_right(text.substr(a));
}

inline char upper(char c) { return ascii_upper(c); }

inline std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_upper(c);
  return out;
}

inline std::string padded(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

}  // namespace orx
