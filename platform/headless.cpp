/*
 * Plays a queued script against the system and counts the frames it is shown. Each poll works
 * through the queue from the front, running checks and waiting out pauses until it delivers one
 * key or finds the queue empty. Presenting keeps only a pointer to the video memory and its
 * version, so that memory must outlive later polls, and checks see its current content. The free
 * functions turn that memory into strings that tests can compare.
 */
#include "platform/headless.h"

#include <cstdio>

#include "platform/cp437.h"

namespace orx {

void HeadlessFrontEnd::present(const VideoMemory& video) {
  if (last_video_ == &video && last_version_ == video.version()) return;
  last_video_ = &video;
  last_version_ = video.version();
  ++frames_;
}

void HeadlessFrontEnd::present_graphics(const GraphicsAdapter& graphics) {
  if (last_graphics_ == &graphics && last_graphics_version_ == graphics.version()) return;
  last_graphics_ = &graphics;
  last_graphics_version_ = graphics.version();
  // Until text is presented again, checks therefore receive blank_.
  last_video_ = nullptr;  // the text screen is sent whole when it comes back
  ++graphics_frames_;
}

void HeadlessFrontEnd::poll_keys(std::deque<KeyEvent>& out, int /*timeout_ms*/) {
  while (!script_.empty()) {
    Item& item = script_.front();
    if (auto* ev = std::get_if<KeyEvent>(&item)) {
      out.push_back(*ev);
      script_.pop_front();
      return;  // one key per poll, as a typist would
    }
    if (auto* pause = std::get_if<Pause>(&item)) {
      const std::uint32_t now = clock_ ? clock_->ticks() : 0;
      if (!pause->started) {
        pause->started = true;
        pause->start = now;
      }
      // Adding a day before the modulo keeps the wait right when the tick count restarts at
      // midnight. Without a clock the pause ends at once.
      const std::uint32_t waited = (now + ticks_per_day - pause->start) % ticks_per_day;
      if (clock_ && waited < pause->ticks) return;
      script_.pop_front();
      continue;
    }
    // The check is copied and removed before it runs, so it may append to the script itself.
    Check fn = std::get<Check>(item);
    script_.pop_front();
    fn(last_video_ ? *last_video_ : blank_);
  }
  // Reached only by a poll that delivers no key, so input has not ended while the last key is
  // being handled.
  exhausted_ = true;
}

HeadlessFrontEnd& HeadlessFrontEnd::press(int key_code) { return press(key_event(key_code)); }

HeadlessFrontEnd& HeadlessFrontEnd::press(KeyEvent ev) {
  script_.emplace_back(ev);
  exhausted_ = false;
  return *this;
}

HeadlessFrontEnd& HeadlessFrontEnd::type(const std::string& text) {
  for (unsigned char c : text) press(KeyEvent{c, 0});
  return *this;
}

HeadlessFrontEnd& HeadlessFrontEnd::pause_ticks(std::uint32_t ticks) {
  script_.emplace_back(Pause{ticks});
  exhausted_ = false;
  return *this;
}

HeadlessFrontEnd& HeadlessFrontEnd::check(Check fn) {
  script_.emplace_back(std::move(fn));
  exhausted_ = false;
  return *this;
}

std::size_t HeadlessFrontEnd::keys_left() const {
  std::size_t n = 0;
  for (const Item& item : script_) n += std::holds_alternative<KeyEvent>(item) ? 1 : 0;
  return n;
}

std::string screen_text(const VideoMemory& video) {
  std::string out;
  for (int r = 0; r < VideoMemory::rows; ++r) {
    for (int c = 0; c < VideoMemory::cols; ++c)
      append_utf8(out, cp437_to_unicode(video.cell(r, c).ch));
    out += '\n';
  }
  return out;
}

std::string row_bytes(const VideoMemory& video, int row, int col, int count) {
  std::string out;
  // A range past the right edge is cut short: col 70 with count 20 gives 10 bytes.
  for (int c = col; c < col + count && c < VideoMemory::cols; ++c)
    out += static_cast<char>(video.cell(row, c).ch);
  return out;
}

std::string row_text(const VideoMemory& video, int row) {
  std::string bytes = row_bytes(video, row);
  while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
  return cp437_to_utf8(bytes);
}

std::string row_attrs(const VideoMemory& video, int row, int col, int count) {
  std::string out;
  char buf[3];
  for (int c = col; c < col + count && c < VideoMemory::cols; ++c) {
    std::snprintf(buf, sizeof buf, "%02X", video.cell(row, c).attr);
    out += buf;
  }
  return out;
}

}  // namespace orx
