// Keys: reading, window moving, the global hot keys and the quick-view
// function keys.
//
// Every key of the system comes through get_key.  A hot key runs its
// utility right there, inside whatever screen asked for the key, and then
// still reaches that screen as an extended key (which the screen normally
// ignores).  The utilities themselves live in higher layers and are reached
// through the hooks of KeyState.
#include "ui/keys.h"

#include "ui/help_topics.h"
#include "ui/state.h"
#include "ui/texts.h"
#include "ui/window.h"

namespace orx {

namespace {

// Help topics of the command-key list (ALT-F) and of ALT-O.

// Runs a utility's hook unless its busy flag is set, with the flag set
// around the call.
void run_guarded(bool& busy, const std::function<void()>& hook) {
  if (busy) return;
  FlagScope scope(busy);
  if (hook) hook();
}

// Pushes topic, shows help on it and pops it again (ALT-F, ALT-O).
void show_help_on(UiState& s, int topic) {
  if (s.keys.busy.help) return;
  HelpTopicScope scope(s, topic);
  run_guarded(s.keys.busy.help, [&] {
    if (s.keys.hot_keys.show_help) s.keys.hot_keys.show_help(help_topic(s));
  });
}

const std::function<KeyCode()>* quick_view_hook(const QuickViewHooks& q, KeyCode k) {
  switch (k) {
    case key::f5: return &q.f5;
    case key::shift_f5: return &q.shift_f5;
    case key::f6: return &q.f6;
    case key::f7: return &q.f7;
    case key::shift_f7: return &q.shift_f7;
    case key::f8: return &q.f8;
    case key::shift_f8: return &q.shift_f8;
    case key::f9: return &q.f9;
    case key::alt_k: return &q.alt_k;
    default: return nullptr;
  }
}

}  // namespace

bool is_hot_key(KeyCode k) {
  switch (k) {
    case key::alt_m:
    case key::alt_c:
    case key::alt_v:
    case key::alt_f:
    case key::alt_l:
    case key::alt_o:
    case key::alt_q:
    case key::alt_a:
    case key::f1:
    case key::alt_p:
      return true;
    default:
      return false;
  }
}

// ------------------------------------------------------------- key sets

std::string make_key_set(std::initializer_list<KeyCode> keys) {
  std::string out;
  out.reserve(keys.size());
  for (KeyCode k : keys) out.push_back(key_set_byte(k));
  return out;
}

bool in_key_set(std::string_view set, KeyCode k) {
  // Bytes 80h and above of a set are extended keys: an ordinary code above
  // 127 (a typed accented letter) would alias one, and is never a member.
  if (k == 0 || k < -128 || k > 127) return false;
  return set.find(key_set_byte(k)) != std::string_view::npos;
}

// ---------------------------------------------------------- reading keys

KeyCode key_code(int ascii, int scan) {
  if (ascii != 0 || scan == 0) return ascii & 0xFF;
  return static_cast<signed char>(static_cast<unsigned char>((scan | 0x80) & 0xFF));
}

int get_key(UiState& s, int& scan) {
  const KeyEvent ev = s.pc.read_key();
  if (ev.ascii != 0) {
    scan = 0;
    return ev.ascii;
  }
  scan = ev.scan;
  const KeyCode k = key_code(0, ev.scan);
  move_window_by_key(s, k);
  handle_hot_key(s, k);
  return 0;
}

KeyCode read_key_code(UiState& s) {
  int scan = 0;
  const int ascii = get_key(s, scan);
  return key_code(ascii, scan);
}

KeyCode wait_key(UiState& s, std::string_view set) {
  for (;;) {
    KeyCode k = read_key_code(s);
    if (k >= 'a' && k <= 'z') k -= 'a' - 'A';
    if (set.empty() || in_key_set(set, k)) return k;
  }
}

void flush_keys(UiState& s) { s.pc.flush_keys(); }

bool esc_waiting(UiState& s) {
  if (!s.pc.key_ready() || s.pc.peek_key().ascii != key::esc) return false;
  s.pc.read_key();
  return true;
}

// -------------------------------------------------------------- hot keys

int handle_hot_key(UiState& s, KeyCode k) {
  if (!is_hot_key(k)) return 0;
  const HotKeyHooks& h = s.keys.hot_keys;
  BusyFlags& busy = s.keys.busy;

  // A utility's text window cannot show over a graphics picture: suspend
  // the picture first and bring it back when the utility has closed.
  const bool graphics = h.graphics_active && h.graphics_active();
  if (graphics && h.suspend_graphics) h.suspend_graphics();

  switch (k) {
    case key::alt_m: run_guarded(busy.memo_pad, h.memo_pad); break;
    case key::alt_c: run_guarded(busy.calculator, h.calculator); break;
    case key::alt_v: run_guarded(busy.file_directory, h.file_directory); break;
    case key::alt_l: run_guarded(busy.hot_list_choice, h.hot_list_choice); break;
    case key::alt_p: run_guarded(busy.printer_options, h.printer_options); break;
    case key::alt_f:
      show_help_on(s, graphics ? workspace_help_topic : main_menu_help_topic);
      break;
    case key::alt_o: show_help_on(s, alt_o_help_topic); break;
    case key::f1:
      run_guarded(busy.help, [&] {
        if (h.show_help) h.show_help(help_topic(s));
      });
      break;
    case key::alt_q:
      if (h.quit_program) h.quit_program();
      break;
    case key::alt_a:
      if (h.price_alerts) h.price_alerts();
      break;
    default: break;
  }

  if (graphics && h.resume_graphics) h.resume_graphics();
  return 1;
}

// ------------------------------------------------------- quick-view keys

bool is_function_key(KeyCode k) { return quick_view_hook(QuickViewHooks{}, k) != nullptr; }

KeyCode run_function_key(UiState& s, KeyCode k, KeyCode fallback) {
  KeyState& keys = s.keys;
  if (!is_function_key(k)) return fallback;
  if (keys.quick_view_running) {
    // The screens between here and the runner close on ALT-X.
    keys.quick_view_next = k;
    return key::alt_x;
  }
  FlagScope running(keys.quick_view_running);
  // Each quick-view screen returns the key that closed it; a quick-view key
  // closes it in favour of that key's screen.
  while (const auto* hook = quick_view_hook(keys.quick_view, k)) {
    keys.quick_view_next = 0;
    k = *hook ? (*hook)() : key::esc;
    if (keys.quick_view_next != 0) k = keys.quick_view_next;
  }
  keys.quick_view_next = 0;
  return k == key::alt_x ? key::alt_x : fallback;
}

}  // namespace orx
