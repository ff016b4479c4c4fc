// The help index, the shipped help file and the help viewer.
#include "desk/help.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "desk_fixture.h"
#include "ui/help_topics.h"
#include "ui/keys.h"
#include "ui/state.h"

namespace orx {
namespace {

using test::DeskTest;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto end = text.find('\n', pos);
    out.push_back(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return out;
}

TEST(HelpIndex, ParsesCountAndAtMostCountPlusOneOffsets) {
  struct Case {
    std::vector<std::string> lines;
    int count;
    std::vector<std::int32_t> offsets;
  };
  const std::vector<Case> cases = {
      {{"2", "0", "10", "25", "99"}, 2, {0, 10, 25}},  // the extra line is ignored
      {{"3", "0", "7"}, 3, {0, 7, -1, -1}},             // short: the rest stay unset
      {{" 1", "  5"}, 1, {5, -1}},
      // No byte offset: negative, or too large for 32 bits (never cut to a wrong place).
      {{"3", "-5", "2147483647", "2147483648", "238679615650"}, 3, {-1, 2147483647, -1, -1}},
      {{"0", "0"}, 0, {}},
      {{"x"}, 0, {}},
      {{}, 0, {}},
  };
  for (const Case& c : cases) {
    const HelpIndex index = parse_help_index(c.lines);
    EXPECT_EQ(index.count, c.count) << c.lines.size();
    EXPECT_EQ(index.offsets, c.offsets) << c.lines.size();
  }
}

// Every offset of the generated index starts its topic: topic 0 at the
// start, every other one just after a "~" line; topics 0 to 72 are there
// and each ends before a "~" line.
TEST(ShippedHelp, IndexMatchesTheText) {
  const char* src = std::getenv("ORX_SOURCE_DIR");
  const std::string root = src ? src : ORX_SOURCE_DIR_DEFAULT;
  const std::string text = slurp(root + "/data/HELP.INF");
  ASSERT_FALSE(text.empty());
  const HelpIndex index = parse_help_index(split_lines(slurp(ORX_HELP_IDX)));
  ASSERT_EQ(index.count, 73);
  for (int t = 0; t < index.count; ++t) {
    const std::int32_t at = index.offsets[static_cast<std::size_t>(t)];
    const std::int32_t next = index.offsets[static_cast<std::size_t>(t) + 1];
    ASSERT_GE(at, 0) << t;
    ASSERT_LT(at, next) << t;
    if (t == 0) {
      EXPECT_EQ(at, 0);
    } else {
      ASSERT_EQ(text[static_cast<std::size_t>(at) - 1], '\n') << t;
      const auto line_start = text.rfind('\n', static_cast<std::size_t>(at) - 2);
      const auto prev = line_start == std::string::npos ? 0 : line_start + 1;
      EXPECT_EQ(text[prev], '~') << "topic " << t << " does not follow a ~ line";
    }
    // The topic's own lines hold no "~" line; the one that ends it does.
    const std::string body = text.substr(static_cast<std::size_t>(at),
                                         static_cast<std::size_t>(next - at));
    const auto lines = split_lines(body);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().substr(0, 1), "~") << t;
    EXPECT_GE(lines.size(), 2u) << "topic " << t << " has no text";
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
      EXPECT_NE(lines[i].substr(0, 1), "~") << t;
      EXPECT_LE(lines[i].size(), 76u) << "topic " << t << " line " << i;
    }
  }
  EXPECT_EQ(index.offsets.back(), static_cast<std::int32_t>(text.size()));
}

// Topic 0 two lines, 1 one short line, 2 nothing (a "~" at its offset),
// 3 twenty-five lines.
class HelpViewerTest : public DeskTest {
 protected:
  HelpViewerTest() {
    std::string long_topic;
    for (int i = 0; i < 25; ++i) long_topic += "long line " + std::to_string(i) + "\n";
    const std::vector<std::string> topics = {"System options\nsecond line\n", "Short\n", "",
                                             long_topic};
    std::string text;
    std::string idx = std::to_string(topics.size()) + "\n";
    for (const std::string& body : topics) {
      idx += std::to_string(text.size()) + "\n";
      text += body + "~\n";
    }
    idx += std::to_string(text.size()) + "\n";
    write("HELP.INF", text);
    write("HELP.IDX", idx);
    EXPECT_EQ(load_help_index(*s), 0);
    install_desk_hooks(*s);
  }
  // Interior of the help window (frame at row 2, column 1).
  std::string line(int row) const { return at(3 + row, 2, 30); }
};

TEST_F(HelpViewerTest, PagesDownToTheNextTopicAndUpStopsAtTopicZero) {
  set_help_topic(*s, 0);
  std::vector<std::string> seen;
  auto look = [&](const VideoMemory&) { seen.push_back(line(0)); };
  front.press(key::up).check(look)              // Up on topic 0: stays
      .press(key::down).press(key::down).check(look)   // on its last (padded) line
      .press(key::down).check(look)               // into topic 1
      .press(key::up).check(look)                 // back to topic 0
      .press(key::esc);
  show_help(*s, help_topic(*s));
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], " System options               ");
  EXPECT_EQ(seen[1], " System options               ");
  EXPECT_EQ(seen[2], " Short                        ");
  EXPECT_EQ(seen[3], " System options               ");
  EXPECT_EQ(help_topic(*s), 0);
}

TEST_F(HelpViewerTest, ClosingAfterPagingLeavesTheScreensTopic) {
  push_help_topic(*s, 0);
  front.press(key::down).press(key::down).press(key::down).press(key::esc);
  show_help(*s, help_topic(*s));
  EXPECT_EQ(help_topic(*s), 0);
  EXPECT_FALSE(s->keys.busy.help);
  EXPECT_EQ(screen_text(pc->video).find("Short"), std::string::npos);  // closed
}

TEST_F(HelpViewerTest, WindowSizesFollowTheTopic) {
  struct Case {
    int topic;
    int height;
    int width;
  };
  for (const Case& c : {Case{1, 3, 30}, Case{2, 3, 30}, Case{3, 19, 30}, Case{9, 3, 30}}) {
    std::vector<std::string> lines;
    int height = 0;
    int width = 0;
    // Topic 9 is outside the index: the viewer falls back to 0, the loader
    // itself refuses.
    const int r = load_help_text(*s, lines, c.topic, help_max_lines, height, width);
    if (c.topic == 9) {
      EXPECT_EQ(r, -1);
      continue;
    }
    ASSERT_EQ(r, 0) << c.topic;
    EXPECT_EQ(height, c.height) << c.topic;
    EXPECT_EQ(width, c.width) << c.topic;
  }
  // The one-line topic: a window 3 high, the line and two empty lines,
  // fitted 30 wide but widened to show the key line whole; the frame names
  // the file and counts lines.
  std::string frame, row0, row1, bottom;
  front.check([&](const VideoMemory&) {
         frame = at(2, 1, 55);
         row0 = line(0);
         row1 = line(1);
         bottom = at(6, 1, 55);
       })
      .press(key::esc);
  show_help(*s, 1);
  EXPECT_EQ(frame.substr(0, 24), "\xC9  HELP INFO  [HELP.INF]");
  EXPECT_EQ(frame.substr(43, 9), " Line:1  ");
  EXPECT_EQ(row0, " Short" + std::string(24, ' '));
  EXPECT_EQ(row1, std::string(30, ' '));
  EXPECT_EQ(bottom, "\xC8<Esc> EXIT  <F3> RESIZE  <HOME/END/PgUp/PgDn> SCROLL\xCD\xBC");
}

TEST_F(HelpViewerTest, TopicOutsideTheIndexShowsTopicZero) {
  std::string row0;
  front.check([&](const VideoMemory&) { row0 = line(0); }).press(key::esc);
  show_help(*s, 40);
  EXPECT_EQ(row0, " System options               ");
}

TEST_F(HelpViewerTest, HelpClosedInsideTheMemoPadLeavesThePadBlocked) {
  // Help over the memo pad uses the pad's flag too; closing it must give
  // the flag back set, or ALT-M would open a second pad over the first.
  std::string with_help;
  bool pad_busy = false;
  bool help_busy = true;
  int windows = 0;
  front.press(key::alt_m)
      .press(key::f1)
      .check([&](const VideoMemory& v) { with_help = screen_text(v); })
      .press(key::esc)  // help closes; the pad is still open
      .check([&](const VideoMemory&) {
        pad_busy = s->keys.busy.memo_pad;
        help_busy = s->keys.busy.help;
      })
      .press(key::alt_m)  // inside the pad: nothing
      .check([&](const VideoMemory&) {
        windows = static_cast<int>(std::count(s->windows.in_use.begin(), s->windows.in_use.end(),
                                              WindowTable::used_entry));
      })
      .press(key::esc);
  EXPECT_EQ(read_key_code(*s), key::alt_m);
  EXPECT_NE(with_help.find("HELP INFO"), std::string::npos) << with_help;
  EXPECT_TRUE(pad_busy);
  EXPECT_FALSE(help_busy);
  EXPECT_EQ(windows, 2);  // the base window and the one memo pad
  EXPECT_FALSE(s->keys.busy.memo_pad);
}

TEST_F(HelpViewerTest, HotKeysInsideHelp) {
  // F1 opens help; inside it F1 and ALT-M do nothing, ALT-V only beeps.
  set_help_topic(*s, 1);
  int windows_inside = 0;
  front.press(key::f1)
      .press(key::f1)
      .press(key::alt_m)
      .press(key::alt_v)
      .check([&](const VideoMemory&) {
        windows_inside = static_cast<int>(std::count(s->windows.in_use.begin(),
                                                     s->windows.in_use.end(),
                                                     WindowTable::used_entry));
      })
      .press(key::esc);
  EXPECT_EQ(read_key_code(*s), key::f1);
  EXPECT_EQ(windows_inside, 2);  // the base window and help
  EXPECT_EQ(pc->beeps(), 1);
  EXPECT_FALSE(s->keys.busy.help);
  EXPECT_FALSE(s->keys.busy.memo_pad);
  EXPECT_EQ(help_topic(*s), 1);
}

TEST_F(HelpViewerTest, WithoutAnIndexNothingShows) {
  System fresh(*pc);
  std::remove((dir + "/HELP.IDX").c_str());
  EXPECT_EQ(load_help_index(fresh), -1);
  EXPECT_EQ(fresh.desk.help_index.count, 0);
  show_help(fresh, 0);  // no key is read: the script is empty
  EXPECT_TRUE(front.script_done());
}

}  // namespace
}  // namespace orx
