#include "ui/pick_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/pc.h"
#include "ui/state.h"
#include "ui/window.h"

namespace orx {
namespace {

struct PickListTest : ::testing::Test {
  VirtualClock clock;
  HeadlessFrontEnd front{&clock};
  Pc pc{front, clock};
  UiState s{pc};
  PickListSpec list{3, 4, "ON-LINE SERVICE", {"DOW JONES", "COMPUSERVE", "WARNER"}};

  void SetUp() override {
    init_display(s);
    open_base_window(s);
  }
  // The screen row of item i (the frame is at list.row).
  int item_row(int i) const { return list.row + 1 + i; }
  // Is item i painted as the highlight (15 on 4)?
  bool lit(int i) const { return row_attrs(pc.video, item_row(i), list.column + 1, 1) == "4F"; }
};

TEST_F(PickListTest, DrawsTheFrameTitleAndItemsAndClosesOnEveryWayOut) {
  const std::vector<Cell> before = save_rect(s, 0, 0, 80, 25);
  bool checked = false;
  front.check([&](const VideoMemory& v) {
    // 17 wide: the title is the widest text.
    EXPECT_EQ(row_bytes(v, list.row, list.column, 1), "\xDA");
    EXPECT_NE(row_text(v, list.row).find("ON-LINE SERVICE"), std::string::npos);
    EXPECT_EQ(row_bytes(v, item_row(1), list.column + 2, 10), "COMPUSERVE");
    EXPECT_EQ(row_attrs(v, list.row, list.column, 1), "0E");
    checked = true;
  });
  for (KeyCode way_out : {key::esc, key::alt_x, key::enter}) {
    front.press(way_out);
    int choice = 1;
    EXPECT_EQ(pick_from_list(s, list, choice), way_out);
    EXPECT_EQ(choice, 1);
    EXPECT_EQ(save_rect(s, 0, 0, 80, 25), before);
    EXPECT_EQ(current_window(s), s.windows.base_window);
  }
  EXPECT_TRUE(checked);
}

TEST_F(PickListTest, CursorKeysWrapAndALetterFindsTheNextItemWithIt) {
  struct Case {
    std::vector<int> keys;
    int chosen;
  } cases[] = {
      {{key::up}, 2},                 // from the first up to the last
      {{key::end, key::down}, 0},     // from the last down to the first
      {{key::down, key::down}, 2},
      {{'w'}, 2},                     // typed in lower case
      {{'C', 'C'}, 1},                // the only C stays
      {{key::end, key::home}, 0},
      {{'Z'}, 0},                     // no item: the highlight stays
  };
  for (const Case& c : cases) {
    for (int k : c.keys) front.press(k);
    front.press(key::enter);
    int choice = 0;
    EXPECT_EQ(pick_from_list(s, list, choice), key::enter);
    EXPECT_EQ(choice, c.chosen) << "case with first key " << c.keys.front();
  }
}

TEST_F(PickListTest, TheHighlightStartsOnTheGivenItemAndNoItemsIsEsc) {
  front.check([&](const VideoMemory&) { EXPECT_TRUE(lit(2)); EXPECT_FALSE(lit(0)); });
  front.press(key::enter);
  int choice = 7;  // beyond the end: the last item
  EXPECT_EQ(pick_from_list(s, list, choice), key::enter);
  EXPECT_EQ(choice, 2);

  PickListSpec empty;
  int none = 0;
  EXPECT_EQ(pick_from_list(s, empty, none), key::esc);
}

}  // namespace
}  // namespace orx
