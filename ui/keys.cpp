// Keys: reading, window moving, global hot keys, quick-view function keys.
#include "ui/keys.h"

#include "ui/state.h"

namespace orx {

std::string make_key_set(std::initializer_list<KeyCode> keys) {
  std::string out;
  for (KeyCode k : keys) out.push_back(key_set_byte(k));
  return out;
}

bool in_key_set(std::string_view set, KeyCode k) {
  return k != 0 && set.find(key_set_byte(k)) != std::string_view::npos;
}

KeyCode key_code(int ascii, int scan) {
  if (ascii != 0 || scan == 0) return ascii;
  return static_cast<signed char>(static_cast<unsigned char>(scan | 0x80));
}

int get_key(UiState&, int& scan) {
  scan = 0;
  return 27;
}

KeyCode read_key_code(UiState& s) {
  int scan = 0;
  const int ascii = get_key(s, scan);
  return key_code(ascii, scan);
}

KeyCode wait_key(UiState& s, std::string_view) { return read_key_code(s); }

void flush_keys(UiState&) {}

int handle_hot_key(UiState&, KeyCode) { return 0; }

bool is_function_key(KeyCode) { return false; }

KeyCode run_function_key(UiState&, KeyCode, KeyCode fallback) { return fallback; }

}  // namespace orx
