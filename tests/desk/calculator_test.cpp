// The calculator: its arithmetic and display, the window, and ALT-T
// carrying its last display into an input field.
#include "desk/calculator.h"

#include <gtest/gtest.h>

#include <string>

#include "system/system.h"
#include "platform/headless.h"
#include "platform/pc.h"
#include "ui/edit.h"
#include "ui/help_topics.h"
#include "ui/keys.h"
#include "ui/window.h"

namespace orx {
namespace {

std::string rj(const std::string& text) { return std::string(15 - text.size(), ' ') + text; }

// Runs the keys of `keys` (one key per character, \r for Enter) on a fresh
// calculator and returns what it shows.
std::string shown_after(const std::string& keys, std::string* memory_out = nullptr) {
  Calculator c;
  std::string memory;
  for (char k : keys) calculator_key(c, memory, k == '\r' ? key::enter : k);
  if (memory_out) *memory_out = memory;
  return shown_display(c);
}

TEST(Calculator, KeySequences) {
  struct Case {
    const char* keys;
    std::string shown;
  };
  const std::string error(calculator_error_text);
  for (const Case& c : {
           Case{"", rj("0")},
           Case{"5=", rj("5")},
           Case{"5+3=", rj("8")},
           Case{"5+3\r", rj("8")},
           Case{"5+3+", rj("8")},              // the pending sum shows at the second operator
           Case{"5+3+2=", rj("10")},
           Case{"2^10=", rj("1024")},
           Case{"1/3=", rj("0.3333333333")},
           Case{"10-12=", rj("-2")},
           Case{"1.5*4=", rj("6")},
           Case{"7/0=", error},
           Case{"7/0=5", rj("5")},             // the next digit starts a new number
           Case{"7/0=+2=", rj("2")},           // the error counts 0
           Case{"2^50=", error},
           Case{"8:^.5=", error},              // (-8) ^ 0.5
           Case{"0^1:=", error},               // 0 ^ -1
           Case{"2:^3=", rj("-8")},            // a negative number to a whole power is fine
           Case{"1234567890123456", rj("123456789012345")},  // a full display takes no more
           Case{"1.2.3", rj("1.23")},          // one decimal point
           Case{"5:", rj("-5")},
           Case{":", rj("0")},                 // no "-0"
           Case{"5+3E4=", rj("9")},            // E clears the entry only
           Case{"5+3C", rj("0")},
           Case{"5+3C2=", rj("2")},            // C drops the pending sum
           Case{"5+=", rj("10")},              // the display is the second operand
           Case{"42MCR", rj("42")},
           Case{"R", rj("0")},                 // an empty memory recalls a blank display
       }) {
    EXPECT_EQ(shown_after(c.keys), c.shown) << c.keys;
  }
}

TEST(Calculator, CursorKeysAndUnknownKeysChangeNothing) {
  Calculator c;
  std::string memory;
  calculator_key(c, memory, '5');
  for (KeyCode k : {key::home, key::up, key::pgup, key::left, key::right, key::end, key::down,
                    key::pgdn, KeyCode{'x'}})
    EXPECT_TRUE(calculator_key(c, memory, k));
  EXPECT_EQ(shown_display(c), rj("5"));
  EXPECT_FALSE(calculator_key(c, memory, key::esc));
  EXPECT_FALSE(calculator_key(c, memory, key::alt_x));
}

TEST(Calculate, ResultTextsAndErrors) {
  struct Case {
    double v, e;
    char op;
    std::string text;
  };
  const std::string error(calculator_error_text);
  for (const Case& c : {
           Case{1, 3, '/', rj("0.3333333333")},
           Case{2, 3, '/', rj("0.6666666667")},
           Case{0.000000001, 0.000000001, '/', rj("1")},  // the smallest divisor allowed
           Case{1, 0.0000000009, '/', error},
           Case{-1, 0.0000000009, '/', error},
           Case{10, 11, '^', rj("100000000000")},
           Case{10, 12, '^', error},                 // past the power limit
           Case{0.5, -20, '^', rj("1048576")},
           Case{0, 2, '^', rj("0")},
           Case{-2, 0.5, '^', error},
           Case{-8, 1.5, '^', error},                // no real result
           Case{100000000000000, 0, '+', rj("100000000000000")},  // zeros of a whole number stay
           Case{123456789012345, 0, '+', rj("123456789012345")},
           Case{1e15, 10, '*', rj("1e+16")},         // too wide for fixed point
           Case{-123456789012345678.0, 1, '*', rj("-1.23456789e+17")},
           Case{1e300, 1e300, '*', error},           // beyond any double
           Case{-0.00000000001, 0, '+', rj("0")},
           Case{12.5, 0, '+', rj("12.5")},
           Case{1234.5678901234, 0, '+', rj("1234.5678901234")},
           Case{12345678.123456789, 0, '+', rj("12345678.123456")},  // cut to 15 characters
       }) {
    EXPECT_EQ(calculate(c.v, c.e, c.op), c.text) << c.v << ' ' << c.op << ' ' << c.e;
  }
}

TEST(Calculate, AnExponentResultReadsBack) {
  EXPECT_DOUBLE_EQ(display_number(calculate(1e15, 10, '*')), 1e16);
  EXPECT_EQ(display_number(calculator_error_text), 0.0);
  EXPECT_EQ(display_number(std::string(15, ' ')), 0.0);
}

// ---------------------------------------------------------------- screen

struct CalculatorScreen : ::testing::Test {
  VirtualClock clock;
  HeadlessFrontEnd front{&clock};
  Pc pc{front, clock};
  System s{pc};

  void SetUp() override {
    init_display(s);
    open_base_window(s);
    install_calculator_hook(s);
  }
  void TearDown() override { EXPECT_TRUE(front.script_done()) << front.keys_left() << " keys left"; }
  // Interior (row, col) of the calculator window on the screen.
  static int row(int r) { return 4 + r; }
  static int col(int c) { return 9 + c; }
};

TEST_F(CalculatorScreen, OpensDrawsAndClosesOnTheHotKey) {
  write_at(s, 5, 10, "underneath");
  const std::string before = screen_text(pc.video);
  set_help_topic(s, 17);
  front.press(key::alt_c);
  front.check([this](const VideoMemory& v) {
    EXPECT_EQ(help_topic(s), 4);
    EXPECT_TRUE(s.keys.busy.calculator);
    EXPECT_EQ(row_bytes(v, row(0), col(0), 15), rj("0"));
    EXPECT_EQ(row_attrs(v, row(0), col(0), 1), "4F");
    EXPECT_EQ(row_bytes(v, row(2), col(9), 5), " ESC ");
    EXPECT_EQ(row_attrs(v, row(2), col(9), 1), "5F");
    EXPECT_EQ(row_bytes(v, row(12), col(0), 15), " 0   .  +:-  = ");
    EXPECT_EQ(row_bytes(v, row(4), col(0), 15), " M   R   ^   / ");
    EXPECT_EQ(row_bytes(v, row(-1), col(-1), 1), "\xDA");  // single frame
    EXPECT_EQ(row_attrs(v, row(8), col(12), 1), "1F");
  });
  front.type("12+");
  front.check([](const VideoMemory& v) {
    EXPECT_EQ(row_bytes(v, row(0), col(0), 15), rj("12"));
    EXPECT_EQ(row_attrs(v, row(8), col(12), 3), "F1F1F1") << "the pending operator inverted";
    EXPECT_EQ(row_attrs(v, row(10), col(12), 1), "1F");
  });
  front.type("3=");
  front.check([](const VideoMemory& v) {
    EXPECT_EQ(row_bytes(v, row(0), col(0), 15), rj("15"));
    EXPECT_EQ(row_attrs(v, row(8), col(12), 1), "1F") << "= shows no operator";
  });
  front.press(key::esc);

  EXPECT_EQ(read_key_code(s), key::alt_c);  // the hot key still reaches the caller
  EXPECT_EQ(screen_text(pc.video), before) << "the window leaves no trace";
  EXPECT_EQ(s.keys.paste_buffer, rj("15"));
  EXPECT_EQ(help_topic(s), 17);
  EXPECT_FALSE(s.keys.busy.calculator);
}

TEST_F(CalculatorScreen, MemoryOutlivesTheWindowTheRestDoesNot) {
  front.press(key::alt_c);
  front.type("12M").press(key::esc);
  front.press(key::alt_c);
  front.check([](const VideoMemory& v) { EXPECT_EQ(row_bytes(v, row(0), col(0), 15), rj("0")); });
  front.type("R");
  front.check([](const VideoMemory& v) { EXPECT_EQ(row_bytes(v, row(0), col(0), 15), rj("12")); });
  front.press(key::alt_x).type("7");
  EXPECT_EQ(wait_key(s, make_key_set({'7'})), '7');
  EXPECT_EQ(s.keys.paste_buffer, rj("12"));
}

// ALT-C inside an input field, a sum, Esc, then ALT-T: the result lands at
// the cursor followed by blanks, up to 15 places or the end of the field.
TEST_F(CalculatorScreen, AltTPastesTheLastResultIntoAField) {
  struct Case {
    int width;
    int cursor;
    std::string expected;
  };
  for (const Case& c : {Case{20, 0, "8" + std::string(14, ' ') + "xxxxx"},
                        Case{20, 3, "xxx8" + std::string(14, ' ') + "xx"},
                        Case{10, 4, "xxxx8     "}}) {
    front.press(key::alt_c).type("5+3=").press(key::esc);
    front.press(key::alt_t).press(key::enter);
    std::string text(static_cast<std::size_t>(c.width), 'x');
    int cursor = c.cursor;
    EXPECT_EQ(edit_line(s, 10, 5, c.width, cursor, EditType::any, false, false, text, ' ', 0x17,
                        {}, {}),
              key::enter);
    EXPECT_EQ(text, c.expected) << c.width << ' ' << c.cursor;
  }
}

}  // namespace
}  // namespace orx
