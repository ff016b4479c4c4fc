// data/type.inf, the template of every new portfolio's security types:
// line i is the 80 bytes of TypeRecord i, so an editor that trims trailing
// blanks, adds CR or drops a line breaks every portfolio made afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

std::string source_dir() {
  const char* s = std::getenv("ORX_SOURCE_DIR");
  return s ? s : ORX_SOURCE_DIR_DEFAULT;
}

std::vector<std::string> type_inf_lines() {
  std::ifstream in(source_dir() + "/data/type.inf", std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) {
      lines.push_back(text.substr(pos));
      break;
    }
    lines.push_back(text.substr(pos, nl - pos));
    pos = nl + 1;
  }
  return lines;
}

TEST(TypeInf, ThirtySixLinesOfEightyBytesWithLfEnds) {
  const auto lines = type_inf_lines();
  ASSERT_EQ(lines.size(), 36u);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].size(), 80u) << "line " << i + 1;
    EXPECT_EQ(lines[i].find('\r'), std::string::npos) << "line " << i + 1;
    EXPECT_EQ(lines[i].find('\t'), std::string::npos) << "line " << i + 1;
  }
}

// Entries 0 to 5 are reserved and blank; 6 to 35 are the type grid (six
// rows of five), holding the twenty known codes once each with a
// description and YES; every number slot and reserved byte is blank.
TEST(TypeInf, GridHoldsTheTwentyCodesOnce) {
  const auto lines = type_inf_lines();
  ASSERT_EQ(lines.size(), 36u);
  const std::set<std::string> known = {"S ", "SP", "SC", "SU", "SW", "B ", "BC",
                                       "BU", "BM", "O ", "OI", "M ", "MC", "MU",
                                       "ML", "MB", "FC", "FF", "CM", "CD"};
  std::multiset<std::string> seen;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    ASSERT_EQ(l.size(), 80u);
    const std::string code = l.substr(0, 2);
    EXPECT_EQ(l.find_first_not_of(' ', 27), std::string::npos)
        << "line " << i + 1 << ": bytes 27 to 79 (totals and reserved) must be blank";
    if (code == "  ") {
      EXPECT_EQ(l, std::string(80, ' ')) << "line " << i + 1 << ": an unused entry is blank";
      continue;
    }
    EXPECT_GE(i, 6u) << "entries 0 to 5 are reserved";
    EXPECT_TRUE(known.count(code)) << "line " << i + 1 << ": unknown code " << code;
    EXPECT_NE(l[2], ' ') << "line " << i + 1 << ": description";
    EXPECT_EQ(l.substr(24, 3), "YES") << "line " << i + 1;
    seen.insert(code);
  }
  EXPECT_EQ(seen, std::multiset<std::string>(known.begin(), known.end()));
}

}  // namespace
