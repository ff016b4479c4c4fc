// The report tests' System: the master-record screens' fixture (the shipped
// screen strings, the lists loaded as at start-up) with helpers that write
// option-list files into the data directory.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "portfolio/screens_fixture.h"
#include "reports/option_list.h"

namespace orx::test {

// One option line: row, column, code, value digit, first line of its group,
// lines in the group, tick, text.
inline std::string option_line(int row, int col, char code, char value, int first, int size,
                               bool ticked, const std::string& text) {
  char head[16];
  std::snprintf(head, sizeof head, "%2d%2d%c%c%2d%2d%c", row, col, code, value, first, size,
                ticked ? '*' : ' ');
  return head + text;
}

// A whole file: the header of the line count, width and height, then the lines.
inline std::string option_file(int width, int height, const std::vector<std::string>& lines) {
  char head[32];
  std::snprintf(head, sizeof head, "%5d%5d%5d", static_cast<int>(lines.size()) + 1, width, height);
  std::string out = std::string(head) + "\n";
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

class ReportsTest : public ScreensTest {
 protected:
  // Each line of a file as text.
  std::vector<std::string> file_lines(const std::string& name) const {
    std::vector<std::string> out;
    std::string all = read(name), cur;
    for (char c : all) {
      if (c == '\n') {
        out.push_back(cur);
        cur.clear();
      } else {
        cur += c;
      }
    }
    return out;
  }
  // The tick column of each option line of a file: "* *  ".
  std::string ticks_of(const std::string& name) const {
    std::string out;
    const auto lines = file_lines(name);
    for (std::size_t i = 1; i < lines.size(); ++i) out += lines[i].size() > 10 ? lines[i][10] : '?';
    return out;
  }
  int run_window(const std::string& name) {
    return option_list_window(*s, report_file_name(*s, name)).key;
  }
  std::int16_t option(char code) const { return report_option(s->reports, code); }
};

}  // namespace orx::test
