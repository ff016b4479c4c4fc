/*
 * Checks that a message box is sized and centred from its two lines, and that closing it restores
 * the screen and the window selected before. message_box returns that earlier window, and the
 * caller must hand it to close_message_box; message_box_wait does the whole round itself and
 * returns the key. The expected columns are worked out for an 80-column screen.
 */
#include "ui/message_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/pc.h"
#include "ui/state.h"
#include "ui/window.h"

namespace orx {
namespace {

struct MessageBoxTest : ::testing::Test {
  VirtualClock clock;
  HeadlessFrontEnd front{&clock};
  Pc pc{front, clock};
  UiState s{pc};

  void SetUp() override {
    init_display(s);
    open_base_window(s);
    // Something under the box, so that closing it must put it back.
    for (int r = 13; r <= 19; ++r) pc.video.put(r, 40, 'x', 0x1E);
  }
};

TEST_F(MessageBoxTest, TwoLinesOf10And30AreCentredInA32WideBox) {
  const std::vector<Cell> before = save_rect(s, 0, 0, 80, 25);
  // A second window is opened so that the box has something other than the base window to return
  // to.
  const int window = open_window(s, false, 5, 5, 10, 3, Border::none);
  const int previous = message_box(s, "0123456789", std::string(30, 'w'));
  EXPECT_EQ(previous, window);

  // The frame is 34 cells, 23 blank columns on each side.
  EXPECT_EQ(row_bytes(pc.video, 14, 23, 34), "\xDA" + std::string(32, '\xC4') + "\xBF");
  EXPECT_EQ(row_bytes(pc.video, 14, 22, 1), " ");
  EXPECT_EQ(row_bytes(pc.video, 14, 57, 1), " ");
  // The shorter line gets (32 - 10) / 2 = 11 blanks on both sides.
  EXPECT_EQ(row_bytes(pc.video, 15, 23, 34),
            "\xB3" + std::string(11, ' ') + "0123456789" + std::string(11, ' ') + "\xB3");
  EXPECT_EQ(row_bytes(pc.video, 16, 24, 32), std::string(32, ' '));
  EXPECT_EQ(row_bytes(pc.video, 17, 24, 32), " " + std::string(30, 'w') + " ");
  EXPECT_EQ(row_bytes(pc.video, 18, 23, 1), "\xC0");
  EXPECT_EQ(row_attrs(pc.video, 14, 23, 1), "0E");
  EXPECT_EQ(row_attrs(pc.video, 15, 35, 1), "0F");

  close_message_box(s, previous);
  EXPECT_EQ(current_window(s), window);
  close_window(s);
  select_window(s, s.windows.base_window);
  EXPECT_EQ(save_rect(s, 0, 0, 80, 25), before);
}

TEST_F(MessageBoxTest, AnOddLineGoesOneLeftOfCentreAndLongLinesAreCut) {
  const int previous = message_box(s, "abc", "abcdef");
  // e = 6: frame from 35; "abc" centred in 6 leaves the odd blank right.
  EXPECT_EQ(row_bytes(pc.video, 15, 35, 10), "\xB3 " " abc  " " \xB3");
  close_message_box(s, previous);

  // 90 characters are cut to 76, as 76 + 2 blanks + 2 frame cells fill the 80 columns.
  const int again = message_box(s, std::string(90, 'L'), "");
  EXPECT_EQ(row_bytes(pc.video, 14, 0, 1), "\xDA");
  EXPECT_EQ(row_bytes(pc.video, 14, 79, 1), "\xBF");
  EXPECT_EQ(row_bytes(pc.video, 15, 1, 78), " " + std::string(76, 'L') + " ");
  close_message_box(s, again);
}

TEST_F(MessageBoxTest, WaitShowsTwoLinesClosesAndReturnsTheKey) {
  s.screens.strings.assign(160, "");
  s.screens.strings[154] = "No graphics";
  s.screens.strings[157] = "Press any key";
  const int window = current_window(s);
  front.check([](const VideoMemory& v) {
    // "Press any key" has 13 characters, so the frame is 17 wide and starts at 31, with the text
    // at 33. "No graphics" has 11 and gets one blank on both sides.
    EXPECT_EQ(row_bytes(v, 15, 33, 13), " No graphics ");
    EXPECT_EQ(row_bytes(v, 17, 33, 13), "Press any key");
  });
  front.press('q');
  EXPECT_EQ(message_box_wait(s, 154, 157), 'Q');  // wait_key gives letters in upper case
  EXPECT_EQ(current_window(s), window);
  EXPECT_EQ(row_bytes(pc.video, 15, 33, 7), std::string(7, ' '));
  // The x from SetUp is back at column 40, where the text of the box stood.
  EXPECT_EQ(row_bytes(pc.video, 15, 40, 1), "x");

  // The same with texts that are no screen strings (a damaged file's own text).
  front.check([](const VideoMemory& v) { EXPECT_EQ(row_bytes(v, 15, 33, 13), " SYMBOL.DAT  "); })
      .press(key::esc);
  EXPECT_EQ(message_box_wait(s, "SYMBOL.DAT", "Press any key"), key::esc);
  EXPECT_EQ(current_window(s), window);
  EXPECT_EQ(row_bytes(pc.video, 15, 40, 1), "x");
}

}  // namespace
}  // namespace orx
