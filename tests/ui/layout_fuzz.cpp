// libFuzzer target: screen layouts and screen.inf lines from any bytes.
// The first byte places the window the layout is drawn into.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/pc.h"
#include "ui/screen.h"
#include "ui/state.h"
#include "ui/window.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orx;
  // The window placement below reads data[0], so an empty input has to leave first.
  if (size == 0) return 0;
  VirtualClock clock;
  HeadlessFrontEnd front(&clock);
  Pc pc(front, clock);
  UiState s(pc);
  const int place = data[0];
  // The byte gives a start of -2..27 and -2..29 and a size of 0..89 by 0..27, so windows partly
  // off the screen and windows of zero size occur; byte 200 gives 18, 23, 20 and 4.
  open_window(s, true, place % 30 - 2, place / 8 - 2, place % 90, place % 28, Border::single_line);
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  draw_layout(s, text);

  std::vector<std::string> lines;
  std::string line;
  for (const char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  // Text after the last newline counts as a line even when it is empty: "a\n" gives "a" and "".
  lines.push_back(line);
  if (auto parsed = parse_screen_strings(lines); parsed && parsed->strings.size() < 1000) {
    s.screens = *parsed;
    for (int n = 0; n < static_cast<int>(s.screens.strings.size()); ++n) draw_screen(s, n);
  }
  close_window(s);
  return 0;
}
