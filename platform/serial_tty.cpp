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

namespace {

// The settings a port asks for, over the raw mode.
void set_framing(termios& t, int data_bits, int parity, int stop_bits) {
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  t.c_cflag |= CREAD | HUPCL | (data_bits == 7 ? CS7 : CS8);
  if (parity != 0) t.c_cflag |= PARENB;
  if (parity == 1) t.c_cflag |= PARODD;
  if (stop_bits == 2) t.c_cflag |= CSTOPB;
}

bool holds_framing(const termios& got, const termios& want) {
  const tcflag_t mask = CSIZE | PARENB | PARODD;
  return (got.c_cflag & mask) == (want.c_cflag & mask);
}

// Raw enough to carry the line: no line editing, no echo, no translation
// of what is received.
bool holds_raw(const termios& got) {
  return (got.c_lflag & (ICANON | ECHO | ISIG)) == 0 && (got.c_iflag & (ICRNL | INLCR | IXON)) == 0 &&
         (got.c_oflag & OPOST) == 0;
}

bool even_bits(unsigned v) { return __builtin_popcount(v & 0x7F) % 2 == 0; }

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
    why = path_ + ": not a serial line (" + std::strerror(errno) + ")";
    close();
    return false;
  }
  ::cfmakeraw(&t);
  set_framing(t, p.data_bits, p.parity, p.stop_bits);
  // Flow control is the port's own (XON/XOFF in the buffers above).
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  ::cfsetispeed(&t, speed_code(p.speed_bps));
  ::cfsetospeed(&t, speed_code(p.speed_bps));
  // tcsetattr succeeds when any one setting was taken and fails when
  // nothing changed, so its result says little: what counts is what the
  // device holds afterwards.
  int set_errno = ::tcsetattr(fd_, TCSANOW, &t) == 0 ? 0 : errno;
  termios got{};
  if (::tcgetattr(fd_, &got) != 0) {
    why = path_ + ": the line settings cannot be read back (" + std::strerror(errno) + ")";
    close();
    return false;
  }
  framing_ = LineFraming::hardware;
  parity_ = p.parity;
  parity_errors_ = 0;
  if (!holds_framing(got, t) && p.data_bits == 7 && p.parity != 0) {
    // The device keeps 8 bits: the parity bit is made here.
    set_framing(t, 8, 0, p.stop_bits);
    set_errno = ::tcsetattr(fd_, TCSANOW, &t) == 0 ? 0 : errno;
    if (::tcgetattr(fd_, &got) != 0) got = termios{};
    framing_ = LineFraming::software_parity;
  }
  if (!holds_framing(got, t) || !holds_raw(got)) {
    why = path_ + ": the line cannot be set to " + std::to_string(p.data_bits) + " data bits" +
          (p.parity == 0 ? "" : p.parity == 1 ? ", odd parity" : ", even parity") +
          (set_errno != 0 ? std::string(" (") + std::strerror(set_errno) + ")" : std::string());
    close();
    return false;
  }
  int lines = 0;
  if (p.dtr) lines |= TIOCM_DTR;
  if (p.rts) lines |= TIOCM_RTS;
  ::ioctl(fd_, TIOCMBIS, &lines);  // a pseudo-terminal has no modem lines
  return true;
}

int TtyDevice::carrier() const {
  int lines = 0;
  if (fd_ < 0) return 0;
  if (::ioctl(fd_, TIOCMGET, &lines) != 0) return -1;  // no modem lines to ask
  return (lines & TIOCM_CD) != 0 ? 1 : 0;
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
  const bool software = framing_ == LineFraming::software_parity;
  if (!out.empty()) {
    std::string framed = out;
    if (software) {
      for (char& c : framed) {
        const unsigned v = static_cast<unsigned char>(c) & 0x7F;
        const bool set = even_bits(v) == (parity_ == 1);  // the bit that makes the count right
        c = static_cast<char>(v | (set ? 0x80 : 0));
      }
    }
    const ssize_t n = ::write(fd_, framed.data(), framed.size());
    if (n > 0) out.erase(0, static_cast<std::size_t>(n));
  }
  char buf[1024];
  while (room > 0) {
    const ssize_t n = ::read(fd_, buf, room < sizeof buf ? room : sizeof buf);
    if (n <= 0) break;
    if (software) {
      for (ssize_t i = 0; i < n; ++i) {
        const unsigned v = static_cast<unsigned char>(buf[i]);
        const bool even = __builtin_popcount(v) % 2 == 0;
        if (even != (parity_ == 2)) ++parity_errors_;
        buf[i] = static_cast<char>(v & 0x7F);
      }
    }
    in.append(buf, static_cast<std::size_t>(n));
    room -= static_cast<std::size_t>(n);
  }
}

}  // namespace orx
