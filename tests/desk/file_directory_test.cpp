// The directory line, 8.3 names, patterns, the file directory and the file
// picker.
#include "desk/file_directory.h"
#include "ui/file_picker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "desk/help.h"
#include "desk/memo.h"
#include "desk_fixture.h"
#include "platform/dosfs.h"
#include "ui/help_topics.h"
#include "ui/keys.h"
#include "ui/state.h"

namespace orx {
namespace {

using test::DeskTest;

// Packs a date as DOS does: years since 1980 from bit 9, the month from bit 5, the day below.
// 3-05-1990 gives 10 * 512 + 3 * 32 + 5 = 5221. The year must not be before 1980.
std::uint16_t dos_date(int year, int month, int day) {
  return static_cast<std::uint16_t>((year - 1980) << 9 | month << 5 | day);
}
// The hour starts at bit 11 and the minute at bit 5; the low five bits, the seconds, stay 0. 14:07
// gives 14 * 2048 + 7 * 32 = 28896.
std::uint16_t dos_time(int hour, int minute) {
  return static_cast<std::uint16_t>(hour << 11 | minute << 5);
}

TEST(DirectoryLine, NameSizeDateAndTwelveHourTime) {
  struct Case {
    const char* name;
    std::uint64_t size;
    std::uint16_t date, time;
    const char* line;
  };
  // The cases sit on the edges of the twelve-hour clock: hour 0 prints as 12 with "a", hour 12 as
  // 12 with "p", and 14 as 2 with "p". The month is padded with a blank, the day and the minute
  // with a zero.
  for (const Case& c : {
           Case{"MEMOPAD.MEM", 1234, dos_date(1990, 3, 5), dos_time(14, 7),
                " MEMOPAD.MEM     1234  3-05-1990  2:07p\n"},
           Case{"A", 0, dos_date(2024, 12, 31), dos_time(0, 5),
                " A                  0 12-31-2024 12:05a\n"},
           Case{"NOON.TXT", 9999999, dos_date(1980, 1, 1), dos_time(12, 0),
                " NOON.TXT     9999999  1-01-1980 12:00p\n"},
           Case{"AM.TXT", 7, dos_date(1999, 10, 9), dos_time(11, 59),
                " AM.TXT             7 10-09-1999 11:59a\n"},
       }) {
    EXPECT_EQ(directory_line(c.name, c.size, c.date, c.time), c.line) << c.name;
  }
  EXPECT_EQ(directory_line("MEMOPAD.MEM", 1234, 0, 0).size(), 40u);  // 39 shown + newline
}

TEST(Names83, FormAndPatterns) {
  struct Case {
    const char* in;
    const char* out;
  };
  // The usual result is 12 characters: the name padded or cut to 8, a dot, and the extension
  // padded or cut to 3. A text already in that form comes back unchanged. The long name without a
  // dot is simply cut after 12 characters and gets no dot.
  for (const Case& c : {Case{"notes.txt", "notes   .txt"}, Case{"MEMOPAD.MEM", "MEMOPAD .MEM"},
                        Case{"  AB.C", "AB      .C  "}, Case{"README", "README  .   "},
                        Case{"", "        .   "}, Case{"LONGERNAME.TEXT", "LONGERNA.TEX"},
                        Case{"NOTE.MEM.MEM", "NOTE    .MEM"}, Case{"MEMOPAD .MEM", "MEMOPAD .MEM"},
                        Case{"ABCDEFGHIJKLMN", "ABCDEFGHIJKL"}}) {
    EXPECT_EQ(format_83_name(c.in), c.out) << c.in;
  }
  // A text that is blank or ends in a backslash or colon names no files, so *.* is added. Blanks
  // are removed, and a pattern that already names files is otherwise kept.
  for (const Case& c : {Case{"C:\\DATA\\", "C:\\DATA\\*.*"}, Case{"A:", "A:*.*"}, Case{"", "*.*"},
                        Case{"  ", "*.*"}, Case{" C:\\X\\ *.MEM ", "C:\\X\\*.MEM"},
                        Case{"*.TXT", "*.TXT"}}) {
    EXPECT_EQ(complete_pattern(c.in), c.out) << c.in;
  }
}

// Files in the SUB directory of drive C:; PORTFOLIO is SUB.
class DirectoryTest : public DeskTest {
 protected:
  DirectoryTest() {
    std::filesystem::create_directory(dir + "/SUB");
    std::filesystem::create_directory(dir + "/SUB/INNER");  // never listed
    s->settings.portfolio_dir = "SUB\\";
  }
  // Each file holds five bytes, which is the size the listing must show.
  void files(const std::vector<std::string>& names) {
    for (const std::string& n : names) write("SUB/" + n, "12345");
  }
  // The file directory opened at (2, 2): interior from row 3, column 3.
  std::string dir_row(int r) const { return at(3 + r, 3, 40); }
};

TEST_F(DirectoryTest, ListsThreeFilesOnFifteenRows) {
  files({"A.DAT", "B.MEM", "C.TXT"});
  std::vector<std::string> rows;
  std::string title;
  // The keys are queued before the call because file_directory does not return until it is closed.
  // A check in the script runs when the next key is read, so it sees the screen left by the keys
  // before it.
  front.press(key::enter)  // the pattern SUB\*.*
      .check([&](const VideoMemory&) {
        for (int r = 0; r < 15; ++r) rows.push_back(dir_row(r));
        title = at(2, 3, 34);
      })
      .press(key::down)
      .press(key::esc);
  file_directory(*s, 2, 2);
  ASSERT_EQ(rows.size(), 15u);
  // A set is used because the order in which the directory yields its files is not fixed.
  std::set<std::string> names;
  for (int r = 0; r < 3; ++r) {
    names.insert(rows[static_cast<std::size_t>(r)].substr(1, 13));
    EXPECT_EQ(rows[static_cast<std::size_t>(r)].substr(14, 7), "      5");
  }
  EXPECT_EQ(names, (std::set<std::string>{"A.DAT        ", "B.MEM        ", "C.TXT        "}));
  for (int r = 3; r < 15; ++r) EXPECT_EQ(rows[static_cast<std::size_t>(r)], std::string(40, ' '));
  // The pattern field is 25 cells wide: 7 characters and 18 blanks. The last of the 34 cells read
  // is already the double line of the frame.
  EXPECT_EQ(title, " DIR:[SUB\\*.*" + std::string(18, ' ') + "] \xCD");
  EXPECT_EQ(screen_text(pc->video).find("A.DAT"), std::string::npos);  // closed
  EXPECT_FALSE(s->keys.busy.file_directory);
  EXPECT_FALSE(s->keys.busy.memo_pad);
}

TEST_F(DirectoryTest, EscInThePatternClosesWithoutListing) {
  files({"A.DAT"});
  const std::string before = screen_text(pc->video);
  front.press(key::esc);
  file_directory(*s, 2, 2);
  EXPECT_EQ(screen_text(pc->video), before);
  // No dialog means that leaving the pattern with Esc is not treated as an error.
  EXPECT_EQ(s->files.dialogs_shown, 0);
}

TEST_F(DirectoryTest, AMissingDirectoryIsReportedAndCloses) {
  const std::string before = screen_text(pc->video);
  // The C answers the error dialog with Cancel, which also closes the file directory without
  // another key.
  front.press(key::alt_b).type("nowhere\\").press(key::enter).press('C');
  file_directory(*s, 2, 2);
  EXPECT_EQ(s->files.dialogs_shown, 1);
  EXPECT_EQ(s->files.last_dialog.name, "FILE DIRECTORY");
  EXPECT_EQ(s->files.last_dialog.message, "Path not found");
  EXPECT_EQ(screen_text(pc->video), before);
}

TEST_F(DirectoryTest, AltVInsideTheMemoPadOnlyBeeps) {
  // The hooks make read_key_code serve the desk hot keys itself; it still returns the hot key to
  // its caller once the window is closed.
  install_desk_hooks(*s);
  int windows_inside = 0;
  front.press(key::alt_m)
      .press(key::alt_v)
      .check([&](const VideoMemory&) {
        // Counts the occupied window entries while the memo pad is open; a file directory opened
        // over it would make a third.
        windows_inside = static_cast<int>(std::count(
            s->windows.in_use.begin(), s->windows.in_use.end(), WindowTable::used_entry));
      })
      .press(key::esc);
  EXPECT_EQ(read_key_code(*s), key::alt_m);
  EXPECT_EQ(pc->beeps(), 1);
  EXPECT_EQ(windows_inside, 2);  // the base window and the memo pad
  // Outside the memo pad ALT-V opens the directory.
  int topic = -1;
  front.press(key::alt_v)
      .check([&](const VideoMemory&) { topic = help_topic(*s); })
      .press(key::esc);
  EXPECT_EQ(read_key_code(*s), key::alt_v);
  EXPECT_EQ(topic, 5);
  // The count is still the one from inside the memo pad, so opening the directory outside it made
  // no sound.
  EXPECT_EQ(pc->beeps(), 1);
}

// The picker at (2, 40): interior from (3, 41); the list box inside from
// (8, 42); the name field at (8, 56).
class PickerTest : public DirectoryTest {
 protected:
  std::string box_row(int r) const { return at(8 + r, 42, 12); }
  std::string name_field() const { return at(8, 56, 12); }
  // The picker takes pattern and name by reference: these are its starting values, and the tests
  // read its results from them afterwards.
  std::string pattern = "SUB\\*.*";
  std::string name = "MEMOPAD .MEM";
};

TEST_F(PickerTest, EnterOnAHighlightedNameTakesIt) {
  files({"MEMOPAD.MEM"});
  // A name different from the file's, so that the final comparison can succeed only if the list
  // supplied it.
  name = "OTHER   .MEM";
  std::string highlight;
  front.press(key::tab)  // from the name field to the list
      .check([&](const VideoMemory& v) { highlight = row_attrs(v, 8, 42, 1); })
      .press(key::enter)  // takes MEMOPAD .MEM
      .press(key::enter);  // and accepts it
  EXPECT_EQ(file_picker(*s, 2, 40, "LOAD MEMO", pattern, name), key::enter);
  EXPECT_EQ(name, "MEMOPAD .MEM");
  EXPECT_EQ(highlight, "4F");
  EXPECT_FALSE(s->keys.busy.file_directory);
}

TEST_F(PickerTest, ABlankNameOnlyBeeps) {
  name = std::string(12, ' ');
  // Enter and F10 would both accept a name. With a blank one each gives a beep and the picker
  // stays open, so Esc is still needed to leave.
  front.press(key::enter).press(key::f10).press(key::esc);
  EXPECT_EQ(file_picker(*s, 2, 40, "SAVE MEMO", pattern, name), key::esc);
  EXPECT_EQ(pc->beeps(), 2);
}

TEST_F(PickerTest, ATypedNameTakesThe83Form) {
  std::string shown;
  front.type("notes.txt")
      .press(key::f10)
      .check([&](const VideoMemory&) { shown = name_field(); });
  // The check runs at the next key read, after the picker: look at the name.
  EXPECT_EQ(file_picker(*s, 2, 40, "SAVE MEMO", pattern, name), key::f10);
  // The typed text comes back in capitals, with the name padded to eight places.
  EXPECT_EQ(name, "NOTES   .TXT");
}

TEST_F(PickerTest, PgDnInNineteenNamesShowsNamesNineToEighteen) {
  std::vector<std::string> made;
  // Counting from 100 keeps the names equally long, N100.MEM to N118.MEM.
  for (int i = 0; i < 19; ++i) made.push_back("N" + std::to_string(100 + i) + ".MEM");
  files(made);
  std::vector<std::string> listed;
  // The expected order is taken from list_files itself, since the order of the files on disk is
  // not fixed; the picker has to show the same one.
  ASSERT_EQ(list_files(*s, pattern, listed, [](const DosDirEntry& e) { return e.dos_name; }, 111),
            0);
  ASSERT_EQ(listed.size(), 19u);
  std::vector<std::string> rows;
  // The box shows ten rows, so the last full page of 19 names begins at index 19 - 10 = 9. The
  // first PgDn stops there and does not go on to index 10; the second changes nothing, and its
  // check adds the eleventh row.
  front.press(key::tab)
      .press(key::pgdn)
      .check([&](const VideoMemory&) {
        for (int r = 0; r < 10; ++r) rows.push_back(box_row(r));
      })
      .press(key::pgdn)  // already at the end
      .check([&](const VideoMemory&) { rows.push_back(box_row(9)); })
      .press(key::esc);
  EXPECT_EQ(file_picker(*s, 2, 40, "LOAD MEMO", pattern, name), key::esc);
  ASSERT_EQ(rows.size(), 11u);
  for (int r = 0; r < 10; ++r)
    EXPECT_EQ(rows[static_cast<std::size_t>(r)], format_83_name(listed[static_cast<std::size_t>(9 + r)]));
  EXPECT_EQ(rows[10], format_83_name(listed[18]));
}

TEST_F(PickerTest, AChangedPatternListsAgain) {
  files({"ONE.MEM", "TWO.TXT"});
  std::string first_row, second_row;
  // ONE.MEM does not match this first pattern, so seeing it in the top row proves that the files
  // were listed again.
  pattern = "SUB\\*.TXT";
  front.press(key::up)  // from the name field to the pattern
      .press(key::alt_b)
      .type("sub\\*.mem")
      .press(key::enter)
      .check([&](const VideoMemory&) { first_row = box_row(0); })
      .press(key::esc);
  EXPECT_EQ(file_picker(*s, 2, 40, "LOAD MEMO", pattern, name), key::esc);
  // The edited pattern is handed back even though the picker was left with Esc, and in capitals
  // although it was typed in small letters.
  EXPECT_EQ(pattern, "SUB\\*.MEM");
  EXPECT_EQ(first_row, "ONE     .MEM");
}

TEST_F(PickerTest, EscInThePatternAfterAListingErrorCancels) {
  const std::string before = screen_text(pc->video);
  // The picker lists the files before it reads a key of its own, so with this missing directory
  // the first key in the script goes to the error dialog.
  pattern = "NOWHERE\\*.MEM";
  front.press('C')       // "Path not found", cancelled: the pattern is edited again
      .press(key::esc);  // and left: the picker is cancelled
  EXPECT_EQ(file_picker(*s, 2, 40, "SAVE MEMO", pattern, name), key::esc);
  // Both keys must have been used: a picker that closed together with the dialog would leave the
  // Esc unread.
  EXPECT_TRUE(front.script_done());
  EXPECT_EQ(s->files.dialogs_shown, 1);
  EXPECT_EQ(s->files.last_dialog.message, "Path not found");
  EXPECT_EQ(pattern, "NOWHERE\\*.MEM");
  EXPECT_EQ(name, "MEMOPAD .MEM");
  EXPECT_EQ(screen_text(pc->video), before);
  EXPECT_FALSE(s->keys.busy.file_directory);
}

}  // namespace
}  // namespace orx
