// PrinterPorts: interrupt 17h over files and print commands.
//
// A command's standard input is one end of a Unix stream socket pair
// rather than a pipe, so that writing to a command that has died gives
// EPIPE (send with MSG_NOSIGNAL) instead of a SIGPIPE that would end the
// program.  Whether the program could be started at all is learnt at once
// through a close-on-exec status pipe.
#include "platform/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <thread>
#include <vector>

namespace orx {
namespace {
// 01h + 08h = 09h; the selected and not-busy bits of a ready port (90h) are clear.
constexpr std::uint8_t not_ready = printer_status::time_out | printer_status::io_error;
}

PrinterPorts::PrinterPorts(const Devices& devices, Faults* faults)
    : devices_(devices), faults_(faults) {}

PrinterPorts::~PrinterPorts() { close_all(); }

bool PrinterPorts::start_command(Port& p, const PrinterTarget& t) {
  // Everything the child needs is made before fork().
  std::vector<char*> argv;
  // The pointers refer to the strings in t, which must stay alive until the fork; the child then
  // works on its own copy of the memory.
  for (const std::string& w : t.argv) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  int sv[2];
  // Close-on-exec keeps a command started later for another port from inheriting this end, which
  // would hold the input open after close_port. The dup2 copies in the child do not carry the
  // flag.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return false;
  int status_pipe[2];
  if (::pipe2(status_pipe, O_CLOEXEC) != 0) {
    ::close(sv[0]);
    ::close(sv[1]);
    return false;
  }
  const int devnull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const pid_t pid = devnull < 0 ? -1 : ::fork();
  if (pid == 0) {
    ::dup2(sv[1], 0);
    ::dup2(devnull, 1);
    ::dup2(devnull, 2);
    ::signal(SIGPIPE, SIG_DFL);
    ::execvp(argv[0], argv.data());
    // Reached only if execvp failed. The error number goes through the status pipe, and _exit
    // leaves without running the parent's exit handlers or flushing its copied stdio buffers.
    const int err = errno;
    [[maybe_unused]] const ssize_t n = ::write(status_pipe[1], &err, sizeof err);
    ::_exit(127);
  }
  ::close(sv[1]);
  ::close(status_pipe[1]);
  if (devnull >= 0) ::close(devnull);
  int exec_err = 0;
  ssize_t n;
  do {
    // A successful exec closes the child's write end, so the read returns 0; a failed one delivers
    // the error number. The parent's own write end had to be closed first, or the read would never
    // see the end.
    n = pid < 0 ? 0 : ::read(status_pipe[0], &exec_err, sizeof exec_err);
  } while (n < 0 && errno == EINTR);
  ::close(status_pipe[0]);
  if (pid < 0 || n > 0) {
    // The child that could not exec is reaped here, so that it does not stay as a zombie.
    if (pid > 0) ::waitpid(pid, nullptr, 0);
    ::close(sv[0]);
    return false;
  }
  ::fcntl(sv[0], F_SETFL, ::fcntl(sv[0], F_GETFL) | O_NONBLOCK);
  // The port takes the descriptor and pid only after a successful start, so a failure leaves it
  // closed. The parent's end is now non-blocking, which lets write_char notice a command that
  // stops reading.
  p.fd = sv[0];
  p.pid = pid;
  return true;
}

bool PrinterPorts::open_port(int port) {
  Port& p = ports_[port];
  const PrinterTarget t = devices_.printer(port);
  switch (t.kind) {
    case PrinterTarget::Kind::None: return false;
    case PrinterTarget::Kind::Command: return start_command(p, t);
    case PrinterTarget::Kind::File:
      do {
        p.fd = ::open(t.path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
      } while (p.fd < 0 && errno == EINTR);
      return p.fd >= 0;
  }
  return false;
}

bool PrinterPorts::write_char(Port& p, std::uint8_t ch) {
  while (true) {
    // A running pid marks the descriptor as a socket; a file port has pid -1 and uses plain write.
    const ssize_t n = p.pid > 0 ? ::send(p.fd, &ch, 1, MSG_NOSIGNAL) : ::write(p.fd, &ch, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The socket buffer is full. If the command dies during the wait, poll returns as well, and
      // the next send fails and ends the loop.
      pollfd pfd{p.fd, POLLOUT, 0};
      int rc;
      do {
        rc = ::poll(&pfd, 1, command_timeout_ms);
      } while (rc < 0 && errno == EINTR);
      if (rc <= 0) return false;  // the command takes no input: time-out
      continue;
    }
    return false;
  }
}

int PrinterPorts::close_port(int port) {
  Port& p = ports_[port];
  int rc = 0;
  if (p.fd >= 0) {
    // A failed close counts for a file, where it can report lost data; for a command the exit
    // status decides instead.
    if (::close(p.fd) != 0 && p.pid <= 0) rc = -1;
    p.fd = -1;
  }
  if (p.pid > 0) {
    // The command has its end of input; give it the time-out to finish.
    int status = 0;
    pid_t done = 0;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(command_timeout_ms);
    // The input was closed above because a command may read to its end before finishing. It is
    // checked every 5 ms until the deadline, then killed and reaped.
    while ((done = ::waitpid(p.pid, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (done == 0) {
      ::kill(p.pid, SIGKILL);
      ::waitpid(p.pid, &status, 0);
      rc = -1;
    } else if (done < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      rc = -1;
    }
    // Clearing the pid as well as the descriptor makes a second close do nothing and return 0.
    p.pid = -1;
  }
  return rc;
}

std::uint8_t PrinterPorts::send(int port, std::uint8_t ch) {
  if (port < 0 || port >= printer_port_count) return not_ready;
  Port& p = ports_[port];
  // An injected time-out leaves an open file or command as it is; only a real write failure closes
  // the port.
  if (faults_ != nullptr && faults_->printer_timeout(port)) {
    p.failed = true;
    return not_ready;
  }
  if (p.fd < 0 && !open_port(port)) {
    p.failed = true;
    return not_ready;
  }
  if (!write_char(p, ch)) {
    // For a command this may wait up to another command_timeout_ms before it is killed.
    close_port(port);  // the next character reopens or restarts
    p.failed = true;
    return not_ready;
  }
  p.failed = false;
  return printer_status::ready;
}

std::uint8_t PrinterPorts::initialise(int port) {
  if (port < 0 || port >= printer_port_count) return not_ready;
  close_port(port);
  // Forgetting the last failure lets status answer from the configured target alone.
  ports_[port].failed = false;
  return status(port);
}

std::uint8_t PrinterPorts::status(int port) {
  if (port < 0 || port >= printer_port_count) return not_ready;
  // Nothing is opened or tested here: a file that cannot be created still counts as ready until a
  // send fails.
  if (ports_[port].failed || devices_.printer(port).kind == PrinterTarget::Kind::None)
    return not_ready;
  return printer_status::ready;
}

int PrinterPorts::print_document(int port, const std::vector<std::uint8_t>& bytes, std::string_view extension,
                                 std::string* written) {
  if (written) written->clear();
  if (port < 0 || port >= printer_port_count) return -1;
  const PrinterTarget t = devices_.printer(port);
  if (t.kind != PrinterTarget::Kind::File) {
    close_port(port);  // the document starts a job of its own
    for (const std::uint8_t b : bytes)
      if (send(port, b) & printer_status::time_out) return -1;
    return close_port(port) == 0 ? 0 : -1;
  }
  if (faults_ != nullptr && faults_->printer_timeout(port)) return -1;
  close_port(port);
  // The port file's name without its extension, then -NNN.
  const std::size_t slash = t.path.rfind('/');
  const std::size_t dot = t.path.rfind('.');
  // Only a dot after the last slash starts an extension: out.d/chart.prn gives out.d/chart, while
  // out.d/chart stays whole.
  const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                               ? t.path.substr(0, dot)
                               : t.path;
  for (int n = 1; n <= 999; ++n) {
    char number[8];
    std::snprintf(number, sizeof number, "-%03d", n);
    const std::string path = stem + number + std::string(extension);
    int fd;
    do {
      // O_EXCL makes the test for an existing file and its creation one step, so an earlier
      // document is not overwritten; a taken number moves on to the next, up to 999.
      fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return -1;
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) break;
      done += static_cast<std::size_t>(w);
    }
    // The close comes first in the condition so that it happens even after a short write. Either
    // failure removes the partial file.
    const bool ok = ::close(fd) == 0 && done == bytes.size();
    if (!ok) {
      ::unlink(path.c_str());
      return -1;
    }
    if (written) *written = path;
    return 0;
  }
  return -1;
}

int PrinterPorts::close_all() {
  int rc = 0;
  // A failure on one port does not stop the remaining ones from being closed.
  for (int port = 0; port < printer_port_count; ++port)
    if (close_port(port) != 0) rc = -1;
  return rc;
}

}  // namespace orx
