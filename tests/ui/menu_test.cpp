/*
 * Checks the main menu from definition lines to finished choice. The definition tests parse lists
 * of lines, and the file tests go through load_main_menu. The interactive tests first queue keys
 * and screen checks in a headless front end, then call run_main_menu, which works through that
 * script. The menu's current_menu and current_item carry both the starting place and the result,
 * so a test that starts elsewhere sets them before the call and reads them after it.
 */
#include "ui/menu.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/files.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/pc.h"
#include "ui/help_topics.h"
#include "ui/state.h"
#include "ui/window.h"

namespace orx {
namespace {

// Three menus; the last one's title sits so far right that its drop-down
// (12 wide) must be shifted left.  Menu 0 writes one hot letter in lower
// case.
const std::vector<std::string> small_menu = {
    "2",
    "2", "4", "Alpha", "One    <O>", "Two    <T>", "Three  <h>",
    "1", "30", "Beta", "First  <F>", "Second <S>",
    "1", "74", "Gamma", "Red    <R>", "Blue   <B>",
};

// Uses EXPECT because ASSERT needs a function returning void. A definition that does not parse is
// therefore recorded as a failure, and the caller goes on with a default MainMenu instead of an
// empty optional.
MainMenu parsed(const std::vector<std::string>& lines) {
  const std::optional<MainMenu> m = parse_main_menu(lines);
  EXPECT_TRUE(m.has_value());
  return m.value_or(MainMenu{});
}

// Member order matters: front takes the clock's address, pc refers to both, and s refers to pc, so
// each must be built after the ones it uses. GoogleTest builds a new fixture for each test, so
// changes to menu do not reach the next one.
struct MenuTest : ::testing::Test {
  VirtualClock clock;
  HeadlessFrontEnd front{&clock};
  Pc pc{front, clock};
  UiState s{pc};
  MainMenu menu = parsed(small_menu);

  void SetUp() override {
    init_display(s);
    open_base_window(s);
    draw_menu_bar(s, menu);
  }

  // The keys are queued before the menu starts, so the list has to end with one that leaves it,
  // such as enter, a hot letter of the open menu or F5. The result is 0 for a chosen item, or the
  // code of the function key.
  KeyCode run(std::initializer_list<KeyCode> keys) {
    for (KeyCode k : keys) front.press(k);
    return run_main_menu(s, menu);
  }
};

TEST(MenuDefinition, ParsesMenusItemsHotLettersAndWidths) {
  const MainMenu m = parsed(small_menu);
  EXPECT_EQ(m.last_menu, 2);
  EXPECT_EQ(m.last_item[0], 2);
  EXPECT_EQ(m.last_item[2], 1);
  EXPECT_EQ(m.title_column[1], 30);
  EXPECT_EQ(m.title[2], "Gamma");
  EXPECT_EQ(m.item[1][1], "Second <S>");
  // The longest items of menu 0, such as "Three  <h>", have 10 characters; one blank on each side
  // makes 12.
  EXPECT_EQ(m.drop_width[0], 12);
  EXPECT_EQ(std::string(m.hot_letter[0].data(), 3), "OTH");  // compared in upper case
  EXPECT_EQ(m.current_menu, 0);
  EXPECT_EQ(m.current_item, 0);

  // The padding before the hot letter is not part of the title.
  EXPECT_EQ(menu_item_title(m, 0, 2), "Three");
  EXPECT_EQ(menu_item_title(m, 1, 1), "Second");
  // Menu 3 lies beyond last_menu, which is 2; the title is then empty.
  EXPECT_EQ(menu_item_title(m, 3, 0), "");
}

TEST(MenuDefinition, DOSLineEndsAndBlanksAroundNumbers) {
  const MainMenu m = parsed({" 0\r", "0 \r", "4\r", "Only\r", "Item  <I>\r"});
  EXPECT_EQ(m.title[0], "Only");
  EXPECT_EQ(m.item[0][0], "Item  <I>");
  EXPECT_EQ(m.hot_letter[0][0], 'I');
  // "Item  <I>" has 9 characters, plus 2 gives 11. A carriage return left on the line would make
  // it 12.
  EXPECT_EQ(m.drop_width[0], 11);
}

TEST(MenuDefinition, RefusesWhatItCannotShow) {
  // 76 letters and "<X>" make 79 characters, so the drop-down would be 81 wide on an 80-column
  // screen.
  const std::string too_long = std::string(76, 'x') + "<X>";
  const std::vector<std::vector<std::string>> bad = {
      {},                                            // empty file
      {"0", "1", "4", "T", "A <A>"},                 // an item missing
      {"x", "0", "4", "T", "A <A>"},                 // not a number
      {"0", "0", "4x", "T", "A <A>"},                // trailing garbage
      {"6", "0", "4", "T", "A <A>"},                 // seven menus
      {"0", "11", "4", "T"},                         // twelve items
      {"0", "-1", "4", "T"},                         // no items
      {"0", "0", "80", "T", "A <A>"},                // title off the line
      {"0", "0", "4", "T", too_long},                // drop-down wider than the screen
  };
  for (const auto& lines : bad) {
    // The first line labels the failing case. The empty file has no first line, so indexing it
    // must be avoided.
    EXPECT_FALSE(parse_main_menu(lines).has_value()) << (lines.empty() ? "" : lines[0]);
  }
}

TEST(MenuDefinition, DropDownColumnKeepsTheFrameOnTheScreen) {
  MainMenu m = parsed(small_menu);
  EXPECT_EQ(drop_down_column(m, 0), 4);
  // Gamma's title is at 74, and 74 + 12 = 86 passes the limit of 79, so the items move left to
  // column 67.
  EXPECT_EQ(drop_down_column(m, 2), 79 - 12);
  m.title_column[0] = 0;
  // The frame's left edge stands two columns before the items, so column 2 is the lowest that
  // keeps it on the screen.
  EXPECT_EQ(drop_down_column(m, 0), 2);
}

TEST_F(MenuTest, LoadsTheDefinitionFileOrReportsFailure) {
  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time out of each other's files.
  const fs::path dir = fs::temp_directory_path() / ("orx_menu_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  {
    // The inner block closes the stream, so the whole file is on disk before load_main_menu reads
    // it.
    std::ofstream out(dir / "kvii", std::ios::binary);
    for (const std::string& line : small_menu) out << line << "\r\n";
  }
  MainMenu loaded;
  // Set to a value other than 0 to show that a successful load starts again at the first menu.
  loaded.current_menu = 2;
  EXPECT_EQ(load_main_menu(s, (dir / "KVII").string(), loaded), 0);  // names are case-blind
  EXPECT_EQ(loaded.title[1], "Beta");
  EXPECT_EQ(loaded.item[2][1], "Blue   <B>");
  EXPECT_EQ(loaded.current_menu, 0);

  // A missing file: the disk dialog comes up; cancelling it fails the load.
  front.type("c");
  EXPECT_EQ(load_main_menu(s, (dir / "nomenu").string(), loaded), -1);
  EXPECT_EQ(s.files.dialogs_shown, 1);
  EXPECT_EQ(loaded.title[1], "Beta") << "left as it was";

  // A file that is not a menu definition.
  { std::ofstream(dir / "bad") << "2\n1\n"; }
  // The text announces three menus but stops after the first one's item number.
  EXPECT_EQ(load_main_menu(s, (dir / "bad").string(), loaded), -1);
  fs::remove_all(dir);
}

TEST_F(MenuTest, TheShippedMenuDefinition) {
  const char* root = std::getenv("ORX_SOURCE_DIR");
  ASSERT_NE(root, nullptr);
  MainMenu shipped;
  ASSERT_EQ(load_main_menu(s, std::string(root) + "/data/kvii", shipped), 0);
  // The main loop's dispatch table: five menus of 8, 11, 9, 7 and 4 items,
  // quitting last in the first.
  EXPECT_EQ(shipped.last_menu, 4);
  // Indexes of the last items, each one less than the counts above: 8 items give 7.
  const std::vector<int> last_items = {7, 10, 8, 6, 3};
  for (int m = 0; m <= shipped.last_menu; ++m) {
    EXPECT_EQ(shipped.last_item[m], last_items[m]) << m;
    std::string letters;
    for (int i = 0; i <= shipped.last_item[m]; ++i) {
      // The drop-down's width comes from one item's length, so items of other lengths would not
      // fit the frame evenly.
      EXPECT_EQ(shipped.item[m][i].size(), shipped.item[m][0].size()) << "padded: " << m << "," << i;
      EXPECT_NE(shipped.hot_letter[m][i], '\0') << m << "," << i;
      // Collects the letters of one menu at a time. The same letter may appear in different menus,
      // because a key is matched against the open menu alone.
      EXPECT_EQ(letters.find(shipped.hot_letter[m][i]), std::string::npos) << "unique: " << m << "," << i;
      letters += shipped.hot_letter[m][i];
    }
    EXPECT_LE(drop_down_column(shipped, m) + shipped.drop_width[m], 79) << m;
  }
  EXPECT_EQ(menu_item_title(shipped, 0, 7).substr(0, 4), "Quit");
}

TEST_F(MenuTest, KeysMoveBetweenMenusAndItems) {
  struct Case {
    const char* what;
    int start_menu, start_item;
    std::vector<KeyCode> keys;
    int menu, item;
  };
  // Each row gives the starting menu and item, the keys, and the menu and item expected at the
  // end. In the home case, down and left go from 2,0 through 2,1 to 1,0; down gives 1,1, and home
  // then resets both menu and item to 0,0.
  const std::vector<Case> cases = {
      {"enter takes the highlighted item", 0, 0, {key::enter}, 0, 0},
      {"reopens where it was left", 1, 1, {key::enter}, 1, 1},
      {"left on the first opens the last", 0, 1, {key::left, key::enter}, 2, 0},
      {"right on the last opens the first", 2, 1, {key::right, key::enter}, 0, 0},
      {"right opens the next at its first item", 0, 2, {key::right, key::enter}, 1, 0},
      {"home opens the first with its first item", 2, 0,
       {key::down, key::left, key::down, key::home, key::enter}, 0, 0},
      {"down past the last wraps to the first", 0, 0,
       {key::down, key::down, key::down, key::enter}, 0, 0},
      {"up from the first wraps to the last", 0, 0, {key::up, key::enter}, 0, 2},
      {"a hot letter chooses at once", 0, 0, {'h'}, 0, 2},
      {"hot letters of the open menu only", 1, 0, {'O', 'S'}, 1, 1},
      {"esc and alt-x do nothing", 0, 0, {key::esc, key::alt_x, key::down, key::enter}, 0, 1},
  };
  for (const Case& c : cases) {
    menu.current_menu = c.start_menu;
    menu.current_item = c.start_item;
    for (KeyCode k : c.keys) front.press(k);
    EXPECT_EQ(run_main_menu(s, menu), 0) << c.what;
    EXPECT_EQ(menu.current_menu, c.menu) << c.what;
    EXPECT_EQ(menu.current_item, c.item) << c.what;
    // A key left in the script would mean the menu closed too early, and it would also be read by
    // the next case.
    EXPECT_TRUE(front.script_done()) << c.what;
  }
}

TEST_F(MenuTest, AFunctionKeyLeavesWithTheMenuAndItemKept) {
  for (KeyCode fk : {key::f5, key::f9, key::shift_f5, key::shift_f8}) {
    menu.current_menu = 0;
    menu.current_item = 0;
    // Right opens menu 1 at item 0 and down moves to item 1. The function key must leave that
    // place alone, while its own code is returned instead of 0.
    EXPECT_EQ(run({key::right, key::down, fk}), fk);
    EXPECT_EQ(menu.current_menu, 1);
    EXPECT_EQ(menu.current_item, 1);
  }
  // Not main-menu keys: F1 shows help through its hook, F10 is ignored.
  menu.current_menu = 0;
  menu.current_item = 0;
  EXPECT_EQ(run({key::f10, key::f1, key::enter}), 0);
}

TEST_F(MenuTest, TheDropDownAndTheTitleHighlight) {
  const std::string bar_before = row_attrs(pc.video, 0);
  const int window_before = current_window(s);
  // Topic 7 stands for whatever was set before. The menu replaces it with its own topic while open
  // and must put it back on leaving.
  set_help_topic(s, 7);
  // A check runs at its place in the script, so this one sees the menu as first opened, before the
  // down key. row_attrs gives two hex digits per cell, with the background first: "4F" is 15 on 4.
  front.check([](const VideoMemory& v) {
    // Title "Alpha" at column 4: cells 3..9 bright white on black.
    EXPECT_EQ(row_attrs(v, 0, 2, 9), "1F0F0F0F0F0F0F0F1F");
    // Frame from column 2 on row 1, 12 wide inside, 3 items + 2 blank rows.
    EXPECT_EQ(row_bytes(v, 1, 2, 14), "\xC9" + std::string(12, '\xCD') + "\xBB");
    EXPECT_EQ(row_attrs(v, 1, 2, 1), "0E");
    EXPECT_EQ(row_bytes(v, 2, 3, 12), std::string(12, ' '));
    EXPECT_EQ(row_bytes(v, 3, 3, 12), " One    <O> ");
    EXPECT_EQ(row_bytes(v, 5, 3, 12), " Three  <h> ");
    EXPECT_EQ(row_bytes(v, 6, 3, 12), std::string(12, ' '));
    EXPECT_EQ(row_bytes(v, 7, 2, 1), "\xC8");
    EXPECT_EQ(row_attrs(v, 3, 3, 12), "4F4F4F4F4F4F4F4F4F4F4F4F");
    EXPECT_EQ(row_attrs(v, 4, 4, 10), "07070707070707070707");
  });
  front.press(key::down);
  front.check([](const VideoMemory& v) {
    EXPECT_EQ(row_attrs(v, 3, 3, 2), "0707");
    EXPECT_EQ(row_attrs(v, 4, 3, 2), "4F4F");
  });
  front.press(key::right);
  // Captures the fixture because the help topic is kept in the UI state, not in video memory.
  front.check([this](const VideoMemory& v) {
    EXPECT_EQ(help_topic(s), main_menu_help_topic);
    EXPECT_EQ(row_attrs(v, 0, 3, 7), "1F1F1F1F1F1F1F");  // Alpha back to the bar colours
    EXPECT_EQ(row_attrs(v, 0, 29, 6), "0F0F0F0F0F0F");   // Beta highlighted
    EXPECT_EQ(row_bytes(v, 3, 3, 12), std::string(12, ' '));  // Alpha's drop-down gone
    EXPECT_EQ(row_bytes(v, 3, 29, 11), " First  <F>");
  });
  front.press(key::enter);
  EXPECT_EQ(run_main_menu(s, menu), 0);
  EXPECT_EQ(current_window(s), window_before);
  EXPECT_EQ(help_topic(s), 7);
  EXPECT_EQ(row_bytes(pc.video, 3, 29, 11), std::string(11, ' '));
  EXPECT_FALSE(pc.video.cursor_visible());
  // The bar is drawn again before comparing, so this shows that a redraw brings back the colours
  // of the whole row, whatever the run left there.
  draw_menu_bar(s, menu);
  EXPECT_EQ(row_attrs(pc.video, 0), bar_before);
}

TEST_F(MenuTest, ADropDownNearTheRightEdgeIsShifted) {
  menu.current_menu = 2;
  front.check([](const VideoMemory& v) {
    // Items at column 67, frame from 65 to 78.
    EXPECT_EQ(row_bytes(v, 1, 65, 1), "\xC9");
    EXPECT_EQ(row_bytes(v, 1, 78, 1), "\xBB");
    EXPECT_EQ(row_bytes(v, 1, 79, 1), " ");
    EXPECT_EQ(row_bytes(v, 3, 67, 10), "Red    <R>");
    EXPECT_EQ(row_bytes(v, 0, 74, 5), "Gamma");
  });
  // The lower-case key matches the stored 'B', and the choice is Gamma's second item.
  EXPECT_EQ(run({'b'}), 0);
  EXPECT_EQ(menu.current_item, 1);
}

TEST_F(MenuTest, TheBarShowsEachTitleAtItsColumn) {
  // Alpha fills columns 4 to 8, so 21 blanks lead to Beta at 30; Beta ends at 33, and 40 blanks
  // lead to Gamma at 74. The blank in column 79 is not part of the text.
  EXPECT_EQ(row_text(pc.video, 0),
            "    Alpha" + std::string(21, ' ') + "Beta" + std::string(40, ' ') + "Gamma");
  EXPECT_EQ(row_attrs(pc.video, 0, 0, 1), "1F");
}

}  // namespace
}  // namespace orx
