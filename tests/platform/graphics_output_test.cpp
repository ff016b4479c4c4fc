// The picture in the terminal: the protocol from the terminal's answers,
// the bytes of each protocol, and the terminal front-end sending a picture
// only when it changed and the text screen whole after it.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/graphics_output.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "tests/platform/pty_fixture.h"

namespace orx {
namespace {

using namespace std::chrono_literals;

// The answers are a graphics reply, if there is one, and then a device attributes reply. The same
// attributes "?1;2" give symbols without a program name and iterm2 with "iTerm.app", so that
// protocol is known by name and not by an answer. No answer at all falls back to symbols.
TEST(PixelProtocol, chosen_from_the_answers_or_the_setting) {
  struct Case {
    const char* answers;
    const char* program;
    PixelProtocol want;
  };
  for (const Case c : {Case{"\x1b_Gi=31;OK\x1b\\\x1b[?62;22c", "", PixelProtocol::kitty},
                       Case{"\x1b[?62;4;6;22c", "", PixelProtocol::sixel},
                       Case{"\x1b[?4c", "", PixelProtocol::sixel},
                       Case{"\x1b[?1;2c", "", PixelProtocol::symbols},
                       Case{"\x1b[?64;42c", "", PixelProtocol::symbols},  // 42 is not 4
                       Case{"\x1b[?1;2c", "iTerm.app", PixelProtocol::iterm2},
                       Case{"", "", PixelProtocol::symbols}}) {
    EXPECT_EQ(protocol_from_answers(c.answers, c.program), c.want) << c.answers;
  }
  // The final "c" of the attributes reply marks the end. The second string has a whole graphics
  // reply but lacks that "c", so more input must still be awaited. A key typed before the replies
  // does not matter.
  EXPECT_TRUE(protocol_answers_complete("x\x1b[?1;2c"));
  EXPECT_FALSE(protocol_answers_complete("\x1b_Gi=31;OK\x1b\\\x1b[?1;2"));
  // Of the two closing "c" bytes the first ends the attributes reply and the second was typed, so
  // stripping must stop at the first or a key is lost.
  EXPECT_EQ(strip_protocol_answers("a\x1b_Gi=31;OK\x1b\\b\x1b[?62;4cc"), "abc");
  // "auto" stays unknown until the terminal has been asked, which differs from "none", where
  // nothing is drawn.
  EXPECT_EQ(protocol_from_setting("auto"), PixelProtocol::unknown);
  EXPECT_EQ(protocol_from_setting("Sixel"), PixelProtocol::sixel);
  EXPECT_EQ(protocol_from_setting("none"), PixelProtocol::none);
}

// The calls are fixed, so two pictures made here are equal. The adapter is returned by value, and
// a test can change its own without touching another's.
GraphicsAdapter test_picture() {
  GraphicsAdapter g;
  g.set_mode(2, true);
  g.fill_rect(0, 0, 319, 174, 14);
  g.line(0, 349, 639, 0, 15);
  return g;
}

// What a terminal shows of the bytes: the character of each cell in UTF-8
// (cursor moves followed, colours skipped).
using Cells = std::vector<std::vector<std::string>>;
Cells terminal_cells(const std::string& bytes, int rows = 27, int cols = 85) {
  std::vector<std::vector<std::string>> cells(static_cast<std::size_t>(rows),
                                              std::vector<std::string>(static_cast<std::size_t>(cols), " "));
  int r = 0, c = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      std::size_t j = i + 2;
      while (j < bytes.size() && !std::isalpha(static_cast<unsigned char>(bytes[j]))) ++j;
      if (j < bytes.size() && bytes[j] == 'H') std::sscanf(bytes.c_str() + i + 2, "%d;%d", &r, &c), --r, --c;
      i = j + 1;
      continue;
    }
    std::size_t n = 1;
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b >= 0xF0) n = 4; else if (b >= 0xE0) n = 3; else if (b >= 0xC0) n = 2;
    if (r >= 0 && r < rows && c >= 0 && c < cols) cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = bytes.substr(i, n);
    ++c;
    i += n;
  }
  return cells;
}

// n cells from (row, col).
std::string cells_at(const Cells& cells, int row, int col, int n) {
  std::string out;
  for (int c = col; c < col + n; ++c) out += cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(c)];
  return out;
}

// A chart-like picture: a filled block, a diagonal, a title and a framed
// window with a highlighted item over the block.
GraphicsAdapter text_picture() {
  GraphicsAdapter g = test_picture();
  g.text(8, 1, "Portfolio: DEMO", rom_font_8x14(), 15);
  g.text(260, 100, "ACME Closes", rom_font_8x14(), 15);
  g.fill_rect(160, 140, 480, 200, 0);
  g.text(168, 154, "B  Quick Chart", rom_font_8x14(), 15);
  g.fill_rect(168, 168, 168 + 8 * 14 - 1, 181, 15);
  g.text(168, 168, "C  Price Chart", rom_font_8x14(), 0);
  return g;
}

TEST(PixelProtocol, each_protocol_draws_over_the_area) {
  const GraphicsAdapter g = text_picture();
  PictureTarget t;
  t.top = 2;
  t.left = 5;
  const std::string sym = render_picture(g, PixelProtocol::symbols, t);
  EXPECT_EQ(sym.find("\x1b[3;6H"), 0u) << "starts at the area's first cell";
  EXPECT_NE(sym.find("\x1b[27;6H"), std::string::npos) << "row 25 of the area";
  EXPECT_EQ(sym.find("\x1b[28;6H"), std::string::npos);
  EXPECT_NE(render_picture(g, PixelProtocol::sixel, t).find("\x1bP"), std::string::npos);
  EXPECT_NE(render_picture(g, PixelProtocol::iterm2, t).find("\x1b]1337;File="), std::string::npos);
  EXPECT_EQ(render_picture(g, PixelProtocol::unknown, t), "");
}

TEST(PixelProtocol, symbols_and_none_write_the_texts_as_characters_in_their_cells) {
  const GraphicsAdapter g = text_picture();
  PictureTarget t;
  t.top = 1;
  t.left = 2;
  for (const PixelProtocol p : {PixelProtocol::symbols, PixelProtocol::none}) {
    const Cells cells = terminal_cells(render_picture(g, p, t));
    // Each text in the cell of its pixels (8x14 cells), the area one row
    // and two columns in from the terminal's corner.
    EXPECT_EQ(cells_at(cells, 1, 2 + 1, 15), "Portfolio: DEMO") << protocol_name(p);
    EXPECT_EQ(cells_at(cells, 1 + 7, 2 + 33, 11), "ACME Closes") << protocol_name(p);
    EXPECT_EQ(cells_at(cells, 1 + 11, 2 + 21, 14), "B  Quick Chart") << protocol_name(p);
    EXPECT_EQ(cells_at(cells, 1 + 12, 2 + 21, 14), "C  Price Chart") << protocol_name(p);
    std::string all;
    for (int r = 0; r < 27; ++r) all += cells_at(cells, r, 0, 85);
    const bool drawing = all.find("\xe2\xa0") != std::string::npos || all.find("\xe2\x96") != std::string::npos;
    EXPECT_EQ(drawing, p == PixelProtocol::symbols) << "Braille or blocks only with the drawing";
  }
  // The highlighted item: black on white.
  const std::string sym = render_picture(g, PixelProtocol::symbols, t);
  EXPECT_NE(sym.find("\x1b[0;38;5;16;48;5;231mC  Price Chart"), std::string::npos);
}

TEST(PixelProtocol, kitty_sends_the_picture_as_png_in_chunks) {
  const GraphicsAdapter g = text_picture();
  const std::string k = render_picture(g, PixelProtocol::kitty, PictureTarget{});
  const std::size_t at = k.find("\x1b_Ga=T,f=100,i=1,q=2,C=1,c=80,r=25,m=");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(k.find(";iVBORw0KGgo", at), at + 38) << "a PNG in base64";
  EXPECT_NE(k.find("m=0;"), std::string::npos) << "the last chunk";
  EXPECT_LT(k.size(), 40000u) << "a compressed picture";
}

class GraphicsTerminal : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ::setenv("LC_ALL", "C.UTF-8", 1); }
  // A fatal assertion cannot be used in a function that returns a value, so a failed open is only
  // recorded here and returns null. Callers must assert on the result before using it.
  std::unique_ptr<TerminalFrontEnd> open_on(Pty& pty) {
    std::string why;
    TerminalSetup setup;
    setup.in_fd = pty.slave;
    setup.out = pty.out;
    setup.term = "xterm-256color";
    setup.handle_signals = false;
    setup.min_frame_ms = 0;
    auto t = TerminalFrontEnd::open(setup, why);
    EXPECT_TRUE(t) << why;
    return t;
  }
};

TEST_F(GraphicsTerminal, a_picture_is_sent_when_it_changed_and_the_text_comes_back_whole) {
  Pty pty(25, 80);
  auto t = open_on(pty);
  ASSERT_TRUE(t);
  t->set_graphics_output("symbols");
  VideoMemory v;
  for (int c = 0; c < 5; ++c) v.put(3, 10 + c, static_cast<std::uint8_t>("Hello"[c]), 0x07);
  t->present(v);
  pty.wait_for("Hello");

  GraphicsAdapter g = test_picture();
  t->present_graphics(g);
  std::string out = pty.wait_for("\x1b[25;1H");
  EXPECT_NE(out.find("\xe2\x96"), std::string::npos);
  t->present_graphics(g);  // unchanged: nothing
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(pty.take(), "");
  g.fill_rect(0, 0, 319, 174, 14);  // drawn again as it was (a window put back): nothing
  t->present_graphics(g);
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(pty.take(), "");
  g.put_pixel(600, 300, 12);
  t->present_graphics(g);
  EXPECT_NE(pty.wait_for("\x1b[25;1H").find("\x1b[1;1H"), std::string::npos);

  t->present(v);  // the text screen, whole, though its cells did not change
  out = pty.wait_for("Hello");
  EXPECT_NE(out.find("Hello"), std::string::npos);
  t->restore();
}

TEST_F(GraphicsTerminal, a_small_terminal_gets_the_message_instead_of_the_picture) {
  // Both sizes are too small: 20 rows and 70 columns, where the picture takes 25 and 80.
  Pty pty(20, 70);
  auto t = open_on(pty);
  ASSERT_TRUE(t);
  t->set_graphics_output("symbols");
  GraphicsAdapter g = test_picture();
  t->present_graphics(g);
  const std::string out = pty.wait_for("at least 80 columns");
  EXPECT_NE(out.find("at least 80 columns"), std::string::npos);
  EXPECT_EQ(out.find("\xe2\x96"), std::string::npos);
  t->restore();
}

TEST_F(GraphicsTerminal, auto_asks_the_terminal_and_keeps_keys_typed_meanwhile) {
  Pty pty(25, 80);
  auto t = open_on(pty);
  ASSERT_TRUE(t);
  t->set_graphics_output("auto");
  // The answer is typed ahead so that it is already waiting when the front-end looks for it.
  pty.type("x\x1b[?62;4;22c");  // a key, then the answer of a sixel terminal
  std::this_thread::sleep_for(20ms);
  GraphicsAdapter g = test_picture();
  t->present_graphics(g);
  // The question (which itself ends in a string terminator), then the
  // image: wait for the image's introducer, then for the rest of it.
  std::string out = pty.wait_for("\x1bP");
  // The search starts at the image's introducer, because the terminator that closes the question
  // would otherwise be taken for the image's own.
  if (out.find("\x1b\\", out.find("\x1bP")) == std::string::npos) out += pty.wait_for("\x1b\\");
  EXPECT_NE(out.find(std::string(protocol_query)), std::string::npos) << "the question";
  EXPECT_NE(out.find("\x1bP"), std::string::npos) << "a sixel image";
  std::deque<KeyEvent> keys;
  t->poll_keys(keys, 50);
  // Exactly one key means that no byte of the terminal's answer leaked into the keyboard input and
  // that the key in front of it was not dropped.
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].ascii, 'x');
  t->restore();
}

}  // namespace
}  // namespace orx
