// A tty as the device of a serial port: a modem on a serial adapter
// (/dev/ttyUSB0, /dev/ttyS0) or a pseudo-terminal another program serves.
// Raw mode, the data bits, parity, stop bits and speed of the port; DTR
// and RTS through the modem-control lines where the tty has them (a
// pseudo-terminal has none and ignores them).  Non-blocking.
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

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace orx
