// A tty as the device of a serial port: a modem on a serial adapter
// (/dev/ttyUSB0, /dev/ttyS0) or a pseudo-terminal another program serves.
// Raw mode, the data bits, parity, stop bits and speed of the port; DTR
// and RTS through the modem-control lines where the tty has them (a
// pseudo-terminal has none and ignores them).  Non-blocking.
//
// What the device took is read back after setting it.  A device that
// keeps 8 bits without parity when 7 bits with parity were asked for (a
// pseudo-terminal always does) carries the parity in software: each
// character goes out as its 7 bits with the parity bit as the eighth, and
// each byte received has its eighth bit checked and stripped (a byte of
// wrong parity is still delivered, as a UART delivers it, and counted).
#pragma once

#include <string>

#include "platform/serial.h"

namespace orx {

class TtyDevice final : public SerialDevice {
 public:
  explicit TtyDevice(std::string path) : path_(std::move(path)) {}
  ~TtyDevice() override { close(); }
  bool open(const SerialParams& p, std::string& why) override;
  void close() override;
  void exchange(std::string& out, std::string& in, std::size_t room) override;
  void set_dtr(bool on) override;
  int wait_fd() const override { return fd_; }
  LineFraming framing() const override { return framing_; }
  int carrier() const override;
  // Bytes received with the wrong parity since the open (software parity).
  long parity_errors() const { return parity_errors_; }

 private:
  std::string path_;
  int fd_ = -1;
  LineFraming framing_ = LineFraming::hardware;
  int parity_ = 0;  // of the port: 0 none, 1 odd, 2 even
  long parity_errors_ = 0;
};

}  // namespace orx
