#include "platform/pc.h"

#include <unistd.h>

#include <climits>
#include <csignal>

namespace orx {
namespace {
constexpr int tick_ms = 55;

std::string process_dir() {
  char buf[PATH_MAX];
  if (getcwd(buf, sizeof buf) == nullptr) return "/";
  return buf;
}
}  // namespace

Pc::Pc(FrontEnd& front, Clock& clock) : Pc(front, clock, process_dir()) {}

Pc::Pc(FrontEnd& front, Clock& clock, std::string start_dir)
    : start_dir_(std::move(start_dir)),
      vectors(start_dir_),
      devices(start_dir_),
      dos(devices, &faults, start_dir_),
      printers(devices, &faults),
      serial(devices, clock),
      front_(front),
      clock_(clock) {
  // Past a file-size limit (ulimit -f) a write must fail with EFBIG, which
  // the file layer reports as a full disk, rather than end the run in the
  // middle of a posting.  Every front-end, the headless one too, comes
  // through here.
  std::signal(SIGXFSZ, SIG_IGN);
  devices.load_dir(start_dir_);
  dos.reset();
  video.set_adapter(devices.adapter() == DisplayAdapter::Mono ? Adapter::monochrome
                                                               : Adapter::color);
  front_.set_graphics_output(devices.value("GRAPHICS"));
}

void Pc::present() {
  if (graphics.showing()) front_.present_graphics(graphics);
  else front_.present(video);
}

KeyEvent Pc::read_key() {
  present();
  while (keys_.empty()) {
    front_.poll_keys(keys_, tick_ms);
    if (!keys_.empty()) break;
    if (front_.input_ended()) throw InputEnded("no more keys");
    clock_.idle();
  }
  const KeyEvent ev = keys_.front();
  keys_.pop_front();
  return ev;
}

bool Pc::key_waiting() {
  present();
  if (keys_.empty()) front_.poll_keys(keys_, 0);
  if (keys_.empty()) {
    clock_.idle();
    return false;
  }
  return true;
}

void Pc::flush_keys() {
  front_.discard_typeahead();
  keys_.clear();
}

void Pc::idle() {
  present();
  front_.poll_keys(keys_, keys_.empty() ? tick_ms : 0);
  clock_.idle();
}

}  // namespace orx

namespace orx {

bool Pc::key_ready() {
  front_.present(video);
  if (keys_.empty()) front_.poll_keys(keys_, 0);
  return !keys_.empty();
}

void Pc::idle_line() {
  front_.present(video);
  if (keys_.empty()) front_.poll_keys(keys_, 0);
  // The line and the keyboard are waited on together, for at most a tick;
  // with nothing to wait on there (an in-process line, a line that has
  // delivered all it may this tick), the keyboard alone is.
  if (keys_.empty()) {
    const int waited = serial.wait_input(tick_ms, front_.wait_fds());
    front_.poll_keys(keys_, waited < 0 ? tick_ms : 0);
  }
  clock_.idle();
}

}  // namespace orx
