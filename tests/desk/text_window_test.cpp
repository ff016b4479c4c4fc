// The text window, the memo pad and the window resizer.
#include "ui/text_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "desk/memo.h"
#include "desk_fixture.h"
#include "ui/file_picker.h"
#include "ui/help_topics.h"
#include "ui/keys.h"
#include "ui/state.h"

namespace orx {
namespace {

using test::DeskTest;

// The height is one more than the line count, held to 3..19, and the width is the longest line,
// held to 30..78. Short texts are padded with lines up to the height: 2 lines become 3, and 18
// become 19. A text of 40 lines keeps them all in a window of 19.
TEST(FitWindow, HeightAndWidthFollowTheLines) {
  struct Case {
    int lines;
    int longest;
    int height, width, count_after;
  };
  for (const Case& c : {Case{0, 0, 3, 30, 3}, Case{1, 10, 3, 30, 3}, Case{2, 40, 3, 40, 3},
                        Case{3, 30, 4, 30, 4}, Case{18, 78, 19, 78, 19}, Case{19, 90, 19, 78, 19},
                        Case{40, 5, 19, 30, 40}}) {
    TextLines lines(static_cast<std::size_t>(c.lines));
    if (c.lines > 0) lines[0] = std::string(static_cast<std::size_t>(c.longest), 'x');
    int height = 0;
    int width = 0;
    fit_window(lines, height, width);
    EXPECT_EQ(height, c.height) << c.lines;
    EXPECT_EQ(width, c.width) << c.lines;
    EXPECT_EQ(static_cast<int>(lines.size()), c.count_after) << c.lines;
  }
}

// A window of messages keeps a blank column before its frame, wraps what
// no window can hold, and is never narrower than its footer.
TEST(FitWindow, MessagesKeepABlankColumnBeforeTheFrame) {
  struct Case {
    int longest;
    std::size_t footer;
    int width;
    std::size_t lines_after;
  };
  for (const Case& c : {Case{10, 0, 30, 2}, Case{40, 0, 41, 2}, Case{40, 50, 50, 2},
                        Case{77, 0, 78, 2}, Case{78, 0, 78, 3}, Case{160, 0, 78, 4}}) {
    TextLines lines{std::string(static_cast<std::size_t>(c.longest), 'x'), ""};
    const int width = wrap_with_margin(lines, std::string(c.footer, 'f'));
    EXPECT_EQ(width, c.width) << c.longest;
    EXPECT_EQ(lines.size(), c.lines_after) << c.longest;
    for (const std::string& l : lines) EXPECT_LT(static_cast<int>(l.size()), 78) << c.longest;
  }
}

// The pattern gives only the part up to its last backslash or colon; the extension comes from the
// name, so NOTES stays .TXT under *.MEM. The blanks that pad the name to eight characters are
// dropped.
TEST(TextFilePath, DirectoryOfThePatternAndTheName) {
  EXPECT_EQ(text_file_path("C:\\DATA\\*.MEM", "MEMOPAD .MEM"), "C:\\DATA\\MEMOPAD.MEM");
  EXPECT_EQ(text_file_path("A:*.MEM", "X       .MEM"), "A:X.MEM");
  EXPECT_EQ(text_file_path("*.MEM", "NOTES   .TXT"), "NOTES.TXT");
}

// An editable window as the memo pad opens it: frame at row 2, column 1,
// interior from row 3, column 2.
class TextWindowTest : public DeskTest {
 protected:
  // Each test takes its own copy and changes what it needs. text_window works on that copy too: a
  // resize writes the new height and width back into it.
  TextWindowLayout memo_spec() const {
    TextWindowLayout setup;
    setup.height = 15;
    setup.width = 60;
    setup.directory = "*.MEM";
    setup.file_name = "MEMOPAD .MEM";
    setup.title = " MEMO PAD ";
    setup.footer = "<F3> Resize";
    setup.key_set = memo_key_set();
    return setup;
  }
  std::string row(int r) const { return at(3 + r, 2, 60); }
  // The line counter on the top frame (interior column width - 5).
  std::string line_number() const { return at(2, 57, 3); }
};

// The window shows 60 cells and the text has 62, so the view must move on by 10: 52 characters
// from the eleventh on, then 8 blanks. The line itself keeps all 62.
TEST_F(TextWindowTest, TypingPastTheRightEdgeShiftsTheViewByTen) {
  TextLines lines(15);
  TextWindowLayout setup = memo_spec();
  std::string text;
  for (int i = 0; i < 62; ++i) text += static_cast<char>('A' + i % 26);
  std::string shown;
  front.type(text)
      .check([&](const VideoMemory&) { shown = row(0); })
      .press(key::down)
      .press(key::esc);
  text_window(*s, lines, setup);
  EXPECT_EQ(shown, text.substr(10) + std::string(8, ' '));
  EXPECT_EQ(lines[0], text);
}

// Twelve tabs of 5 reach column 60, one past the last cell, and the view moves by 10. The text is
// 73 long so that the shifted view, characters 10 to 69, is still full and needs no padding.
TEST_F(TextWindowTest, TabAndLeftAtTheEdgesMoveTheViewSideways) {
  std::string text;  // ten A, ten B, ... : a shifted view starts with B
  for (int i = 0; i < 73; ++i) text += static_cast<char>('A' + i / 10);
  TextLines lines = {text, "next"};
  TextWindowLayout setup = memo_spec();
  std::string shifted, back;
  // Tab moves 5 at a time; the twelfth reaches the edge and shifts.
  for (int i = 0; i < 12; ++i) front.press(key::tab);
  front.check([&](const VideoMemory&) { shifted = row(0); });
  // From column 50 of the shifted view, the 51st Left leaves its edge.
  for (int i = 0; i < 51; ++i) front.press(key::left);
  front.check([&](const VideoMemory&) { back = row(0); }).press(key::esc);
  text_window(*s, lines, setup);
  EXPECT_EQ(shifted, text.substr(10, 60));
  EXPECT_EQ(back, text.substr(0, 60));
  EXPECT_EQ(lines[0], text);  // moving never changes the text
}

TEST_F(TextWindowTest, DownOnTheLastLineAppendsAndEndTrims) {
  TextLines lines = {"one", "two"};
  TextWindowLayout setup = memo_spec();
  std::size_t grown = 0;
  std::string number;
  front.press(key::down)
      .press(key::down)
      .press(key::down)
      .check([&](const VideoMemory&) { grown = lines.size(); })
      .press(key::end)
      .check([&](const VideoMemory&) { number = line_number(); })
      .press(key::esc);
  text_window(*s, lines, setup);
  EXPECT_EQ(grown, 4u);
  EXPECT_EQ(lines, (TextLines{"one", "two"}));
  EXPECT_EQ(number, "2  ");
}

// The insertion makes 41 lines, and the deletion keeps that number. From then on line k holds
// "line k" for 1 to 39. Pages are 15 lines: the top goes to 15, then to 26 instead of 30, and PgUp
// takes it back to 26 - 15 = 11.
TEST_F(TextWindowTest, InsertDeleteAndPaging) {
  TextLines lines;
  for (int i = 0; i < 40; ++i) lines.push_back("line " + std::to_string(i));
  TextWindowLayout setup = memo_spec();
  std::string after_pgdn, after_second_pgdn, after_pgup;
  front.press(key::alt_i)  // an empty line before line 0
      .press(key::down)
      .press(key::alt_d)  // "line 0" goes, an empty line comes at the end
      .press(key::pgdn)
      .check([&](const VideoMemory&) { after_pgdn = row(0).substr(0, 8); })
      .press(key::pgdn)  // at most to count - height
      .check([&](const VideoMemory&) { after_second_pgdn = row(0).substr(0, 8); })
      .press(key::pgup)
      .check([&](const VideoMemory&) { after_pgup = row(0).substr(0, 8); })
      .press(key::esc);
  text_window(*s, lines, setup);
  ASSERT_EQ(lines.size(), 41u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "line 1");
  EXPECT_EQ(lines.back(), "");
  EXPECT_EQ(after_pgdn, "line 15 ");
  EXPECT_EQ(after_second_pgdn, "line 26 ");  // top 26 = 41 - 15
  EXPECT_EQ(after_pgup, "line 11 ");
}

// The file gets just the caller's three lines, each ended by a newline, the empty one included.
// The window's 15 rows add no blank lines to it.
TEST_F(TextWindowTest, SaveWritesTheLinesAndSaysSo) {
  TextLines lines = {"hello", "", "world"};
  TextWindowLayout setup = memo_spec();
  std::string message;
  front.press(key::f2)
      .press(key::enter)  // the picker's name field holds MEMOPAD .MEM
      .check([&](const VideoMemory& v) { message = screen_text(v); })
      .press(' ')  // the message box
      .press(key::esc);
  text_window(*s, lines, setup);
  EXPECT_EQ(read("MEMOPAD.MEM"), "hello\n\nworld\n");
  EXPECT_NE(message.find("Memo saved"), std::string::npos);
}

// The stored name keeps its dot even when the extension is blank. Both the path and the frame must
// drop it.
TEST_F(TextWindowTest, ANameWithoutExtensionIsSavedAndFramedWithoutADot) {
  TextLines lines = {"hello"};
  TextWindowLayout setup = memo_spec();
  setup.file_name = "JUNK    .   ";
  std::string frame;
  front.press(key::f2)
      .press(key::enter)
      .check([&](const VideoMemory& v) { frame = row_text(v, setup.top_row); })
      .press(' ')
      .press(key::esc);
  text_window(*s, lines, setup);
  EXPECT_EQ(read("JUNK"), "hello\n");
  EXPECT_FALSE(std::filesystem::exists(dir + "/JUNK."));
  EXPECT_NE(frame.find("[JUNK]"), std::string::npos) << frame;
  EXPECT_EQ(text_file_path("*.MEM", "JUNK    .   "), "JUNK");
}

// A name that would leave the memo's directory (a root, a drive, a path,
// a way up) or is a pattern is refused in the picker with a message saying
// why, and the picker asks again: nothing is written, here or at the root.
TEST_F(TextWindowTest, AHostileNameIsRefusedWithItsReasonAndNothingIsWritten) {
  const auto files_here = [this] {
    return std::distance(std::filesystem::directory_iterator(dir), {});
  };
  const auto before = files_here();
  const struct {
    const char* name;
    const char* says;
  } cases[] = {
      {"/ZQ", "A PATH"},   {"\\ZQ", "A PATH"},    {"C:\\ZQ", "A DRIVE"},
      {"C:ZQ", "A DRIVE"}, {"..\\ZQ", "LEADING UP"}, {"../ZQ", "LEADING UP"},
      {"ZQ*H", "* OR ?"},  {"ZQ?I", "* OR ?"},     {"A.*", "* OR ?"},
  };
  for (const auto& c : cases) {
    TextLines lines = {"hello"};
    TextWindowLayout setup = memo_spec();
    setup.file_name = c.name;  // as typed
    setup.file_name.resize(12, ' ');
    std::string message;
    std::string after;
    front.press(key::f2)
        .press(key::enter)
        .check([&](const VideoMemory& v) { message = screen_text(v); })
        .press(' ')
        .check([&](const VideoMemory& v) { after = screen_text(v); })
        .press(key::esc)   // the picker, asking again: cancelled
        .press(key::esc);  // the memo pad
    text_window(*s, lines, setup);
    EXPECT_NE(message.find(c.says), std::string::npos) << c.name << "\n" << message;
    EXPECT_NE(after.find("SAVE MEMO"), std::string::npos) << c.name << ": the picker asks again";
    EXPECT_EQ(files_here(), before) << c.name;
    EXPECT_FALSE(std::filesystem::exists("/ZQ") || std::filesystem::exists("/zq")) << c.name;
  }
}

// The refused open leads straight to the message box: no key is queued for an error dialog, unlike
// the full disk below, which needs a C first.
TEST_F(TextWindowTest, SaveThatCannotCreateTheFileSaysSo) {
  TextLines lines = {"hello"};
  TextWindowLayout setup = memo_spec();
  pc->faults.arm(1, FaultKind::AccessDenied, fault_ops::open, true, "MEMOPAD");
  std::string message;
  front.press(key::f2)
      .press(key::enter)   // the name MEMOPAD .MEM: "access denied" when it is created
      .check([&](const VideoMemory& v) { message = screen_text(v); })
      .press(' ')
      .press(key::esc);
  text_window(*s, lines, setup);
  EXPECT_NE(message.find("Memo not saved"), std::string::npos);
}

// Leaving the picker is a cancelled save, not a failed one, so neither message may appear. That is
// why no key is queued for a message box: the second Esc already closes the memo window.
TEST_F(TextWindowTest, EscInThePickerAfterAListingErrorSavesNothing) {
  TextLines lines = {"hello"};
  TextWindowLayout setup = memo_spec();
  setup.directory = "NOWHERE\\*.MEM";
  std::string message;
  front.press(key::f2)
      .press('C')       // the picker's listing: "path not found", cancelled
      .press(key::esc)  // the pattern left: the save is cancelled
      .check([&](const VideoMemory& v) { message = screen_text(v); })
      .press(key::esc);
  text_window(*s, lines, setup);
  EXPECT_TRUE(front.script_done());
  EXPECT_EQ(message.find("Memo not saved"), std::string::npos);
  EXPECT_EQ(message.find("Memo saved"), std::string::npos);
  EXPECT_EQ(message.find("SAVE MEMO"), std::string::npos);  // the picker is closed
  EXPECT_FALSE(std::filesystem::exists(dir + "/MEMOPAD.MEM"));
}

TEST_F(TextWindowTest, AWriteThatFailsIsNotReportedAsSaved) {
  TextLines lines = {"one", "two", "three"};
  TextWindowLayout setup = memo_spec();
  pc->faults.arm(1, FaultKind::DiskFull, fault_ops::write, true, "MEMOPAD");
  std::string message;
  front.press(key::f2)
      .press(key::enter)
      .press('C')  // "Insufficient disk space": cancelled
      .check([&](const VideoMemory& v) { message = screen_text(v); })
      .press(' ')
      .press(key::esc);
  text_window(*s, lines, setup);
  EXPECT_EQ(s->files.last_dialog.message, "Insufficient disk space");
  EXPECT_NE(message.find("Memo not saved"), std::string::npos);
  EXPECT_EQ(message.find("Memo saved"), std::string::npos);
  EXPECT_FALSE(exists("MEMOPAD.MEM")) << "no part of the file is left";
}

// 998 lines already bring the warning though none is lost; 1200 are cut to 998. The 2-line file
// becomes 3 lines, the least that fit_window leaves. The 15 lines held before are replaced, not
// added to.
TEST_F(TextWindowTest, LoadKeepsAtMost998LinesAndWarnsFrom998) {
  struct Case {
    int file_lines;
    bool warned;
    std::size_t loaded;
  };
  for (const Case& c : {Case{997, false, 997}, Case{998, true, 998}, Case{1200, true, 998},
                        Case{2, false, 3}}) {
    std::string text;
    for (int i = 0; i < c.file_lines; ++i) text += "memo line " + std::to_string(i) + "\n";
    write("MEMOPAD.MEM", text);
    TextLines lines(15);
    TextWindowLayout setup = memo_spec();
    bool warned = false;
    std::string first;
    // One script serves both outcomes: F1 closes the warning if there is one, and otherwise does
    // nothing, so the keys after it stay in step.
    front.press(key::shift_f2)
        .press(key::enter)
        .check([&](const VideoMemory& v) {
          warned = screen_text(v).find("Memo too long") != std::string::npos;
        })
        .press(key::f1)  // closes the message box; ignored by the window
        .check([&](const VideoMemory&) { first = row(0).substr(0, 12); })
        .press(key::esc);
    text_window(*s, lines, setup);
    EXPECT_EQ(warned, c.warned) << c.file_lines;
    EXPECT_EQ(lines.size(), c.loaded) << c.file_lines;
    EXPECT_EQ(first, "memo line 0 ") << c.file_lines;
    EXPECT_EQ(lines[1], "memo line 1") << c.file_lines;
  }
}

// Opened narrower than its footer, or fitted to a memo of short lines, the
// window is widened to show its key line whole, a frame cell after it.
TEST_F(TextWindowTest, AWindowIsNeverNarrowerThanItsFooter) {
  write("MEMOPAD.MEM", "short\n");
  TextLines lines(15);
  TextWindowLayout setup = memo_spec();
  setup.width = 30;
  setup.footer = "<F3> Resize  <F2> Save  <Shift F2> Load  <ALT-W> PRINT";
  const std::string frame = "\xC8" + setup.footer + "\xCD\xBC";
  std::string opened, loaded;
  front.check([&](const VideoMemory&) { opened = at(18, 1, 57); })
      .press(key::shift_f2)
      .press(key::enter)
      .check([&](const VideoMemory&) { loaded = at(6, 1, 57); })
      .press(key::esc);
  text_window(*s, lines, setup);
  EXPECT_EQ(opened, frame);
  EXPECT_EQ(loaded, frame);
  EXPECT_EQ(setup.width, 55);
}

// Two Esc are needed, one for the picker that comes back and one for the window. The text and the
// height must be as they were.
TEST_F(TextWindowTest, LoadingAnEmptyFileChangesNothing) {
  write("MEMOPAD.MEM", "");
  TextLines lines = {"keep me"};
  TextWindowLayout setup = memo_spec();
  front.press(key::shift_f2)
      .press(key::enter)  // not loaded: the picker comes back
      .press(key::esc)
      .press(key::esc);
  text_window(*s, lines, setup);
  EXPECT_EQ(lines, (TextLines{"keep me"}));
  EXPECT_EQ(setup.height, 15);
}

// Sequence 0 goes out before the text and sequence 1 after it; the zeros that fill up the six
// bytes are not sent. Lines end in CR LF on the printer, not in the bare newline used for files.
TEST_F(TextWindowTest, PrintSendsTheLinesBetweenTheCodeSequences) {
  s->settings.memo_print_codes = true;
  s->settings.printer_codes[0] = {27, 'E', 0, 0, 0, 0};
  s->settings.printer_codes[1] = {12, 0, 0, 0, 0, 0};
  TextLines lines = {"one", "two"};
  TextWindowLayout setup = memo_spec();
  front.press(key::alt_w).pause_ticks(50).press(key::esc);
  text_window(*s, lines, setup);
  // The literal is split because E is a hex digit: written as one, "\x1BE" would be read as a
  // single escape.
  EXPECT_EQ(read("LPT1.PRN"), "\x1B" "Eone\r\ntwo\r\n\x0C");

  // Esc while printing stops after the line being sent; sequence 2 still goes.
  const std::size_t before = read("LPT1.PRN").size();
  front.press(key::alt_w).press(key::esc).pause_ticks(50).press(key::esc);
  text_window(*s, lines, setup);
  EXPECT_EQ(read("LPT1.PRN").substr(before), "\x1B" "Eone\r\n\x0C");
}

// The key set makes the text read-only: it holds moving keys and Esc but no editing ones. In an
// editable window, three Downs from the first of two lines would append two more.
TEST_F(TextWindowTest, ReadOnlyTextRefusesTypingAndDoesNotGrow) {
  TextLines lines = {"fixed", "text"};
  TextWindowLayout setup = memo_spec();
  setup.key_set = make_key_set({key::esc, key::up, key::down, key::home, key::end});
  front.type("zz").press(key::down).press(key::down).press(key::down).press(key::esc);
  text_window(*s, lines, setup);
  EXPECT_EQ(lines, (TextLines{"fixed", "text"}));
  EXPECT_FALSE(s->keys.busy.memo_pad);
}

// A field is tested as soon as its two digits are in, without Enter. The refused 25 beeps and the
// old 60 comes back.
TEST_F(TextWindowTest, ResizerRefusesValuesOutOfRange) {
  int width = 60;
  int height = 15;
  std::string width_field;
  // Resizer frame at (4, 5): the fields at screen row 6, columns 22 and 40.
  front.type("25")
      .check([&](const VideoMemory&) { width_field = at(6, 22, 2); })
      .press(key::esc);
  EXPECT_EQ(window_resizer(*s, 4, 5, width, height), key::esc);
  EXPECT_EQ(pc->beeps(), 1);
  EXPECT_EQ(width_field, "60");
  EXPECT_EQ(width, 60);

  // The accepted 40 moves on to the height by itself, where 2 needs Enter because it is one digit
  // short. It is refused with the cursor kept there, so 10 goes into the same field. The beep
  // count carries over from above.
  front.type("40").type("2").press(key::enter).type("10").press(key::f10);
  EXPECT_EQ(window_resizer(*s, 4, 5, width, height), key::f10);
  EXPECT_EQ(pc->beeps(), 2);  // a height of 2
  EXPECT_EQ(width, 40);
  EXPECT_EQ(height, 10);
}

// The new size goes into setup, and the two lines are padded to the new height of 10. The interior
// then ends at row 12, which puts the bottom frame on row 13.
TEST_F(TextWindowTest, F3ReopensTheWindowAtTheNewSize) {
  TextLines lines = {"a", "b"};
  TextWindowLayout setup = memo_spec();
  std::string bottom;
  front.press(key::f3)
      .type("40")  // the width, then on to the height
      .type("10")  // back to the width
      .press(key::f10)
      .check([&](const VideoMemory&) { bottom = at(13, 1, 1); })
      .press(key::esc);
  text_window(*s, lines, setup);
  EXPECT_EQ(setup.width, 40);
  EXPECT_EQ(setup.height, 10);
  EXPECT_EQ(bottom, "\xC8");  // the bottom-left corner below rows 3 to 12
  EXPECT_EQ(lines.size(), 10u);
}

// ALT-M works only through the installed hooks. The pad runs inside read_key_code, which still
// returns ALT-M once it closes. Topic 59 is the caller's and must be back afterwards; topic_inside
// starts at -1 so that a check that never ran would fail.
TEST_F(TextWindowTest, MemoPadPushesItsTopicAndBlocksItself) {
  install_desk_hooks(*s);
  set_help_topic(*s, 59);
  int topic_inside = -1;
  std::string title;
  front.press(key::alt_m)
      .press(key::alt_m)  // inside the memo pad: nothing
      .check([&](const VideoMemory&) {
        topic_inside = help_topic(*s);
        title = at(2, 2, 10);
      })
      .press(key::esc);
  EXPECT_EQ(read_key_code(*s), key::alt_m);
  EXPECT_EQ(topic_inside, memo_help_topic);
  EXPECT_EQ(title, " MEMO PAD ");
  EXPECT_EQ(help_topic(*s), 59);
  EXPECT_FALSE(s->keys.busy.memo_pad);
}

}  // namespace
}  // namespace orx
