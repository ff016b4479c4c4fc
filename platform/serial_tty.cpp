// A tty as a serial device.
#include "platform/serial_tty.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orx {
namespace {
// Opens a tty in raw non-blocking mode with the port's framing, then moves bytes between the
// port's buffers and the descriptor. The methods meet in fd_: open() fills it, close() sets it
// back to -1, and exchange() and set_dtr() do nothing while it is negative. A speed outside the
// listed ones is set as 2400.
speed_t speed_code(long bps) {
  switch (bps) {
    case 300: return B300;
    case 1200: return B1200;
    case 2400: return B2400;
    case 9600: return B9600;
    default: return B2400;
  }
}
}  // namespace

bool TtyDevice::open(const SerialParams& p, std::string& why) {
  close();
  fd_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) {
    why = path_ + ": " + std::strerror(errno);
    return false;
  }
  termios t{};
  if (::tcgetattr(fd_, &t) != 0) {
    why = path_ + ": not a tty";
    close();
    return false;
  }
  ::cfmakeraw(&t);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  t.c_cflag |= CREAD | HUPCL | (p.data_bits == 7 ? CS7 : CS8);
  if (p.parity != 0) t.c_cflag |= PARENB;
  if (p.parity == 1) t.c_cflag |= PARODD;
  if (p.stop_bits == 2) t.c_cflag |= CSTOPB;
  // Flow control is the port's own (XON/XOFF in the buffers above).
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  // With both at zero a read returns at once even when no byte is waiting, so exchange() cannot
  // stall its caller.
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  ::cfsetispeed(&t, speed_code(p.speed_bps));
  ::cfsetospeed(&t, speed_code(p.speed_bps));
  if (::tcsetattr(fd_, TCSANOW, &t) != 0) {
    why = path_ + ": cannot set the line";
    close();
    return false;
  }
  int lines = 0;
  if (p.dtr) lines |= TIOCM_DTR;
  if (p.rts) lines |= TIOCM_RTS;
  ::ioctl(fd_, TIOCMBIS, &lines);  // a pseudo-terminal has no modem lines
  return true;
}

void TtyDevice::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void TtyDevice::set_dtr(bool on) {
  if (fd_ < 0) return;
  int line = TIOCM_DTR;
  ::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &line);
}

void TtyDevice::exchange(std::string& out, std::string& in, std::size_t room) {
  if (fd_ < 0) return;
  if (!out.empty()) {
    const ssize_t n = ::write(fd_, out.data(), out.size());
    // Only the bytes the tty accepted are removed; after a short or refused write the rest stays
    // in out for the next exchange.
    if (n > 0) out.erase(0, static_cast<std::size_t>(n));
  }
  char buf[1024];
  // With room 1500 the reads ask for at most 1024 and then 476 bytes, so in never grows by more
  // than room.
  while (room > 0) {
    const ssize_t n = ::read(fd_, buf, room < sizeof buf ? room : sizeof buf);
    if (n <= 0) break;
    in.append(buf, static_cast<std::size_t>(n));
    room -= static_cast<std::size_t>(n);
  }
}

}  // namespace orx
