// The line format of the demo sources.
#include "tools/demo_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orx::demo {
namespace {

using Fields = std::vector<std::string>;

TEST(DemoSource, SplitsTrimsAndSkipsComments) {
  const auto recs = parse_source("t.txt",
                                 "# a comment\n"
                                 "\n"
                                 "   \t \n"
                                 "GROW | Growth stocks |R| 12/31 |YES\n"
                                 "  # an indented comment\r\n"
                                 "A B|  inner  blanks kept  \r\n"
                                 "X||\n"
                                 "last line without newline");
  ASSERT_EQ(recs.size(), 4u);
  EXPECT_EQ(recs[0].fields, (Fields{"GROW", "Growth stocks", "R", "12/31", "YES"}));
  EXPECT_EQ(recs[0].line, 4);
  // Trimming also takes the carriage return of a CRLF ending, but leaves blanks inside a field.
  EXPECT_EQ(recs[1].fields, (Fields{"A B", "inner  blanks kept"}));
  EXPECT_EQ(recs[1].line, 6);
  // Two bars make three fields, so empty ones at the end are kept.
  EXPECT_EQ(recs[2].fields, (Fields{"X", "", ""}));
  EXPECT_EQ(recs[3].fields, (Fields{"last line without newline"}));
  EXPECT_EQ(recs[3].line, 8);
  // Index 7 is past the three fields and reads as empty, so callers can test an omitted field
  // without checking the count.
  EXPECT_EQ(recs[2].field(7), "");
  EXPECT_EQ(located(recs[1], "bad"), "t.txt:6: bad");
}

TEST(DemoSource, MissingFileIsAnErrorUnlessOptional) {
  // Starts with one record so that the emptiness check below shows the call clears old contents.
  std::vector<SourceRecord> out{SourceRecord{}};
  std::string error;
  EXPECT_EQ(read_source("/nonexistent/lots.txt", true, out, error), 0);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(read_source("/nonexistent/lots.txt", false, out, error), -1);
  EXPECT_NE(error.find("/nonexistent/lots.txt"), std::string::npos);
}

}  // namespace
}  // namespace orx::demo
