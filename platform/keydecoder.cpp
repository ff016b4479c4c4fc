// The decoder's tables: which sequence names which key, and which BIOS
// event a key with modifiers gives.  See keydecoder.h for the steps.
#include "platform/keydecoder.h"

#include <cstdint>
#include <optional>

#include "platform/cp437.h"
#include "platform/scancodes.h"

namespace orx {
namespace {

constexpr char esc = 0x1B;

// The keys that sequences name.  F1..F10 are 0..9.
enum Key : int {
  key_f1 = 0,
  key_f10 = 9,
  key_up,
  key_down,
  key_left,
  key_right,
  key_home,
  key_end,
  key_pgup,
  key_pgdn,
  key_ins,
  key_del,
  key_tab,
  key_enter,
  key_count,
  no_key = -1
};

// The BIOS events of a key: plain, with Shift, with Ctrl, with Alt (the
// BIOS ranks Alt over Ctrl over Shift).  {0, 0} is "no such key": the PC
// has it, but its code (Ctrl-Up is scan 141, KeyCode -115; Alt-Up is 152,
// the KeyCode of ALT-O) would read as another key of the system, so it is
// dropped.  Alt with Left, Right, Home, End, PgUp or PgDn is read as Ctrl
// with it: terminals that take Ctrl-PgUp and Ctrl-PgDn for their tabs
// leave Alt-PgUp and Alt-PgDn alone.
struct KeyRow {
  KeyEvent plain, shifted, ctrl, alt;
};

constexpr KeyEvent ext(std::uint8_t s) { return KeyEvent{0, s}; }
constexpr KeyEvent none{};

constexpr KeyRow cursor_rows[key_count - key_up] = {
    {ext(scan::up), ext(scan::up), none, none},
    {ext(scan::down), ext(scan::down), none, none},
    {ext(scan::left), ext(scan::left), ext(scan::ctrl_left), ext(scan::ctrl_left)},
    {ext(scan::right), ext(scan::right), ext(scan::ctrl_right), ext(scan::ctrl_right)},
    {ext(scan::home), ext(scan::home), ext(scan::ctrl_home), ext(scan::ctrl_home)},
    {ext(scan::end), ext(scan::end), ext(scan::ctrl_end), ext(scan::ctrl_end)},
    {ext(scan::pgup), ext(scan::pgup), ext(scan::ctrl_pgup), ext(scan::ctrl_pgup)},
    {ext(scan::pgdn), ext(scan::pgdn), ext(scan::ctrl_pgdn), ext(scan::ctrl_pgdn)},
    {ext(scan::ins), ext(scan::ins), none, none},
    {ext(scan::del), ext(scan::del), none, none},
    {KeyEvent{9, 0}, ext(scan::tab), KeyEvent{9, 0}, none},  // Ctrl-I is Tab
    {KeyEvent{13, 0}, KeyEvent{13, 0}, KeyEvent{10, 0}, none},
};

KeyRow key_row(int key) {
  if (key >= key_f1 && key <= key_f10) {
    const auto n = static_cast<std::uint8_t>(key - key_f1);
    return {ext(static_cast<std::uint8_t>(scan::f1 + n)),
            ext(static_cast<std::uint8_t>(scan::shift_f1 + n)),
            ext(static_cast<std::uint8_t>(scan::ctrl_f1 + n)),
            ext(static_cast<std::uint8_t>(scan::alt_f1 + n))};
  }
  return cursor_rows[key - key_up];
}

KeyEvent resolve(int key, unsigned m) {
  const KeyRow row = key_row(key);
  if (m & mods::alt) return row.alt;
  if (m & mods::ctrl) return row.ctrl;
  if (m & mods::shift) return row.shifted;
  return row.plain;
}

// CSI n ~ (xterm, VT220, rxvt, the Linux console), with the keys that the
// VT220 tradition sends shifted: F11 and up are Shift-F1 and up (rxvt and
// the Linux console send them for Shift-F1..F10; xterm's F11 and F12 give
// Shift-F1 and Shift-F2, keys the system has no other use for).
struct TildeEntry {
  int number;
  int key;
  unsigned key_mods;
};
constexpr TildeEntry tilde_keys[] = {
    {1, key_home, 0},  {2, key_ins, 0},  {3, key_del, 0},     {4, key_end, 0},
    {5, key_pgup, 0},  {6, key_pgdn, 0}, {7, key_home, 0},    {8, key_end, 0},
    {11, key_f1, 0},   {12, key_f1 + 1, 0},  {13, key_f1 + 2, 0},  {14, key_f1 + 3, 0},
    {15, key_f1 + 4, 0},  {17, key_f1 + 5, 0},  {18, key_f1 + 6, 0},  {19, key_f1 + 7, 0},
    {20, key_f1 + 8, 0},  {21, key_f10, 0},
    {23, key_f1, mods::shift},     {24, key_f1 + 1, mods::shift}, {25, key_f1 + 2, mods::shift},
    {26, key_f1 + 3, mods::shift}, {28, key_f1 + 4, mods::shift}, {29, key_f1 + 5, mods::shift},
    {31, key_f1 + 6, mods::shift}, {32, key_f1 + 7, mods::shift}, {33, key_f1 + 8, mods::shift},
    {34, key_f10, mods::shift},
};

// The final letter of CSI [1;m] X and SS3 [m] X.
int letter_key(char f) {
  switch (f) {
    case 'A': return key_up;
    case 'B': return key_down;
    case 'C': return key_right;
    case 'D': return key_left;
    case 'H': return key_home;
    case 'F': return key_end;
    case 'P': return key_f1;
    case 'Q': return key_f1 + 1;
    case 'R': return key_f1 + 2;
    case 'S': return key_f1 + 3;
    default: return no_key;
  }
}

// rxvt's lower-case arrows: CSI a..d with Shift, SS3 a..d with Ctrl.
int rxvt_arrow(char f) {
  switch (f) {
    case 'a': return key_up;
    case 'b': return key_down;
    case 'c': return key_right;
    case 'd': return key_left;
    default: return no_key;
  }
}

// What ESC c (or the meta byte 80h + c) means: Alt with a letter, the
// function-key alternatives, Shift-Tab.
std::optional<KeyEvent> escaped(char c) {
  if (const std::uint8_t s = scan::letter(c)) return ext(s);
  if (c >= '1' && c <= '9') return ext(static_cast<std::uint8_t>(scan::f1 + (c - '1')));
  if (c == '0') return ext(scan::f10);
  constexpr std::string_view shifted_digits = "!@#$%^&*()";
  if (const auto i = shifted_digits.find(c); i != std::string_view::npos)
    return ext(static_cast<std::uint8_t>(scan::shift_f1 + i));
  if (c == '\t') return ext(scan::tab);
  return std::nullopt;
}

bool is_param(char c) { return c >= 0x30 && c <= 0x3F; }
bool is_intermediate(char c) { return c >= 0x20 && c <= 0x2F; }
bool is_final(char c) { return c >= 0x40 && c <= 0x7E; }

// The numbers of a parameter string "1;5" ({1, 5}); empty parameters are
// 0.  False when it holds anything but digits and semicolons.
bool parse_params(std::string_view p, int (&n)[4], int& count) {
  count = 0;
  n[0] = n[1] = n[2] = n[3] = 0;
  if (p.empty()) return true;
  count = 1;
  for (char c : p) {
    if (c == ';') {
      if (count == 4) return false;
      ++count;
    } else if (c >= '0' && c <= '9') {
      int& v = n[count - 1];
      if (v < 10000) v = v * 10 + (c - '0');
    } else {
      return false;
    }
  }
  return true;
}

// xterm's modifier parameter: 2 Shift, 3 Alt, 5 Ctrl, ... (bits + 1).
unsigned xterm_mods(int m) { return m >= 2 ? static_cast<unsigned>(m - 1) & 7u : 0u; }

constexpr std::size_t max_params = 32;

}  // namespace

void KeyDecoder::feed(std::string_view bytes, std::deque<KeyEvent>& out) {
  held_.append(bytes);
  drain(false, out);
}

void KeyDecoder::flush_timeout(std::deque<KeyEvent>& out) {
  drain(true, out);
  held_.clear();
}

void KeyDecoder::drain(bool timed_out, std::deque<KeyEvent>& out) {
  std::size_t pos = 0;
  while (pos < held_.size()) {
    const std::size_t used = step(std::string_view(held_).substr(pos), timed_out, out);
    if (used == 0) break;
    pos += used;
  }
  held_.erase(0, pos);
}

void KeyDecoder::emit(int key, unsigned key_mods, bool own_mods, std::deque<KeyEvent>& out) {
  if (!own_mods && probe_) key_mods |= probe_();
  const KeyEvent ev = resolve(key, key_mods);
  if (ev != none) out.push_back(ev);
}

std::size_t KeyDecoder::step(std::string_view s, bool timed_out, std::deque<KeyEvent>& out) {
  const char c = s[0];
  const auto b = static_cast<unsigned char>(c);
  if (skipping_) {
    if (is_param(c) || is_intermediate(c)) return 1;
    skipping_ = false;
    return is_final(c) ? 1 : step(s, timed_out, out);
  }
  if (c == esc) return esc_step(s, timed_out, out);
  if (b >= 0x80) {
    if (!meta_mode_) return utf8_step(s, timed_out, out);
    if (const auto ev = escaped(static_cast<char>(b & 0x7F))) out.push_back(*ev);
    return 1;
  }
  switch (b) {
    case 0: break;  // Ctrl-Space: no key of the system
    case 9: emit(key_tab, 0, false, out); break;
    case 10: case 13: out.push_back(KeyEvent{13, 0}); break;
    case 8: case 127: out.push_back(KeyEvent{8, 0}); break;
    default: out.push_back(KeyEvent{b, 0}); break;
  }
  return 1;
}

// Pre: s starts with ESC.
std::size_t KeyDecoder::esc_step(std::string_view s, bool timed_out, std::deque<KeyEvent>& out) {
  if (s.size() < 2) {
    if (!timed_out) return 0;
    out.push_back(KeyEvent{27, 0});
    return 1;
  }
  const char c = s[1];
  if (c == '[') return csi_step(s, timed_out, out);
  if (c == 'O') return ss3_step(s, timed_out, out);
  if (c == esc || static_cast<unsigned char>(c) >= 0x80) {
    out.push_back(KeyEvent{27, 0});  // rejected: Esc, then the byte again
    return 1;
  }
  if (const auto ev = escaped(c)) out.push_back(*ev);
  return 2;  // Alt with a key the system has no code for: ignored
}

// Pre: s starts with ESC [.
std::size_t KeyDecoder::csi_step(std::string_view s, bool timed_out, std::deque<KeyEvent>& out) {
  std::size_t i = 2;
  if (i < s.size() && s[i] == '[') {  // Linux console F1..F5: ESC [ [ A..E
    if (s.size() < 4) return timed_out ? s.size() : 0;
    const char f = s[3];
    if (!is_final(f)) return 3;  // broken off: the byte is read again
    if (f >= 'A' && f <= 'E') emit(key_f1 + (f - 'A'), 0, false, out);
    return 4;
  }
  while (i < s.size() && is_param(s[i])) {
    if (i - 2 >= max_params) {
      skipping_ = true;
      return i;
    }
    ++i;
  }
  const std::size_t params_end = i;
  // rxvt ends a shifted key with '$' where an intermediate byte would stand.
  const bool rxvt_shift = i < s.size() && s[i] == '$' && params_end > 2;
  if (!rxvt_shift)
    while (i < s.size() && is_intermediate(s[i])) ++i;
  if (i >= s.size()) return timed_out ? s.size() : 0;
  const char f = s[i];
  if (!rxvt_shift && !is_final(f)) return i;  // broken off: the byte is read again
  const std::size_t used = i + 1;
  if (i != params_end && !rxvt_shift) return used;  // intermediates: no key of ours

  int n[4];
  int count = 0;
  if (!parse_params(s.substr(2, params_end - 2), n, count)) return used;
  if (f == '~' || f == '^' || f == '$' || f == '@') {
    unsigned m = f == '^' ? mods::ctrl : f == '$' ? mods::shift : f == '@' ? mods::ctrl | mods::shift : 0;
    if (f == '~' && count >= 2) m = xterm_mods(n[1]);
    for (const TildeEntry& t : tilde_keys)
      if (t.number == n[0]) {
        emit(t.key, t.key_mods | m, count >= 2 || m != 0, out);
        break;
      }
    return used;
  }
  if (f == 'Z') {
    if (count <= 1) emit(key_tab, mods::shift, true, out);
    return used;
  }
  if (const int k = rxvt_arrow(f); k != no_key) {
    if (count == 0) emit(k, mods::shift, true, out);
    return used;
  }
  if (const int k = letter_key(f); k != no_key) {
    // ESC [ A; ESC [ 1 ; 5 D (xterm); ESC [ 5 D (older terminals).
    const int m = count >= 2 ? n[1] : count == 1 ? n[0] : 0;
    if (count <= 2) emit(k, xterm_mods(m), m >= 2, out);
  }
  return used;
}

// Pre: s starts with ESC O.
std::size_t KeyDecoder::ss3_step(std::string_view s, bool timed_out, std::deque<KeyEvent>& out) {
  std::size_t i = 2;
  while (i < s.size() && (s[i] == ';' || (s[i] >= '0' && s[i] <= '9'))) {
    if (i - 2 >= max_params) {
      skipping_ = true;
      return i;
    }
    ++i;
  }
  if (i >= s.size()) {
    if (!timed_out) return 0;
    if (i == 2) out.push_back(ext(scan::letter('O')));  // Alt with Shift and O
    return s.size();
  }
  const char f = s[i];
  if (!is_final(f)) {
    if (i > 2) return i;
    out.push_back(ext(scan::letter('O')));  // ESC O, then something else
    return 2;
  }
  int n[4];
  int count = 0;
  parse_params(s.substr(2, i - 2), n, count);
  const int m = count >= 1 ? n[count - 1] : 0;  // ESC O 5 D, ESC O 1 ; 5 D
  if (const int k = letter_key(f); k != no_key) {
    emit(k, xterm_mods(m), m >= 2, out);
  } else if (const int r = rxvt_arrow(f); r != no_key) {
    emit(r, mods::ctrl, true, out);
  } else if (f == 'M') {
    emit(key_enter, xterm_mods(m), m >= 2, out);  // keypad Enter
  }
  return i + 1;
}

// Pre: s starts with a byte of 80h or above; meta mode is off.
std::size_t KeyDecoder::utf8_step(std::string_view s, bool timed_out, std::deque<KeyEvent>& out) {
  const auto lead = static_cast<unsigned char>(s[0]);
  std::size_t len = 0;
  char32_t cp = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4;
    cp = lead & 0x07;
  } else {
    return 1;  // a stray continuation byte or an invalid lead: ignored
  }
  for (std::size_t k = 1; k < len; ++k) {
    if (k >= s.size()) return timed_out ? s.size() : 0;
    const auto b = static_cast<unsigned char>(s[k]);
    if ((b & 0xC0) != 0x80) return k;  // cut short: the byte is read again
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp >= 0x80) {
    for (int c = 128; c < 256; ++c)
      if (cp437_to_unicode(static_cast<std::uint8_t>(c)) == cp) {
        out.push_back(KeyEvent{static_cast<std::uint8_t>(c), 0});
        break;
      }
  }
  return len;
}

}  // namespace orx
