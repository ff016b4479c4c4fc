/*
 * Checks how text designs, titles and record fields reach the screen, and how the numbered screen
 * strings are parsed and loaded. A layout string is cut into segments, its text is expanded from
 * counts and code letters, and the result is drawn in the current window, clipped to it. The
 * strings come from a table in the UI state, which has to be filled before one is looked up or
 * drawn by number. Most tests compare cells of video memory; the last group reads real files from
 * a temporary directory.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/record.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/pc.h"
#include "ui/screen.h"
#include "ui/state.h"
#include "ui/window.h"

namespace orx {
namespace {

// The window's position is that of its frame, and the interior starts one cell further in. Opening
// at -1, -1 therefore puts interior cell 0, 0 at screen cell 0, 0.
class ScreenTest : public ::testing::Test {
 protected:
  // A frameless window whose interior is the whole screen, so layout
  // coordinates are screen coordinates.
  void SetUp() override { open_window(s, false, -1, -1, 80, 25, Border::none); }

  std::string row(int r, int col, int count) const { return row_bytes(pc.video, r, col, count); }
  std::vector<Cell> screen() const { return save_rect(s, 0, 0, 80, 25); }

  // Declared in the order of use: each object holds on to the ones before it.
  VirtualClock clock;
  HeadlessFrontEnd front{&clock};
  Pc pc{front, clock};
  UiState s{pc};
};

// A number followed by a code letter becomes that many copies of the letter's character; other
// text is copied as it stands. In "Version 1P.1O", 1P gives "1", the point is literal and 1O gives
// "0".
TEST(LayoutText, RunsOfCodeLettersAndLiteralText) {
  struct Case {
    std::string text, expanded;
  };
  const Case cases[] = {
      {"12A", std::string(12, '\xC4')},
      {"2M5P", "  11111"},
      {"plain text, no digits", "plain text, no digits"},
      {"1C3A1F", "\xDA\xC4\xC4\xC4\xBF"},
      {"1B1D1E1G1H1I1J1K1L", "\xB3\xC3\xC0\xB4\xD9\xC5\xC2\xC1\x18"},
      {"1N1O1Q1R1S1T1U1V1W1X", ".023456789"},
      {"Version 1P.1O", "Version 1.0"},
      {"0A", ""},
      {"ab3", "ab"},  // a count with nothing after it
      {"99A99A", std::string(132, '\xC4')},  // at most 132 characters
  };
  for (const Case& c : cases) EXPECT_EQ(expand_layout_text(c.text), c.expanded) << c.text;
}

TEST_F(ScreenTest, LayoutSegmentsDrawAtTheirRowsAndColumns) {
  // Two characters each for row, column and number of rows, then the text up to the bar. Here that
  // is row 2, column 3, one row, and "12A", which expands to 12 line characters.
  draw_layout(s, "02030112A|");
  EXPECT_EQ(row(2, 2, 14), " " + std::string(12, '\xC4') + " ");

  // Row 5, column 10, three rows: the upright stands in rows 5 to 7, and rows 4 and 8 must stay
  // blank.
  draw_layout(s, "0510031B|");
  for (int r : {5, 6, 7}) EXPECT_EQ(row(r, 10, 1), "\xB3") << r;
  EXPECT_EQ(row(4, 10, 1), " ");
  EXPECT_EQ(row(8, 10, 1), " ");

  write_at(s, 0, 0, "XXXXXXXXX");
  draw_layout(s, "0000012M5P|");
  // The two blanks from 2M overwrite the X's like any other character; the 7 cells drawn leave the
  // last two X's.
  EXPECT_EQ(row(0, 0, 9), "  11111XX");

  // several segments; blanks in the numbers; a row that does not parse is 0
  draw_layout(s, " 9 4 1ab|1020 2cd|xx40 1ef|");
  EXPECT_EQ(row(9, 4, 2), "ab");
  EXPECT_EQ(row(10, 20, 2), "cd");
  EXPECT_EQ(row(11, 20, 2), "cd");
  EXPECT_EQ(row(0, 40, 2), "ef");
}

TEST_F(ScreenTest, APlainMessageDrawsNothing) {
  // The whole screen is compared, so a stray character or colour anywhere would show.
  const auto before = screen();
  draw_layout(s, "Press any key to continue");
  draw_layout(s, "");
  draw_layout(s, "0101011A");  // no terminating bar
  EXPECT_EQ(screen(), before);
}

TEST_F(ScreenTest, LayoutsAreClippedToTheCurrentWindowInItsColours) {
  // The frame starts at row 4, column 4, so the interior is rows 5 and 6, columns 5 to 9. Layout
  // positions count from the interior's corner.
  open_window(s, true, 4, 4, 5, 2, Border::single_line);
  set_colors(s, 15, 4);
  draw_layout(s, "00000209A|");  // 9 characters into a 5-wide interior, on two rows
  // Seven cells from column 4 take in both side borders, which the 9-character line must not
  // overwrite.
  EXPECT_EQ(row(5, 4, 7), "\xB3\xC4\xC4\xC4\xC4\xC4\xB3");
  EXPECT_EQ(row(6, 4, 7), "\xB3\xC4\xC4\xC4\xC4\xC4\xB3");
  draw_layout(s, "010000zz|");  // repeat count 0 draws no row
  EXPECT_EQ(row(6, 5, 5), std::string(5, '\xC4'));
  draw_layout(s, "000102ab|");
  // The literal is split after \xC4 because a hex escape takes in every hex digit that follows,
  // and 'a' and 'b' are hex digits.
  EXPECT_EQ(row(5, 5, 5), "\xC4" "ab\xC4\xC4");
  EXPECT_EQ(row(6, 5, 5), "\xC4" "ab\xC4\xC4");
  EXPECT_EQ(pc.video.cell(6, 6).attr, 0x4F);
}

TEST(CentreTitle, CutToThirtyAndCentredWithTheOddBlankRight) {
  struct Case {
    std::string text, centred;
  };
  // "ABC" leaves 27 blanks, 13 before and 14 after; "AB" leaves 28, 14 on each side.
  const Case cases[] = {
      {"ABC", std::string(13, ' ') + "ABC" + std::string(14, ' ')},
      {"AB", std::string(14, ' ') + "AB" + std::string(14, ' ')},
      {"", std::string(30, ' ')},
      {std::string(30, 'x'), std::string(30, 'x')},
      {"123456789012345678901234567890TOO LONG", "123456789012345678901234567890"},
  };
  for (const Case& c : cases) EXPECT_EQ(centre_title(c.text), c.centred) << c.text;
}

TEST_F(ScreenTest, ScreenStringsAndTheTitleOnTheTopLine) {
  // The first line announces three strings but two follow. Text after the count on that line is
  // ignored.
  const std::vector<std::string> lines = {"3  ignored", "zero", "PORTFOLIO SUMMARY"};
  auto parsed = parse_screen_strings(lines);
  ASSERT_TRUE(parsed);
  s.screens = *parsed;
  EXPECT_EQ(screen_string(s, 0), "zero");
  EXPECT_EQ(screen_string(s, 1), "PORTFOLIO SUMMARY");
  EXPECT_EQ(screen_string(s, 2), "") << "a missing line is an empty string";
  // Number 2 is within the count but had no line, while 3 and -1 lie outside the table. A lookup
  // gives an empty string in each case.
  EXPECT_EQ(screen_string(s, 3), "");
  EXPECT_EQ(screen_string(s, -1), "");

  open_base_window(s);
  show_screen_title(s, 1);
  EXPECT_EQ(row(0, 25, 30), centre_title("PORTFOLIO SUMMARY"));
  // The title has 17 letters and blanks, so 6 of its 30 cells come before it, columns 25 to 30.
  // Column 30 is thus padding, which must have the bar's colours too.
  EXPECT_EQ(pc.video.cell(0, 30).attr, 0x1F);
}

TEST(ScreenStrings, CountLineAndShortFiles) {
  struct Case {
    std::vector<std::string> lines;
    std::size_t count;
  };
  // The count alone sets the table's size: "  5" gives five strings with no lines after it, extra
  // lines are dropped, and a count that is not a number gives 0.
  const Case cases[] = {
      {{"2", "a", "b", "beyond the count"}, 2},
      {{"  5"}, 5},
      {{"abc", "a"}, 0},
      {{"0012"}, 1},  // only the first three characters hold the count
  };
  for (const Case& c : cases) {
    const auto parsed = parse_screen_strings(c.lines);
    ASSERT_TRUE(parsed) << c.lines[0];
    EXPECT_EQ(parsed->strings.size(), c.count) << c.lines[0];
  }
  // Without even a count line there is no table at all, unlike a bad count, which gives an empty
  // one.
  EXPECT_FALSE(parse_screen_strings(std::vector<std::string>{}));
}

TEST_F(ScreenTest, RecordFieldsByFormatCodeAndBlankFieldsStayBlank) {
  Bytes rec(40, ' ');
  put_text(rec, 0, 6, "IBM");
  put_f64(rec, 10, 12.5);
  // bytes 20-27 stay blank: a money field never written
  const FieldSpec fields[] = {{0, 6, 2, 0}, {10, 8, 10, 7}, {20, 8, 20, 7}, {30, 8, 30, 2}};
  // The # background tells cells that were written as blanks from cells that were not touched.
  write_at(s, 3, 0, std::string(40, '#'));
  draw_record_fields(s, 3, 15, 4, rec, fields);
  EXPECT_EQ(row(3, 2, 6), "IBM   ");
  EXPECT_EQ(row(3, 10, 8), "   12.50");
  EXPECT_EQ(row(3, 20, 8), "        ");
  EXPECT_EQ(row(3, 30, 8), "        ");
  EXPECT_EQ(row(3, 8, 2), "##") << "only the fields' cells are written";
  // Column 21 is inside the field that was never written: its cells are still painted in the given
  // colours, 4 * 16 + 15 = 0x4F.
  EXPECT_EQ(pc.video.cell(3, 21).attr, 0x4F);
}

TEST_F(ScreenTest, TheShippedScreenStrings) {
  const char* root = std::getenv("ORX_SOURCE_DIR");
  ASSERT_NE(root, nullptr);
  std::ifstream in(std::string(root) + "/data/screen.inf", std::ios::binary);
  ASSERT_TRUE(in);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    ASSERT_EQ(line.find('\r'), std::string::npos) << "LF line ends";
    lines.push_back(line);
  }
  ASSERT_EQ(lines.size(), 601u) << "the count line and strings 0 to 599";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // A longer line would be read in pieces, and each string after it would get the wrong number.
    EXPECT_LE(lines[i].size(), static_cast<std::size_t>(max_line_chars)) << "line " << i + 1;
  }
  auto parsed = parse_screen_strings(lines);
  ASSERT_TRUE(parsed);
  s.screens = *parsed;
  ASSERT_EQ(s.screens.strings.size(), 600u);
  for (int n : {154, 156, 157, 180}) {
    EXPECT_FALSE(screen_string(s, n).empty()) << n;
    // A string without a bar draws nothing as a layout, so these have to be shown as plain text.
    EXPECT_EQ(screen_string(s, n).find('|'), std::string::npos) << n << " is a message";
    EXPECT_LE(screen_string(s, n).size(), 78u) << n;
  }

  // the title screen: a framed 78 x 23 design
  open_window(s, true, 0, 0, 78, 23, Border::none);
  clear_window(s);
  // With the window at 0, 0, the interior runs from row 1 to 23 and column 1 to 78. The design
  // draws its own frame on those outer cells, which the corner checks below look for.
  draw_screen(s, 171);
  EXPECT_EQ(row(1, 1, 1), "\xDA");
  EXPECT_EQ(row(1, 78, 1), "\xBF");
  EXPECT_EQ(row(23, 1, 1), "\xC0");
  EXPECT_EQ(row(23, 78, 1), "\xD9");
  EXPECT_EQ(row(12, 1, 1), "\xB3");
  EXPECT_EQ(row(12, 78, 1), "\xB3");
  EXPECT_NE(screen_text(pc.video).find("O R M E L U X"), std::string::npos);
}

// screen.inf read through the file layer from the PORTFOLIO directory.
class LoadScreenStrings : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir / "Data");
    s.settings.portfolio_dir = "DATA\\";
    // Answers each disk dialog with cancel, so a missing file makes the load fail instead of
    // waiting for a key, and notes the name asked for.
    s.files.dialog = [this](bool, std::string_view name, std::string_view) {
      dialog_names.emplace_back(name);
      return 'C';
    };
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // The temporary stream is closed at the end of the statement, so the text is on disk before the
  // load.
  void write_file(const std::string& text) {
    std::ofstream(dir / "Data" / "SCREEN.INF", std::ios::binary) << text;
  }

  // Must stay before pc, which is built from this path. The process id and the test's name keep
  // tests from sharing a directory.
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("orx-screen-" + std::to_string(::getpid()) + "-" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  VirtualClock clock;
  HeadlessFrontEnd front{&clock};
  // The comma expression creates the directory before Pc receives its path; SetUp would be too
  // late, as it runs after the members are built.
  Pc pc{front, clock, (std::filesystem::create_directories(dir), dir.string())};
  UiState s{pc};
  std::vector<std::string> dialog_names;
};

TEST_F(LoadScreenStrings, ReadsTheCountAndTheLinesAShortFileEndsInEmptyStrings) {
  // Mixes both kinds of line end, leaves the last line without one, and announces one string more
  // than the file holds.
  write_file("4\r\nzero\r\none\ntwo");
  ASSERT_EQ(load_screen_strings(s), 0);
  ASSERT_EQ(s.screens.strings.size(), 4u);
  EXPECT_EQ(screen_string(s, 0), "zero");
  EXPECT_EQ(screen_string(s, 1), "one");
  EXPECT_EQ(screen_string(s, 2), "two");
  EXPECT_EQ(screen_string(s, 3), "");
  EXPECT_TRUE(dialog_names.empty());
}

TEST_F(LoadScreenStrings, TheShippedFileLoadsWithEveryStringAtItsNumber) {
  const char* root = std::getenv("ORX_SOURCE_DIR");
  ASSERT_NE(root, nullptr);
  std::filesystem::copy_file(std::string(root) + "/data/screen.inf", dir / "Data" / "screen.inf");
  ASSERT_EQ(load_screen_strings(s), 0);
  ASSERT_EQ(s.screens.strings.size(), 600u);
  // a line the file layer had to read in pieces would shift every later string
  EXPECT_EQ(screen_string(s, 157), "Press any key to continue");
  // String 171 is a layout: its first segment begins at row 0, column 0 and is drawn on one row.
  EXPECT_EQ(screen_string(s, 171).substr(0, 6), "000001");
  EXPECT_EQ(screen_string(s, 180).substr(0, 4), "<F1>");
}

TEST_F(LoadScreenStrings, AMissingOrEmptyFileFailsAndKeepsTheTable) {
  // A known entry shows that neither failed load replaces or clears the table.
  s.screens.strings = {"kept"};
  EXPECT_EQ(load_screen_strings(s), -1);
  ASSERT_EQ(dialog_names.size(), 1u) << "the user was asked for the disk";
  EXPECT_EQ(dialog_names[0], "DATA\\screen.inf");
  write_file("");
  // This time the file is there, but it has no count line, so the parse fails rather than the
  // search for the file.
  EXPECT_EQ(load_screen_strings(s), -1);
  EXPECT_EQ(screen_string(s, 0), "kept");
}

}  // namespace
}  // namespace orx
