// The terminal of the interactive session: what reaches the host, the
// capture file, and a whole interactive session against the simulated
// service.
#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "line_fixture.h"
#include "online/sessions.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "support/data_dir.h"
#include "ui/keys.h"
#include "ui/window.h"

namespace orx::test {
namespace {

constexpr char xon = 17;
// Xoff asks the host to stop sending and xon lets it go on. The terminal sends the pair around
// each use of Alt-R, so that no text arrives while it is busy with the name or the file.
constexpr char xoff = 19;

class TerminalTest : public OnlineTest {
 protected:
  // In the session's window: the 23 lines between the top and bottom lines.
  void run_terminal() {
    ScopedWindow w(*s);
    w.open(true, 0, -1, 80, 23, Border::none);  // rows 1 to 23, all 80 columns
    terminal(*s, 0);
  }
  std::vector<std::string> shots;
  void shot() {
    front.check([this](const VideoMemory& v) { shots.push_back(screen_text(v)); });
  }
};

// Keys through a pipe, as a terminal's come: poll_keys sleeps on it, and
// it is among the descriptors a loop waits on beside the line.
class PipeKeys final : public FrontEnd {
 public:
  PipeKeys() {
    EXPECT_EQ(::pipe(fds_), 0);
  }
  ~PipeKeys() override {
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  void present(const VideoMemory&) override {}
  void poll_keys(std::deque<KeyEvent>& out, int timeout_ms) override {
    pollfd p{fds_[0], POLLIN, 0};
    if (::poll(&p, 1, out.empty() ? timeout_ms : 0) <= 0) return;
    char c = 0;
    if (::read(fds_[0], &c, 1) == 1) out.push_back(KeyEvent{0, 0x2C});  // ALT-Z
  }
  std::vector<int> wait_fds() const override { return {fds_[0]}; }
  void restore() override {}
  void press_alt_z() { EXPECT_EQ(::write(fds_[1], "z", 1), 1); }

 private:
  int fds_[2] = {-1, -1};
};

// A line whose far end writes into a pipe: the device is readable for as
// long as bytes wait in it, more than the line's speed delivers.
class PipeLine final : public SerialDevice {
 public:
  PipeLine() {
    EXPECT_EQ(::pipe(fds_), 0);
    ::fcntl(fds_[0], F_SETFL, O_NONBLOCK);
  }
  ~PipeLine() override {
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  bool open(const SerialParams&, std::string&) override { return true; }
  void close() override {}
  void exchange(std::string& out, std::string& in, std::size_t room) override {
    out.clear();
    char buf[256];
    const ssize_t n = room == 0 ? 0 : ::read(fds_[0], buf, std::min(room, sizeof buf));
    if (n > 0) {
      in.append(buf, static_cast<std::size_t>(n));
      delivered += static_cast<int>(n);
    }
  }
  void set_dtr(bool) override {}
  int wait_fd() const override { return fds_[0]; }
  int far_fd() const { return fds_[1]; }
  std::atomic<int> delivered{0};

 private:
  int fds_[2] = {-1, -1};
};

double thread_cpu_seconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// A steady stream a little faster than the line (2400 bit/s) carries, on
// the real clock: the session waits on the line and the keys together, so
// it takes a small part of the processor time it is given.
TEST(TerminalLoad, AStreamFasterThanTheLineTakesUnderFivePercentOfACore) {
  DataDir d(false);
  std::ofstream(d.file("DEVICES.DAT")) << "C = " << d.path() << "\n";
  RealClock clock;
  PipeKeys keys;
  Pc pc(keys, clock, d.path());
  System s(pc);
  init_display(s);
  open_base_window(s);
  auto line = std::make_unique<PipeLine>();
  PipeLine& far = *line;
  s.pc.serial.attach(0, std::move(line));
  ASSERT_EQ(s.pc.serial.open(0, 3, 1024, 255, 2400, 2, 1, 7, 1, 1), 0);

  const auto seconds = std::chrono::milliseconds(2500);
  std::thread sender([&] {
    const std::string chunk = "26 bytes of a quote line\r\n";
    const auto end = std::chrono::steady_clock::now() + seconds;
    while (std::chrono::steady_clock::now() < end) {
      if (::write(far.far_fd(), chunk.data(), chunk.size()) < 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));  // 260 bytes a second
    }
    keys.press_alt_z();
  });
  const auto wall_start = std::chrono::steady_clock::now();
  const double cpu_start = thread_cpu_seconds();
  {
    ScopedWindow w(s);
    w.open(true, 0, -1, 80, 23, Border::none);
    terminal(s, 0);
  }
  const double cpu = thread_cpu_seconds() - cpu_start;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
  sender.join();
  EXPECT_GT(far.delivered.load(), 400) << "the stream was received";
  EXPECT_LT(cpu, 0.05 * wall) << cpu << " s of processor time in " << wall << " s";
}

TEST_F(TerminalTest, EscIsNeitherSentNorActedOn) {
  ScriptedFar far;
  direct_line(far);
  front.type("ab").press(key::esc).type("c").press(key::alt_z);
  run_terminal();
  // The carriage return was not typed: the terminal sends it by itself when it starts.
  EXPECT_EQ(far.received, "\rabc");
  EXPECT_TRUE(front.script_done());
}

// Bytes with the eighth bit set are their 7-bit characters: a control
// character among them does only what the terminal's rules let it.
TEST_F(TerminalTest, HighBitBytesActOnlyAsTheirSevenBitCharacters) {
  ScriptedFar far;
  far.then(30, "AB\x8b\x8c" "CD\xc5\x8d\x8aXY\x88Z");
  direct_line(far);
  front.pause_ticks(60).check([](const VideoMemory& v) {
    EXPECT_EQ(row_text(v, 1), "ABCDE");  // not cleared; 0xC5 is 'E'
    EXPECT_EQ(row_text(v, 2), "XZ");     // CR LF, then one backspace
  });
  front.press(key::alt_z);
  run_terminal();
}

TEST_F(TerminalTest, CaptureDropsCrAndWritesALineForEveryLineFeed) {
  ScriptedFar far;
  far.then(30, "first line\r\nsecond\r\n\r\nx\ry\nnot ended");
  direct_line(far);
  front.press(key::alt_r).type("CAP").press(key::enter);
  // Leaves time for the text to arrive before the next key ends the capture.
  front.pause_ticks(60);
  front.check([](const VideoMemory& v) {
    EXPECT_NE(row_text(v, 24).find("Downloading..."), std::string::npos);
    EXPECT_EQ(row_text(v, 1).substr(0, 10), "first line");  // shown as it arrives
  });
  front.press(key::alt_r).press(key::alt_z);
  run_terminal();
  // "x\ry" becomes "xy", as only the line feed ends a line, and the empty line is kept. Ending the
  // capture with Alt-R also writes the unfinished line and closes it with a newline.
  EXPECT_EQ(read("CAP.KV2"), "first line\nsecond\n\nxy\nnot ended\n");
  EXPECT_EQ(far.received, std::string("\r") + xoff + xon + xoff + xon);
}

TEST_F(TerminalTest, AltZWhileCapturingLeavesAPartLineOut) {
  ScriptedFar far;
  far.then(30, "whole\r\npart");
  direct_line(far);
  front.press(key::alt_r).type("PARTIAL").press(key::enter).pause_ticks(60).press(key::alt_z);
  run_terminal();
  EXPECT_EQ(read("PARTIAL.KV2"), "whole\n");
}

TEST_F(TerminalTest, ACancelledNameStillSendsXoffThenXon) {
  ScriptedFar far;
  direct_line(far);
  front.press(key::alt_r).press(key::esc).type("z").press(key::alt_z);
  run_terminal();
  // The host was stopped before the name was asked for, so the cancelled prompt must release it
  // too, or it would stay silent.
  EXPECT_EQ(far.received, std::string("\r") + xoff + xon + "z");
  EXPECT_FALSE(s->online.capturing);
}

TEST_F(TerminalTest, ANameWithAPathIsRefused) {
  for (const char* name : {"..", "a/b", "C:X", "x\\y", "a.b", "", "   "})
    EXPECT_FALSE(is_capture_name(name)) << name;
  EXPECT_TRUE(is_capture_name("NOTES"));
  EXPECT_TRUE(is_capture_name("12345678"));
  EXPECT_FALSE(is_capture_name("123456789"));
  // At the prompt: refused with a message saying why, and typed again.
  const struct {
    const char* name;
    const char* says;
  } refused[] = {{"../x", "OUT OF ITS DIRECTORY"}, {"C:X", "NAME A DRIVE"}, {"\\X", "HOLD A PATH"},
                 {"ZQ*H", "HOLD * OR ?"},          {"A.B", "WITHOUT AN EXTENSION"}};
  for (const auto& bad : refused) {
    SCOPED_TRACE(bad.name);
    ScriptedFar far;
    direct_line(far);
    std::string message;
    front.press(key::alt_r).type(bad.name).press(key::enter);
    front.check([&](const VideoMemory& v) { message = screen_text(v); }).press(' ');
    for (int i = 0; i < 4; ++i) front.press(8);
    front.type("SAFE").press(key::enter).press(key::alt_r).press(key::alt_z);
    run_terminal();
    EXPECT_NE(message.find(bad.says), std::string::npos) << message;
    EXPECT_TRUE(std::filesystem::exists(path("SAFE.KV2")));
    remove("SAFE.KV2");
  }
}

TEST_F(TerminalTest, AnInteractiveSessionLogsOnAndHangsUpAtAltZ) {
  HayesModem& m = modem_to_sim();
  configure(0, "A", 0);
  // Keys typed while the call is made would end its waits: they come after.
  front.pause_ticks(3000).type("HELLO\r").pause_ticks(20).press(key::alt_z);
  EXPECT_EQ(interactive_session(*s, 0), 0);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0]->logged_on());
  EXPECT_FALSE(calls[0]->in_quote_mode());
  // HELLO is the last line the host had, so Alt-Z hangs up without sending it another.
  EXPECT_EQ(calls[0]->lines().back(), "HELLO");
  EXPECT_FALSE(m.connected());
  EXPECT_FALSE(s->pc.serial.is_open(0));
}

// The hang-up fails: the user is back in the terminal with the failure on
// the screen; after the last try the line is dropped and the user told.
TEST_F(TerminalTest, AHangUpThatFailsIsShownInTheTerminalAndBounded) {
  StuckModem& m = stuck_modem_to_sim();
  configure(0, "A", 0);
  // Each Alt-Z comes after the hang-up before it has had its time.
  front.pause_ticks(3000).press(key::alt_z);
  front.pause_ticks(600);
  shot();
  front.press(key::alt_z).pause_ticks(600).press(key::alt_z).pause_ticks(600);
  shot();
  front.press(key::enter);
  const auto start = clock.elapsed_ticks();
  EXPECT_EQ(interactive_session(*s, 0), 0);
  EXPECT_LT(clock.elapsed_ticks() - start, 3000u + 18u * 120u);
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_NE(shots[0].find("PHONE DISCONNECT FAILED - TRY AGAIN!"), std::string::npos) << shots[0];
  EXPECT_NE(shots[1].find(screen_string(*s, online_string::hang_up_gave_up)), std::string::npos) << shots[1];
  EXPECT_TRUE(s->online.hang_up_gave_up);
  EXPECT_TRUE(m.dtr_dropped);
  EXPECT_FALSE(m.modem->connected());
  EXPECT_TRUE(front.script_done());
}

// A refused password ends the session with its reason on the screen.
TEST_F(TerminalTest, ARefusedLogOnSaysWhy) {
  sim::Options opt;
  opt.wrong_password = true;
  modem_to_sim(opt);
  configure(0, "A", 0);
  front.pause_ticks(3000);
  shot();
  front.press(key::enter);
  EXPECT_EQ(interactive_session(*s, 0), -1);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_NE(shots[0].find(screen_string(*s, online_string::password_refused)), std::string::npos) << shots[0];
  EXPECT_TRUE(front.script_done());
}

}  // namespace
}  // namespace orx::test

namespace orx::test {
namespace {

// QUOTE.PRC of `stored` records under a header that says `header`.
std::string quote_file(int header, int stored) {
  std::string file(260, ' ');
  // The count is given apart from the number of records so that the two can disagree. The high
  // byte is 0, so header must stay below 256.
  file[0] = static_cast<char>(header);
  file[1] = 0;
  for (int i = 0; i < stored; ++i) {
    Bytes rec = blank_record(260);
    rec[2] = 0;
    put_text(rec, 3, 7, i == 0 ? "BRAMGW " : "QUILFP ");
    put_text(rec, 10, 2, "S ");
    put_text(rec, 37, 8, "03/19/90");
    put_f64(rec, 45, 43.125 + i);
    file += std::string(rec.begin(), rec.end());
  }
  return file;
}

class QuickQuoteViewTest : public OnlineTest {};

TEST_F(QuickQuoteViewTest, AFileShorterThanItsHeaderIsDeleted) {
  write("QUOTE.PRC", quote_file(3, 2));
  // No keys are queued: the view gives up by itself when 3 records are promised and 2 are there.
  EXPECT_EQ(view_quick_quotes(*s, true), key::esc);
  EXPECT_FALSE(std::filesystem::exists(path("QUOTE.PRC")));
}

TEST_F(QuickQuoteViewTest, EveryRecordIsARowAndTheHighlightedOneIsShownInDetail) {
  write("QUOTE.PRC", quote_file(2, 2));
  ScopedWindow w(*s);
  w.open(true, 2, 2, 76, 13, Border::single_line);
  front.check([](const VideoMemory& v) {
    EXPECT_NE(row_text(v, 6).find("BRAMGW   S"), std::string::npos) << screen_text(v);
    // 43.125 is exact in binary and lies halfway between two cents. The view rounds it up, where
    // rounding to even would show 43.12.
    EXPECT_NE(row_text(v, 6).find("43.13"), std::string::npos);
    EXPECT_NE(row_text(v, 7).find("QUILFP"), std::string::npos);
    EXPECT_NE(row_text(v, 24).find("<ESC> EXIT"), std::string::npos);
  });
  front.press(key::down).check([](const VideoMemory& v) {
    EXPECT_NE(row_text(v, 18).find("QUILFP"), std::string::npos) << screen_text(v);
  });
  front.press(key::esc);
  EXPECT_EQ(view_quick_quotes(*s, true), key::esc);
  // A complete file stays after viewing; only the short one is removed.
  EXPECT_TRUE(std::filesystem::exists(path("QUOTE.PRC")));
}

// Only Up and Down move the highlight; F5 runs its screen from the quick
// quotes' loop and ends the viewer with F5 elsewhere.
TEST_F(QuickQuoteViewTest, OnlyUpAndDownMoveAndF5RunsOrEnds) {
  write("QUOTE.PRC", quote_file(2, 2));
  int f5_runs = 0;
  s->keys.quick_view.f5 = [&] {
    ++f5_runs;
    return static_cast<KeyCode>(key::esc);
  };
  ScopedWindow w(*s);
  w.open(true, 2, 2, 76, 13, Border::single_line);
  std::vector<std::string> details;
  auto detail = [&](const VideoMemory& v) { details.push_back(row_bytes(v, 18, 15, 6)); };
  front.press(key::down).press(key::pgup).check(detail).press(key::home).check(detail);
  front.press(key::up).press(key::end).check(detail).press(key::pgdn).check(detail);
  front.press(key::f5).check(detail).press(key::esc);
  EXPECT_EQ(view_quick_quotes(*s, true), key::esc);
  EXPECT_EQ(details, (std::vector<std::string>{"QUILFP", "QUILFP", "BRAMGW", "BRAMGW", "BRAMGW"}));
  EXPECT_EQ(f5_runs, 1);
  front.press(key::f5);
  EXPECT_EQ(view_quick_quotes(*s, false), key::f5);
  EXPECT_EQ(f5_runs, 1);
  EXPECT_TRUE(front.script_done());
}

// The messages viewer: a file longer than it holds shows its newest lines,
// saying that earlier ones were left out; a long line goes on in the line
// below; with short lines the footer is still whole.
TEST_F(QuickQuoteViewTest, TheMessagesViewerKeepsTheNewestAndShowsEveryColumn) {
  std::string text;
  for (int i = 1; text.size() < 3092; ++i) {
    char line[80];
    std::snprintf(line, sizeof line, "SYM%04d: might not be recognized on this database\n", i);
    text += line;
  }
  const std::string last_line = text.substr(text.rfind('\n', text.size() - 2) + 1);
  write("DOWNLOAD.MSG", text + std::string(90, 'w') + "END\n");
  front.check([&](const VideoMemory& v) {
    const std::string screen = screen_text(v);
    EXPECT_NE(screen.find(screen_string(*s, online_string::messages_left_out)), std::string::npos) << screen;
    EXPECT_EQ(screen.find("SYM0001"), std::string::npos);
  });
  front.press(key::end).check([&](const VideoMemory& v) {
    const std::string screen = screen_text(v);
    EXPECT_NE(screen.find(last_line.substr(0, 40)), std::string::npos) << screen;
    EXPECT_NE(screen.find("wwwwwwwwwwwwEND"), std::string::npos) << screen;
  });
  front.press(key::esc);
  EXPECT_EQ(show_download_messages(*s), key::esc);
  write("DOWNLOAD.MSG", "AB     : x\n");
  front.check([](const VideoMemory& v) {
    EXPECT_NE(screen_text(v).find("<Esc> EXIT  <Cursor Up/Down> SCROLL"), std::string::npos) << screen_text(v);
  });
  front.press(key::esc);
  EXPECT_EQ(show_download_messages(*s), key::esc);
}

// The session's clock blanks the end of the bottom line while it runs; the
// line the screen had is whole again afterwards.
TEST_F(QuickQuoteViewTest, TheBottomLineIsWholeAfterASession) {
  modem_to_sim();
  configure(0, "A", 0);
  const std::string line = "<F1> HELP  <ALT-F> COMMAND KEYS  <F10> CONTINUE    and more to column 78";
  write_bottom_line(*s, 1, line);
  front.press(key::enter).press(key::enter);
  const std::vector<QuoteRequest> list = {make_quote_request("BRAMGW", "S ")};
  EXPECT_EQ(run_quote_sessions(*s, QuoteDestination::quick_quotes, list), 0);
  EXPECT_EQ(row_text(pc->video, 24), " " + line);
}

}  // namespace
}  // namespace orx::test
