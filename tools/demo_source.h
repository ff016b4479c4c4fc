// The readable source of the demo data set: the line format of demo/.
//
// A source file holds one record a line, its fields separated by '|' with
// the blanks around each field dropped.  Lines starting with '#' and blank
// lines are skipped.  Each record keeps its file name and line number so an
// error can point at it ("securities.txt:12: name longer than 25").
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orx::demo {

struct SourceRecord {
  std::string file;                 // the file's name as given
  int line = 0;                     // 1-based line number in the file
  std::vector<std::string> fields;  // trimmed; at least one
  // Field i, or "" when the line has fewer fields.
  const std::string& field(std::size_t i) const;
};

// Splits one text of a source file into records.  A CR before the line
// feed is dropped.
std::vector<SourceRecord> parse_source(std::string_view file, std::string_view text);

// Reads a source file whole.  0, -1 when it cannot be read; missing_ok
// makes an absent file an empty one (for the parts a set may leave out).
int read_source(const std::string& path, bool missing_ok, std::vector<SourceRecord>& out,
                std::string& error);

// "file:line: what"
std::string located(const SourceRecord& r, std::string_view what);

}  // namespace orx::demo
