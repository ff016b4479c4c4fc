// The terminal key decoder: bytes from the terminal in, BIOS key events out.
//
// Terminals send a key as a byte (letters, Enter, control codes), as an
// escape sequence (ESC [ 1 ; 5 D is Ctrl-Left in xterm, ESC [ [ A is F1 on
// the Linux console, ESC [ 5 ^ is Ctrl-PgUp in rxvt), as ESC + a byte or a
// byte with the meta bit for Alt, or as UTF-8.  The decoder turns all of
// them into the {ASCII, scan} events of a PC keyboard.
//
// Each step looks at the bytes held and either accepts a key (consumes its
// bytes, emits its event), ignores bytes (an unknown sequence is swallowed
// whole, a character code page 437 lacks is dropped), rejects (emits what
// it has and pushes the byte back, e.g. ESC ESC is Esc and then a new ESC),
// or waits for more.  An ESC that nothing follows is Esc once the caller
// says the time-out has passed (flush_timeout).
//
// Alternatives for keys that desktops take: ESC + a digit (Alt-1 .. Alt-0)
// is F1 .. F10, ESC + a shifted digit of a US keyboard (! @ # $ % ^ & * ( ))
// is Shift-F1 .. Shift-F10, ESC Tab (Alt-Tab) is Shift-Tab, and Alt with
// Left, Right, Home, End, PgUp or PgDn is the Ctrl key.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "platform/keyboard.h"

namespace orx {

// Modifier bits, numbered as xterm numbers them (its parameter less one).
namespace mods {
inline constexpr unsigned shift = 1;
inline constexpr unsigned alt = 2;
inline constexpr unsigned ctrl = 4;
}  // namespace mods

// How long a lone ESC waits for the rest of a sequence before it is Esc.
inline constexpr int esc_timeout_ms = 60;

class KeyDecoder {
 public:
  // The modifier keys held right now (mods:: bits).  On the Linux console
  // a plain and a modified key send the same bytes (Tab and Shift-Tab,
  // Left and Ctrl-Left), so the front-end asks the console when such a key
  // arrives.
  using ModifierProbe = std::function<unsigned()>;

  // Meta mode: a byte 80h + c is Alt with c (as ESC c).  Off: bytes of
  // 80h and above are UTF-8.
  void set_meta_mode(bool on) { meta_mode_ = on; }
  void set_modifier_probe(ModifierProbe probe) { probe_ = std::move(probe); }

  // Decodes bytes, appending the key events they complete.  The bytes of
  // an unfinished sequence are held for the next call.
  void feed(std::string_view bytes, std::deque<KeyEvent>& out);

  // True while bytes are held: the caller waits at most esc_timeout_ms
  // for more, then calls flush_timeout.
  bool pending() const { return !held_.empty(); }

  // No byte came in time: a lone ESC is Esc, ESC O is Alt-O, any other
  // unfinished sequence is dropped.
  void flush_timeout(std::deque<KeyEvent>& out);

  // Forgets held bytes (typeahead discarded).
  void reset() {
    held_.clear();
    skipping_ = false;
  }

 private:
  // Bytes used by one step; 0 means "wait for more".
  std::size_t step(std::string_view s, bool timed_out, std::deque<KeyEvent>& out);
  std::size_t esc_step(std::string_view s, bool timed_out, std::deque<KeyEvent>& out);
  std::size_t csi_step(std::string_view s, bool timed_out, std::deque<KeyEvent>& out);
  std::size_t ss3_step(std::string_view s, bool timed_out, std::deque<KeyEvent>& out);
  std::size_t utf8_step(std::string_view s, bool timed_out, std::deque<KeyEvent>& out);
  void drain(bool timed_out, std::deque<KeyEvent>& out);
  // A key named by a sequence; `own_mods` tells whether the sequence said
  // which modifiers were held (if not, the probe is asked).
  void emit(int key, unsigned key_mods, bool own_mods, std::deque<KeyEvent>& out);

  std::string held_;
  bool meta_mode_ = false;
  bool skipping_ = false;  // inside an over-long sequence, until its final byte
  ModifierProbe probe_;
};

}  // namespace orx
