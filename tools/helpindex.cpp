// Makes HELP.IDX from HELP.INF: where each help topic starts.
//
//   helpindex HELP.INF HELP.IDX
//
// A topic runs from its first line up to (not including) the next line
// whose first character is "~"; the next topic starts on the line after it.
// HELP.IDX holds the topic count n on its first line, then n + 1 byte
// offsets, one a line: the start of each topic and, last, the end of the
// file.  Text after the last "~" line counts as one more topic.
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: helpindex HELP.INF HELP.IDX\n");
    return 2;
  }
  std::FILE* in = std::fopen(argv[1], "rb");
  if (!in) {
    std::perror(argv[1]);
    return 1;
  }
  std::string text;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;) text.append(buf, n);
  std::fclose(in);

  std::vector<long> starts{0};
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    end = end == std::string::npos ? text.size() : end + 1;
    if (text[pos] == '~') starts.push_back(static_cast<long>(end));
    pos = end;
  }
  // The last start is where a topic would follow the last "~" line; it is
  // a topic only when text follows.
  const long size = static_cast<long>(text.size());
  if (starts.back() < size) starts.push_back(size);
  const std::size_t count = starts.size() - 1;

  std::FILE* out = std::fopen(argv[2], "wb");
  if (!out) {
    std::perror(argv[2]);
    return 1;
  }
  std::fprintf(out, "%zu\n", count);
  for (long s : starts) std::fprintf(out, "%ld\n", s);
  if (std::fclose(out) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
