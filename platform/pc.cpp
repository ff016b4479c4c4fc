#include "platform/pc.h"

namespace orx {
namespace {
constexpr int tick_ms = 55;
}

KeyEvent Pc::read_key() {
  front_.present(video);
  while (keys_.empty()) {
    front_.poll_keys(keys_, tick_ms);
    if (!keys_.empty()) break;
    if (front_.input_ended()) throw InputEnded("no more keys");
    clock_.idle();
  }
  const KeyEvent ev = keys_.front();
  keys_.pop_front();
  return ev;
}

bool Pc::key_waiting() {
  front_.present(video);
  if (keys_.empty()) front_.poll_keys(keys_, 0);
  if (keys_.empty()) {
    clock_.idle();
    return false;
  }
  return true;
}

void Pc::flush_keys() {
  front_.discard_typeahead();
  keys_.clear();
}

void Pc::idle() {
  front_.present(video);
  front_.poll_keys(keys_, keys_.empty() ? tick_ms : 0);
  clock_.idle();
}

}  // namespace orx
