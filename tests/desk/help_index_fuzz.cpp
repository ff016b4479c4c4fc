// libFuzzer target: any text as HELP.IDX.
//
// The text is cut into lines at each newline.  The index must lie within
// its documented range: a topic count of 0 (no index) with no offsets, or
// 1..32767 topics with count + 1 offsets, each a byte offset (>= 0) or -1
// where the file had none.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "desk/help.h"

namespace {

void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "help_index_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.emplace_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  const orx::HelpIndex index = orx::parse_help_index(lines);
  require(index.count >= 0 && index.count <= 32767, "topic count");
  require(index.offsets.size() == (index.count == 0 ? 0 : static_cast<std::size_t>(index.count) + 1),
          "offset count");
  for (const std::int32_t offset : index.offsets) require(offset >= -1, "negative offset");
  return 0;
}
