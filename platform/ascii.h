// ASCII letter case, as DOS folds names: only a to z change, every other
// byte (digits, punctuation, the code page's upper half) stays as it is.
#pragma once

namespace orx {

inline constexpr char ascii_upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace orx
