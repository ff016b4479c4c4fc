/*
 * Runs scripted keys, pauses and screen checks through the headless front-end and checks what a
 * program reading keys sees. Front-end and Pc share one virtual clock, so waiting moves that clock
 * and takes no real time.
 */
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/pc.h"

namespace orx {
namespace {

TEST(Headless, KeysComeInScriptOrderAndAnEmptyScriptEndsInput) {
  VirtualClock clock;
  HeadlessFrontEnd front(&clock);
  Pc pc(front, clock);
  // A negative code arrives as an extended key: ascii 0 and 59 here.
  front.type("a").press(-69);
  EXPECT_EQ(pc.read_key(), (KeyEvent{'a', 0}));
  EXPECT_EQ(pc.read_key(), (KeyEvent{0, 59}));
  EXPECT_THROW(pc.read_key(), InputEnded);
}

TEST(Headless, APauseCostsVirtualTimeOnly) {
  VirtualClock clock;
  HeadlessFrontEnd front(&clock);
  Pc pc(front, clock);
  front.pause_ticks(182).press(13);  // ten seconds
  const auto before = clock.elapsed_ticks();
  EXPECT_EQ(pc.read_key(), (KeyEvent{13, 0}));
  EXPECT_GE(clock.elapsed_ticks() - before, 182u);
  EXPECT_LE(clock.elapsed_ticks() - before, 184u);
}

TEST(Headless, ACheckSeesTheScreenTheSystemShowedWhileWaiting) {
  VirtualClock clock;
  HeadlessFrontEnd front(&clock);
  Pc pc(front, clock);
  std::string seen;
  // The check runs while read_key waits. The key after it lets that call return.
  front.check([&](const VideoMemory& v) { seen = row_text(v, 3); }).press(27);
  pc.video.put(3, 0, 'X', 0x07);
  pc.read_key();
  EXPECT_EQ(seen, "X");
}

TEST(VirtualClockTest, DateRollsOverAtMidnight) {
  // Three seconds after 23:59:59 is 00:00:02.
  VirtualClock clock({1987, 12, 31, 4}, {23, 59, 59, 0});
  clock.advance_seconds(3);
  EXPECT_EQ(clock.date().year, 1988);
  EXPECT_EQ(clock.date().month, 1);
  EXPECT_EQ(clock.date().day, 1);
  EXPECT_EQ(clock.date().weekday, 5);  // a Friday
  EXPECT_EQ(clock.time().second, 2);
}

}  // namespace
}  // namespace orx
