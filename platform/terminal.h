// The terminal front-end: the video memory shown in a real terminal
// through ncursesw, keys read from it with the key decoder.
//
// Output only goes through ncurses (its diffing sends just the cells that
// changed); input is read from the terminal with poll() and read() and
// decoded here, never through getch.  The terminal runs raw (Ctrl-C is a
// key), the 80x25 screen is centred in a larger terminal and a smaller one
// shows a one-line message until it is resized.  Every cell is drawn as a
// glyph of code page 437: no byte of data reaches the terminal as a control.
// SIGTERM and SIGHUP restore the terminal and end the run with status 0;
// fatal signals restore it and end with the signal; SIGWINCH redraws.
//
// Typical use (main):
//   std::string why;
//   auto term = TerminalFrontEnd::open(why);
//   if (!term) { std::fprintf(stderr, "ormelux: %s\n", why.c_str()); return 1; }
//   RealClock clock;
//   Pc pc(*term, clock);
//   ... run ...
//   term->restore();   // also done by the destructor and at exit()
#pragma once

#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "platform/frontend.h"

namespace orx {

struct TerminalSetup {
  int in_fd = 0;                   // keys are read here
  std::FILE* out = nullptr;        // the screen is written here (null: stdout)
  const char* term = nullptr;      // terminal type (null: $TERM)
  // Alt as a meta bit rather than an ESC prefix; unset: on when the locale
  // is not UTF-8 (a UTF-8 terminal sends bytes of 80h and up as UTF-8).
  std::optional<bool> meta_mode;
  // SIGTERM, SIGHUP, SIGINT and fatal signals restore the terminal;
  // SIGWINCH redraws.  One front-end at a time may handle them.
  bool handle_signals = true;
  // Frames closer together than this wait for the next poll (about 60 a second).
  int min_frame_ms = 16;
};

class TerminalFrontEnd final : public FrontEnd {
 public:
  // The terminal of this process (standard input and output).  Null, with
  // the reason in `why`, when either is not a terminal or the terminal
  // cannot be set up.
  static std::unique_ptr<TerminalFrontEnd> open(std::string& why);
  static std::unique_ptr<TerminalFrontEnd> open(const TerminalSetup& setup, std::string& why);

  TerminalFrontEnd(const TerminalFrontEnd&) = delete;
  TerminalFrontEnd& operator=(const TerminalFrontEnd&) = delete;
  ~TerminalFrontEnd() override;

  // Draws what changed since the last frame.  Within 16 ms of the last
  // frame the drawing waits for the next poll_keys.
  void present(const VideoMemory& video) override;
  // The picture through libchafa over the 80x25 area, sent again only when
  // it changed; the protocol from DEVICES.DAT's GRAPHICS, or (auto) asked
  // of the terminal at the first picture.
  void present_graphics(const GraphicsAdapter& graphics) override;
  void set_graphics_output(std::string_view value) override;
  void poll_keys(std::deque<KeyEvent>& out, int timeout_ms) override;
  std::vector<int> wait_fds() const override;
  void discard_typeahead() override;
  bool input_ended() const override;
  // Leaves the alternate screen, shows the cursor, puts the terminal modes
  // back.  Safe to call twice; afterwards present() draws nothing.
  void restore() override;

  // Draws the whole screen again at the next frame.
  void redraw();

  struct State;

 private:
  explicit TerminalFrontEnd(std::unique_ptr<State> s);
  void draw();
  void draw_picture();
  void leave_picture();
  void detect_protocol();
  bool read_input(std::deque<KeyEvent>& out);
  void handle_resize();

  std::unique_ptr<State> s_;
};

}  // namespace orx
