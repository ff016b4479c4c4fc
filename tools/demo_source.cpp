// The line format of demo/ (see demo_source.h).
#include "tools/demo_source.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace orx::demo {

namespace {

// Returns a view into the caller's text, which must outlive it. Only spaces and tabs count as
// blanks.
std::string_view trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

// The static empty string gives a short line something to refer to after the call returns.
const std::string& SourceRecord::field(std::size_t i) const {
  static const std::string none;
  return i < fields.size() ? fields[i] : none;
}

std::vector<SourceRecord> parse_source(std::string_view file, std::string_view text) {
  std::vector<SourceRecord> out;
  int line_no = 0;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    // A last line without a line feed gives npos: the whole rest is the line, and removing it ends
    // the loop.
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    // Skipped lines are counted too, so the numbers in messages match the file.
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view body = trim(line);
    // Tested on the trimmed text, so an indented '#' also starts a comment; a '#' after other text
    // is data.
    if (body.empty() || body.front() == '#') continue;
    SourceRecord r;
    r.file = std::string(file);
    r.line = line_no;
    // "AB | 10 |" gives "AB", "10" and "": a closing bar adds an empty field.
    for (;;) {
      const std::size_t bar = line.find('|');
      r.fields.emplace_back(trim(line.substr(0, bar)));
      if (bar == std::string_view::npos) break;
      line.remove_prefix(bar + 1);
    }
    out.push_back(std::move(r));
  }
  return out;
}

int read_source(const std::string& path, bool missing_ok, std::vector<SourceRecord>& out,
                std::string& error) {
  out.clear();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    // errno must be read before another library call can change it.
    if (missing_ok && errno == ENOENT) return 0;
    error = path + ": " + std::strerror(errno);
    return -1;
  }
  std::string text;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  // fread returns 0 at the end and on an error alike; ferror tells them apart, and must be asked
  // before fclose.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) {
    error = path + ": read error";
    return -1;
  }
  const std::size_t slash = path.find_last_of('/');
  out = parse_source(slash == std::string::npos ? path : path.substr(slash + 1), text);
  return 0;
}

std::string located(const SourceRecord& r, std::string_view what) {
  return r.file + ":" + std::to_string(r.line) + ": " + std::string(what);
}

}  // namespace orx::demo
