// Keys: the one place every keystroke of the system is read.
//
// get_key reads a BIOS key event, lets the user move the current saving
// window with Ctrl-PgUp/PgDn/Left/Right, and runs the global hot keys
// (help, memo pad, calculator, file directory, hot lists, printer options,
// price alerts, quit) before the screen that asked for the key sees it; a
// hot key still reaches the caller afterwards, as an extended key.  On top
// of it: wait_key (one key of a key set), the quick-view function keys that
// every list screen passes on (run_function_key), and the key sets.
//
// Key codes: an ordinary key is its ASCII code 1..255; an extended key
// (BIOS character 0) is its scan code with the high bit set, read as a
// signed byte: scan - 128 below 128 (F1, scan 59, is -69), scan - 256 above
// (Ctrl-PgUp, scan 132, is -124).
//
// Key sets: NUL-terminated byte strings of key values, the ASCII code or
// 80h + scan code for an extended key (C4h F10, ADh ALT-X, 1Bh Esc); here a
// std::string_view (the terminating NUL is not part of it).
//
// The actions of the hot keys and of the quick-view keys belong to higher
// layers, which fill the hook tables of KeyState at start-up; an empty hook
// does nothing (a quick-view hook that is empty returns Esc).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace orx {

struct UiState;

// A 16-bit signed key code (see above).
using KeyCode = int;

namespace key {
inline constexpr KeyCode backspace = 8;
inline constexpr KeyCode tab = 9;
inline constexpr KeyCode enter = 13;
inline constexpr KeyCode esc = 27;

inline constexpr KeyCode shift_tab = -113;
inline constexpr KeyCode f1 = -69;
inline constexpr KeyCode f2 = -68;
inline constexpr KeyCode f3 = -67;
inline constexpr KeyCode f4 = -66;
inline constexpr KeyCode f5 = -65;
inline constexpr KeyCode f6 = -64;
inline constexpr KeyCode f7 = -63;
inline constexpr KeyCode f8 = -62;
inline constexpr KeyCode f9 = -61;
inline constexpr KeyCode f10 = -60;
inline constexpr KeyCode shift_f1 = -44;
inline constexpr KeyCode shift_f2 = -43;
inline constexpr KeyCode shift_f3 = -42;
inline constexpr KeyCode shift_f4 = -41;
inline constexpr KeyCode shift_f5 = -40;
inline constexpr KeyCode shift_f6 = -39;
inline constexpr KeyCode shift_f7 = -38;
inline constexpr KeyCode shift_f8 = -37;
inline constexpr KeyCode shift_f9 = -36;
inline constexpr KeyCode shift_f10 = -35;

inline constexpr KeyCode home = -57;
inline constexpr KeyCode end = -49;
inline constexpr KeyCode up = -56;
inline constexpr KeyCode down = -48;
inline constexpr KeyCode left = -53;
inline constexpr KeyCode right = -51;
inline constexpr KeyCode pgup = -55;
inline constexpr KeyCode pgdn = -47;
inline constexpr KeyCode ins = -46;
inline constexpr KeyCode del = -45;
inline constexpr KeyCode ctrl_left = -13;
inline constexpr KeyCode ctrl_right = -12;
inline constexpr KeyCode ctrl_end = -11;
inline constexpr KeyCode ctrl_pgdn = -10;
inline constexpr KeyCode ctrl_pgup = -124;

// Alt with a letter: the letter's scan code - 128.
inline constexpr KeyCode alt_q = -112;
inline constexpr KeyCode alt_w = -111;
inline constexpr KeyCode alt_e = -110;
inline constexpr KeyCode alt_r = -109;
inline constexpr KeyCode alt_t = -108;
inline constexpr KeyCode alt_y = -107;
inline constexpr KeyCode alt_u = -106;
inline constexpr KeyCode alt_i = -105;
inline constexpr KeyCode alt_o = -104;
inline constexpr KeyCode alt_p = -103;
inline constexpr KeyCode alt_a = -98;
inline constexpr KeyCode alt_s = -97;
inline constexpr KeyCode alt_d = -96;
inline constexpr KeyCode alt_f = -95;
inline constexpr KeyCode alt_g = -94;
inline constexpr KeyCode alt_h = -93;
inline constexpr KeyCode alt_j = -92;
inline constexpr KeyCode alt_k = -91;
inline constexpr KeyCode alt_l = -90;
inline constexpr KeyCode alt_z = -84;
inline constexpr KeyCode alt_x = -83;
inline constexpr KeyCode alt_c = -82;
inline constexpr KeyCode alt_v = -81;
inline constexpr KeyCode alt_b = -80;
inline constexpr KeyCode alt_n = -79;
inline constexpr KeyCode alt_m = -78;
}  // namespace key

// ------------------------------------------------------------- key sets

// The byte of a key code in a key set: the ASCII code, or 80h + scan for an
// extended key (which is the code's low byte).
constexpr char key_set_byte(KeyCode k) { return static_cast<char>(k & 0xFF); }

// The key code of a key-set byte (bytes 80h and above are extended keys).
constexpr KeyCode key_set_code(char byte) { return static_cast<signed char>(byte); }

// A key set of the given keys, in that order.
std::string make_key_set(std::initializer_list<KeyCode> keys);

// Is k in the set?  An empty set holds no key, and no set an ordinary code
// above 127 (its byte would read as an extended key).
bool in_key_set(std::string_view set, KeyCode k);

// A key set built at compile time: N keys and the terminating NUL.
template <std::size_t N>
constexpr std::array<char, N + 1> fixed_key_set(const KeyCode (&keys)[N]) {
  std::array<char, N + 1> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = key_set_byte(keys[i]);
  return out;
}

// The standard form exit keys (the search box and the data-entry forms), in
// this order.
inline constexpr KeyCode form_exit_key_list[32] = {
    key::home,     key::end,      key::esc,      key::enter,    key::f1,    key::f2,
    key::alt_f,    key::up,       key::down,     key::pgup,     key::pgdn,  key::alt_d,
    key::f3,       key::f4,       key::f5,       key::f6,       key::f7,    key::f8,
    key::f9,       key::f10,      key::alt_h,    key::alt_c,    key::alt_u, key::tab,
    key::alt_x,    key::alt_k,    key::shift_tab, '?',          key::shift_f2,
    key::shift_f5, key::shift_f7, key::shift_f8};
inline constexpr std::array<char, 33> form_exit_key_bytes = fixed_key_set(form_exit_key_list);
inline constexpr std::string_view form_exit_keys{form_exit_key_bytes.data(), 32};

// ---------------------------------------------------------------- state

// A utility whose flag is set cannot be opened again by its hot key.  All
// clear at start.
struct BusyFlags {
  bool memo_pad = false;
  bool file_directory = false;
  bool calculator = false;
  bool help = false;
  bool hot_list_choice = false;
  bool printer_options = false;
};

// Sets a busy flag for as long as it lives and then gives it back the value
// it had, on every path: a utility opened inside another (help inside the
// memo pad) never clears the outer one's flag when it closes.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = before_; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
  bool before_ = false;
};

// The actions of the global hot keys, filled by the program at start-up.
// The hot-key runner sets the hook's busy flag around the call (and does not
// call a hook whose flag is already set); a utility may set its own flags
// as well.  ALT-F and ALT-O push their topic around show_help.
struct HotKeyHooks {
  std::function<void(int topic)> show_help;   // F1, ALT-F, ALT-O: the help viewer on topic
  std::function<void()> memo_pad;             // ALT-M
  std::function<void()> calculator;           // ALT-C
  std::function<void()> file_directory;       // ALT-V
  std::function<void()> hot_list_choice;      // ALT-L: choose and load a hot list
  std::function<void()> printer_options;      // ALT-P: the printer options screen
  std::function<void()> price_alerts;         // ALT-A: the price-alert screen
  std::function<void()> quit_program;         // ALT-Q: ends the run (never returns in the program)
  std::function<bool()> graphics_active;      // is a graphics screen showing?
  std::function<void()> suspend_graphics;     // before a hot key's window opens
  std::function<void()> resume_graphics;      // after it closed, picture restored
};

// The quick-view screens behind the function keys, each run with 0 as its
// from-the-main-menu argument and returning the key that closed it.
struct QuickViewHooks {
  std::function<KeyCode()> f5;        // portfolio list (0, 0)
  std::function<KeyCode()> shift_f5;  // portfolio list (0, 1)
  std::function<KeyCode()> f6;        // security profile (0)
  std::function<KeyCode()> f7;        // selection screen 14 ("  ", -1, 0, 0)
  std::function<KeyCode()> shift_f7;  // selection screen 14 ("  ", -1, 0, 1)
  std::function<KeyCode()> f8;        // screen 15 (0, 0)
  std::function<KeyCode()> shift_f8;  // screen 16 (0)
  std::function<KeyCode()> f9;        // price information screen (0)
  std::function<KeyCode()> alt_k;     // the further portfolio screen (0)
};

// The keys' part of UiState (UiState::keys).
struct KeyState {
  BusyFlags busy;
  HotKeyHooks hot_keys;
  QuickViewHooks quick_view;
  // The calculator's display when it last closed (right-justified, at most
  // 15 characters); empty until the calculator has run.  ALT-T pastes it.
  std::string paste_buffer;
  // The line editor's current fill character.
  char fill_char = ' ';
  // Set while run_function_key runs a chain of quick-view screens, and the
  // key a screen inside the chain handed back to it (0: none).
  bool quick_view_running = false;
  KeyCode quick_view_next = 0;
};

// ------------------------------------------------------------ reading keys

// The key code of a BIOS key event: ascii when scan is 0 (or ascii is not
// 0), else the signed extended value of scan.
KeyCode key_code(int ascii, int scan);

// Reads one key (waiting for it), moves the current saving window for the
// Ctrl-arrow keys, then runs handle_hot_key.  Returns the ASCII code with 0
// in scan, or 0 with the scan code in scan for an extended key (a hot key
// or a window-moving key included: they reach the caller after their
// action).  get_key does not change letter case.
int get_key(UiState& s, int& scan);

// get_key as one key code.
KeyCode read_key_code(UiState& s);

// Repeats get_key, with a to z made A to Z, until the key is in the set;
// an empty set accepts any key.
KeyCode wait_key(UiState& s, std::string_view set);

// Reads and discards keys while one is waiting.
void flush_keys(UiState& s);

// Whether an Esc is waiting: it is read (true); any other key stays
// waiting (false).  Never waits.  The stop request of long work that says
// Esc stops it.
bool esc_waiting(UiState& s);

// ALT-M, ALT-C, ALT-V, ALT-F, ALT-L, ALT-O, ALT-Q, ALT-A, ALT-P and F1.
bool is_hot_key(KeyCode k);

// Runs the global hot key k: 1 if k is a hot key (its action ran, or was
// blocked by its busy flag), else 0.
int handle_hot_key(UiState& s, KeyCode k);

// ------------------------------------------------------ quick-view keys

// F5, F6, F7, F8, F9, Shift-F5, Shift-F7, Shift-F8 and ALT-K.
bool is_function_key(KeyCode k);

// F5 to F9 alone, the quick-view keys of the price and alert screens.
// Their codes rise from F5 (-65) to F9 (-61).
constexpr bool is_f5_to_f9(KeyCode k) { return k >= key::f5 && k <= key::f9; }

// Runs the quick-view screen of k; while the key that closed it is again a
// quick-view key, runs that one's screen.  Returns ALT-X when a screen was
// closed with ALT-X (the caller leaves its own screen), else fallback (the
// caller's default).  A k that is not a quick-view key returns fallback.
//
// Only one quick-view screen is ever open: called from inside a screen of
// a running chain (the screen itself, or a form or list it opened), the
// key is handed back to the chain's runner and ALT-X returned, so that
// every screen above the runner closes; the runner then opens the key's
// screen in their place.
KeyCode run_function_key(UiState& s, KeyCode k, KeyCode fallback);

}  // namespace orx
