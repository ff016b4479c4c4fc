// The serial ports: buffers, XON/XOFF and the device of each port.
#include "platform/serial.h"

#include <poll.h>

#include <algorithm>

#include "platform/clock.h"
#include "platform/devices.h"
#include "platform/serial_modem.h"
#include "platform/serial_tty.h"

namespace orx {

// Runs the two ports without a background thread: bytes move when a caller asks for something.
// pump does the moving: it sends waiting flow-control characters and then tx, takes from the
// device what the line speed allows, and sorts that into rx and the flow flags. A port must be
// opened before the transfer calls work, and closing it empties the buffers and drops a device
// made from DEVICES.DAT, so the next use makes a new one. wait_input lets a caller sleep between
// calls, judging by the pacing fields that pump keeps.
void DirectLine::exchange(std::string& out, std::string& in, std::size_t room) {
  if (!open_) return;
  if (!out.empty()) {
    far_.receive(out);
    out.clear();
  }
  if (room > 0) in += far_.transmit(clock_.ticks(), room);
}

SerialPorts::SerialPorts(const Devices& devices, Clock& clock) : devices_(devices), clock_(clock) {}

// Closing here gives each open device its close() call before the unique_ptr destroys it.
SerialPorts::~SerialPorts() {
  for (int i = 0; i < port_count; ++i) close(i);
}

SerialPorts::Port* SerialPorts::get(int port) {
  if (port < 0 || port >= port_count) return nullptr;
  return &ports_[static_cast<std::size_t>(port)];
}

void SerialPorts::attach(int port, std::unique_ptr<SerialDevice> device) {
  Port* p = get(port);
  if (p == nullptr) return;
  // The old device may be open, so it is closed before it is replaced. The new one stays closed
  // until open is called.
  close(port);
  p->device = std::move(device);
  p->attached = true;
}

SerialDevice* SerialPorts::device(int port) {
  Port* p = get(port);
  if (p == nullptr) return nullptr;
  if (!p->device) {
    const std::string v = devices_.value(port == 0 ? "COM1" : "COM2");
    // Just these two spellings and an empty value mean the modem; another one, such as "Modem", is
    // taken as a tty path.
    if (v.empty() || v == "modem" || v == "MODEM")
      p->device = std::make_unique<HayesModem>(clock_, tcp_dialer(devices_));
    else
      p->device = std::make_unique<TtyDevice>(v);
  }
  return p->device.get();
}

int SerialPorts::open(int port, int /*mode*/, int rx_size, int tx_size, long speed_bps, int parity,
                      int stop_bits, int data_bits, int dtr, int rts) {
  Port* p = get(port);
  // A port that is already open is refused and keeps its state. These refusals leave open_error as
  // it was; a failure of the device sets it.
  if (p == nullptr || p->open || rx_size < 16 || tx_size < 1) return -1;
  SerialDevice* d = device(port);
  SerialParams params;
  params.speed_bps = speed_bps;
  params.parity = parity;
  params.stop_bits = stop_bits;
  params.data_bits = data_bits;
  params.dtr = dtr != 0;
  params.rts = rts != 0;
  std::string why;
  if (!d->open(params, why)) {
    p->open_error = why.empty() ? "the device cannot be opened" : why;
    return -1;
  }
  p->open_error.clear();
  p->open = true;
  p->rx_size = static_cast<std::size_t>(rx_size);
  p->tx_size = static_cast<std::size_t>(tx_size);
  p->rx.clear();
  p->tx.clear();
  p->urgent.clear();
  p->flow = p->sent_xoff = p->held = false;
  // A speed of zero or less would never let the allowance grow, and nothing would be received.
  p->speed_bps = speed_bps > 0 ? speed_bps : 2400;
  p->paced_tick = clock_.ticks();
  p->allowance = 0;
  return 0;
}

void SerialPorts::pump(Port& p) {
  if (!p.open) return;
  // Flow-control characters go out even while the far end holds tx back; otherwise two sides that
  // had both sent XOFF could wait for each other for ever.
  std::string out = p.urgent;
  p.urgent.clear();
  if (!p.held) {
    out += p.tx;
    p.tx.clear();
  }
  // What the line can have carried since the last look (at most a burst
  // of one buffer's worth after a quiet spell).
  const std::uint32_t now = clock_.ticks();
  // The tick count starts again at midnight. Adding a day first keeps the unsigned subtraction
  // from wrapping: from 2 ticks before midnight to tick 3 gives 5.
  const std::uint32_t ticks = (now + ticks_per_day - p.paced_tick) % ticks_per_day;
  p.paced_tick = now;
  const double max_burst = 64;
  // Ten bits a byte and 18.2 ticks a second: at 2400 bps a tick is worth 240 / 18.2, about 13.2
  // bytes, so the cap of 64 is reached in the fifth quiet tick.
  p.allowance = std::min(max_burst, p.allowance + ticks * (static_cast<double>(p.speed_bps) / 10.0 / 18.2));
  std::size_t room = p.rx.size() < p.rx_size ? p.rx_size - p.rx.size() : 0;
  // The cast drops the fraction from room but not from allowance: of 13.2 bytes 13 may come now
  // and 0.2 counts towards the next tick.
  room = std::min(room, static_cast<std::size_t>(p.allowance));
  std::string in;
  p.device->exchange(out, in, room);
  // What the device could not take goes back to the front of the buffer.
  if (!out.empty()) p.tx.insert(0, out);
  p.allowance -= static_cast<double>(in.size());
  for (const char c : in) {
    // Flow characters are taken out of the data. A change of held acts from the next pump, as tx
    // has already been offered in this one.
    if (p.flow && c == p.xoff) {
      p.held = true;
    } else if (p.flow && c == p.xon) {
      p.held = false;
    } else if (p.rx.size() < p.rx_size) {
      p.rx.push_back(static_cast<std::uint8_t>(c));
    }
  }
  // The XOFF waits in urgent for the next pump. sent_xoff keeps it from being queued again while
  // rx stays high.
  if (p.flow && !p.sent_xoff && p.rx.size() >= p.high_mark) {
    p.urgent += p.xoff;
    p.sent_xoff = true;
  }
}

int SerialPorts::flush(int port, int which) {
  Port* p = get(port);
  if (p == nullptr || !p->open) return -1;
  if ((which & 1) != 0) p->rx.clear();
  if ((which & 2) != 0) p->tx.clear();
  return 0;
}

int SerialPorts::xon_on(int port, int low_pct, int high_pct, int xon_char, int xoff_char) {
  Port* p = get(port);
  if (p == nullptr || !p->open || low_pct < 0 || high_pct > 100 || low_pct >= high_pct) return -1;
  p->flow = true;
  // Whole-number percentages, rounded down: 75 percent of 1024 is 768. Low must be below high, so
  // that XOFF and XON do not alternate on every byte.
  p->low_mark = p->rx_size * static_cast<std::size_t>(low_pct) / 100;
  p->high_mark = p->rx_size * static_cast<std::size_t>(high_pct) / 100;
  p->xon = static_cast<char>(xon_char);
  p->xoff = static_cast<char>(xoff_char);
  return 0;
}

int SerialPorts::xon_off(int port) {
  Port* p = get(port);
  if (p == nullptr || !p->open) return -1;
  // A far end that was told to wait must be released before sent_xoff is cleared, or it would stay
  // silent.
  if (p->sent_xoff) p->urgent += p->xon;
  p->flow = p->sent_xoff = p->held = false;
  pump(*p);
  return 0;
}

int SerialPorts::put_byte(int port, int byte) {
  Port* p = get(port);
  if (p == nullptr || !p->open || p->tx.size() >= p->tx_size) return -1;
  p->tx += static_cast<char>(byte);
  pump(*p);
  return 0;
}

int SerialPorts::put_text(int port, std::string_view text, int extra) {
  // Stops at the first byte refused; those before it are already queued or sent, so repeating the
  // whole text would send them twice.
  for (const char c : text)
    if (put_byte(port, static_cast<unsigned char>(c)) != 0) return -1;
  if (extra >= 0) return put_byte(port, extra);
  return 0;
}

int SerialPorts::get_byte(int port) {
  Port* p = get(port);
  if (p == nullptr || !p->open) return -1;
  if (p->rx.empty()) pump(*p);
  if (p->rx.empty()) return -1;
  const int b = p->rx.front();
  p->rx.pop_front();
  // The XON goes once, when reading has brought rx down to the low mark, and the pump sends it
  // without waiting for another call.
  if (p->flow && p->sent_xoff && p->rx.size() <= p->low_mark) {
    p->urgent += p->xon;
    p->sent_xoff = false;
    pump(*p);
  }
  return b;
}

int SerialPorts::status(int port, int what) {
  Port* p = get(port);
  if (p == nullptr || !p->open) return -1;
  pump(*p);
  if (what == 2) return p->rx.empty() ? 1 : 0;
  if (what == 6) return p->tx.size() >= p->tx_size ? 1 : 0;
  return -1;
}

int SerialPorts::rx_count(int port) {
  Port* p = get(port);
  if (p == nullptr || !p->open) return 0;
  pump(*p);
  return static_cast<int>(p->rx.size());
}

int SerialPorts::close(int port) {
  Port* p = get(port);
  if (p == nullptr) return -1;
  if (p->open) {
    p->device->close();
    p->open = false;
  }
  p->rx.clear();
  p->tx.clear();
  // A device given by attach outlives the close, so a test can open the port again on the same
  // one.
  if (!p->attached) p->device.reset();
  return 0;
}

bool SerialPorts::is_open(int port) const {
  return port >= 0 && port < port_count && ports_[static_cast<std::size_t>(port)].open;
}

void SerialPorts::set_dtr(int port, bool on) {
  Port* p = get(port);
  if (p != nullptr && p->open) p->device->set_dtr(on);
}

const std::string& SerialPorts::open_error(int port) const {
  static const std::string out_of_range = "no such port";
  if (port < 0 || port >= port_count) return out_of_range;
  return ports_[static_cast<std::size_t>(port)].open_error;
}

LineFraming SerialPorts::framing(int port) {
  Port* p = get(port);
  return p != nullptr && p->open ? p->device->framing() : LineFraming::none;
}

int SerialPorts::carrier(int port) {
  Port* p = get(port);
  if (p == nullptr || !p->open) return 0;
  pump(*p);
  return p->device->carrier();
}

int SerialPorts::wait_input(int timeout_ms, std::span<const int> also) {
  std::vector<pollfd> fds;
  const std::uint32_t now = clock_.ticks();
  for (Port& p : ports_) {
    if (!p.open) continue;
    // Buffered input answers at once; a poll would not see it, since it has already left the
    // descriptor.
    if (!p.rx.empty()) return 1;
    const int fd = p.device->wait_fd();
    if (fd < 0) continue;  // an in-process device: nothing to wait on
    if (now == p.paced_tick && p.allowance < 1) continue;  // nothing more this tick
    fds.push_back(pollfd{fd, POLLIN, 0});
  }
  // Entries below this index are ports and the rest come from also, which is how the last loop
  // tells them apart.
  const std::size_t lines = fds.size();
  for (const int fd : also) fds.push_back(pollfd{fd, POLLIN, 0});
  if (fds.empty()) return -1;
  // A failed poll, for instance one a signal interrupted, is treated like a timeout.
  if (::poll(fds.data(), fds.size(), timeout_ms) <= 0) return 0;
  // Any event counts, a hang-up or error too, so that the caller's next read lets the device find
  // the end of the line.
  for (std::size_t i = 0; i < lines; ++i)
    if (fds[i].revents != 0) return 1;
  return 0;
}

}  // namespace orx
