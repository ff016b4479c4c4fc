// One frame of a full 640x350 sixteen-colour picture converted and sent to
// the terminal in each protocol (none: its texts alone; symbols: the texts
// and the drawing in symbols; sixel; kitty: PNG; iTerm2), beside a text
// frame in which every cell changed.  The front-end draws on a
// pseudo-terminal; bytes_per_frame is what came out of the other side per
// redraw, the time is the conversion and the write.  A redraw that leaves
// the picture as it was sends nothing (kitty_unchanged).
#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>
#include <string>
#include <thread>

#include "platform/font.h"
#include "platform/graphics.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "tests/platform/pty_fixture.h"

namespace orx {
namespace {

std::unique_ptr<TerminalFrontEnd> open_on(Pty& pty, std::string& why) {
  ::setenv("LC_ALL", "C.UTF-8", 1);
  TerminalSetup setup;
  setup.in_fd = pty.slave;
  setup.out = pty.out;
  setup.term = "xterm-256color";
  setup.handle_signals = false;
  setup.min_frame_ms = 0;
  return TerminalFrontEnd::open(setup, why);
}

// A busy chart-like picture: bars in every colour, a grid, pie slices, text.
void draw_chart(GraphicsAdapter& g) {
  g.set_mode(2, true);
  for (int x = 0; x < 640; x += 40) g.line(x, 20, x, 349, 8);
  for (int y = 20; y < 350; y += 30) g.line(0, y, 639, y, 8);
  for (int i = 0; i < 16; ++i) g.fill_rect(20 + i * 24, 340 - i * 18, 38 + i * 24, 340, i, solid_pattern);
  const FillPattern hatch = {0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11};
  for (int i = 0; i < 6; ++i) g.pie_slice(520, 120, 90, 70, i * 60, i * 60 + 60, 9 + i, &hatch);
  g.text(8, 2, "Portfolio: DEMO                                       Graphs/Charts", rom_font_8x14(), 15);
}

// Each redraw changes a pixel (the picture goes out whole) or, unchanged,
// writes a pixel with what it held, as a window put back or a field
// written again does: then nothing goes out.
void BM_PictureFrame(benchmark::State& state, const char* protocol, bool changed) {
  Pty pty(25, 80);
  std::string why;
  auto term = open_on(pty, why);
  if (!term) {
    state.SkipWithError(why.c_str());
    return;
  }
  term->set_graphics_output(protocol);
  GraphicsAdapter g;
  draw_chart(g);
  std::deque<KeyEvent> keys;
  term->present_graphics(g);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  pty.take();
  std::size_t sent = 0;
  int frame = 0;
  for (auto _ : state) {
    g.put_pixel(600, 340, changed ? frame++ % 16 : g.pixel(600, 340));
    term->present_graphics(g);
    term->poll_keys(keys, 0);
    sent += pty.take().size();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  sent += pty.take().size();
  state.counters["bytes_per_frame"] =
      benchmark::Counter(static_cast<double>(sent) / static_cast<double>(state.iterations()));
}

void BM_TextFrameEveryCell(benchmark::State& state) {
  Pty pty(25, 80);
  std::string why;
  auto term = open_on(pty, why);
  if (!term) {
    state.SkipWithError(why.c_str());
    return;
  }
  VideoMemory v;
  std::deque<KeyEvent> keys;
  term->present(v);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  pty.take();
  std::size_t sent = 0;
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    for (int r = 0; r < VideoMemory::rows; ++r)
      for (int c = 0; c < VideoMemory::cols; ++c)
        v.put(r, c, static_cast<std::uint8_t>(frame % 2 ? 0xB1 : 0xC4), static_cast<std::uint8_t>(frame % 2 ? 0x1F : 0x4E));
    term->present(v);
    term->poll_keys(keys, 0);
    sent += pty.take().size();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  sent += pty.take().size();
  state.counters["bytes_per_frame"] =
      benchmark::Counter(static_cast<double>(sent) / static_cast<double>(state.iterations()));
}

BENCHMARK_CAPTURE(BM_PictureFrame, none, "none", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PictureFrame, symbols, "symbols", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PictureFrame, sixel, "sixel", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PictureFrame, kitty, "kitty", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PictureFrame, iterm2, "iterm2", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PictureFrame, kitty_unchanged, "kitty", false)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextFrameEveryCell)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orx

BENCHMARK_MAIN();
