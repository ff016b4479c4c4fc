// A pseudo-terminal for the terminal front-end's tests and benchmark: the
// front-end gets the slave side; a thread collects what it sends from the
// master side, and keys are typed into the master.
#pragma once

#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace orx {

class Pty {
 public:
  Pty(int rows, int cols) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    if (::openpty(&master, &slave, nullptr, nullptr, &ws) != 0) return;
    out = ::fdopen(::dup(slave), "w");
    reader_ = std::thread([this] { collect(); });
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;
  ~Pty() {
    hang_up();
    if (out) std::fclose(out);
    if (slave >= 0) ::close(slave);
  }

  // Types bytes as the user would.
  void type(std::string_view bytes) const {
    [[maybe_unused]] const ssize_t n = ::write(master, bytes.data(), bytes.size());
  }

  // Everything sent since the last take.
  std::string take() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(got_, std::string());
  }

  // Waits (up to 2 s) until the output holds `needle`; returns and clears
  // everything sent so far.
  std::string wait_for(std::string_view needle) {
    for (int i = 0; i < 400; ++i) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (got_.find(needle) != std::string::npos) return std::exchange(got_, std::string());
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return take();
  }

  // Closes the master side: the terminal has hung up.
  void hang_up() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (master >= 0) ::close(master);
    master = -1;
  }

  int master = -1;
  int slave = -1;
  std::FILE* out = nullptr;

 private:
  void collect() {
    char buf[4096];
    while (!stop_) {
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 10) <= 0 || !(p.revents & POLLIN)) continue;
      const ssize_t n = ::read(master, buf, sizeof buf);
      if (n <= 0) continue;
      std::lock_guard<std::mutex> lock(mutex_);
      got_.append(buf, static_cast<std::size_t>(n));
    }
  }

  std::thread reader_;
  std::mutex mutex_;
  std::string got_;
  std::atomic<bool> stop_{false};
};

}  // namespace orx
