// The terminal front-end.  What flows through it:
//  - present(): video memory -> one cchar_t per cell (glyph from the code
//    page 437 table, attribute -> colour pair and video attributes) ->
//    ncurses, which sends only the cells that differ from the last frame;
//  - poll_keys(): poll() on the terminal and on a wake-up pipe -> read() ->
//    KeyDecoder -> key events; the ESC time-out and deferred frames are
//    timed here;
//  - signals: a handler writes a reset string (computed at start from the
//    terminal's own capabilities) and the saved terminal modes with write()
//    and tcsetattr(), which are safe there, and ends the process.
#include "platform/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <linux/keyboard.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include <curses.h>

#include "platform/cp437.h"
#include "platform/graphics_output.h"
#include "platform/keydecoder.h"
#include "platform/video.h"

namespace orx {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto esc_timeout = std::chrono::milliseconds(esc_timeout_ms);
constexpr const char* too_small_text = "Ormelux needs a terminal of at least 80 columns and 25 rows";

// What the signal handlers need.  It is process-wide because a handler
// has no other way to reach it; only the one front-end that handles
// signals fills it, and the handlers only read it.
struct SignalRestore {
  volatile std::sig_atomic_t active = 0;   // a terminal is set up and not yet restored
  volatile std::sig_atomic_t resized = 0;  // SIGWINCH arrived
  int out_fd = -1;
  int in_fd = -1;
  int wake_fd = -1;  // write end of the wake-up pipe
  termios saved{};
  bool have_saved = false;
  std::array<char, 256> reset{};
  std::size_t reset_len = 0;
};
// Filled by open() before the handlers go in; append_capability() then adds the reset string, and
// active is set last.
SignalRestore g_restore;
bool g_atexit_installed = false;

constexpr int ending_signals[] = {SIGTERM, SIGHUP, SIGINT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
// One slot more than the ending signals: the last holds the old SIGWINCH action.
struct sigaction g_old_actions[std::size(ending_signals) + 1];

// Async-signal-safe: write() and tcsetattr() only.
void restore_from_signal() {
  if (!g_restore.active) return;
  // Cleared before writing, so that a second signal during the write, or the atexit call after it,
  // does not restore twice.
  g_restore.active = 0;
  std::size_t done = 0;
  while (done < g_restore.reset_len) {
    const ssize_t n = ::write(g_restore.out_fd, g_restore.reset.data() + done, g_restore.reset_len - done);
    // On a failed write the handler gives up on the string instead of spinning; the terminal modes
    // below are still put back.
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (g_restore.have_saved) ::tcsetattr(g_restore.in_fd, TCSANOW, &g_restore.saved);
}

void on_ending_signal(int sig) {
  restore_from_signal();
  // _exit() skips atexit functions and stdio flushing, which a handler must not run. The other
  // signals get their default action back and are raised again, so that the parent sees the true
  // cause of death; the raised signal is held until this handler returns.
  if (sig == SIGTERM || sig == SIGHUP) ::_exit(0);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void on_winch(int) {
  // The interrupted code may be about to look at errno, as read_input() does after read(), and
  // write() can change it.
  const int saved_errno = errno;
  g_restore.resized = 1;
  if (g_restore.wake_fd >= 0) {
    const char c = 'w';
    // The pipe does not block. When it is full the write fails without loss: resized is set
    // already and the bytes in the pipe still wake poll().
    [[maybe_unused]] const ssize_t n = ::write(g_restore.wake_fd, &c, 1);
  }
  errno = saved_errno;
}

void install_handlers() {
  // Flags stay zero, so no SA_RESTART: a signal can break off a system call with EINTR, which
  // read_input() and poll_keys() take as nothing having arrived.
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = on_ending_signal;
  for (std::size_t i = 0; i < std::size(ending_signals); ++i)
    ::sigaction(ending_signals[i], &sa, &g_old_actions[i]);
  sa.sa_handler = on_winch;
  ::sigaction(SIGWINCH, &sa, &g_old_actions[std::size(ending_signals)]);
}

void remove_handlers() {
  for (std::size_t i = 0; i < std::size(ending_signals); ++i)
    ::sigaction(ending_signals[i], &g_old_actions[i], nullptr);
  ::sigaction(SIGWINCH, &g_old_actions[std::size(ending_signals)], nullptr);
}

void append_capability(const char* name) {
  const char* s = tigetstr(name);
  // tigetstr() gives null for a capability the terminal lacks and -1 for a name that is not a
  // string capability; both are left out of the reset string.
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return;
  const std::size_t n = std::strlen(s);
  // A capability goes in whole or not at all, since half an escape sequence would garble the
  // terminal. reset_len thus stays within the array.
  if (g_restore.reset_len + n > g_restore.reset.size()) return;
  std::memcpy(g_restore.reset.data() + g_restore.reset_len, s, n);
  g_restore.reset_len += n;
}

// The Linux console's modifier state (TIOCLINUX subcode 6) as mods::
// bits, or -1 when the console does not answer.
int linux_console_modifiers(int fd) {
  // One byte serves both ways: the subcode goes in and the kernel writes the state over it.
  char arg = 6;
  if (::ioctl(fd, TIOCLINUX, &arg) != 0) return -1;
  // Through unsigned char, so that bit 7 (right Ctrl) does not extend the sign. A state of 0x05
  // has bits 0 and 2 set and gives shift and ctrl.
  const unsigned state = static_cast<unsigned char>(arg);
  unsigned m = 0;
  if (state & ((1u << KG_SHIFT) | (1u << KG_SHIFTL) | (1u << KG_SHIFTR))) m |= mods::shift;
  if (state & ((1u << KG_CTRL) | (1u << KG_CTRLL) | (1u << KG_CTRLR))) m |= mods::ctrl;
  if (state & (1u << KG_ALT)) m |= mods::alt;
  return static_cast<int>(m);
}

// What the picture shows, as one number: its mode, palette, pixels and
// the characters of its text layer (FNV-1a).
std::uint64_t picture_content(const GraphicsAdapter& g) {
  std::uint64_t h = 1469598103934665603ULL;
  // Each byte is folded in before the multiplication, so the order counts: the same pixels in
  // other places give another number.
  const auto mix = [&h](std::uint8_t b) { h = (h ^ b) * 1099511628211ULL; };
  mix(static_cast<std::uint8_t>(g.mode().index));
  // Just the palette entries the mode uses are mixed in; a change to another entry does not count
  // as a new picture.
  for (int i = 0; i < g.mode().colors; ++i) {
    const Rgb c = g.palette(i);
    mix(c.r);
    mix(c.g);
    mix(c.b);
  }
  for (const std::uint8_t p : g.pixels()) mix(p);
  mix(static_cast<std::uint8_t>(g.text_layer_size()));
  return h;
}

// DOS colour numbers to the terminal's (blue and red, cyan and brown swap).
constexpr short dos_to_curses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN, COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

}  // namespace

// Everything one front-end owns. It lives on the heap at a fixed address, which the modifier probe
// relies on. The present functions store what to show and draw() reads it, perhaps later from
// poll_keys(), so the video memory or adapter must outlive its time on show.
struct TerminalFrontEnd::State {
  SCREEN* screen = nullptr;
  std::FILE* out = nullptr;
  std::FILE* in = nullptr;
  // in is a stream over a duplicate of the caller's descriptor and must be closed here; stdin is
  // not.
  bool own_in = false;
  int in_fd = 0;
  int wake_read = -1;
  int wake_write = -1;
  bool handles_signals = false;
  bool active = false;
  // Once set it stays set: poll_keys() no longer waits and wait_fds() leaves the input out.
  bool input_ended = false;
  bool utf8 = false;
  bool colors16 = false;
  bool has_colors = false;
  bool console_probe_failed = false;
  KeyDecoder decoder;
  std::array<wchar_t, 256> glyphs{};
  // Curses pair numbers by foreground and background; 0 means not made yet, which works because
  // next_pair starts at 1.
  short pairs[16][16] = {};
  short next_pair = 1;

  const VideoMemory* video = nullptr;
  // The graphics picture, while the adapter shows one (else null).
  const GraphicsAdapter* graphics = nullptr;
  PixelProtocol protocol = PixelProtocol::unknown;  // unknown: ask at the first picture
  std::uint64_t sent_picture = 0;  // version of the picture last sent; 0 none on screen
  std::uint64_t sent_content = 0;  // picture_content() of what was last sent
  std::string early_input;         // bytes read while waiting for the protocol answers
  // Version of the text last drawn; it means something only for the same VideoMemory object and
  // while drawn_any is set.
  std::uint64_t drawn_version = 0;
  bool drawn_any = false;
  // A frame is owed: poll_keys() draws it when frame_interval has passed since last_frame.
  bool deferred = false;
  bool full_redraw = true;
  bool too_small_shown = false;
  int cursor_state = -1;  // what curs_set was last given
  // The cells last handed to ncurses, compared row by row in draw() to find what to rebuild.
  std::array<Cell, VideoMemory::rows * VideoMemory::cols> shadow{};
  Adapter shadow_adapter = Adapter::color;
  Clock::duration frame_interval{};
  Clock::time_point last_frame{};
  // When input last arrived; the ESC time-out counts from here.
  Clock::time_point last_byte{};

  // Makes colour pairs on first use. Attribute 1C (foreground 12, background 1) becomes terminal
  // colours 9 and 4: red 1 plus 8 for bright, and blue 4. When the terminal has no pairs left the
  // result is 0, the default colours, and the combination is tried again next time.
  short pair_for(int fg, int bg) {
    if (!has_colors) return 0;
    short& p = pairs[fg][bg];
    if (p == 0 && next_pair < COLOR_PAIRS) {
      const auto colour = [&](int c) {
        return static_cast<short>(dos_to_curses[c & 7] + ((c & 8) ? 8 : 0));
      };
      init_pair(next_pair, colour(fg), colour(bg));
      p = next_pair++;
    }
    return p;
  }
};

std::unique_ptr<TerminalFrontEnd> TerminalFrontEnd::open(std::string& why) {
  if (!::isatty(0) || !::isatty(1)) {
    why = "standard input and output must be a terminal";
    return nullptr;
  }
  return open(TerminalSetup{}, why);
}

std::unique_ptr<TerminalFrontEnd> TerminalFrontEnd::open(const TerminalSetup& setup, std::string& why) {
  // Done once per process, and before newterm() and nl_langinfo(): without it the program stays in
  // the C locale and the UTF-8 test below fails.
  static const bool locale_set = std::setlocale(LC_ALL, "") != nullptr;
  (void)locale_set;
  std::FILE* out = setup.out ? setup.out : stdout;
  if (!::isatty(setup.in_fd) || !::isatty(::fileno(out))) {
    why = "input and output must be a terminal";
    return nullptr;
  }
  // There is one g_restore, so one front-end at a time may handle signals; others can be open
  // beside it without.
  if (setup.handle_signals && g_restore.active) {
    why = "another terminal front-end is open";
    return nullptr;
  }
  const char* term = setup.term ? setup.term : std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    why = "TERM is not set";
    return nullptr;
  }

  auto s = std::make_unique<State>();
  s->out = out;
  s->in_fd = setup.in_fd;
  if (setup.in_fd == 0) {
    s->in = stdin;
  } else {
    // A duplicate, so that closing the stream leaves the caller's descriptor open.
    s->in = ::fdopen(::dup(setup.in_fd), "r");
    s->own_in = true;
  }
  int pipe_fds[2];
  if (s->in == nullptr || ::pipe2(pipe_fds, O_NONBLOCK | O_CLOEXEC) != 0) {
    if (s->own_in && s->in) std::fclose(s->in);
    why = std::string("cannot set up the terminal: ") + std::strerror(errno);
    return nullptr;
  }
  s->wake_read = pipe_fds[0];
  s->wake_write = pipe_fds[1];

  // Read before newterm() and raw() change the modes; this is what the signal handler puts back.
  termios saved{};
  const bool have_saved = ::tcgetattr(setup.in_fd, &saved) == 0;
  if (setup.handle_signals) {
    // Before newterm, so that ncurses leaves these signals to us.
    g_restore.out_fd = ::fileno(out);
    g_restore.in_fd = setup.in_fd;
    g_restore.wake_fd = s->wake_write;
    g_restore.saved = saved;
    g_restore.have_saved = have_saved;
    g_restore.reset_len = 0;
    g_restore.resized = 0;
    install_handlers();
    s->handles_signals = true;
  }

  use_env(TRUE);
  use_tioctl(TRUE);  // the size the terminal reports wins over LINES and COLUMNS
  s->screen = newterm(term, out, s->in);
  if (s->screen == nullptr) {
    // Nothing may outlast a failed open: the old signal actions come back before the pipe the
    // handler writes to is closed.
    if (s->handles_signals) remove_handlers();
    if (s->own_in) std::fclose(s->in);
    ::close(s->wake_read);
    ::close(s->wake_write);
    why = std::string("cannot use terminal type ") + term;
    return nullptr;
  }
  // ncurses calls act on the current screen, so each front-end selects its own before using them.
  set_term(s->screen);
  // Ctrl-C, Ctrl-Z and the flow control keys arrive as bytes for the decoder instead of acting on
  // the process or the line.
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  typeahead(-1);  // never look at (or wait for) input while drawing
  leaveok(stdscr, FALSE);
  if (has_colors() && start_color() == OK) {
    s->has_colors = true;
    s->colors16 = COLORS >= 16;
  }
  const char* codeset = nl_langinfo(CODESET);
  s->utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    wchar_t wc = s->utf8 ? static_cast<wchar_t>(cp437_to_unicode(byte)) : cp437_to_ascii(byte);
    // Each glyph must fill exactly one column, or the rest of its row would shift; one that the
    // locale counts as wider or unprintable falls back to ASCII.
    if (s->utf8 && ::wcwidth(wc) != 1) wc = cp437_to_ascii(byte);
    s->glyphs[b] = wc;
  }
  // A value in the setup wins, even false; without one, meta mode is on just when the locale is
  // not UTF-8.
  s->decoder.set_meta_mode(setup.meta_mode.value_or(!s->utf8));
  if (std::strcmp(term, "linux") == 0) {
    // A plain pointer will do: the decoder that keeps the probe is itself part of this State.
    State* st = s.get();
    s->decoder.set_modifier_probe([st]() -> unsigned {
      if (st->console_probe_failed) return 0;
      const int m = linux_console_modifiers(st->in_fd);
      // One refusal ends the asking, so that later probes do not repeat a failing ioctl.
      if (m < 0) st->console_probe_failed = true;
      return m < 0 ? 0u : static_cast<unsigned>(m);
    });
  }

  if (s->handles_signals) {
    // After newterm(), which loads the terminal description tigetstr() reads. Sent in this order:
    // attributes off, cursor shown, alternate screen left.
    append_capability("sgr0");
    append_capability("cnorm");
    append_capability("rmcup");
    // Set last, when the reset string is complete; until then restore_from_signal() returns
    // without writing.
    g_restore.active = 1;
    // Registered once per process, for an exit() that skips the destructor. After a normal
    // restore() active is 0 and the call does nothing.
    if (!g_atexit_installed) {
      g_atexit_installed = true;
      std::atexit(restore_from_signal);
    }
  }
  s->active = true;
  s->frame_interval = std::chrono::milliseconds(std::max(0, setup.min_frame_ms));
  // Set one interval back, so that the first frame is drawn at once.
  s->last_frame = Clock::now() - s->frame_interval;
  return std::unique_ptr<TerminalFrontEnd>(new TerminalFrontEnd(std::move(s)));
}

TerminalFrontEnd::TerminalFrontEnd(std::unique_ptr<State> s) : s_(std::move(s)) {}

TerminalFrontEnd::~TerminalFrontEnd() {
  // Must come first: endwin() needs the screen that delscreen() frees, and the streams must stay
  // open until both are done. It also removes the handlers before the wake-up pipe is closed.
  restore();
  if (s_->screen) delscreen(s_->screen);
  if (s_->own_in) std::fclose(s_->in);
  ::close(s_->wake_read);
  ::close(s_->wake_write);
  if (s_->handles_signals) g_restore.wake_fd = -1;
}

void TerminalFrontEnd::restore() {
  // A second call does nothing, so the caller may restore early and the destructor still run.
  // Afterwards the present functions and draw() return at once.
  if (!s_->active) return;
  s_->active = false;
  if (s_->handles_signals) {
    g_restore.active = 0;
    remove_handlers();
  }
  set_term(s_->screen);
  curs_set(1);
  endwin();
  std::fflush(s_->out);
}

bool TerminalFrontEnd::input_ended() const { return s_->input_ended; }

std::vector<int> TerminalFrontEnd::wait_fds() const {
  std::vector<int> fds;
  // A closed input reports ready every time, so leaving it in would keep the caller from sleeping.
  if (!s_->input_ended) fds.push_back(s_->in_fd);
  if (s_->wake_read >= 0) fds.push_back(s_->wake_read);
  return fds;
}

// Only marks the work; the next poll_keys() draws it, without a new present() and within the frame
// rate.
void TerminalFrontEnd::redraw() {
  s_->full_redraw = true;
  s_->deferred = true;
}

void TerminalFrontEnd::present(const VideoMemory& video) {
  State& s = *s_;
  if (!s.active) return;
  // This also asks for a full redraw, so the version test below cannot skip the text after a
  // picture.
  if (s.graphics != nullptr || s.sent_picture != 0) leave_picture();
  // Versions of two different objects do not compare; equal numbers would not mean equal text.
  if (s.video != &video) s.full_redraw = true;
  s.video = &video;
  if (!s.full_redraw && s.drawn_any && video.version() == s.drawn_version) return;
  // Too soon: just the request is kept. draw() reads the memory as it is by then, so changes in
  // between merge into one frame.
  if (Clock::now() - s.last_frame < s.frame_interval) {
    s.deferred = true;
    return;
  }
  draw();
}

void TerminalFrontEnd::handle_resize() {
  State& s = *s_;
  if (!g_restore.resized || !s.handles_signals) return;
  // Cleared before the size is read: a further SIGWINCH sets it again and the next pass picks up
  // the newer size.
  g_restore.resized = 0;
  winsize ws{};
  if (::ioctl(::fileno(s.out), TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
    resize_term(ws.ws_row, ws.ws_col);
  s.full_redraw = true;
  s.deferred = true;
}

void TerminalFrontEnd::set_graphics_output(std::string_view value) {
  s_->protocol = protocol_from_setting(value);
}

void TerminalFrontEnd::present_graphics(const GraphicsAdapter& graphics) {
  State& s = *s_;
  if (!s.active) return;
  // The short cuts hold just while this adapter's picture is on screen. The cheap version test
  // comes first, the pass over all pixels second.
  if (s.graphics == &graphics && !s.full_redraw && s.sent_picture != 0) {
    if (s.sent_picture == graphics.version()) return;
    // Drawn over with what was there (a window put back, a field written
    // again): the terminal already shows it.
    if (picture_content(graphics) == s.sent_content) {
      // Takes over the new version, so that the next call stops at the version test and does not
      // hash again.
      s.sent_picture = graphics.version();
      return;
    }
  }
  s.graphics = &graphics;
  if (Clock::now() - s.last_frame < s.frame_interval) {
    s.deferred = true;
    return;
  }
  draw();
}

void TerminalFrontEnd::leave_picture() {
  State& s = *s_;
  if (s.sent_picture != 0 && s.protocol == PixelProtocol::kitty) {
    std::fputs("\x1b_Ga=d\x1b\\", s.out);  // kitty: delete the images
    // Flushed now, so that the deletion goes out before the text that draw() sends.
    std::fflush(s.out);
  }
  s.graphics = nullptr;
  s.sent_picture = 0;
  s.full_redraw = true;  // the text screen comes back whole
}

// Asks the terminal which picture protocol it speaks and blocks until the answers are complete or
// 500 ms have passed. The deadline is fixed, so an answer after 200 ms leaves 300 ms for the rest.
void TerminalFrontEnd::detect_protocol() {
  State& s = *s_;
  std::fwrite(protocol_query.data(), 1, protocol_query.size(), s.out);
  std::fflush(s.out);
  std::string answers;
  const auto deadline = Clock::now() + std::chrono::milliseconds(500);
  while (!protocol_answers_complete(answers)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd fd{s.in_fd, POLLIN, 0};
    if (::poll(&fd, 1, static_cast<int>(left)) <= 0 || !(fd.revents & POLLIN)) continue;
    char buf[256];
    const ssize_t n = ::read(s.in_fd, buf, sizeof buf);
    if (n <= 0) break;
    answers.append(buf, static_cast<std::size_t>(n));
  }
  const char* program = std::getenv("TERM_PROGRAM");
  s.protocol = protocol_from_answers(answers, program ? program : "");
  // Keys typed during the wait are mixed with the answers; what remains after stripping goes to
  // the decoder in poll_keys().
  s.early_input += strip_protocol_answers(answers);
}

void TerminalFrontEnd::draw_picture() {
  State& s = *s_;
  const GraphicsAdapter& g = *s.graphics;
  if (s.protocol == PixelProtocol::unknown) detect_protocol();
  // Taken after the protocol query, so that its wait does not count towards the frame interval.
  s.last_frame = Clock::now();
  s.sent_picture = g.version();
  s.sent_content = picture_content(g);
  if (LINES < VideoMemory::rows || COLS < VideoMemory::cols) {
    werase(stdscr);
    mvwaddnstr(stdscr, 0, 0, too_small_text, COLS);
    curs_set(0);
    s.cursor_state = 0;
    // ncurses does not know of the picture's pixels; clearing the real screen removes them from
    // behind the message.
    clearok(curscr, TRUE);
    wnoutrefresh(stdscr);
    doupdate();
    s.too_small_shown = true;
    return;
  }
  PictureTarget t;
  // Centred: in 30 rows by 100 columns the 25 by 80 area starts at row 2, column 10.
  t.top = (LINES - VideoMemory::rows) / 2;
  t.left = (COLS - VideoMemory::cols) / 2;
  winsize ws{};
  if (::ioctl(::fileno(s.out), TIOCGWINSZ, &ws) == 0 && ws.ws_xpixel > 0 && ws.ws_ypixel > 0 && ws.ws_col > 0 &&
      ws.ws_row > 0) {
    // 800 pixels over 100 columns make a cell 8 wide. A terminal that reports no pixel size leaves
    // the defaults of PictureTarget.
    t.cell_width = ws.ws_xpixel / ws.ws_col;
    t.cell_height = ws.ws_ypixel / ws.ws_row;
  }
  const char* colorterm = std::getenv("COLORTERM");
  // COLORTERM counts before the terminal description, which often does not tell of 24-bit colour.
  t.colors = (colorterm && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0))
                 ? 1 << 24
                 : (s.has_colors && COLORS >= 256 ? 256 : 16);
  // ncurses is told the screen is blank, so that the text screen is drawn
  // whole when it comes back; then the picture goes out in one write.
  if (s.full_redraw || s.drawn_any) {
    werase(stdscr);
    clearok(curscr, TRUE);
    curs_set(0);
    s.cursor_state = 0;
    wnoutrefresh(stdscr);
    doupdate();
    // With both flags down the next picture is sent straight over this one, without a blank screen
    // in between.
    s.full_redraw = false;
    s.drawn_any = false;
  }
  const std::string bytes = render_picture(g, s.protocol, t);
  std::fwrite(bytes.data(), 1, bytes.size(), s.out);
  std::fflush(s.out);
}

void TerminalFrontEnd::draw() {
  State& s = *s_;
  // Lowered before any return, so that poll_keys() does not call again for the same frame.
  s.deferred = false;
  if (!s.active) return;
  if (s.graphics != nullptr) {
    set_term(s.screen);
    draw_picture();
    return;
  }
  if (s.video == nullptr) return;
  set_term(s.screen);
  const VideoMemory& v = *s.video;
  // Calls curs_set() just on a change, so unchanged frames send no cursor sequences.
  const auto set_cursor = [&](int state) {
    if (state != s.cursor_state) {
      curs_set(state);
      s.cursor_state = state;
    }
  };
  s.last_frame = Clock::now();
  s.drawn_version = v.version();
  s.drawn_any = true;

  if (LINES < VideoMemory::rows || COLS < VideoMemory::cols) {
    // The message is written once, not on each new version of the text; a resize asks for a full
    // redraw and so writes it again.
    if (!s.too_small_shown || s.full_redraw) {
      werase(stdscr);
      mvwaddnstr(stdscr, 0, 0, too_small_text, COLS);
      set_cursor(0);
      if (s.full_redraw) clearok(curscr, TRUE);
      wnoutrefresh(stdscr);
      doupdate();
      s.too_small_shown = true;
      s.full_redraw = false;
    }
    return;
  }
  const int top = (LINES - VideoMemory::rows) / 2;
  const int left = (COLS - VideoMemory::cols) / 2;
  // A change of adapter rebuilds all rows, because the same attribute byte then looks different
  // though the cells compare equal.
  const bool full = s.full_redraw || s.too_small_shown || s.shadow_adapter != v.adapter();
  if (full) {
    werase(stdscr);
    clearok(curscr, TRUE);
  }
  const bool mono = v.adapter() == Adapter::monochrome;
  std::array<cchar_t, VideoMemory::cols> line{};
  for (int r = 0; r < VideoMemory::rows; ++r) {
    bool changed = full;
    // Stops at the first differing cell; on a full redraw it does not run at all. A changed row is
    // rebuilt whole, an unchanged one keeps its content in stdscr.
    for (int c = 0; c < VideoMemory::cols && !changed; ++c)
      changed = s.shadow[r * VideoMemory::cols + c] != v.cell(r, c);
    if (!changed) continue;
    for (int c = 0; c < VideoMemory::cols; ++c) {
      const Cell cell = v.cell(r, c);
      s.shadow[r * VideoMemory::cols + c] = cell;
      const int a = cell.attr;
      // Low four bits foreground, next three background, top bit blink: 9E is foreground 14,
      // background 1, blinking. With 16 colours that becomes background 9; with 8 it is bold,
      // blinking yellow (6) on blue.
      int fg = a & 0x0F;
      int bg = (a >> 4) & 0x07;
      const bool blink = (a & 0x80) != 0;
      attr_t attrs = A_NORMAL;
      wchar_t glyph[2] = {s.glyphs[cell.ch], L'\0'};
      if (mono || !s.has_colors) {
        // The monochrome adapter: 07 normal, 70 reverse, 01 underline,
        // bit 3 bright, bit 7 blink; 00 shows nothing.
        if ((fg & 7) == 0 && bg == 0) {
          glyph[0] = L' ';
        } else if ((fg & 7) == 0 && bg == 7) {
          attrs |= A_REVERSE;
        } else if ((fg & 7) == 1 && bg == 0) {
          attrs |= A_UNDERLINE;
        }
        if (fg & 8) attrs |= A_BOLD;
        if (blink) attrs |= A_BLINK;
        // The look is now all in the video attributes, so each cell uses the one pair of white on
        // black.
        fg = 7;
        bg = 0;
      } else if (s.colors16) {
        if (blink) bg |= 8;  // blink shown as a bright background
      } else {
        // With 8 colours bold stands in for bright, and the number is cut to the range the
        // terminal has.
        if (fg & 8) attrs |= A_BOLD;
        fg &= 7;
        if (blink) attrs |= A_BLINK;
      }
      setcchar(&line[static_cast<std::size_t>(c)], glyph, attrs, s.pair_for(fg, bg), nullptr);
    }
    // This call neither wraps nor moves the cursor, so the last cell of the bottom row cannot
    // scroll the screen.
    mvwadd_wchnstr(stdscr, top + r, left, line.data(), VideoMemory::cols);
  }
  s.shadow_adapter = v.adapter();
  s.full_redraw = false;
  s.too_small_shown = false;

  if (v.cursor_visible()) {
    set_cursor(v.cursor_start() <= 2 ? 2 : 1);
    // After the rows, so that the refresh leaves the cursor here.
    wmove(stdscr, top + v.cursor_row(), left + v.cursor_col());
    leaveok(stdscr, FALSE);
  } else {
    set_cursor(0);
    leaveok(stdscr, TRUE);
  }
  wnoutrefresh(stdscr);
  doupdate();
}

// Reads what is waiting on the terminal into the decoder.  False when
// nothing could be read.
bool TerminalFrontEnd::read_input(std::deque<KeyEvent>& out) {
  State& s = *s_;
  char buf[512];
  // Reads the descriptor directly; ncurses sets the modes but takes no part in input.
  const ssize_t n = ::read(s.in_fd, buf, sizeof buf);
  if (n > 0) {
    s.decoder.feed(std::string_view(buf, static_cast<std::size_t>(n)), out);
    s.last_byte = Clock::now();
    return true;
  }
  // End of file or a real error ends input for good; an interrupted or empty read does not. The
  // decoder's time-out is run at once, since no more bytes can complete a sequence.
  if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    s.input_ended = true;
    s.decoder.flush_timeout(out);
  }
  return false;
}

// Waits for keys while serving resizes, owed frames and the ESC time-out. Returns when out holds
// an event, the time is up or input has ended.
void TerminalFrontEnd::poll_keys(std::deque<KeyEvent>& out, int timeout_ms) {
  State& s = *s_;
  if (!s.early_input.empty()) {
    s.decoder.feed(s.early_input, out);
    s.early_input.clear();
    s.last_byte = Clock::now();
  }
  // With events already in out it does not wait, but still picks up what is ready.
  const auto deadline = Clock::now() + std::chrono::milliseconds(out.empty() ? timeout_ms : 0);
  bool polled = false;
  for (;;) {
    handle_resize();
    const auto now = Clock::now();
    if (s.deferred && now - s.last_frame >= s.frame_interval) draw();
    if (s.decoder.pending() && now - s.last_byte >= esc_timeout) s.decoder.flush_timeout(out);
    // The first pass goes on to poll() even with a zero time-out, so that waiting input is seen.
    if (polled && (!out.empty() || now >= deadline || s.input_ended)) break;

    // Sleep until input, the deadline, the next frame or the ESC time-out.
    auto until = deadline;
    if (s.deferred) until = std::min(until, s.last_frame + s.frame_interval);
    if (s.decoder.pending()) until = std::min(until, s.last_byte + esc_timeout);
    // Rounded up: 3.2 ms waits 4. Rounding down would wake too early and spin on zero waits until
    // the moment came.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
    polled = true;
    if (s.input_ended) continue;
    pollfd fds[2] = {{s.in_fd, POLLIN, 0}, {s.wake_read, POLLIN, 0}};
    // Time-out or interruption by a signal: the top of the loop then does whatever is due.
    if (::poll(fds, 2, static_cast<int>(std::max<long long>(0, wait))) <= 0) continue;
    if (fds[1].revents & POLLIN) {
      char drain[64];
      // The read end does not block, so this stops when the pipe is empty; several resizes merge
      // into one wake-up.
      while (::read(s.wake_read, drain, sizeof drain) > 0) {
      }
    }
    // Readable input goes before a hang-up, so that bytes sent before the terminal closed are
    // still decoded.
    if (fds[0].revents & POLLIN) {
      read_input(out);
    } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      s.input_ended = true;
      s.decoder.flush_timeout(out);
    }
  }
}

void TerminalFrontEnd::discard_typeahead() {
  State& s = *s_;
  pollfd fd{s.in_fd, POLLIN, 0};
  char buf[512];
  // A zero time-out takes just what has arrived and does not wait for more.
  while (!s.input_ended && ::poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN)) {
    if (::read(s.in_fd, buf, sizeof buf) <= 0) {
      s.input_ended = true;
      break;
    }
  }
  // Also drops a sequence whose first bytes were already fed in, or its rest would join the next
  // key.
  s.decoder.reset();
}

}  // namespace orx
