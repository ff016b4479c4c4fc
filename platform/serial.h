// Serial ports COM1 and COM2: the serial library the on-line subsystem
// calls, over a device on the far side of each UART.
//
// SerialPorts keeps, per port, the receive and transmit buffers (sizes
// given at open), the XON/XOFF state and the device.  Every call moves
// what it can between the buffers and the device first, as the UART's
// interrupts would have done in the background.  The device of a port is
// what DEVICES.DAT names (COM1, COM2):
//   "modem" (the default)  the built-in Hayes-compatible modem, which
//                          dials TCP endpoints (serial_modem.h);
//   a path                 a tty: a real modem on a serial adapter, or a
//                          pseudo-terminal another program serves.
// Tests attach a device of their own (an in-process line) with attach().
// Input arrives no faster than the line's speed (a tenth of the bit rate
// in bytes a second, by the platform clock), so a far end that floods the
// line is read as a real line would deliver it, and the virtual clock of
// the tests moves while it does.
//
// Results follow the library: 0 on success, a negative value on failure
// (get_byte: a negative value when nothing is buffered).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace orx {

class Clock;
class Devices;

// How a device holds the 7-bit, parity-checked framing a port asks for.
enum class LineFraming {
  none,             // no UART framing (the built-in modem, an in-process line)
  hardware,         // the device holds the data bits and parity asked for
  software_parity,  // 8 bits on the device; the parity bit made and checked here
};

struct SerialParams {
  long speed_bps = 2400;
  int data_bits = 7;
  int parity = 2;  // 0 none, 1 odd, 2 even
  int stop_bits = 1;
  bool dtr = true;
  bool rts = true;
};

// What sits on the far side of a UART.
class SerialDevice {
 public:
  virtual ~SerialDevice() = default;
  // Pre: closed.  True when the device is ready; *why says why not.
  virtual bool open(const SerialParams& p, std::string& why) = 0;
  virtual void close() = 0;
  // Takes what it can from the front of `out` (erasing what it took) and
  // appends at most `room` received bytes to `in`.
  virtual void exchange(std::string& out, std::string& in, std::size_t room) = 0;
  virtual void set_dtr(bool on) = 0;
  // A file descriptor that becomes readable when input may be waiting; -1
  // when there is none (an in-process device).
  virtual int wait_fd() const { return -1; }
  // Pre: open.  How the framing asked for is held.
  virtual LineFraming framing() const { return LineFraming::none; }
  // 1 while a carrier is up, 0 when there is none, -1 when the device
  // cannot tell (a pseudo-terminal has no carrier line).
  virtual int carrier() const { return -1; }
};

// The other end of a line, as the built-in modem's connection or an
// in-process line sees it: the remote computer.
class FarEnd {
 public:
  virtual ~FarEnd() = default;
  // Bytes the near end sent.
  virtual void receive(std::string_view bytes) = 0;
  // Bytes for the near end, at most `room`; now_ticks is the BIOS tick
  // count, for a far end that answers after a delay.
  virtual std::string transmit(std::uint32_t now_ticks, std::size_t room) = 0;
  // The far end has hung up: nothing more will come.
  virtual bool closed() const = 0;
  virtual int wait_fd() const { return -1; }
};

// A line straight to a far end, with no modem: tests of the receive
// primitives.  The far end is not owned.
class DirectLine final : public SerialDevice {
 public:
  DirectLine(FarEnd& far, const Clock& clock) : far_(far), clock_(clock) {}
  bool open(const SerialParams&, std::string&) override { return open_ = true; }
  void close() override { open_ = false; }
  void exchange(std::string& out, std::string& in, std::size_t room) override;
  void set_dtr(bool) override {}

 private:
  FarEnd& far_;
  const Clock& clock_;
  bool open_ = false;
};

class SerialPorts {
 public:
  static constexpr int port_count = 2;

  SerialPorts(const Devices& devices, Clock& clock);
  ~SerialPorts();
  SerialPorts(const SerialPorts&) = delete;
  SerialPorts& operator=(const SerialPorts&) = delete;

  // Replaces the device DEVICES.DAT names for `port` (tests).
  void attach(int port, std::unique_ptr<SerialDevice> device);
  // The device of a port (made from DEVICES.DAT on first use); null for a
  // port number out of range.
  SerialDevice* device(int port);

  // Opens and configures the port (mode is accepted and ignored: input and
  // output are always buffered).  0, or -1 with the port left closed.
  int open(int port, int mode, int rx_size, int tx_size, long speed_bps, int parity,
           int stop_bits, int data_bits, int dtr, int rts);
  // which: 1 receive, 2 transmit, 3 both.
  int flush(int port, int which);
  // Software flow control: XOFF sent when the receive buffer passes
  // high_pct of its size, XON when it falls back to low_pct; a received
  // XOFF holds the transmit buffer until XON.
  int xon_on(int port, int low_pct, int high_pct, int xon_char, int xoff_char);
  int xon_off(int port);
  // Queues one byte; -1 when the transmit buffer is full or the port closed.
  int put_byte(int port, int byte);
  // Queues every byte of text; `extra` >= 0 is appended as one more byte.
  int put_text(int port, std::string_view text, int extra);
  // The next received byte 0..255, or -1 when none is buffered.
  int get_byte(int port);
  // what 2: non-zero while the receive buffer is empty; 6: non-zero while
  // the transmit buffer is full.  -1 for another query or a closed port.
  int status(int port, int what);
  int rx_count(int port);
  int close(int port);
  bool is_open(int port) const;
  // DTR of an open port (dropping it hangs a modem up).
  void set_dtr(int port, bool on);
  // Why the last open of the port failed ("" after a good one).
  const std::string& open_error(int port) const;
  // The framing of an open port (none when closed).
  LineFraming framing(int port);
  // The carrier of an open port's device: 1, 0, or -1 when it cannot tell
  // (a closed port: 0).
  int carrier(int port);

  // Waits at most timeout_ms for an open port's device to have input the
  // line may deliver now, or for one of `also` (the keyboard's descriptors)
  // to be readable.  1: a port has input; 0: the wait ended otherwise (the
  // time ran out, or `also` is readable); -1 at once when there is nothing
  // to wait on (the caller sleeps some other way).  A line that has
  // delivered all its speed allows until the next tick is not waited on:
  // its device stays readable, and the wait would end at once, again and
  // again, while the line is busy.
  int wait_input(int timeout_ms, std::span<const int> also = {});

 private:
  struct Port {
    std::unique_ptr<SerialDevice> device;
    bool attached = false;  // by a test: kept across close
    bool open = false;
    std::size_t rx_size = 1024;
    std::size_t tx_size = 255;
    std::deque<std::uint8_t> rx;
    std::string tx;
    bool flow = false;
    std::size_t low_mark = 0, high_mark = 0;
    char xon = 17, xoff = 19;
    bool sent_xoff = false;   // we told the far end to wait
    bool held = false;        // the far end told us to wait
    std::string urgent;       // XON/XOFF to send ahead of the buffer
    long speed_bps = 2400;
    std::uint32_t paced_tick = 0;  // the clock tick the line's allowance was last counted at
    double allowance = 0;          // bytes the line may still deliver
    std::string open_error;        // why the last open failed
  };
  const Devices& devices_;
  Clock& clock_;
  std::array<Port, port_count> ports_;
  Port* get(int port);
  void pump(Port& p);
};

}  // namespace orx
