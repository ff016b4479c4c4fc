/*
 * Follows keys from the scripted front end through the reading functions to the caller, and checks
 * which of them run something on the way. Reading a key may run a hot key's hook or move a window
 * before the key's code is returned, and a hook may read keys itself, so the calls nest and take
 * their keys from one shared script. Busy flags and the help topic live in the UiState and have to
 * be back in order once the nested calls have returned. The quick view screens chain in the same
 * manner, each opened by a key read in the one before.
 */
#include "ui/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/pc.h"
#include "ui/help_topics.h"
#include "ui/state.h"
#include "ui/window.h"

namespace orx {
namespace {

// Each test gets a new fixture, so its hooks start out empty and its busy flags clear. A test
// installs just the hooks it wants to observe.
struct KeysTest : ::testing::Test {
  VirtualClock clock;
  HeadlessFrontEnd front{&clock};
  Pc pc{front, clock};
  UiState s{pc};

  void SetUp() override {
    init_display(s);
    open_base_window(s);
  }
};

TEST(KeyCodes, EventsAndKeySetBytes) {
  struct Case {
    int ascii, scan;
    KeyCode code;
  };
  // A nonzero character is the code itself, so E1h stays 225. With character 0 the scan code
  // counts: below 128 it is reduced by 128, above it by 256. Ctrl-PgUp thus gets one code from
  // both its scans, 4 - 128 = 132 - 256 = -124.
  for (const Case& c : std::vector<Case>{{'a', 30, 'a'},
                                         {13, 0, key::enter},
                                         {0, 59, key::f1},
                                         {0, 68, key::f10},
                                         {0, 15, key::shift_tab},
                                         {0, 132, key::ctrl_pgup},  // a BIOS scan above 127
                                         {0, 4, key::ctrl_pgup},
                                         {0, 45, key::alt_x},
                                         {0xE1, 0, 0xE1}}) {
    EXPECT_EQ(key_code(c.ascii, c.scan), c.code) << c.ascii << "," << c.scan;
  }
  // A set stores one byte per key. F10 is -60, which is C4h as a byte, while Esc is positive and
  // stays 1Bh; key_set_code turns the byte back into the negative code.
  EXPECT_EQ(make_key_set({key::f10, key::alt_x, key::esc}), "\xC4\xAD\x1B");
  EXPECT_EQ(key_set_code('\xC4'), key::f10);

  ASSERT_EQ(form_exit_keys.size(), 32u);
  EXPECT_EQ(form_exit_keys.substr(0, 4), make_key_set({key::home, key::end, key::esc, key::enter}));
  // The last five keys fill positions 27 to 31 and so account for the whole length of 32.
  EXPECT_EQ(form_exit_keys.substr(27), make_key_set({'?', key::shift_f2, key::shift_f5,
                                                     key::shift_f7, key::shift_f8}));
  EXPECT_TRUE(in_key_set(form_exit_keys, key::alt_u));
  EXPECT_TRUE(in_key_set(form_exit_keys, key::tab));
  EXPECT_FALSE(in_key_set(form_exit_keys, key::shift_f1));
  EXPECT_FALSE(in_key_set(form_exit_keys, 'A'));
  // An empty set contains no key, although wait_key takes an empty set to mean that any key will
  // do.
  EXPECT_FALSE(in_key_set("", key::esc));
  // A character of 80h or more shares its byte with an extended key, but
  // is never one: typed in a form, it must not end the edit.
  for (const auto& [typed, extended] : std::vector<std::pair<KeyCode, KeyCode>>{
           {0xA0, key::alt_d}, {0xA1, key::alt_f}, {0xA5, key::alt_k},
           {0x8F, key::shift_tab}, {0xBB, key::f1}}) {
    EXPECT_TRUE(in_key_set(form_exit_keys, extended)) << extended;
    EXPECT_FALSE(in_key_set(form_exit_keys, typed)) << typed;
  }
}

TEST_F(KeysTest, GetKeySplitsOrdinaryAndExtendedKeys) {
  front.type("q").press(key::f2).press(key::shift_tab);
  // Starting from -1 shows that get_key also writes scan for an ordinary key, where it must be 0.
  int scan = -1;
  EXPECT_EQ(get_key(s, scan), 'q');
  EXPECT_EQ(scan, 0);
  EXPECT_EQ(get_key(s, scan), 0);
  EXPECT_EQ(key_code(0, scan), key::f2);
  EXPECT_EQ(read_key_code(s), key::shift_tab);
}

TEST_F(KeysTest, WaitKeyUpperCasesAndSkipsKeysOutsideTheSet) {
  front.type("xy").press(key::f3).type("n").type("z");
  // The letters are capitals because wait_key compares after the change to upper case; a small
  // letter in the set could never match.
  const std::string set = make_key_set({'Y', 'N', key::esc});
  EXPECT_EQ(wait_key(s, set), 'Y');
  EXPECT_EQ(wait_key(s, set), 'N');  // F3 refused
  EXPECT_EQ(wait_key(s, {}), 'Z');   // no set: any key
}

TEST_F(KeysTest, HotKeysRunTheirActionAndStillReachTheCaller) {
  std::vector<std::string> ran;
  auto& h = s.keys.hot_keys;
  h.memo_pad = [&] { ran.push_back("memo"); };
  h.calculator = [&] { ran.push_back("calc"); };
  h.file_directory = [&] { ran.push_back("dir"); };
  h.hot_list_choice = [&] { ran.push_back("hot"); };
  // This hook looks at its busy flag while it runs, which shows that the flag is raised before the
  // call and not after it.
  h.printer_options = [&] { ran.push_back(s.keys.busy.printer_options ? "prn busy" : "prn"); };
  h.price_alerts = [&] { ran.push_back("alerts"); };
  h.quit_program = [&] { ran.push_back("quit"); };
  h.show_help = [&](int topic) { ran.push_back("help " + std::to_string(topic)); };
  // F1 shows the topic that is current when it is pressed, hence "help 23" below. ALT-F and ALT-O
  // bring topics of their own, 59 and 9.
  set_help_topic(s, 23);

  const std::vector<KeyCode> keys = {key::alt_m, key::alt_c, key::alt_v, key::alt_l,
                                     key::alt_p, key::alt_a, key::alt_q, key::f1,
                                     key::alt_f, key::alt_o, key::f2,    'm'};
  for (KeyCode k : keys) front.press(k);
  // Each key comes back to the caller whether or not it ran a hook. F2 and the plain m run
  // nothing, which is why twelve keys leave ten entries.
  for (KeyCode k : keys) EXPECT_EQ(read_key_code(s), k);
  EXPECT_EQ(ran, (std::vector<std::string>{"memo", "calc", "dir", "hot", "prn busy", "alerts",
                                           "quit", "help 23", "help 59", "help 9"}));
  EXPECT_EQ(help_topic(s), 23);  // ALT-F and ALT-O popped their topics
  EXPECT_FALSE(s.keys.busy.printer_options);
  EXPECT_FALSE(s.keys.busy.help);

  // The result says whether the key was taken as a hot key: 1 for ALT-M, 0 for a key that is none.
  EXPECT_EQ(handle_hot_key(s, key::alt_m), 1);
  EXPECT_EQ(handle_hot_key(s, key::alt_k), 0);
  EXPECT_EQ(handle_hot_key(s, key::f1 + 1), 0);
}

TEST_F(KeysTest, EmptyHooksDoNothing) {
  // Calling an empty std::function throws, so each hook has to be tested before it is called.
  front.press(key::alt_q).press(key::f1).press(key::alt_c);
  EXPECT_EQ(read_key_code(s), key::alt_q);
  EXPECT_EQ(read_key_code(s), key::f1);
  EXPECT_EQ(read_key_code(s), key::alt_c);
  EXPECT_FALSE(s.keys.busy.calculator);
}

TEST_F(KeysTest, BusyFlagsBlockReEntryButNotOtherUtilities) {
  int memo = 0, calc = 0, help = 0;
  auto& h = s.keys.hot_keys;
  h.memo_pad = [&] {
    // The second opening must return at once, since the script has no keys left for the two reads
    // below.
    if (++memo > 1) return;
    // Inside the memo pad: ALT-M again, then the calculator over it.
    EXPECT_EQ(read_key_code(s), key::alt_m);
    EXPECT_EQ(read_key_code(s), key::alt_c);
  };
  h.calculator = [&] { ++calc; };
  h.show_help = [&](int) {
    ++help;
    EXPECT_EQ(read_key_code(s), key::f1);     // F1 inside help
    EXPECT_EQ(read_key_code(s), key::alt_o);  // and ALT-O
  };
  // The first ALT-M opens the memo pad, which reads the next two keys itself. The first F1 in the
  // same way takes the F1 and ALT-O after it, so three reads by the test use up all seven keys.
  front.press(key::alt_m).press(key::alt_m).press(key::alt_c);
  front.press(key::f1).press(key::f1).press(key::alt_o);
  front.press(key::alt_m);
  EXPECT_EQ(read_key_code(s), key::alt_m);
  EXPECT_EQ(read_key_code(s), key::f1);
  EXPECT_EQ(read_key_code(s), key::alt_m);
  EXPECT_EQ(memo, 2);  // the inner ALT-M did nothing; the later one opens it again
  EXPECT_EQ(calc, 1);
  // ALT-O shows help too, so the flag raised by F1 has to block it as well as a second F1.
  EXPECT_EQ(help, 1);
  EXPECT_EQ(help_topic(s), 0);

  s.keys.busy.file_directory = true;  // the directory's own flag, set by it
  bool dir = false;
  h.file_directory = [&] { dir = true; };
  // A blocked hot key still counts as taken and gives 1, though its hook does not run.
  EXPECT_EQ(handle_hot_key(s, key::alt_v), 1);
  EXPECT_FALSE(dir);
}

TEST_F(KeysTest, GraphicsAreSuspendedAroundAHotKeyOnly) {
  std::vector<std::string> ran;
  bool active = true;
  auto& h = s.keys.hot_keys;
  h.graphics_active = [&] { return active; };
  h.suspend_graphics = [&] { ran.push_back("suspend"); };
  h.resume_graphics = [&] { ran.push_back("resume"); };
  h.show_help = [&](int topic) { ran.push_back("help " + std::to_string(topic)); };
  // The down arrow is no hot key, so graphics must not be suspended for it; the list below holds
  // one suspend and one resume.
  front.press(key::alt_f).press(key::down);
  read_key_code(s);
  read_key_code(s);
  // With graphics active ALT-F shows topic 48, without them topic 59. The hook must run between
  // the suspend and the resume.
  EXPECT_EQ(ran, (std::vector<std::string>{"suspend", "help 48", "resume"}));

  active = false;
  ran.clear();
  EXPECT_EQ(handle_hot_key(s, key::alt_f), 1);
  EXPECT_EQ(ran, (std::vector<std::string>{"help 59"}));
}

TEST_F(KeysTest, CtrlPgUpMovesTheSavingWindowAndReachesTheCaller) {
  open_window(s, true, 5, 10, 20, 4, Border::single_line);
  // The frame takes one cell, so the window's (0, 0) is screen row 6, column 11. After the move up
  // by one the text must be found in row 5.
  write_at(s, 0, 0, "moved");
  front.press(key::ctrl_pgup).press(key::ctrl_right);
  // The window moves while the key is being read, yet its code, 4 - 128 = -124, is still returned.
  EXPECT_EQ(read_key_code(s), -124);
  EXPECT_EQ(s.windows.entries[current_window(s)].top, 4);
  EXPECT_EQ(row_bytes(pc.video, 5, 11, 5), "moved");
  EXPECT_EQ(row_bytes(pc.video, 6, 11, 5), "     ");  // the screen under it is back
  EXPECT_EQ(read_key_code(s), key::ctrl_right);
  EXPECT_EQ(s.windows.entries[current_window(s)].left, 11);
}

TEST(QuickView, FunctionKeys) {
  for (KeyCode k : {key::f5, key::f6, key::f7, key::f8, key::f9, key::shift_f5, key::shift_f7,
                    key::shift_f8, key::alt_k})
    EXPECT_TRUE(is_function_key(k)) << k;
  for (KeyCode k : {key::f1, key::f4, key::f10, key::shift_f6, key::alt_x, KeyCode{'5'}})
    EXPECT_FALSE(is_function_key(k)) << k;
}

TEST_F(KeysTest, QuickViewScreensChainAndAltXReturnsToTheFirst) {
  std::vector<std::string> ran;
  auto screen = [&](std::string name) {
    // The returned lambda outlives this call, so it needs its own copy of name; ran and s belong
    // to the test and can be held by reference.
    return [&, name] {
      ran.push_back(name);
      return read_key_code(s);  // the key that closes it
    };
  };
  auto& q = s.keys.quick_view;
  q.f5 = screen("portfolios");
  q.f6 = screen("profile");
  q.shift_f8 = screen("screen 16");
  q.alt_k = screen("further");

  // F5 open; F6 in it; Shift-F8 in that; ALT-X leaves them all.
  front.press(key::f6).press(key::shift_f8).press(key::alt_x);
  // The screens are nested: each reads a key, and that key opens the next. ALT-X, read in the
  // third, is passed back through all of them and replaces the caller's default, F10.
  EXPECT_EQ(run_function_key(s, key::f5, key::f10), key::alt_x);
  EXPECT_EQ(ran, (std::vector<std::string>{"portfolios", "profile", "screen 16"}));

  // Closed by Esc: the caller's default.  An empty hook counts as Esc.
  ran.clear();
  front.press(key::f9).press(key::esc);
  EXPECT_EQ(run_function_key(s, key::alt_k, key::f10), key::f10);
  // F7 has no hook in this test and gives the default, 0. Enter on the next line is no quick view
  // key at all and gives its default too.
  EXPECT_EQ(run_function_key(s, key::f7, 0), 0);
  EXPECT_EQ(run_function_key(s, key::enter, key::home), key::home);
  EXPECT_EQ(ran, (std::vector<std::string>{"further"}));
}

TEST_F(KeysTest, HelpTopicStackPairsPushesAndPops) {
  set_help_topic(s, 59);
  // The push saves 59 and makes 10 current. set_help_topic above only replaces the current topic
  // and saves nothing.
  push_help_topic(s, 10);
  {
    // The scope pushes 11 when it is built and pops it at the closing brace, so 10 is current
    // again right after the block.
    HelpTopicScope inner(s, 11);
    EXPECT_EQ(help_topic(s), 11);
  }
  EXPECT_EQ(help_topic(s), 10);
  EXPECT_EQ(pop_help_topic(s), 59);
  EXPECT_EQ(pop_help_topic(s), 59);  // unpaired: nothing to restore
  EXPECT_EQ(help_topic(s), 59);
}

}  // namespace
}  // namespace orx
