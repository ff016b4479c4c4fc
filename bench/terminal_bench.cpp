// What the terminal front-end sends to the terminal per frame: a frame
// that changes one cell against one that changes every cell.  The
// front-end draws on a pseudo-terminal; the counter bytes_per_update is
// what came out of the other side, divided by the frames.
#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>
#include <string>
#include <thread>

#include "platform/terminal.h"
#include "platform/video.h"
#include "tests/platform/pty_fixture.h"

namespace orx {
namespace {

// Runs `change` before each frame and reports the bytes sent per frame.
template <typename Change>
void frames(benchmark::State& state, Change change) {
  ::setenv("LC_ALL", "C.UTF-8", 1);
  Pty pty(25, 80);
  TerminalSetup setup;
  setup.in_fd = pty.slave;
  setup.out = pty.out;
  setup.term = "xterm-256color";
  setup.handle_signals = false;
  setup.min_frame_ms = 0;
  std::string why;
  auto term = TerminalFrontEnd::open(setup, why);
  if (!term) {
    state.SkipWithError(why.c_str());
    return;
  }
  VideoMemory video;
  for (int r = 0; r < VideoMemory::rows; ++r)
    for (int c = 0; c < VideoMemory::cols; ++c)
      video.put(r, c, static_cast<std::uint8_t>('A' + (r + c) % 26), 0x17);
  std::deque<KeyEvent> keys;
  term->present(video);
  term->poll_keys(keys, 0);
  // Let the first frame out before counting.
  pty.wait_for("Z");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  pty.take();

  std::size_t sent = 0;
  int frame = 0;
  for (auto _ : state) {
    change(video, frame++);
    term->present(video);
    term->poll_keys(keys, 0);
    sent += pty.take().size();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  sent += pty.take().size();
  state.counters["bytes_per_update"] =
      benchmark::Counter(static_cast<double>(sent) / static_cast<double>(state.iterations()));
}

void BM_OneCellChanged(benchmark::State& state) {
  frames(state, [](VideoMemory& v, int frame) {
    v.put(12, 40, static_cast<std::uint8_t>('0' + frame % 10), 0x1E);
  });
}

void BM_EveryCellChanged(benchmark::State& state) {
  frames(state, [](VideoMemory& v, int frame) {
    for (int r = 0; r < VideoMemory::rows; ++r)
      for (int c = 0; c < VideoMemory::cols; ++c)
        v.put(r, c, static_cast<std::uint8_t>(frame % 2 ? 0xB1 : 0xC4),
              static_cast<std::uint8_t>(frame % 2 ? 0x1F : 0x4E));
  });
}

void BM_NothingChanged(benchmark::State& state) {
  frames(state, [](VideoMemory&, int) {});
}

BENCHMARK(BM_OneCellChanged)->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EveryCellChanged)->Iterations(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NothingChanged)->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orx

BENCHMARK_MAIN();
