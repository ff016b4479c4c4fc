// libFuzzer target: the terminal key decoder on any bytes, fed in pieces of
// any size, with the ESC time-out passing between any two pieces.
//
// Input: one configuration byte (bit 0 meta mode; bit 4 a modifier probe
// that answers bits 1-3), then pieces, each a control byte (bits 0-5 the
// length of the piece, bit 7 the time-out passes after it) and its bytes.
//
// Checked: every event is a BIOS key event of a key the system uses (an
// ordinary key with its ASCII code, or an extended key with a known scan
// code), and no byte of 80h or more becomes an ordinary key in meta mode;
// nothing is held after a time-out; and, as the decoder holds an
// unfinished sequence for the next call, the events do not depend on how
// the bytes between two time-outs were split: whole, in the given pieces,
// or a byte at a time.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keydecoder.h"
#include "platform/scancodes.h"

namespace {

using orx::KeyEvent;

// Stops the run with the broken invariant's description.
void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "keydecoder_fuzz: %s\n", what);
  std::abort();
}

struct Piece {
  std::string bytes;
  bool timeout_after = false;
};

bool known_scan(std::uint8_t s) {
  namespace sc = orx::scan;
  if (s == sc::tab || s == sc::ctrl_pgup) return true;
  if (s >= sc::f1 && s <= sc::f10) return true;
  if (s >= sc::shift_f1 && s < sc::alt_f1 + 10) return true;  // Shift-, Ctrl-, Alt-F1..F10
  if (s >= sc::ctrl_left && s <= sc::ctrl_home) return true;
  for (std::uint8_t k : {sc::home, sc::up, sc::pgup, sc::left, sc::right, sc::end, sc::down,
                         sc::pgdn, sc::ins, sc::del})
    if (s == k) return true;
  for (char c = 'A'; c <= 'Z'; ++c)
    if (s == sc::letter(c)) return true;
  return false;
}

void check_event(const KeyEvent& ev, bool meta_mode) {
  if (ev.ascii != 0) {
    require(ev.scan == 0, "an ordinary key carries a scan code");
    require(!meta_mode || ev.ascii < 0x80, "a meta byte became an ordinary key");
  } else {
    require(known_scan(ev.scan), "an extended key of an unknown scan code");
  }
}

// How the bytes between two time-outs reach the decoder.
enum class Split { whole, pieces, bytes };

std::deque<KeyEvent> decode(const std::vector<Piece>& pieces, bool meta_mode, int probe_mods,
                            Split split) {
  orx::KeyDecoder d;
  d.set_meta_mode(meta_mode);
  if (probe_mods >= 0)
    d.set_modifier_probe([probe_mods] { return static_cast<unsigned>(probe_mods); });
  std::deque<KeyEvent> out;
  std::string segment;
  for (const Piece& p : pieces) {
    const std::string_view b = p.bytes;
    switch (split) {
      case Split::whole: segment += b; break;
      case Split::pieces: d.feed(b, out); break;
      case Split::bytes:
        for (std::size_t at = 0; at < b.size(); ++at) d.feed(b.substr(at, 1), out);
        break;
    }
    if (p.timeout_after) {
      d.feed(segment, out);
      segment.clear();
      d.flush_timeout(out);
      require(!d.pending(), "bytes are held after the time-out");
    }
  }
  d.feed(segment, out);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool meta_mode = (data[0] & 1) != 0;
  const int probe_mods = (data[0] & 0x10) != 0 ? (data[0] >> 1) & 7 : -1;
  std::vector<Piece> pieces;
  for (std::size_t at = 1; at < size;) {
    const std::uint8_t control = data[at++];
    const std::size_t length = std::min<std::size_t>(control & 0x3F, size - at);
    pieces.push_back(Piece{std::string(reinterpret_cast<const char*>(data + at), length),
                           (control & 0x80) != 0});
    at += length;
  }

  const std::deque<KeyEvent> whole = decode(pieces, meta_mode, probe_mods, Split::whole);
  for (const KeyEvent& ev : whole) check_event(ev, meta_mode);
  require(decode(pieces, meta_mode, probe_mods, Split::pieces) == whole,
          "the pieces decode otherwise");
  require(decode(pieces, meta_mode, probe_mods, Split::bytes) == whole,
          "single bytes decode otherwise");
  return 0;
}
