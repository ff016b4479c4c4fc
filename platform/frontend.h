// The front-end: where the video memory is shown and where keys come from.
//
// Two exist: the terminal (ncursesw) and the headless one used by tests.
// The Pc calls present() whenever the system reads or polls the keyboard
// or the clock, so the terminal always shows what the PC's screen would
// have shown at that moment.
#pragma once

#include <deque>
#include <stdexcept>
#include <vector>

#include <string_view>

#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/video.h"

namespace orx {

// A blocking key read found that no key can ever come.
struct InputEnded : std::runtime_error {
  explicit InputEnded(const char* why) : std::runtime_error(why) {}
};

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;

  // Shows the video memory.  Sends only what changed since the last frame.
  virtual void present(const VideoMemory& video) = 0;

  // Shows the graphics picture instead of the text screen (while the
  // adapter is in a graphics mode).  Sends it only when it changed; the
  // next present() of text brings the text screen back whole.  The default
  // shows nothing.
  virtual void present_graphics(const GraphicsAdapter& /*graphics*/) {}
  // The GRAPHICS key of DEVICES.DAT: how pictures reach the terminal.
  virtual void set_graphics_output(std::string_view /*value*/) {}

  // Waits at most timeout_ms for input and appends every key event that
  // arrived.  Returns at once when events are already waiting.
  virtual void poll_keys(std::deque<KeyEvent>& out, int timeout_ms) = 0;

  // The descriptors poll_keys waits on (the terminal, a wake-up pipe), so
  // that a loop that also waits on a serial line can wait on both at once;
  // none for a front-end whose keys come from memory.
  virtual std::vector<int> wait_fds() const { return {}; }

  // Throws away keys typed ahead (interrupt 16h flush).  A script's keys
  // are not typed ahead: they come when the system asks.
  virtual void discard_typeahead() {}

  // True when no key can ever come again (the terminal hung up, a test's
  // script is used up): a blocking read then throws InputEnded.
  virtual bool input_ended() const { return false; }

  // The bell (character 7 written to the screen).  A front-end may ring
  // the terminal's bell; the default is silent.
  virtual void bell() {}

  // Puts the terminal back as the system found it.  Safe to call twice,
  // and from a signal or fatal-error path.
  virtual void restore() = 0;
};

}  // namespace orx
