// Start-up time: from exec of the program to its title screen on the
// terminal, on a fresh copy of the shipped data.  The program runs on a
// pseudo-terminal; the clock stops when the title's text has arrived.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Reads from fd until `needle` arrives or the time-out passes.
bool wait_for(int fd, const std::string& needle, int timeout_ms) {
  std::string got;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    char buf[4096];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    got.append(buf, static_cast<std::size_t>(n));
    if (got.find(needle) != std::string::npos) return true;
  }
  return false;
}

void BM_StartupToTitleScreen(benchmark::State& state) {
  const fs::path data = fs::path(ORX_SOURCE_DIR) / "data";
  const fs::path binary = fs::path(ORX_BINARY_DIR) / "ormelux";
  std::string tmpl = (fs::temp_directory_path() / "orx-bench-XXXXXX").string();
  const fs::path dir = ::mkdtemp(tmpl.data());
  fs::copy(data, dir, fs::copy_options::recursive);

  for (auto _ : state) {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    int master = -1;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, &ws);
    if (pid == 0) {
      if (::chdir(dir.c_str()) != 0) ::_exit(127);
      ::setenv("TERM", "xterm-256color", 1);
      ::setenv("LC_ALL", "C.UTF-8", 1);
      ::execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    const bool shown = wait_for(master, "INVESTMENT", 5000);
    const auto stop = std::chrono::steady_clock::now();
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    ::close(master);
    if (!shown) {
      state.SkipWithError("the title screen did not appear");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_StartupToTitleScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
