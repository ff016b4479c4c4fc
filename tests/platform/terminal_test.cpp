// The terminal front-end on a pseudo-terminal: what it sends for a frame,
// keys typed on the other side, hang-up, restore.
#include "platform/terminal.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/video.h"
#include "tests/platform/pty_fixture.h"

namespace orx {
namespace {

using namespace std::chrono_literals;

class TerminalTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ::setenv("LC_ALL", "C.UTF-8", 1); }

  std::unique_ptr<TerminalFrontEnd> open_on(Pty& pty, const char* term = "xterm-256color") {
    std::string why;
    TerminalSetup setup;
    setup.in_fd = pty.slave;
    setup.out = pty.out;
    setup.term = term;
    setup.handle_signals = false;
    auto t = TerminalFrontEnd::open(setup, why);
    EXPECT_TRUE(t) << why;
    return t;
  }

  // Presents and lets the frame out (a frame may wait up to 16 ms).
  static void show(TerminalFrontEnd& t, const VideoMemory& v) {
    std::deque<KeyEvent> keys;
    t.present(v);
    t.poll_keys(keys, 20);
  }
};

TEST_F(TerminalTest, OpenFailsCleanlyWithoutATerminal) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  TerminalSetup setup;
  setup.in_fd = fds[0];
  setup.handle_signals = false;
  std::string why;
  EXPECT_EQ(TerminalFrontEnd::open(setup, why), nullptr);
  EXPECT_NE(why, "");
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST_F(TerminalTest, RawModeAndDecodedKeys) {
  Pty pty(25, 80);
  auto t = open_on(pty);
  ASSERT_TRUE(t);
  termios tio{};
  ASSERT_EQ(::tcgetattr(pty.slave, &tio), 0);
  EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);

  pty.type("\x03" "a\x1b[1;2P\x1b[5;5~\r");
  std::deque<KeyEvent> keys;
  for (int i = 0; i < 20 && keys.size() < 5; ++i) t->poll_keys(keys, 50);
  EXPECT_EQ(std::vector<KeyEvent>(keys.begin(), keys.end()),
            (std::vector<KeyEvent>{{3, 0}, {'a', 0}, {0, 84}, {0, 132}, {13, 0}}));

  // A lone ESC is Esc after the short time-out, well before the poll's own.
  keys.clear();
  pty.type("\x1b");
  const auto start = std::chrono::steady_clock::now();
  t->poll_keys(keys, 1000);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
  EXPECT_EQ(std::vector<KeyEvent>(keys.begin(), keys.end()), (std::vector<KeyEvent>{{27, 0}}));

  // Typed-ahead bytes are dropped, a half-typed sequence too.
  pty.type("xyz\x1b[");
  std::this_thread::sleep_for(20ms);
  t->discard_typeahead();
  keys.clear();
  t->poll_keys(keys, 100);
  EXPECT_TRUE(keys.empty());
}

TEST_F(TerminalTest, HangUpEndsInput) {
  Pty pty(25, 80);
  auto t = open_on(pty);
  ASSERT_TRUE(t);
  EXPECT_FALSE(t->input_ended());
  pty.hang_up();
  std::deque<KeyEvent> keys;
  for (int i = 0; i < 10 && !t->input_ended(); ++i) t->poll_keys(keys, 50);
  EXPECT_TRUE(t->input_ended());
}

TEST_F(TerminalTest, EveryByteIsAGlyphAndOnlyChangesAreSent) {
  Pty pty(25, 80);
  auto t = open_on(pty);
  ASSERT_TRUE(t);
  VideoMemory v;
  v.put(0, 0, 0xC4, 0x07);  // a line character
  v.put(0, 1, 0x1B, 0x07);  // ESC: drawn as its arrow
  v.put(0, 2, 0x07, 0x07);  // BEL: drawn as its bullet
  v.put(0, 3, 0x9B, 0x07);  // a C1 control byte: the cent sign
  for (int c = 0; c < 5; ++c) v.put(3, 10 + c, static_cast<std::uint8_t>("Hello"[c]), 0x1E);
  show(*t, v);
  std::string out = pty.wait_for("Hello");
  EXPECT_NE(out.find("\u2500\u2190\u2022\u00A2"), std::string::npos);
  EXPECT_EQ(out.find('\x07'), std::string::npos);
  EXPECT_EQ(out.find('\x9B'), std::string::npos);

  show(*t, v);  // nothing changed: nothing sent
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(pty.take(), "");

  v.put(12, 40, 'Q', 0x07);  // one cell: its position, colours, glyph, cursor back
  show(*t, v);
  out = pty.wait_for("Q");
  EXPECT_LT(out.size(), 64u) << out;
}

TEST_F(TerminalTest, AFrameWithin16MsWaitsForThePoll) {
  Pty pty(25, 80);
  auto t = open_on(pty);
  ASSERT_TRUE(t);
  VideoMemory v;
  v.put(0, 0, 'X', 0x07);
  t->present(v);
  v.put(0, 1, 'Y', 0x07);
  t->present(v);
  pty.wait_for("X");
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(pty.take().find('Y'), std::string::npos);
  std::deque<KeyEvent> keys;
  t->poll_keys(keys, 0);
  EXPECT_NE(pty.wait_for("Y").find('Y'), std::string::npos);
}

TEST_F(TerminalTest, AttributesBecomeColoursAndMonochromeRules) {
  struct Case {
    Adapter adapter;
    std::uint8_t attr;
    const char* expect;  // what xterm-256color gets
  } cases[] = {
      {Adapter::color, 0x1E, "\x1b[93m"},      // yellow ...
      {Adapter::color, 0x1E, "\x1b[44m"},      // ... on blue
      {Adapter::color, 0x4F, "\x1b[41m"},      // red background
      {Adapter::color, 0x06, "\x1b[33m"},      // brown is the terminal's yellow
      {Adapter::color, 0x9F, "\x1b[104m"},     // blink: bright background
      {Adapter::monochrome, 0x70, "\x1b[0;7m"},  // reverse
      {Adapter::monochrome, 0x01, "\x1b[0;4m"},  // underline
      {Adapter::monochrome, 0x0F, "\x1b[0;1m"},  // bright
      {Adapter::monochrome, 0x87, "\x1b[0;5m"},  // blink
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.attr));
    Pty pty(25, 80);
    auto t = open_on(pty);
    ASSERT_TRUE(t);
    VideoMemory v;
    v.set_adapter(c.adapter);
    v.put(5, 5, 'M', c.attr);
    show(*t, v);
    const std::string out = pty.wait_for("M");
    EXPECT_NE(out.find(c.expect), std::string::npos) << out;
  }
}

TEST_F(TerminalTest, CentredInALargeTerminalAndAMessageInASmallOne) {
  {
    Pty pty(35, 100);
    auto t = open_on(pty);
    ASSERT_TRUE(t);
    VideoMemory v;
    v.put(0, 0, 'T', 0x07);
    show(*t, v);
    // Row 0 of the screen is terminal row 6 (1-based), column 0 is 11.
    EXPECT_NE(pty.wait_for("T").find("\x1b[6;11H"), std::string::npos);
  }
  Pty pty(20, 70);
  auto t = open_on(pty);
  ASSERT_TRUE(t);
  VideoMemory v;
  show(*t, v);
  pty.wait_for("Ormelux needs a terminal of at least 80 columns and 25 rows");
}

TEST_F(TerminalTest, RestoreLeavesTheAlternateScreenOnce) {
  Pty pty(25, 80);
  auto t = open_on(pty);
  ASSERT_TRUE(t);
  VideoMemory v;
  v.set_cursor_shape(22, 7);  // hidden
  show(*t, v);
  pty.wait_for("\x1b[?25l");
  t->restore();
  const std::string out = pty.wait_for("\x1b[?1049l");
  EXPECT_NE(out.find("\x1b[?25h"), std::string::npos);  // cursor shown again
  t->restore();
  t->present(v);
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(pty.take(), "");
}

// The process ends on a signal with the terminal put back: alternate screen
// left, cursor shown, modes as they were.  SIGTERM and SIGHUP end it with
// status 0, a fatal signal with that signal.
TEST_F(TerminalTest, SignalsRestoreTheTerminal) {
  GTEST_FLAG_SET(death_test_style, "fast");
  struct Case {
    int sig;
    bool clean_exit;  // status 0, or killed by the signal
  };
  const Case cases[] = {{SIGTERM, true}, {SIGHUP, true}, {SIGSEGV, false}, {SIGABRT, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sig);
    int master = -1, slave = -1;
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &ws), 0);
    const auto child = [&] {
      TerminalSetup setup;
      setup.in_fd = slave;
      setup.out = ::fdopen(::dup(slave), "w");
      setup.term = "xterm-256color";
      std::string why;
      auto t = TerminalFrontEnd::open(setup, why);
      if (!t) std::_Exit(3);
      VideoMemory v;
      v.set_cursor_shape(22, 7);
      t->present(v);
      std::raise(c.sig);
      std::_Exit(4);
    };
    const auto ended = [&c](int status) {
      return c.clean_exit ? WIFEXITED(status) && WEXITSTATUS(status) == 0
                          : WIFSIGNALED(status) && WTERMSIG(status) == c.sig;
    };
    EXPECT_EXIT(child(), ended, "");
    std::string out;
    char buf[4096];
    pollfd p{master, POLLIN, 0};
    while (::poll(&p, 1, 100) > 0 && (p.revents & POLLIN)) {
      const ssize_t n = ::read(master, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
    const auto hidden = out.find("\x1b[?25l");
    EXPECT_NE(hidden, std::string::npos);
    EXPECT_NE(out.find("\x1b[?25h", hidden), std::string::npos) << "cursor not shown again";
    EXPECT_NE(out.find("\x1b[?1049l"), std::string::npos) << "alternate screen not left";
    termios tio{};
    ASSERT_EQ(::tcgetattr(slave, &tio), 0);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), tcflag_t(ICANON | ECHO | ISIG));
    ::close(master);
    ::close(slave);
  }
}

}  // namespace
}  // namespace orx
