// Packs the worksheet template description (tools/default_wks.txt) into
// default.wks: make_default_wks DESCRIPTION OUTPUT.  Refuses a description
// whose leading records are not 1524 bytes or whose closing records are not
// 12 bytes ending in the end-of-file record.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Writes the low byte first whatever the host's byte order, so 1524 (05F4 hex) goes out as F4 05.
// Bits above the low 16 are dropped.
void put16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

// A record is four bytes of header, the opcode and the content's length, and then the content. The
// header counts towards the sizes checked at the end of main.
void record(std::string& out, unsigned opcode, const std::string& content) {
  put16(out, opcode);
  put16(out, static_cast<unsigned>(content.size()));
  out += content;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_default_wks DESCRIPTION OUTPUT\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "make_default_wks: cannot read %s\n", argv[1]);
    return 1;
  }
  std::string leading, closing, line;
  // Points at the string that the next records are added to. It stays null until a "leading" or
  // "closing" line has chosen one.
  std::string* part = nullptr;
  int n = 0;
  unsigned last_opcode = 0;
  while (std::getline(in, line)) {
    ++n;
    std::istringstream words(line);
    std::string word;
    if (!(words >> word) || word[0] == '#') continue;
    if (word == "leading") {
      part = &leading;
      continue;
    }
    if (word == "closing") {
      part = &closing;
      continue;
    }
    if (!part) {
      std::fprintf(stderr, "%s:%d: a record before \"leading\"\n", argv[1], n);
      return 1;
    }
    unsigned opcode = 0;
    std::string hex;
    if (word == "record") {
      if (!(words >> hex)) break;
      opcode = static_cast<unsigned>(std::stoul(hex, nullptr, 16));
      std::string content;
      while (words >> hex) content += static_cast<char>(std::stoul(hex, nullptr, 16));
      record(*part, opcode, content);
    } else if (word == "header") {
      // A "header" line gives the opcode in hex but the size in decimal, and the content is that
      // many zero bytes.
      std::size_t size = 0;
      words >> hex >> size;
      opcode = static_cast<unsigned>(std::stoul(hex, nullptr, 16));
      record(*part, opcode, std::string(size, '\0'));
    } else if (word == "widths") {
      // Both ends are included and each column gets its own record of 4 + 3 = 7 bytes, so "widths
      // 0 3 9" adds four records, 28 bytes.
      unsigned first = 0, last = 0, width = 0;
      words >> first >> last >> width;
      opcode = 8;
      for (unsigned c = first; c <= last; ++c) {
        std::string content;
        put16(content, c);
        content += static_cast<char>(width);
        record(*part, opcode, content);
      }
    } else {
      std::fprintf(stderr, "%s:%d: unknown line \"%s\"\n", argv[1], n, word.c_str());
      return 1;
    }
    // Kept for the closing part alone, so that the check below sees the opcode of the file's final
    // record.
    if (part == &closing) last_opcode = opcode;
  }
  // Checked before the output is opened, so a refused description leaves an existing output file
  // as it was.
  if (leading.size() != 1524 || closing.size() != 12 || last_opcode != 1) {
    std::fprintf(stderr,
                 "make_default_wks: leading records %zu bytes (1524 wanted), closing %zu (12 "
                 "wanted, ending in the end-of-file record)\n",
                 leading.size(), closing.size());
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary);
  out << leading << closing;
  return out ? 0 : 1;
}
