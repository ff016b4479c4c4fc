// The headless front-end: the screen in memory, keys from a script.
//
// Tests drive a whole screen with it: a script of keys, pauses measured on
// the virtual clock, and checks that run when the system asks for the key
// after them (so a test can look at a dialog while it waits).  A blocking
// read with the script used up throws InputEnded, so a screen that
// waits for a key the test did not plan fails the test instead of hanging.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <variant>

#include "platform/clock.h"
#include "platform/frontend.h"

namespace orx {

class HeadlessFrontEnd final : public FrontEnd {
 public:
  using Check = std::function<void(const VideoMemory&)>;

  // Pauses are measured on `clock` when one is given.
  explicit HeadlessFrontEnd(const Clock* clock = nullptr) : clock_(clock) {}

  void present(const VideoMemory& video) override;
  // The graphics twin: counts the pictures that changed.
  void present_graphics(const GraphicsAdapter& graphics) override;
  void poll_keys(std::deque<KeyEvent>& out, int timeout_ms) override;
  void restore() override {}
  bool input_ended() const override { return exhausted_; }

  // The script.  Each call appends.
  HeadlessFrontEnd& press(int key_code);        // a signed key code (13, -69 for F1...)
  HeadlessFrontEnd& press(KeyEvent ev);
  HeadlessFrontEnd& type(const std::string& text);  // one ordinary key per byte
  HeadlessFrontEnd& pause_ticks(std::uint32_t ticks);  // nothing arrives for that long
  HeadlessFrontEnd& check(Check fn);            // runs when the system next polls

  bool script_done() const { return script_.empty(); }
  std::size_t keys_left() const;
  // Frames presented so far (a frame is counted when the picture changed).
  std::uint64_t frames() const { return frames_; }
  std::uint64_t graphics_frames() const { return graphics_frames_; }

 private:
  struct Pause {
    std::uint32_t ticks;
    bool started = false;
    std::uint32_t start = 0;
  };
  using Item = std::variant<KeyEvent, Pause, Check>;

  const Clock* clock_;
  std::deque<Item> script_;
  const VideoMemory* last_video_ = nullptr;
  std::uint64_t last_version_ = 0;
  std::uint64_t frames_ = 0;
  const GraphicsAdapter* last_graphics_ = nullptr;
  std::uint64_t last_graphics_version_ = 0;
  std::uint64_t graphics_frames_ = 0;
  VideoMemory blank_;  // what a check sees before any text frame
  bool exhausted_ = false;
};

// The screen as text: 25 lines of 80 characters in UTF-8, joined by '\n'.
std::string screen_text(const VideoMemory& video);
// One row as CP437 bytes (exactly 80), or a part of it.
std::string row_bytes(const VideoMemory& video, int row, int col = 0, int count = 80);
// One row as UTF-8 text, trailing blanks removed.
std::string row_text(const VideoMemory& video, int row);
// The attributes of a row as two hex digits per cell, for attribute checks.
std::string row_attrs(const VideoMemory& video, int row, int col = 0, int count = 80);

}  // namespace orx
