// BIOS keyboard events.
//
// The keyboard hands out {ASCII code, scan code} pairs as interrupt 16h
// does: an ordinary key carries its ASCII code, an extended key (function
// keys, cursor keys, Alt with a letter) carries ASCII 0 and its scan code.
// Front-ends produce these; nothing above the platform sees a terminal byte.
#pragma once

#include <cstdint>

namespace orx {

struct KeyEvent {
  std::uint8_t ascii = 0;
  std::uint8_t scan = 0;
  bool operator==(const KeyEvent&) const = default;
};

// The key event of a signed key code: 1..255 is an ordinary key, a negative
// code is an extended key whose scan code is code + 128 (F1 = -69 is scan
// 59).  Ctrl-PgUp is the one key above 127: scan 132, read as -124.
constexpr KeyEvent key_event(int code) {
  if (code > 0) return KeyEvent{static_cast<std::uint8_t>(code), 0};
  if (code == -124) return KeyEvent{0, 132};
  return KeyEvent{0, static_cast<std::uint8_t>(code + 128)};
}

}  // namespace orx
