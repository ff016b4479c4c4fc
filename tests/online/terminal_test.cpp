// The terminal of the interactive session: what reaches the host, the
// capture file, and a whole interactive session against the simulated
// service.
#include <gtest/gtest.h>

#include "line_fixture.h"
#include "online/sessions.h"
#include "platform/headless.h"
#include "ui/keys.h"
#include "ui/window.h"

namespace orx::test {
namespace {

constexpr char xon = 17;
constexpr char xoff = 19;

class TerminalTest : public OnlineTest {
 protected:
  // In the session's window: the 23 lines between the top and bottom lines.
  void run_terminal() {
    ScopedWindow w(*s);
    w.open(true, 0, -1, 80, 23, Border::none);  // rows 1 to 23, all 80 columns
    terminal(*s, 0);
  }
};

TEST_F(TerminalTest, EscIsNeitherSentNorActedOn) {
  ScriptedFar far;
  direct_line(far);
  front.type("ab").press(key::esc).type("c").press(key::alt_z);
  run_terminal();
  EXPECT_EQ(far.received, "\rabc");
  EXPECT_TRUE(front.script_done());
}

TEST_F(TerminalTest, CaptureDropsCrAndWritesALineForEveryLineFeed) {
  ScriptedFar far;
  far.then(30, "first line\r\nsecond\r\n\r\nx\ry\nnot ended");
  direct_line(far);
  front.press(key::alt_r).type("CAP").press(key::enter);
  front.pause_ticks(60);
  front.check([](const VideoMemory& v) {
    EXPECT_NE(row_text(v, 24).find("Downloading..."), std::string::npos);
    EXPECT_EQ(row_text(v, 1).substr(0, 10), "first line");  // shown as it arrives
  });
  front.press(key::alt_r).press(key::alt_z);
  run_terminal();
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
  EXPECT_EQ(calls[0]->lines().back(), "HELLO");
  EXPECT_FALSE(m.connected());
  EXPECT_FALSE(s->pc.serial.is_open(0));
}

}  // namespace
}  // namespace orx::test

namespace orx::test {
namespace {

// QUOTE.PRC of `stored` records under a header that says `header`.
std::string quote_file(int header, int stored) {
  std::string file(260, ' ');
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
  EXPECT_EQ(view_quick_quotes(*s, true), key::esc);
  EXPECT_FALSE(std::filesystem::exists(path("QUOTE.PRC")));
}

TEST_F(QuickQuoteViewTest, EveryRecordIsARowAndTheHighlightedOneIsShownInDetail) {
  write("QUOTE.PRC", quote_file(2, 2));
  ScopedWindow w(*s);
  w.open(true, 2, 2, 76, 13, Border::single_line);
  front.check([](const VideoMemory& v) {
    EXPECT_NE(row_text(v, 6).find("BRAMGW   S"), std::string::npos) << screen_text(v);
    EXPECT_NE(row_text(v, 6).find("43.13"), std::string::npos);
    EXPECT_NE(row_text(v, 7).find("QUILFP"), std::string::npos);
    EXPECT_NE(row_text(v, 24).find("<ESC> EXIT"), std::string::npos);
  });
  front.press(key::down).check([](const VideoMemory& v) {
    EXPECT_NE(row_text(v, 18).find("QUILFP"), std::string::npos) << screen_text(v);
  });
  front.press(key::esc);
  EXPECT_EQ(view_quick_quotes(*s, true), key::esc);
  EXPECT_TRUE(std::filesystem::exists(path("QUOTE.PRC")));
}

}  // namespace
}  // namespace orx::test
